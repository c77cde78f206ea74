/* A host program in C that muxes through the exported functions only: it
 * includes only the public header and links only the shared library. An
 * H.264 fixture and PCM made here go in through the host's own bufstreams
 * (pulled and pushed); the MXF bytes come out through its own output
 * bufstream, which carries out the positioned writes. Bad input and an
 * abort poll must end with a clear result and release everything. Returns
 * non-zero when any expectation fails. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_io.h"

typedef struct messages {
    int errors;
    char last_error[512];
} messages;

static void on_error(void* ctx, const char* format, ...)
{
    messages* m = (messages*)ctx;
    va_list ap;
    va_start(ap, format);
    vsnprintf(m->last_error, sizeof m->last_error, format, ap);
    va_end(ap);
    ++m->errors;
}

/* ---- helpers ------------------------------------------------------------ */
static int abort_after;
static int abort_calls;
static int count_abort(void* ctx)
{
    (void)ctx;
    return abort_after >= 0 && ++abort_calls > abort_after;
}

static mux_instance* new_mux_with(messages* m, int with_abort, uint32_t pattern)
{
    qd_callbacks_t cb;
    mux_ext_callbacks ext;
    mxf_m_settings s;
    memset(&cb, 0, sizeof cb);
    memset(&ext, 0, sizeof ext);
    memset(m, 0, sizeof *m);
    cb.context = m;
    cb.error_hook = on_error;
    ext.abort_poll = count_abort;
    mxfMuxDefaults(&s, 0);
    s.framerate = FRAMERATE25;
    s.operation_pattern = pattern;
    return mxfMuxNew(&cb, with_abort ? &ext : NULL, &s);
}

static mux_instance* new_mux(messages* m, int with_abort)
{
    return new_mux_with(m, with_abort, OPERATIONAL_PATTERN_OP1A);
}

/* Header partition pack key (its byte 14 is 02) and random index pack key. */
static const uint8_t kPartitionKey[13] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
static const uint8_t kRipKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                    0x0D, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};

static void expect_finished_file(const mem_out* out)
{
    uint32_t rip_length;
    EXPECT(out->size > 1000);
    if (out->size <= 1000)
        return;
    EXPECT(memcmp(out->data, kPartitionKey, sizeof kPartitionKey) == 0 && out->data[13] == 0x02);
    /* The file ends with the random index pack; its last four bytes are its
     * whole length. */
    rip_length = (uint32_t)out->data[out->size - 4] << 24 | (uint32_t)out->data[out->size - 3] << 16 |
                 (uint32_t)out->data[out->size - 2] << 8 | out->data[out->size - 1];
    EXPECT(rip_length > 16 && rip_length < out->size);
    if (rip_length > 16 && rip_length < out->size)
        EXPECT(memcmp(out->data + out->size - rip_length, kRipKey, 16) == 0);
    EXPECT(out->rewrites > 0);
    EXPECT(out->bad_rewrites == 0);
}

/* Runs mxfMux, ends and frees the instance, and expects no error and every
 * output finished; the outputs' bytes are released. */
static void run_to_finished(mux_instance* mux, const messages* m, mem_out* outs, int n_out)
{
    int i;
    EXPECT(mxfMux(mux) == 0);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
    EXPECT(m->errors == 0);
    if (m->errors)
        fprintf(stderr, "last error: %s\n", m->last_error);
    for (i = 0; i < n_out; ++i) {
        expect_finished_file(&outs[i]);
        free(outs[i].data);
    }
}

/* Pulled H.264 and PCM into one streamed output. */
static void mux_pulled(uint8_t* video, uint32_t video_size, uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in v, a;
    mem_out out;
    stream_audio_format block;
    qd_stream_format_t format;
    mux_instance* mux = new_mux(&m, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&v, video, video_size);
    init_in(&a, pcm, pcm_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &v.bs) == 0);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &a.bs) == 0);
    EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    run_to_finished(mux, &m, &out, 1);
    /* The host's bufstreams have their own slots back. */
    EXPECT(v.bs.auxinfo == in_aux && a.bs.auxinfo == in_aux);
}

/* The same streams pushed piece by piece from this thread. */
static void mux_pushed(uint8_t* video, uint32_t video_size, uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in in[2];
    mem_out out;
    stream_audio_format block;
    qd_stream_format_t format;
    int i, more = 1;
    mux_instance* mux = new_mux(&m, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&in[0], video, video_size);
    init_in(&in[1], pcm, pcm_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in[0].bs) == 0);
    EXPECT(mxfMuxAddInputStream(mux, NULL, &in[1].bs) == 0);
    EXPECT(declare_pcm(&in[1].bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    while (more) {
        more = 0;
        for (i = 0; i < 2; ++i) {
            sample_info_16 info;
            uint32_t left = in[i].size - in[i].at;
            if (left == 0)
                continue;
            memset(&info, 0, sizeof info);
            info.size = left < 5000 ? left : 5000;
            info.timestamp = INT64_MAX; /* none */
            EXPECT(in[i].bs.auxinfo(&in[i].bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info) == 0);
            more = 1;
        }
    }
    for (i = 0; i < 2; ++i)
        EXPECT(in[i].bs.auxinfo(&in[i].bs, 0, AUXID_END_OF_STREAM, NULL, 0) == 0);
    EXPECT(mxfMuxDone(mux, 0) == 0);
    mxfMuxFree(mux);
    EXPECT(m.errors == 0);
    expect_finished_file(&out);
    free(out.data);
}

/* OP-Atom: the video from its file (opened by the library) and the PCM from
 * a bufstream, each into its own streamed output; both files are finished. */
static void mux_atom_from_file(uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in a;
    mem_out out[2];
    stream_audio_format block;
    qd_stream_format_t format;
    char path[1024];
    mux_instance* mux = new_mux_with(&m, 0, OPERATIONAL_PATTERN_OPATOM);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    snprintf(path, sizeof path, "%s/%s", QD_TEST_DATA_DIR, "h264/high_1080p25_bframes.h264");
    init_in(&a, pcm, pcm_size);
    init_out(&out[0]);
    init_out(&out[1]);
    EXPECT(mxfMuxAddInputFile(mux, NULL, path) == 0);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &a.bs) == 0);
    EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out[0].bs) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out[1].bs) == 0);
    run_to_finished(mux, &m, out, 2);
}

