/* The preset constants of the public header pinned to their numbers and to
 * what mxfMuxDefaults fills for each: every other byte of the settings 0.
 * The expected values are those of the preset table, written out here. */
#include <stdio.h>
#include <string.h>

#include "qd_mux_mxf.h"

/* Checks a table of presets one by one: for each row the program asks mxfMuxDefaults to fill a
   settings struct, builds the expected struct from the row, and compares the two byte for byte
   along with the returned name. A second pass feeds in numbers that have no row and expects the
   default settings and name for them. Both passes add to one failure count, keep going after a
   mismatch, and the count decides the exit status. The rows are independent of each other, so
   their order carries no meaning. */
typedef struct preset_row {
    int constant, number;
    uint32_t profile, framerate, operation_pattern, mplex_type, flags;
    const char* name;
} preset_row;

/* Initialisers are positional and must follow the field order of preset_row: constant, number,
   profile, framerate, operation_pattern, mplex_type, flags, name. The DCI 2K row, for instance,
   reads as number 0x7100, profile 6, framerate 2, operation_pattern 1, mplex_type 201, flags 0. A
   field inserted in the middle of the struct would shift the values of every row, and the compiler
   could accept that silently because most columns are plain integers. */
static const preset_row kRows[] = {
    {MXF_PRESET_DEFAULT, 0x0, 8, 0, 2, 300, 0x0, "Default, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_1D, 0x1D, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_1E, 0x1E, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_1F, 0x1F, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_20, 0x20, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_21, 0x21, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_22, 0x22, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_23, 0x23, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_24, 0x24, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_25, 0x25, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_26, 0x26, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_27, 0x27, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_28, 0x28, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_AS11_DPP_SD, 0x1045, 9, 0, 2, 250, 0x0, "AS-11 DPP"},
    {MXF_PRESET_AS11_DPP_HD, 0x1046, 9, 0, 2, 251, 0x80, "AS-11 DPP"},
    {MXF_PRESET_P2_AVCI_2802, 0x2802, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {MXF_PRESET_P2_AVCI_2803, 0x2803, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {MXF_PRESET_P2_AVCI_2810, 0x2810, 3, 0, 1, 101, 0x80, "Panasonic P2 AVC-I, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2807, 0x2807, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2809, 0x2809, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_280B, 0x280B, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_280C, 0x280C, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_280F, 0x280F, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2811, 0x2811, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2812, 0x2812, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2813, 0x2813, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2900, 0x2900, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2901, 0x2901, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2902, 0x2902, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_P2_AVC_ULTRA_2903, 0x2903, 3, 0, 3, 102, 0x280, "Panasonic P2 AVC Ultra, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2820, 0x2820, 0, 0, 2, 53, 0x3080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2821, 0x2821, 0, 0, 2, 53, 0x5080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2823, 0x2823, 0, 0, 2, 53, 0x5080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2822, 0x2822, 0, 0, 2, 53, 0x9080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2824, 0x2824, 0, 0, 2, 53, 0x9080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2830, 0x2830, 0, 0, 2, 53, 0x2080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2831, 0x2831, 0, 0, 2, 53, 0x4080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2833, 0x2833, 0, 0, 2, 53, 0x4080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2832, 0x2832, 0, 0, 2, 53, 0x8080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_2834, 0x2834, 0, 0, 2, 53, 0x8080, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_ARD_ZDF_XDF, 0x2880, 10, 0, 2, 54, 0x0, "ARD_ZDF_XDF, MXF Muxer"},
    {MXF_PRESET_DCI_2K, 0x7100, 6, 2, 1, 201, 0x0, "DCI 2K, MXF Muxer"},
    {MXF_PRESET_DCI_4K, 0x7101, 7, 2, 1, 202, 0x0, "DCI 4K, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_10001, 0x10001, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_10002, 0x10002, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_10003, 0x10003, 0, 0, 2, 28, 0x0, "Sony XDCAM IMX, MXF Muxer"},
    {MXF_PRESET_XDCAM_DV, 0x10050, 0, 0, 2, 99, 0x80, "Sony XDCAM DV, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10100, 0x10100, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10101, 0x10101, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10102, 0x10102, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10103, 0x10103, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10104, 0x10104, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10105, 0x10105, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10110, 0x10110, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10111, 0x10111, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10112, 0x10112, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10113, 0x10113, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10114, 0x10114, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10115, 0x10115, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10116, 0x10116, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10117, 0x10117, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_10118, 0x10118, 0, 0, 2, 32, 0x80, "Sony XDCAM HD, MXF Muxer"},
    {MXF_PRESET_XDCAM_HD_SXS, 0x10300, 0, 0, 2, 50, 0x80, "Sony XDCAM HD SxS, MXF Muxer"},
    {MXF_PRESET_XDCAM_IMX_SXS, 0x10330, 0, 0, 2, 51, 0x0, "Sony XDCAM IMX SxS, MXF Muxer"},
    {MXF_PRESET_XDCAM_DV_SXS, 0x10360, 0, 0, 2, 52, 0x80, "Sony XDCAM DV SxS, MXF Muxer"},
    {MXF_PRESET_XAVC_SEL_10390, 0x10390, 0, 0, 2, 53, 0x80, "SONY XAVC Single Essence Location, MXF Muxer"},
    {MXF_PRESET_XAVC_MEL, 0x10391, 0, 0, 2, 54, 0x80, "SONY XAVC Multiple Essence Location, MXF Muxer"},
    {MXF_PRESET_P2_DVCPRO_11000, 0x11000, 3, 0, 1, 100, 0x80, "Panasonic P2 DVCPRO, MXF Muxer"},
    {MXF_PRESET_P2_DVCPRO_11001, 0x11001, 3, 0, 1, 100, 0x80, "Panasonic P2 DVCPRO, MXF Muxer"},
};

int main(void)
{
    /* Counts failing presets from both loops; a preset adds at most one, however many of its
       values differ. */
    int failures = 0;
    size_t i;
    /* s receives what the library writes, expected is built here; they share one type so that a
       single memcmp can cover the whole struct. */
    mxf_m_settings s, expected;
    /* Numbers between listed ones take the default preset. */
    static const int kUnlisted[] = {1, 0x1C, 0x29, 0x2804, 0x2806, 0x7102, 0x10004, 12345, -1};
    /* The bound comes from the array itself, so a new row is tested without further edits. A new
       row whose number also stands in kUnlisted must be removed there, or the second loop will
       still demand the default for it. */
    for (i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const preset_row* r = &kRows[i];
        const char* name;
        /* Fills the struct with a non-zero pattern first, so that a byte the library leaves
           unwritten shows up as 0xA5 against the expected 0 instead of passing by luck. */
        memset(&s, 0xA5, sizeof s);
        /* Zeroing the whole struct, not just the fields set below, matters because memcmp also
           looks at padding and at fields this table has no column for. */
        memset(&expected, 0, sizeof expected);
        expected.profile = r->profile;
        expected.framerate = r->framerate;
        expected.operation_pattern = r->operation_pattern;
        expected.mplex_type = r->mplex_type;
        expected.flags = r->flags;
        name = mxfMuxDefaults(&s, r->constant);
        /* The constant is compared with the literal number as well, since the call above uses the
           constant: a renumbered constant fails here even if its settings are right. The null test
           must come before strcmp, which may not be given a null pointer. */
        if (r->constant != r->number || !name || strcmp(name, r->name) != 0 ||
            memcmp(&s, &expected, sizeof s) != 0) {
            /* The message shows the numbers and the name but not the settings, so a line with the
               right name and two equal numbers means that the struct bytes differ. A null name is
               replaced because passing null for %s is undefined. */
            fprintf(stderr, "preset 0x%X (constant 0x%X): got \"%s\"\n", r->number, r->constant, name ? name : "(null)");
            ++failures;
        }
    }
    /* Several of these sit directly beside a listed number: 0x1C is one below 0x1D, 0x29 one above
       0x28, 0x7102 one above 0x7101. A lookup that treated a family as a range one step too wide
       would be caught here. -1 covers a negative argument. */
    for (i = 0; i < sizeof kUnlisted / sizeof kUnlisted[0]; ++i) {
        const char* name = mxfMuxDefaults(&s, kUnlisted[i]);
        /* framerate and flags are not assigned below, so this is what makes their expected value
           0. */
        memset(&expected, 0, sizeof expected);
        /* Here the expected values use the header's names, while the row for MXF_PRESET_DEFAULT
           spells the same fields as the literals 8, 2 and 300. */
        expected.profile = MXF_PROF_DEFAULT;
        expected.operation_pattern = OPERATIONAL_PATTERN_OP1A;
        expected.mplex_type = MXF_MUX_TYPE_DEFAULT;
        if (!name || strcmp(name, "Default, MXF Muxer") != 0 || memcmp(&s, &expected, sizeof s) != 0) {
            /* Printed in decimal, unlike the hex of the first loop, so a failure for 0x1C appears
               as 28 and -1 stays readable. */
            fprintf(stderr, "unlisted preset %d is not the default\n", kUnlisted[i]);
            ++failures;
        }
    }
    if (failures)
        fprintf(stderr, "%d preset(s) wrong\n", failures);
    /* Reduces the count to 0 or 1, as an exit status commonly keeps only the low eight bits and a
       raw count of 256 would read as success. */
    return failures != 0;
}
