/* A host built against the installed library only (through pkg-config or
 * find_package): it muxes an MPEG-2 clip into an OP1a file and checks that
 * every call succeeds and that the file begins with a header partition key.
 *
 *   package_host CLIP.m2v OUT.mxf */
#include <stdio.h>
#include <string.h>

#include <qd_mux_mxf.h>

int main(int argc, char** argv)
{
    static const unsigned char partition_key[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                                    0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
    mxf_m_settings settings;
    mux_instance* mux;
    unsigned char head[13];
    FILE* out;
    int result;

    if (argc != 3)
        return 2;
    if (!mxfMuxDefaults(&settings, 0))
        return 3;
    mux = mxfMuxNew(NULL, NULL, &settings);
    if (!mux)
        return 4;
    result = mxfMuxAddInputFile(mux, NULL, argv[1]);
    if (result == 0)
        result = mxfMuxAddOutputFile(mux, NULL, argv[2]);
    if (result == 0)
        result = mxfMux(mux);
    if (mxfMuxDone(mux, result != 0) != 0 && result == 0)
        result = 5;
    mxfMuxFree(mux);
    if (result != 0) {
        fprintf(stderr, "package_host: mux failed (%d)\n", result);
        return 1;
    }
    out = fopen(argv[2], "rb");
    if (!out || fread(head, 1, sizeof head, out) != sizeof head || memcmp(head, partition_key, sizeof head) != 0) {
        fprintf(stderr, "package_host: %s does not begin with a partition pack\n", argv[2]);
        if (out)
            fclose(out);
        return 1;
    }
    fclose(out);
    printf("package_host: %s written with qd_mux_mxf %s\n", argv[2], QD_MUX_MXF_VERSION_STRING);
    return 0;
}
