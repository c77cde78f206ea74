/* A host program in C: it includes only the public header and links only the
 * shared library. It runs the presets, the two checks, the query function
 * and the instance life cycle through the exported functions, and returns
 * non-zero when any expectation fails. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qd_mux_mxf.h"

/* Shared by the test functions and turned into the exit status by main. Failures are counted and
   the run goes on, so one run reports every mismatch it meets; a test that needs a pointer after a
   failed check has to return by itself. */
static int failures;

/* The condition is evaluated exactly once, so calls with side effects such as mxfMuxDone may stand
   inside it. Unlike assert, it stays active when NDEBUG is defined. The do/while wrapper makes it
   one statement, usable under an if without braces. */
#define EXPECT(cond)                                                       \
    do {                                                                   \
        if (!(cond)) {                                                     \
            fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

/* ---- message capture ---------------------------------------------------- */
typedef struct capture {
    int errors, warnings, infos, progress;
    /* Holds only the latest text, which is why tests that expect a single message also look at the
       errors counter. It is empty until a message arrives, because make_callbacks zeroes the
       record; the tables use "" to ask for that. */
    char last_error[512];
    char last_warning[512];
    int allocator_calls;
} capture;

/* Expands the format at once, since the argument list is valid only during the call. vsnprintf
   cuts the text at 511 characters and terminates it, so an expected message has to be shorter than
   that to be matched in full. */
static void on_error(void* ctx, const char* format, ...)
{
    capture* c = (capture*)ctx;
    va_list ap;
    va_start(ap, format);
    vsnprintf(c->last_error, sizeof c->last_error, format, ap);
    va_end(ap);
    ++c->errors;
}

/* Counted apart from errors so that a test can require settings to be accepted with a warning, as
   with multiplex type 53 and no duration. */
static void on_warning(void* ctx, const char* format, ...)
{
    capture* c = (capture*)ctx;
    va_list ap;
    va_start(ap, format);
    vsnprintf(c->last_warning, sizeof c->last_warning, format, ap);
    va_end(ap);
    ++c->warnings;
}

/* Counts first and then delegates to the C library, so the host allocator would work if it were
   called. test_instances expects the count to stay at 0. */
static void* host_malloc(void* ctx, size_t n)
{
    ++((capture*)ctx)->allocator_calls;
    return malloc(n);
}

static void host_free(void* ctx, void* p)
{
    ++((capture*)ctx)->allocator_calls;
    free(p);
}

static void* host_realloc(void* ctx, void* p, size_t n)
{
    ++((capture*)ctx)->allocator_calls;
    return realloc(p, n);
}

/* Returns the record by value, but its context points at the caller's capture, which must
   therefore outlive every instance created with it. The call also clears that capture, so calling
   it again starts a new count. Slots not set here stay null, the three allocator slots among them. */
static qd_callbacks_t make_callbacks(capture* c)
{
    qd_callbacks_t cb;
    memset(&cb, 0, sizeof cb);
    memset(c, 0, sizeof *c);
    cb.context = c;
    cb.error_hook = on_error;
    cb.warning_hook = on_warning;
    return cb;
}

/* ---- presets ------------------------------------------------------------ */
typedef struct preset_case {
    int preset;
    /* The expected settings. The names are shorter than the real fields: op is operation_pattern
       and mplex is mplex_type. A settings field without a column here is expected to be zero. */
    uint32_t profile, framerate, op, mplex, flags;
    const char* name;
} preset_case;

/* The rows probe numbers inside the ranges and just outside them. 0x28 still gives multiplex type
   32, while 0x29 falls back to the default; 0x2809 and 0x280B give type 53, while 0x280A between
   them falls back too. An unknown number, even -1, yields the default settings and their name
   instead of null, so a caller cannot detect a wrong preset from the return value alone. */
static const preset_case presets[] = {
    {0, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {12345, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x7102, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x2804, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x10004, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {-1, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x1D, 0, 0, 2, 28, 0, "Sony XDCAM IMX, MXF Muxer"},
    {0x1F, 0, 0, 2, 28, 0, "Sony XDCAM IMX, MXF Muxer"},
    {0x20, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x28, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x29, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x1045, 9, 0, 2, 250, 0, "AS-11 DPP"},
    {0x1046, 9, 0, 2, 251, 0x80, "AS-11 DPP"},
    {0x2802, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {0x2803, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {0x2810, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {0x2807, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2809, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x280B, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x280C, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x280F, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x280A, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x2811, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {0x2813, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {0x2900, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {0x2903, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {0x2820, 0, 0, 2, 53, 0x3080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2821, 0, 0, 2, 53, 0x5080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2823, 0, 0, 2, 53, 0x5080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2822, 0, 0, 2, 53, 0x9080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2824, 0, 0, 2, 53, 0x9080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2830, 0, 0, 2, 53, 0x2080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2831, 0, 0, 2, 53, 0x4080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2833, 0, 0, 2, 53, 0x4080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2832, 0, 0, 2, 53, 0x8080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2834, 0, 0, 2, 53, 0x8080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x2880, 10, 0, 2, 54, 0, "ARD_ZDF_XDF, MXF Muxer"},
    {0x7100, 6, 2, 1, 201, 0, "DCI 2K, MXF Muxer"},
    {0x7101, 7, 2, 1, 202, 0, "DCI 4K, MXF Muxer"},
    {0x10001, 0, 0, 2, 28, 0, "Sony XDCAM IMX, MXF Muxer"},
    {0x10003, 0, 0, 2, 28, 0, "Sony XDCAM IMX, MXF Muxer"},
    {0x10050, 0, 0, 2, 99, 0x80, "Sony XDCAM DV, MXF Muxer"},
    {0x10100, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x10105, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x10106, 8, 0, 2, 300, 0, "Default, MXF Muxer"},
    {0x10110, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x10118, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {0x10300, 0, 0, 2, 50, 0x80, "Sony XDCAM HD SxS, MXF Muxer"},
    {0x10330, 0, 0, 2, 51, 0, "Sony XDCAM IMX SxS, MXF Muxer"},
    {0x10360, 0, 0, 2, 52, 0x80, "Sony XDCAM DV SxS, MXF Muxer"},
    {0x10390, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {0x10391, 0, 0, 2, 54, 0x80, "SONY XAVC Multiple Essence Location, MXF Muxer"},
    {0x11000, 3, 0, 1, 100, 0x80, "Panasonic P2 DVCPRO, MXF Muxer"},
    {0x11001, 3, 0, 1, 100, 0x80, "Panasonic P2 DVCPRO, MXF Muxer"},
};

/* Compares the whole record that mxfMuxDefaults fills with one built from the row, then hands the
   same record to mxfMuxChkSettings. That ties the two exports together: a preset may not produce
   settings that the check refuses, with the one exception handled below. */
static void test_presets(void)
{
    size_t i;
    mxf_m_settings s;
    /* 0x20 is a known preset, so the null result can come only from the missing record. */
    EXPECT(mxfMuxDefaults(NULL, 0x20) == NULL);
    for (i = 0; i < sizeof presets / sizeof presets[0]; ++i) {
        const preset_case* p = &presets[i];
        mxf_m_settings want;
        const char* name;
        /* The pattern makes a field that mxfMuxDefaults leaves unwritten differ from the zeroed
           record it is compared with. */
        memset(&s, 0xAB, sizeof s);
        name = mxfMuxDefaults(&s, p->preset);
        memset(&want, 0, sizeof want);
        want.profile = p->profile;
        want.framerate = p->framerate;
        want.operation_pattern = p->op;
        want.mplex_type = p->mplex;
        want.flags = p->flags;
        /* The name is tested for null before strcmp reads it. memcmp covers the complete
           structure, including fields that have no column in the table and any padding, so
           mxfMuxDefaults has to set all bytes and not just the five values listed. */
        if (!name || strcmp(name, p->name) != 0 || memcmp(&s, &want, sizeof s) != 0) {
            fprintf(stderr, "preset 0x%x: got \"%s\"\n", p->preset, name ? name : "(null)");
            ++failures;
            continue;
        }
        /* Every preset passes the check, but the SxS HD preset needs a
         * duration; the XAVC single-location ones pass with a warning. */
        {
            capture c;
            qd_callbacks_t cb = make_callbacks(&c);
            int r = mxfMuxChkSettings(&cb, &s, 0);
            /* Reached by preset 0x10300 only. Its settings are refused as delivered, because
               user_duration is 0; setting it to 100 and changing nothing else has to make the same
               record pass. */
            if (p->mplex == 50) {
                EXPECT(r == 1);
                EXPECT(strcmp(c.last_error, "User duration parameter must be set for XDCAM SxS multiplex types") == 0);
                s.user_duration = 100;
                EXPECT(mxfMuxChkSettings(&cb, &s, 0) == 0);
            } else {
                EXPECT(r == 0);
                EXPECT(c.errors == 0);
                /* Type 53 is accepted with one warning about the duration, whatever flags the
                   preset carries. Type 54 gives none, nor do types 51 and 52, although they are
                   close relatives in the numbering. */
                EXPECT(c.warnings == (p->mplex == 53 ? 1 : 0));
            }
        }
    }
}

/* ---- settings check ----------------------------------------------------- */
typedef struct settings_case {
    /* The column order differs from preset_case: mplex comes second here and framerate fourth, so
       rows cannot be copied between the two tables. */
    uint32_t profile, mplex, op, framerate, user_duration, partition_limit;
    uint8_t disable_segmentation;
    int result;
    const char* message; /* the error text, or "" for none */
} settings_case;

/* Messages are compared byte for byte, spelling and spacing included, so a text changed in the
   library has to be changed here too. Numbers are printed as signed: profile 0xFFFFFFFF appears as
   -1. The rows also fix limits, for example frame-rate code 9, which profile 6 accepts and profile
   7 refuses, and code 10, which the generic profile refuses. Partition settings pass with pattern
   2 but not with 0 or 1. */
static const settings_case settings_cases[] = {
    {8, 300, 0, 0, 0, 0, 0, 0, ""},
    {1, 300, 2, 0, 0, 0, 0, 1, "M426:Invalid format type (1), must be 0 or 3 or 6 or 7 or 8"},
    {11, 300, 2, 0, 0, 0, 0, 1, "M426:Invalid format type (11), must be 0 or 3 or 6 or 7 or 8"},
    {0xFFFFFFFFu, 300, 2, 0, 0, 0, 0, 1, "M426:Invalid format type (-1), must be 0 or 3 or 6 or 7 or 8"},
    {8, 301, 2, 0, 0, 0, 0, 1,
     "M433:Invalid multiplex type (301), must be 28, 32, 99, 51, 50, 52, 100, 101, 102, 201, 202, 300, 53, 54"},
    {8, 250, 2, 0, 0, 0, 0, 1, "M426:Invalid combination of profile (8) and mplex_type 250"},
    {0, 300, 2, 0, 0, 0, 0, 1, "M426:Invalid combination of profile (0) and mplex_type 300"},
    {10, 32, 2, 0, 0, 0, 0, 1, "M426:Invalid combination of profile (10) and mplex_type 32"},
    {0, 32, 1, 0, 0, 0, 0, 1, "Invalid operational pattern (1) for this profile, must be (2) or 0"},
    {9, 251, 3, 0, 0, 0, 0, 1, "Invalid operational pattern (3) for this profile, must be (2) or 0"},
    {10, 54, 1, 0, 0, 0, 0, 1,
     "Invalid operational pattern (1) for this profile and multiplexer type, must be (2)"},
    {6, 201, 2, 2, 0, 0, 0, 1, "Invalid operational pattern (2) for this profile, must be (1) or 0"},
    {3, 102, 1, 0, 0, 0, 0, 1, "Invalid operational pattern (1) for this profile and mux type, must be (3)"},
    {3, 101, 3, 0, 0, 0, 0, 1, "Invalid operational pattern (3) for this profile and mux type, must be (1)"},
    {3, 100, 0, 0, 0, 0, 0, 0, ""},
    {8, 300, 7, 0, 0, 0, 0, 0, ""}, /* any pattern for the generic profile */
    {8, 300, 2, 10, 0, 0, 0, 1, "Incorrect frame rate parameter"},
    {0, 32, 2, 10, 0, 0, 0, 1, "Incorrect frame rate parameter"},
    {6, 201, 1, 0, 0, 0, 0, 1,
     "Incorrect frame rate parameter for DCI 2K profile, must be (2),(3),(5),(9),(6) or (8)"},
    {6, 201, 1, 9, 0, 0, 0, 0, ""},
    {7, 202, 1, 9, 0, 0, 0, 1, "Incorrect frame rate parameter for DCI 4K profile, must be (2), (3) or (5)"},
    {7, 202, 1, 5, 0, 0, 0, 0, ""},
    {0, 50, 2, 0, 0, 0, 0, 1, "User duration parameter must be set for XDCAM SxS multiplex types"},
    {0, 51, 2, 0, 0, 0, 0, 0, ""},
    {0, 52, 2, 0, 0, 0, 0, 0, ""},
    {8, 300, 0, 0, 0, 100, 0, 1,
     "Disable partitioning and setting custom partition duration avaialbe only  for operation pattern 1a"},
    {8, 300, 2, 0, 0, 100, 0, 0, ""},
    {8, 300, 1, 0, 0, 0, 1, 1,
     "Disable partitioning and setting custom partition duration avaialbe only  for operation pattern 1a"},
    /* several faults: only the first in check order is reported */
    {0, 300, 5, 12, 0, 0, 0, 1, "M426:Invalid combination of profile (0) and mplex_type 300"},
};

/* Runs the table first and then the cases that its columns cannot express: a warning on accepted
   settings, the separate product information record, and null arguments. */
static void test_settings_check(void)
{
    size_t i;
    capture c;
    qd_callbacks_t cb;
    mxf_m_settings s;
    mxf_product_info product;

    for (i = 0; i < sizeof settings_cases / sizeof settings_cases[0]; ++i) {
        const settings_case* t = &settings_cases[i];
        int r;
        cb = make_callbacks(&c);
        /* Starts from zero and not from a preset, so the outcome depends only on the columns of
           the row. */
        memset(&s, 0, sizeof s);
        s.profile = t->profile;
        s.mplex_type = t->mplex;
        s.operation_pattern = t->op;
        s.framerate = t->framerate;
        s.user_duration = t->user_duration;
        s.partition_limit = t->partition_limit;
        s.disable_segmentation = t->disable_segmentation;
        r = mxfMuxChkSettings(&cb, &s, 0);
        /* A row with a message needs exactly one error, which shows that the check stops at the
           first fault. The last row has an unsuitable profile and multiplex pair, pattern 5 and
           frame-rate code 12, yet only the pair may be reported. A row with "" must report no
           error at all. */
        if (r != t->result || strcmp(c.last_error, t->message) != 0 || c.errors != (t->message[0] ? 1 : 0)) {
            fprintf(stderr, "settings case %u: result %d, message \"%s\"\n", (unsigned)i, r, c.last_error);
            ++failures;
        }
    }

    /* XAVC without a duration: a warning, not a refusal. */
    cb = make_callbacks(&c);
    /* This preset has multiplex type 53 and leaves user_duration at 0. The same omission is an
       error for type 50. */
    mxfMuxDefaults(&s, 0x10390);
    EXPECT(mxfMuxChkSettings(&cb, &s, 0) == 0);
    EXPECT(c.warnings == 1 && c.errors == 0);
    EXPECT(strcmp(c.last_warning, "User duration parameter should be set for XAVC multiplex type") == 0);

    /* Product information: size 0 or 100. */
    memset(&product, 0, sizeof product);
    /* mxfMuxDefaults writes the whole record, so the product information pointer has to be
       attached after it; otherwise it would be lost. */
    mxfMuxDefaults(&s, 0);
    s.product_info = &product;
    product.product_info_size = 99;
    cb = make_callbacks(&c);
    EXPECT(mxfMuxChkSettings(&cb, &s, 0) == 1);
    EXPECT(strcmp(c.last_error, "Incorrect parameter size in mxf_product_info structure") == 0);
    /* The settings hold only a pointer to the product record, so correcting the size there is
       enough for the second check to pass with the same settings. */
    product.product_info_size = 100;
    EXPECT(mxfMuxChkSettings(&cb, &s, 0) == 0);

    /* Null arguments. */
    cb = make_callbacks(&c);
    EXPECT(mxfMuxChkSettings(&cb, NULL, 0) == 1);
    EXPECT(strcmp(c.last_error, "M428:Invalid mxf_m_settings parameter") == 0);
    mxfMuxDefaults(&s, 0);
    /* A null callback record is permitted and changes nothing in the result: good settings still
       return 0, while missing settings and an unknown profile still return 1, with nowhere to send
       the message. */
    EXPECT(mxfMuxChkSettings(NULL, &s, 0) == 0);
    EXPECT(mxfMuxChkSettings(NULL, NULL, 0) == 1);
    s.profile = 2;
    EXPECT(mxfMuxChkSettings(NULL, &s, 0) == 1);
}

/* ---- media-type check --------------------------------------------------- */
enum block_kind { NO_BLOCK, VIDEO, AUDIO };

/* One row type serves video and audio. The block column chooses which group of columns reaches the
   library; the other group is filled into a structure that is never passed on. */
typedef struct media_case {
    int preset;          /* settings from this preset ... */
    uint32_t framerate;  /* ... with this frame-rate code */
    uint32_t media;
    /* NO_BLOCK leaves pbFormat null, which stands for a caller that knows the media type but no
       details. */
    int block;
    uint32_t width, height; /* video */
    int64_t duration;       /* video, 100 ns */
    uint32_t dv_format;     /* video */
    uint16_t channels;      /* audio */
    uint32_t bits;          /* audio */
    /* In the table, 0 is acceptance, 12 goes with a wrong dimension, 13 with a wrong or missing
       frame rate, 14 with a dv_format that does not fit, 18 with a channel count or an unsuitable
       input, and 19 with bits per sample. 1 is a refusal of the media type and comes without a
       message, as does 14. */
    int result;
    const char* message;
} media_case;

/* Numbers for mxfMuxDefaults, taken from the presets table above, so a row shows at a glance which
   profile and multiplex type it is checked against. */
#define XDCAM_HD 0x20
#define XDCAM_IMX 0x1D
#define XDCAM_DV 0x10050
#define XAVC 0x10390
#define P2_DVCPRO 0x11000
#define P2_AVCI 0x2802
#define P2_ULTRA 0x2811
#define DCI_2K 0x7100
#define DCI_4K 0x7101
#define AS11_SD 0x1045
#define AS11_HD 0x1046
#define GENERIC 0

/* With frame-rate code 0 the rate is derived from the duration in units of 100 ns: 10000000 /
   400000 is 25 fps and passes, while 200000 is 50 fps and is refused as code 6. A duration of 0 is
   refused as code 0, and 123456 matches no known rate. A nonzero code needs no duration. Rows
   without a block pass or fail on the media type alone. The generic preset accepts even a 1x1
   MPEG-2 picture without a rate, but insists on one for VC3 and JPEGXS. */
static const media_case media_cases[] = {
    /* size tables: 1088 counts as 1080; codes per row */
    {XDCAM_HD, 3, MPEG2V, VIDEO, 1920, 1088, 0, 0, 0, 0, 0, ""},
    {XDCAM_HD, 6, MPEG2V, VIDEO, 1920, 1080, 0, 0, 0, 0, 13, "Incorrect frame rate (6) for this profile"},
    {XDCAM_HD, 3, MPEG2V, VIDEO, 1280, 1080, 0, 0, 0, 0, 12, "Incorrect dimension (1280X1080) for this profile"},
    {XDCAM_HD, 7, MPEG2V, VIDEO, 1280, 720, 0, 0, 0, 0, 0, ""},
    {XDCAM_HD, 0, MPEG2V, VIDEO, 1440, 1080, 400000, 0, 0, 0, 0, ""},   /* 25 fps from the duration */
    {XDCAM_HD, 0, MPEG2V, VIDEO, 1440, 1080, 200000, 0, 0, 0, 13, "Incorrect frame rate (6) for this profile"},
    {XDCAM_HD, 0, MPEG2V, VIDEO, 1440, 1080, 0, 0, 0, 0, 13, "Incorrect frame rate (0) for this profile"},
    {XDCAM_HD, 3, MPEG2V, NO_BLOCK, 0, 0, 0, 0, 0, 0, 0, ""},
    {XDCAM_HD, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 2, 16, 1, ""},
    {XDCAM_HD, 0, AES3_382M, AUDIO, 0, 0, 0, 0, 3, 16, 18,
     "Incorrect number of channels (3) for XDCAM HD profile. Must be: 1, 2, 4, 8"},
    {XDCAM_HD, 0, BWF, AUDIO, 0, 0, 0, 0, 8, 20, 19, "Incorrect bits per sample (20) for XDCAM HD profile. Must be: 16, 24"},
    {XDCAM_HD, 0, BWF, AUDIO, 0, 0, 0, 0, 8, 24, 0, ""},
    {XDCAM_HD, 0, ANC_Data, NO_BLOCK, 0, 0, 0, 0, 0, 0, 0, ""},
    {XDCAM_HD, 0, H264, NO_BLOCK, 0, 0, 0, 0, 0, 0, 1, ""},
    {XDCAM_HD, 0, PCM, AUDIO, 0, 0, 0, 0, 2, 16, 1, ""},
    {XDCAM_IMX, 3, MPEG2V, VIDEO, 720, 608, 0, 0, 0, 0, 0, ""},
    {XDCAM_IMX, 3, MPEG2V, VIDEO, 720, 512, 0, 0, 0, 0, 13, "Incorrect frame rate (3) for this profile"},
    {XDCAM_IMX, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 8, 16, 0, ""},
    {XDCAM_IMX, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 9, 16, 18,
     "Incorrect channels number (9) for XDCAM IMX profile. Must be <= 8"},
    {XDCAM_IMX, 0, BWF, AUDIO, 0, 0, 0, 0, 5, 24, 18,
     "Incorrect channels number (5) for XDCAM IMX profile. Must be <= 4"},
    {XDCAM_IMX, 0, BWF, AUDIO, 0, 0, 0, 0, 2, 20, 19,
     "Incorrect bits per sample (20) for XDCAM HD profile. Must be: 16, 24"},
    {XDCAM_IMX, 0, ANC_Data, NO_BLOCK, 0, 0, 0, 0, 0, 0, 1, ""},
    {XDCAM_DV, 4, DV, VIDEO, 720, 480, 0, 0, 0, 0, 0, ""},
    {XDCAM_DV, 3, DV, VIDEO, 720, 480, 0, 0, 0, 0, 13, "Incorrect frame rate (3) for this profile"},
    {XDCAM_DV, 0, AES3_382M, AUDIO, 0, 0, 0, 0, 2, 16, 18,
     "Incorrect channels number (2) for XDCAM HD profile. Must be: 1, 4"},
    {XDCAM_DV, 0, AES3_382M, AUDIO, 0, 0, 0, 0, 4, 24, 19,
     "Incorrect bits per sample (24) for XDCAM HD profile. Must be: 16"},
    {XAVC, 1, H264, VIDEO, 4096, 2160, 0, 0, 0, 0, 0, ""},
    {XAVC, 2, H264, VIDEO, 3840, 2160, 0, 0, 0, 0, 13, "Incorrect frame rate (2) for this profile"},
    {XAVC, 3, H264, VIDEO, 720, 576, 0, 0, 0, 0, 12,
     "Incorrect dimension (720X576) for this profile. Must be: HD conform or 2048 x 1080, 3840 x 2160, 4096 x 2160"},
    {XAVC, 0, BWF, AUDIO, 0, 0, 0, 0, 33, 24, 18, "Incorrect number of (33) for XAVC profile. Must be 32 or less"},
    {XAVC, 0, BWF, AUDIO, 0, 0, 0, 0, 32, 32, 19, "Incorrect bits per sample (32) for XAVC profile. Must be: 16, 24"},
    {P2_DVCPRO, 0, DV, VIDEO, 720, 576, 0, 6, 0, 0, 14, ""},
    {P2_DVCPRO, 0, DV, VIDEO, 720, 576, 0, 5, 0, 0, 0, ""},
    {P2_DVCPRO, 0, ANC_Data, NO_BLOCK, 0, 0, 0, 0, 0, 0, 1, ""},
    {P2_AVCI, 6, H264, VIDEO, 960, 720, 0, 0, 0, 0, 0, ""},
    {P2_AVCI, 6, H264, VIDEO, 1440, 1080, 0, 0, 0, 0, 13, "Incorrect frame rate (6) for this profile"},
    {P2_AVCI, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 2, 16, 1, ""},
    {P2_ULTRA, 0, J2K, VIDEO, 1920, 1080, 0, 0, 0, 0, 1, ""},
    {P2_ULTRA, 0, H264, VIDEO, 1, 1, 0, 0, 0, 0, 0, ""},
    {DCI_2K, 9, J2K, VIDEO, 2048, 1080, 0, 0, 0, 0, 0, ""},
    {DCI_2K, 9, J2K, VIDEO, 2047, 1080, 0, 0, 0, 0, 12, "Incorrect dimension (2047X1080) for this profile"},
    {DCI_2K, 4, J2K, VIDEO, 1998, 1080, 0, 0, 0, 0, 13, "Incorrect frame rate (4) for this profile"},
    {DCI_4K, 2, J2K, VIDEO, 4096, 1716, 0, 0, 0, 0, 0, ""},
    {DCI_4K, 2, J2K, VIDEO, 3996, 2160, 0, 0, 0, 0, 0, ""},
    {DCI_4K, 2, J2K, VIDEO, 2048, 1080, 0, 0, 0, 0, 12, "Incorrect dimension (2048X1080) for this profile"},
    {DCI_4K, 2, J2K, VIDEO, 4094, 2160, 0, 0, 0, 0, 12, "Incorrect dimension (4094X2160) for this profile"},
    {DCI_4K, 6, J2K, VIDEO, 4096, 2160, 0, 0, 0, 0, 13, "Incorrect frame rate (6) for this profile"},
    {AS11_SD, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 2, 24, 0, ""},
    {AS11_SD, 0, H264, NO_BLOCK, 0, 0, 0, 0, 0, 0, 18,
     "Incorrect input media for AS11UKDPP SD. Accepted MPEG2 video and AES3 331m pcm audio"},
    {AS11_HD, 0, AES3_331M, AUDIO, 0, 0, 0, 0, 2, 24, 18,
     "Incorrect input media for AS11UKDPP HD. Accepted AVC video and AES3 382m pcm audio"},
    {AS11_HD, 0, PCM, AUDIO, 0, 0, 0, 0, 2, 24, 18,
     "Incorrect input media for AS11UKDPP HD. Accepted AVC video and AES3 382m pcm audio"},
    {GENERIC, 0, VC3, VIDEO, 1920, 1080, 400000, 0, 0, 0, 0, ""},
    {GENERIC, 0, VC3, VIDEO, 1920, 1080, 0, 0, 0, 0, 13, "A frame rate must be specified for this video type (30)"},
    {GENERIC, 0, JPEGXS, VIDEO, 1920, 1080, 123456, 0, 0, 0, 13,
     "A frame rate must be specified for this video type (44)"},
    {GENERIC, 3, JPEGXS, VIDEO, 1920, 1080, 0, 0, 0, 0, 0, ""},
    {GENERIC, 0, J2K, NO_BLOCK, 0, 0, 0, 0, 0, 0, 0, ""},
    {GENERIC, 0, JPEGXS_JXES, VIDEO, 1920, 1080, 400000, 0, 0, 0, 1, ""},
    {GENERIC, 0, PCM, AUDIO, 0, 0, 0, 0, 2, 16, 1, ""},
    {GENERIC, 0, AC3, NO_BLOCK, 0, 0, 0, 0, 0, 0, 1, ""},
    {GENERIC, 0, VBI_Data, NO_BLOCK, 0, 0, 0, 0, 0, 0, 0, ""},
    {GENERIC, 0, MPEG2V, VIDEO, 1, 1, 0, 0, 0, 0, 0, ""},
};

/* Calls the media check directly, without passing the settings through mxfMuxChkSettings first.
   Frame-rate codes that the settings check might refuse therefore reach this function, and the
   results show its own judgement. */
static void test_media_check(void)
{
    size_t i;
    capture c;
    qd_callbacks_t cb;
    mxf_m_settings s;
    qd_stream_format_t f;
    stream_video_format v;
    stream_audio_format a;

    for (i = 0; i < sizeof media_cases / sizeof media_cases[0]; ++i) {
        const media_case* t = &media_cases[i];
        int r;
        cb = make_callbacks(&c);
        mxfMuxDefaults(&s, t->preset);
        /* Has to follow mxfMuxDefaults, which overwrites the record. It replaces the preset's code
           even with 0, which matters for the two presets whose own code is 2. */
        s.framerate = t->framerate;
        memset(&f, 0, sizeof f);
        memset(&v, 0, sizeof v);
        memset(&a, 0, sizeof a);
        f.media_type = t->media;
        v.width = t->width;
        v.height = t->height;
        v.frame_duration = t->duration;
        v.dv_format = t->dv_format;
        a.channels = t->channels;
        a.bits_per_sample = t->bits;
        /* The casts give both branches one type, as two unrelated pointer types cannot be mixed in
           a conditional expression. Only one structure is handed over, and the library has to tell
           from media_type which kind it is. */
        f.pbFormat = t->block == VIDEO ? (void*)&v : t->block == AUDIO ? (void*)&a : NULL;
        r = mxfMuxChkMediatypeSupport(&cb, &s, &f);
        /* A refusal with an empty message must also leave the error counter at 0, so silent
           refusals are checked as strictly as those with a text. */
        if (r != t->result || strcmp(c.last_error, t->message) != 0 || c.errors != (t->message[0] ? 1 : 0)) {
            fprintf(stderr, "media case %u: result %d, message \"%s\"\n", (unsigned)i, r, c.last_error);
            ++failures;
        }
    }

    cb = make_callbacks(&c);
    /* The loop left the last row's values in f. Clearing it also makes pbFormat null, so the call
       with good settings further down is decided by the media type alone. */
    memset(&f, 0, sizeof f);
    f.media_type = MPEG2V;
    EXPECT(mxfMuxChkMediatypeSupport(&cb, NULL, &f) == 1);
    EXPECT(strcmp(c.last_error, "M428:Invalid mxf_m_settings parameter") == 0);
    mxfMuxDefaults(&s, 0);
    EXPECT(mxfMuxChkMediatypeSupport(&cb, &s, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M429:Invalid qd_stream_format_t parameter") == 0);
    EXPECT(mxfMuxChkMediatypeSupport(NULL, &s, &f) == 0);
    s.mplex_type = 303; /* outside the sixteen: refused without a message */
    /* Only the counter is reset. last_error still holds the text of the null-format call above, so
       it says nothing about this call and is not compared. */
    c.errors = 0;
    EXPECT(mxfMuxChkMediatypeSupport(&cb, &s, &f) == 1 && c.errors == 0);
}

/* ---- query function ----------------------------------------------------- */
static void test_query(void)
{
    /* Of the arguments 0, 1 and 2, only 1 yields a query function. The first argument of that
       function selects an item, and the second is the caller's buffer, whose needed size depends
       on the item. */
    mxf_api_query_fn q = mxfMuxGetAPIExt(1);
    unsigned char buf[32];
    uint32_t one = 0;
    EXPECT(mxfMuxGetAPIExt(0) == NULL);
    EXPECT(mxfMuxGetAPIExt(2) == NULL);
    EXPECT(q != NULL);
    if (!q)
        return;
    /* Item 3 writes a 32-bit number; the variable starts at 0, so the value 1 proves that it was
       written. */
    EXPECT(q(3, &one) == 0 && one == 1);
    /* The fill byte serves as a guard behind the result. The version text has 12 characters, and
       buf[12] must still be 0xEE: no terminating zero is written, so a caller has to add one
       before using the buffer as a string. The platform text below is checked the same way, with
       14 characters and buf[14]. */
    memset(buf, 0xEE, sizeof buf);
    EXPECT(q(4, buf) == 0);
    EXPECT(memcmp(buf, "15.4.1.23691", 12) == 0 && buf[12] == 0xEE);
    memset(buf, 0xEE, sizeof buf);
    EXPECT(q(5, buf) == 0);
    EXPECT(memcmp(buf, "QDPLATFORM_X64", 14) == 0 && buf[14] == 0xEE);
    memset(buf, 0xEE, sizeof buf);
    /* An unknown item returns 1 and leaves the buffer alone, so a caller must look at the result
       before reading it. Item 0 is unknown as well, and a known item with a null buffer is refused
       in the same way. */
    EXPECT(q(6, buf) == 1 && buf[0] == 0xEE);
    EXPECT(q(0, buf) == 1);
    EXPECT(q(4, NULL) == 1);
}

/* ---- instances ---------------------------------------------------------- */
static int abort_calls;

/* Returns 1 at every poll. The instance that carries it never gets to mxfMux, and its mxfMuxDone
   still has to return 0. */
static int abort_now(void* ctx)
{
    (void)ctx;
    ++abort_calls;
    return 1;
}

/* Creates, closes and frees instances with different combinations of optional records. The blocks
   share one settings record, which holds preset 0x20 until the refusals at the end alter it, so a
   new block that needs valid settings belongs before them or has to load a preset itself. */
static void test_instances(void)
{
    capture c;
    qd_callbacks_t cb;
    mux_ext_callbacks ext;
    mxf_m_settings s;
    mux_instance* inst;

    /* No records at all. */
    mxfMuxDefaults(&s, 0x20);
    inst = mxfMuxNew(NULL, NULL, &s);
    EXPECT(inst != NULL);
    EXPECT(mxfMuxDone(inst, 0) == 0);
    /* Closing twice is allowed, and the second call reports success too. The instance stays
       allocated until mxfMuxFree. */
    EXPECT(mxfMuxDone(inst, 0) == 0);
    mxfMuxFree(inst);

    /* All three allocator slots: accepted, and never called. */
    cb = make_callbacks(&c);
    cb.malloc = host_malloc;
    cb.free = host_free;
    cb.realloc = host_realloc;
    inst = mxfMuxNew(&cb, NULL, &s);
    EXPECT(inst != NULL && c.errors == 0);
    EXPECT(mxfMuxDone(inst, 1) == 0);
    mxfMuxFree(inst);
    /* Read after mxfMuxFree, so the count covers the whole life of the instance, its release
       included. */
    EXPECT(c.allocator_calls == 0);

    /* Only malloc: the complaint, and the instance all the same. */
    cb = make_callbacks(&c);
    /* The other two slots are null from make_callbacks, which makes the set incomplete. An error
       message therefore does not imply that creation failed; a host has to test the returned
       pointer. */
    cb.malloc = host_malloc;
    inst = mxfMuxNew(&cb, NULL, &s);
    EXPECT(inst != NULL && c.errors == 1);
    EXPECT(strcmp(c.last_error, "All the malloc and free and realloc fields of the qd_callbacks_t structure must "
                                "have a value of either NULL or non-NULL") == 0);
    mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    EXPECT(c.allocator_calls == 0);

    /* An extended record with an abort poll. */
    memset(&ext, 0, sizeof ext);
    ext.abort_poll = abort_now;
    cb = make_callbacks(&c);
    inst = mxfMuxNew(&cb, &ext, &s);
    EXPECT(inst != NULL);
    EXPECT(mxfMuxDone(inst, 0) == 0);
    mxfMuxFree(inst);

    /* An extended record without a poll. */
    memset(&ext, 0, sizeof ext);
    /* Neither a poll nor a callback record is given here, so the extended record has to be usable
       when all its members are null. */
    inst = mxfMuxNew(NULL, &ext, &s);
    EXPECT(inst != NULL);
    mxfMuxFree(inst);

    /* Refusals: null settings (silent), failed check, XAVC multi essence with MEL. */
    cb = make_callbacks(&c);
    EXPECT(mxfMuxNew(&cb, NULL, NULL) == NULL && c.errors == 0);
    /* The settings are still preset 0x20 and valid apart from this profile. Expecting exactly one
       error also confirms that the call with null settings before it added none. */
    s.profile = 4;
    EXPECT(mxfMuxNew(&cb, NULL, &s) == NULL && c.errors == 1);
    mxfMuxDefaults(&s, 0x10391);
    /* The flag is refused together with multiplex type 54, which this preset selects. With type 53
       below, the same flag is accepted. */
    s.flags |= MXF_MUX_FLAG_XAVC_MULTI_ESSENCE;
    cb = make_callbacks(&c);
    EXPECT(mxfMuxNew(&cb, NULL, &s) == NULL);
    EXPECT(strcmp(c.last_error, "Use XAVC Multi Essence Location type only for VBR video.") == 0);
    mxfMuxDefaults(&s, 0x10390);
    s.flags |= MXF_MUX_FLAG_XAVC_MULTI_ESSENCE;
    /* Gives type 53 its duration, without which the settings check would issue a warning. */
    s.user_duration = 10;
    inst = mxfMuxNew(&cb, NULL, &s);
    EXPECT(inst != NULL);
    mxfMuxFree(inst);
}

/* ---- null arguments to every export ------------------------------------- */
static void test_null_arguments(void)
{
    /* mxfMuxFreeSettings takes the address of the caller's pointer, so there are two null cases:
       no address at all, and the address of a pointer that is already null. Both have to return
       normally. */
    mxf_stream_settings* streams = NULL;
    EXPECT(mxfMuxNew(NULL, NULL, NULL) == NULL);
    EXPECT(mxfMuxDone(NULL, 0) == 1);
    mxfMuxFree(NULL);
    /* This export reports failure with a negative value, while the other functions here that
       return a status give 1. */
    EXPECT(mxfMuxWriteIndexIntoFile(NULL, NULL) < 0);
    EXPECT(mxfMuxDefaults(NULL, 0) == NULL);
    EXPECT(mxfMuxChkSettings(NULL, NULL, 0) == 1);
    EXPECT(mxfMuxChkMediatypeSupport(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxSetSettings(NULL, NULL, NULL, NULL, NULL) == 1);
    mxfMuxFreeSettings(NULL);
    mxfMuxFreeSettings(&streams);
    EXPECT(mxfMuxReserveMetadata(NULL, NULL) == 1);
    EXPECT(mxfMuxUpdateMetadata(NULL, NULL) == 1);
    EXPECT(mxfMuxAddInputFile(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxAddInputFileBS(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxAddInputStream(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxAddOutputFile(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxAddOutputFileBS(NULL, NULL, NULL) == 1);
    EXPECT(mxfMuxAddOutputStream(NULL, NULL, NULL) == 1);
    EXPECT(mxfMux(NULL) == 1);
}

/* Null arguments on a live instance. */
static void test_null_arguments_on_instance(void)
{
    capture c;
    /* One capture serves all the calls below and is not cleared between them. Each comparison
       relies on the call directly above it having replaced last_error, so a call and its
       comparison have to stay together. */
    qd_callbacks_t cb = make_callbacks(&c);
    mxf_m_settings s;
    mux_instance* inst;
    mxfMuxDefaults(&s, 0);
    inst = mxfMuxNew(&cb, NULL, &s);
    EXPECT(inst != NULL);
    if (!inst)
        return;
    EXPECT(mxfMuxReserveMetadata(inst, NULL) == 1);
    EXPECT(strcmp(c.last_error, "Pointer to the mxf_reserve_meta_info structure is NULL") == 0);
    EXPECT(mxfMuxUpdateMetadata(inst, NULL) == 1);
    EXPECT(strcmp(c.last_error, "Pointer to the mxf_update_meta_info structure is NULL") == 0);
    /* The name is empty here, not null, and counts as missing all the same. The output file call
       below covers the null pointer. */
    EXPECT(mxfMuxAddInputFile(inst, NULL, "") == 1);
    EXPECT(strcmp(c.last_error, "M405:Invalid input filename parameter") == 0);
    EXPECT(mxfMuxAddInputFileBS(inst, NULL, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M406:Invalid input bufstream parameter") == 0);
    EXPECT(mxfMuxAddInputStream(inst, NULL, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M413:Invalid input stream parameter") == 0);
    EXPECT(mxfMuxAddOutputFile(inst, NULL, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M405:Invalid output filename parameter") == 0);
    EXPECT(mxfMuxAddOutputFileBS(inst, NULL, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M406:Invalid output bufstream parameter") == 0);
    EXPECT(mxfMuxAddOutputStream(inst, NULL, NULL) == 1);
    EXPECT(strcmp(c.last_error, "M413:Invalid output stream parameter") == 0);
    /* The refused additions above must leave no trace: the instance still has no input, and mxfMux
       has to say so instead of starting. */
    EXPECT(mxfMux(inst) == 1);
    EXPECT(strcmp(c.last_error, "M410:No input streams were specified") == 0);
    /* A refused mxfMux does not spoil the instance; it can still be closed successfully and freed. */
    EXPECT(mxfMuxDone(inst, 0) == 0);
    mxfMuxFree(inst);
}

int main(void)
{
    test_presets();
    test_settings_check();
    test_media_check();
    test_query();
    test_instances();
    test_null_arguments();
    test_null_arguments_on_instance();
    if (failures)
        fprintf(stderr, "%d expectation(s) failed\n", failures);
    else
        printf("host C API checks passed\n");
    /* The count is reduced to 0 or 1 because many systems keep only eight bits of an exit status,
       and 256 failures would then look like success. */
    return failures ? 1 : 0;
}