/* A stream cut in the middle of a picture still gives a finished file of
 * the pictures before the cut; an empty file input ends without data and
 * the other input is muxed alone. */
static void mux_cut_and_empty(uint8_t* video, uint8_t* pcm, uint32_t pcm_size)
{
    messages m;
    mem_in v, a;
    mem_out out;
    stream_audio_format block;
    qd_stream_format_t format;
    char path[1024];
    FILE* f;
    mux_instance* mux = new_mux(&m, 0);
    EXPECT(mux != NULL);
    if (!mux)
        return;
    init_in(&v, video, 20000);
    init_out(&out);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &v.bs) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    run_to_finished(mux, &m, &out, 1);

    snprintf(path, sizeof path, "%s/qd_host_empty_%d.bin", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp",
             (int)getpid());
    f = fopen(path, "wb");
    EXPECT(f != NULL);
    if (!f)
        return;
    fclose(f);
    mux = new_mux(&m, 0);
    init_in(&a, pcm, pcm_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputFile(mux, NULL, path) == 0);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &a.bs) == 0);
    EXPECT(declare_pcm(&a.bs, &block, &format) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    run_to_finished(mux, &m, &out, 1);
    remove(path);
}

/* Garbage declared as H.264, an input of 0 bytes, and an abort poll that
 * stops the run: each ends with its result, and Done and Free release
 * everything (LeakSanitizer checks). */
static void bad_runs(uint8_t* video, uint32_t video_size)
{
    messages m;
    mem_in in;
    mem_out out;
    qd_stream_format_t h264;
    uint8_t garbage[40000];
    uint32_t i, x = 7;
    mux_instance* mux;

    for (i = 0; i < sizeof garbage; ++i) {
        x = x * 1103515245u + 12345u;
        garbage[i] = (uint8_t)(x >> 24);
    }
    mux = new_mux(&m, 0);
    init_in(&in, garbage, sizeof garbage);
    init_out(&out);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &in.bs) == 0);
    memset(&h264, 0, sizeof h264);
    h264.media_type = H264;
    EXPECT(in.bs.auxinfo(&in.bs, 0, AUXID_STREAM_FORMAT, &h264, sizeof h264) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    EXPECT(mxfMux(mux) == 1);
    EXPECT(strcmp(m.last_error, "end_of_stream - Input stream 0 was not detected.") == 0);
    EXPECT(mxfMux(mux) == 1);
    mxfMuxDone(mux, 1);
    mxfMuxFree(mux);
    free(out.data);

    mux = new_mux(&m, 0);
    init_in(&in, garbage, 0);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &in.bs) == 1);
    EXPECT(m.errors == 1);
    EXPECT(mxfMux(mux) == 1); /* no inputs */
    mxfMuxDone(mux, 0);
    mxfMuxFree(mux);

    abort_after = 1;
    abort_calls = 0;
    mux = new_mux(&m, 1);
    init_in(&in, video, video_size);
    init_out(&out);
    EXPECT(mxfMuxAddInputFileBS(mux, NULL, &in.bs) == 0);
    EXPECT(mxfMuxAddOutputStream(mux, NULL, &out.bs) == 0);
    EXPECT(mxfMux(mux) == 1);
    EXPECT(in.at < in.size); /* stopped before the end */
    mxfMuxDone(mux, 1);
    mxfMuxFree(mux);
    free(out.data);
    abort_after = -1;
}

int main(void)
{
    uint32_t video_size = 0, pcm_size = 10 * 1920 * 4, i;
    uint8_t* video = load("h264/high_1080p25_bframes.h264", &video_size);
    uint8_t* pcm = (uint8_t*)malloc(pcm_size);
    abort_after = -1;
    EXPECT(video != NULL && pcm != NULL);
    if (!video || !pcm)
        return 1;
    for (i = 0; i < pcm_size; ++i)
        pcm[i] = (uint8_t)(i * 7 + i / 3);
    mux_pulled(video, video_size, pcm, pcm_size);
    mux_pushed(video, video_size, pcm, pcm_size);
    mux_atom_from_file(pcm, pcm_size);
    mux_cut_and_empty(video, pcm, pcm_size);
    bad_runs(video, video_size);
    free(video);
    free(pcm);
    if (failures)
        fprintf(stderr, "%d expectation(s) failed\n", failures);
    return failures != 0;
}
