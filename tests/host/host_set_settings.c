/* A host program in C that describes a job in a configuration text and
 * reads what mxfMuxSetSettings made of it by byte offset, as a host in any
 * language would read the packed records. Returns non-zero when any
 * expectation fails. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qd_mux_mxf.h"

static int failures;

/* A failed check is reported and counted but does not stop the run, so one run shows several
   failures. main turns the count into the exit status. */
#define EXPECT(cond)                                                                       \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

/* Copies with memcpy because the packed record puts fields at odd offsets such as 85, where
   reading through a uint32_t pointer could be a misaligned access. The value comes out in the
   host's own byte order. */
static uint32_t u32_at(const void* base, size_t offset)
{
    uint32_t v;
    memcpy(&v, (const uint8_t*)base + offset, 4);
    return v;
}

static uint16_t u16_at(const void* base, size_t offset)
{
    uint16_t v;
    memcpy(&v, (const uint8_t*)base + offset, 2);
    return v;
}

static const void* ptr_at(const void* base, size_t offset)
{
    const void* v;
    memcpy(&v, (const uint8_t*)base + offset, sizeof v);
    return v;
}

static int all_zero(const void* p, size_t n)
{
    size_t i;
    for (i = 0; i < n; ++i)
        if (((const uint8_t*)p)[i] != 0)
            return 0;
    return 1;
}

int main(void)
{
    const char* file = QD_TEST_DATA_DIR "/h264/high_1080p25_bframes.h264";
    char text[2048];
    mxf_m_settings settings;
    mxf_product_info product;
    mxf_stream_settings* streams = NULL;
    uint32_t count = 0;
    const uint8_t* r0;
    const uint8_t* r1;
    const uint8_t* block;

    /* The size is also the stride from one record to the next, and the zero checks on the second
       record run up to exactly this end: 110 + 60 = 170. */
    EXPECT(sizeof(mxf_stream_settings) == 170);
    snprintf(text, sizeof text,
             "profile=DEFAULT\n"
             "mplex_type=TYPE_DEFAULT\n"
             "[stream]\n"
             "stream_name=%s\n"
             "media_type=PCM\n"
             "bits_per_sample=24\n"
             "samples_per_sec=48000\n"
             "channels=2\n"
             "colorimetry=BT.2020\n"
             "colrefs=2,64,940\n"
             "[stream]\n"
             "stream_name=%s\n"
             "media_type=H264\n",
             file, file);
    memset(&settings, 0, sizeof settings);
    memset(&product, 0, sizeof product);
    EXPECT(mxfMuxSetSettings(text, &settings, &streams, &count, &product) == 0);
    EXPECT(count == 2);
    EXPECT(u32_at(&settings, 0) == 8);
    EXPECT(u32_at(&settings, 48) == 300);
    /* Everything below dereferences two records, so a wrong count ends the run here. */
    if (!streams || count != 2)
        return 1;

    r0 = (const uint8_t*)&streams[0];
    r1 = (const uint8_t*)&streams[1];
    EXPECT(strcmp((const char*)ptr_at(r0, 0), file) == 0);
    EXPECT(u32_at(r0, 12) == 201);
    block = (const uint8_t*)ptr_at(r0, 16);
    EXPECT(block != NULL);
    if (block) {
        EXPECT(u16_at(block, 2) == 2);
        EXPECT(u32_at(block, 4) == 48000);
        EXPECT(u32_at(block, 12) == 24);
        /* With the three fields above, these ranges cover bytes 0 to 51 of the block without a
           gap, so a value written to a wrong offset shows up. */
        EXPECT(all_zero(block, 2) && all_zero(block + 8, 4) && all_zero(block + 16, 36));
    }
    EXPECT(u32_at(r0, 85) == 14);
    EXPECT(u32_at(r0, 89) == 9);
    EXPECT(u32_at(r0, 93) == 9);
    /* The three numbers of colrefs=2,64,940 are not stored in the order of the text: the first
       lands at 106, behind the other two at 98 and 102. */
    EXPECT(u32_at(r0, 106) == 2);
    EXPECT(u32_at(r0, 98) == 64);
    EXPECT(u32_at(r0, 102) == 940);

    EXPECT(u32_at(r1, 12) == 10);
    block = (const uint8_t*)ptr_at(r1, 16);
    EXPECT(block != NULL && all_zero(block, 384));
    EXPECT(all_zero(r1 + 72, 38)); /* no options */
    EXPECT(all_zero(r1 + 110, 60));
    /* The names and blocks go with the array. */
    mxfMuxFreeSettings(&streams);

    /* A null text parses nothing and leaves the settings as they were. */
    count = 5;
    /* Starting from NULL and a count of 5, the checks below pass only if the call wrote both. Even
       an empty result hands over an array, which the host then frees. */
    streams = NULL;
    EXPECT(mxfMuxSetSettings(NULL, &settings, &streams, &count, &product) == 0);
    EXPECT(count == 0 && streams != NULL);
    EXPECT(u32_at(&settings, 0) == 8 && u32_at(&settings, 48) == 300);
    mxfMuxFreeSettings(&streams);

    /* A failure leaves the host's pointers alone. */
    streams = NULL;
    count = 5;
    /* Nothing is handed over by a failed call, so there is nothing to free after this one or the
       next, which fails with null settings. */
    EXPECT(mxfMuxSetSettings("profile=5\n", &settings, &streams, &count, &product) == 1);
    EXPECT(streams == NULL && count == 5);
    EXPECT(mxfMuxSetSettings("gop=1\n", NULL, &streams, &count, &product) == 1);

    if (failures)
        fprintf(stderr, "%d expectation(s) failed\n", failures);
    return failures != 0;
}
