// VC-1 sequence, entry-point and frame headers over units built field by
// field from SMPTE 421M's syntax (no Debian encoder writes VC-1); expected
// values follow from the fields written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spl/format_test_util.h"
#include "spl/framework/bitstream_reader.h"
#include "spl/vc1/vc1_builders.h"
#include "spl/vc1/vc1_headers.h"

using namespace vc1_test;
using SPL_VC1::VC1HdrEntryPoint;
using SPL_VC1::VC1HdrPictureLayer;
using SPL_VC1::VC1HdrSequenceLayer;
using spl_test::Outcome;
using spl_test::ParseOutcome;

namespace {

// Enough bytes behind a header for the length rules of the display
// extension and the leaky buckets, as the next units of a stream give.
constexpr std::size_t kTail = 40;

// Only the width, 1439, differs from the builder's default display size, and the aspect,
// frame-rate and colour flags stay off until a test sets them on its copy. As returned, the header
// takes 79 bits, so 14 bytes with its start code.
Seq WithDisplay()
{
    Seq s;
    s.display_ext = true;
    s.disp_horiz = 1439;
    s.disp_vert = 1079;
    return s;
}

// A fatal gtest assertion needs a function that returns void, so a failed parse is only recorded
// here and the header is returned all the same. Failures later in the same test may then just
// follow from this one.
VC1HdrSequenceLayer ParsedSequence(const Bytes& unit)
{
    VC1HdrSequenceLayer h;
    EXPECT_TRUE(h.Parse(unit.data(), unit.size()));
    return h;
}

}  // namespace

// The builders' bits, assembled by hand from the syntax: the advanced
// header of 1920x1080 coded, level 2, no extensions, and a main-profile
// STRUCT_C (0100 0111 1111 1001 0110 1010 1010 0111).
TEST(VC1SequenceHeader, BuilderBytesByHand)
{
    // Traced: 11 010 01 and the first bit of frmrtq give D2; width 959 is 0x3BF and height 539 is
    // 0x21B, which together give 3B F2 1B; in the last byte only the reserved bit is set, hence
    // 08. The fields fill exactly 48 bits, so aligning adds nothing.
    EXPECT_EQ(MakeSequence(Seq{}), (Bytes{0, 0, 1, 0x0F, 0xD2, 0x00, 0x3B, 0xF2, 0x1B, 0x08}));
    EXPECT_EQ(MakeStructC(StructC{}), (Bytes{0, 0, 1, 0x0F, 0x47, 0xF9, 0x6A, 0xA7}));
}

TEST(VC1SequenceHeader, AdvancedFields)
{
    struct Case {
        const char* name;
        Seq seq;
        // Runs twice per case, on the parsed header and on its copy, so it must depend on nothing
        // but the header it is given.
        std::function<void(const VC1HdrSequenceLayer&)> check;
    };
    // The four flags from PULLDOWN to FINTERPFLAG are written as 1, 1, 1, 0, with a 1 bit on
    // either side of them. A reader that is one bit off in either direction reports at least one
    // of them wrong.
    Seq plain;
    plain.level = 4;
    plain.frmrtq = 5;
    plain.bitrtq = 17;
    plain.postprocflag = 1;
    plain.max_coded_width = 639;
    plain.max_coded_height = 359;
    plain.pulldown = 1;
    plain.interlace = 1;
    plain.tfcntrflag = 1;
    plain.psf = 1;
    // Code 3 is written without sizes, so the 10 and 11 expected below must come from the parser's
    // own mapping of the code. With framerate_ind left false, the rate goes out as 8 bits of
    // number and 4 bits of denominator.
    Seq aspect3 = WithDisplay();
    aspect3.aspect_flag = true;
    aspect3.aspect = 3;
    aspect3.framerate_flag = true;
    aspect3.framerate_nr = 5;
    aspect3.framerate_dr = 2;
    // Aspect code 15 is the one for which the builder adds two 8-bit sizes. framerate_ind replaces
    // the 12 bits of number and denominator by one 16-bit exponent, so a reader on the wrong
    // branch would be four bits off for the colour and HRD flags behind it.
    Seq aspect15 = WithDisplay();
    aspect15.aspect_flag = true;
    aspect15.aspect = 15;
    aspect15.aspect_horiz = 4;
    aspect15.aspect_vert = 3;
    aspect15.framerate_flag = true;
    aspect15.framerate_ind = true;
    aspect15.framerate_exp = 799;
    // The reserved code is reported as read, while the sizes keep their preset of 1. The colour
    // fields come after it, and their three different values would show up both a swap and a wrong
    // guess that sizes follow code 14.
    Seq aspect14 = WithDisplay();
    aspect14.aspect_flag = true;
    aspect14.aspect = 14;
    aspect14.color_flag = true;
    aspect14.color_prim = 1;
    aspect14.transfer_char = 6;
    aspect14.matrix_coef = 7;
    // The two bytes of each rate and buffer value differ, which exposes a wrong byte order. 0xFFFF
    // and 0x8001 have the top bit set, so they would compare unequal if the parser kept them as
    // signed 16-bit numbers.
    Seq hrd3;
    hrd3.hrd = true;
    hrd3.bit_rate_exponent = 9;
    hrd3.buffer_size_exponent = 11;
    hrd3.buckets = {{0x1234, 0x4321}, {0x0102, 0x0304}, {0xFFFF, 0x8001}};

    const std::vector<Case> cases = {
        {"no display extension", plain,
         [](const VC1HdrSequenceLayer& h) {
             EXPECT_EQ(h.PROFILE, 3);
             EXPECT_EQ(h.LEVEL, 4);
             EXPECT_EQ(h.COLORDIFF_FORMAT, 1);
             EXPECT_EQ(h.FRMRTQ_POSTPROC, 5);
             EXPECT_EQ(h.BITRTQ_POSTPROC, 17);
             EXPECT_EQ(h.POSTPROCFLAG, 1);
             EXPECT_EQ(h.MAX_CODED_WIDTH, 639);
             EXPECT_EQ(h.MAX_CODED_HEIGHT, 359);
             EXPECT_EQ(h.PULLDOWN, 1);
             EXPECT_EQ(h.INTERLACE, 1);
             EXPECT_EQ(h.TFCNTRFLAG, 1);
             EXPECT_EQ(h.FINTERPFLAG, 0);
             EXPECT_EQ(h.PSF, 1);
             EXPECT_EQ(h.DISPLAY_EXT, 0);
             EXPECT_EQ(h.HRD_PARAM_FLAG, 0);
             // Presets of the fields the header does not carry.
             EXPECT_EQ(h.ASPECT_RATIO, 1);
             EXPECT_EQ(h.ASPECT_HORIZ_SIZE, 1);
             EXPECT_EQ(h.ASPECT_VERT_SIZE, 1);
             EXPECT_EQ(h.FRAMERATE_FLAG, 0);
         }},
        {"aspect 3 is 10:11 and reads no sizes", aspect3,
         [](const VC1HdrSequenceLayer& h) {
             EXPECT_EQ(h.DISP_HORIZ_SIZE, 1439);
             EXPECT_EQ(h.DISP_VERT_SIZE, 1079);
             EXPECT_EQ(h.ASPECT_RATIO, 3);
             EXPECT_EQ(h.ASPECT_HORIZ_SIZE, 10);
             EXPECT_EQ(h.ASPECT_VERT_SIZE, 11);
             EXPECT_EQ(h.FRAMERATE_FLAG, 1);
             EXPECT_EQ(h.FRAMERATEIND, 0);
             EXPECT_EQ(h.FRAMERATENR, 5);
             EXPECT_EQ(h.FRAMERATEDR, 2);
         }},
        {"aspect 15 reads both sizes", aspect15,
         [](const VC1HdrSequenceLayer& h) {
             EXPECT_EQ(h.ASPECT_HORIZ_SIZE, 4);
             EXPECT_EQ(h.ASPECT_VERT_SIZE, 3);
             EXPECT_EQ(h.FRAMERATEIND, 1);
             EXPECT_EQ(h.FRAMERATEEXP, 799);
         }},
        {"reserved aspect 14 keeps 1:1", aspect14,
         [](const VC1HdrSequenceLayer& h) {
             EXPECT_EQ(h.ASPECT_RATIO, 14);
             EXPECT_EQ(h.ASPECT_HORIZ_SIZE, 1);
             EXPECT_EQ(h.ASPECT_VERT_SIZE, 1);
             EXPECT_EQ(h.COLOR_FORMAT_FLAG, 1);
             EXPECT_EQ(h.COLOR_PRIM, 1);
             EXPECT_EQ(h.TRANSFER_CHAR, 6);
             EXPECT_EQ(h.MATRIX_COEF, 7);
         }},
        {"three leaky buckets", hrd3,
         [](const VC1HdrSequenceLayer& h) {
             EXPECT_EQ(h.HRD_PARAM_FLAG, 1);
             EXPECT_EQ(h.HRD_NUM_LEAKY_BUCKETS, 3);
             EXPECT_EQ(h.BIT_RATE_EXPONENT, 9);
             EXPECT_EQ(h.BUFFER_SIZE_EXPONENT, 11);
             EXPECT_EQ(h.HRD_RATE[0], 0x1234);
             EXPECT_EQ(h.HRD_BUFFER[0], 0x4321);
             EXPECT_EQ(h.HRD_RATE[1], 0x0102);
             EXPECT_EQ(h.HRD_BUFFER[1], 0x0304);
             EXPECT_EQ(h.HRD_RATE[2], 0xFFFF);
             EXPECT_EQ(h.HRD_BUFFER[2], 0x8001);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tail matters for the display cases: their fields are shorter than the 33 bytes the
        // parser wants before it accepts a display extension.
        const Bytes unit = MakeSequence(c.seq, kTail);
        VC1HdrSequenceLayer h;
        ASSERT_EQ(ParseOutcome(h, unit, unit.size()), Outcome::Valid);
        c.check(h);
        // Copies (the consumers keep them) carry the status and the fields.
        VC1HdrSequenceLayer copy;
        copy = h;
        EXPECT_TRUE(copy.IsValid());
        c.check(copy);
    }
}

TEST(VC1SequenceHeader, StructC)
{
    StructC c;
    const Bytes unit = MakeStructC(c);
    // The fields add up to 32 bits, so the unit is four bytes of start code and four of header,
    // with nothing behind them. The parse below has to accept exactly that length.
    ASSERT_EQ(unit.size(), 8u);
    VC1HdrSequenceLayer h;
    ASSERT_EQ(ParseOutcome(h, unit, unit.size()), Outcome::Valid);
    EXPECT_EQ(h.PROFILE, 1);
    EXPECT_EQ(h.RES_SM, 0);
    EXPECT_EQ(h.FRMRTQ_POSTPROC, 3);
    EXPECT_EQ(h.BITRTQ_POSTPROC, 31);
    EXPECT_EQ(h.LOOPFILTER, 1);
    EXPECT_EQ(h.MULTIRES, 0);
    EXPECT_EQ(h.EXTENDED_MV, 1);
    EXPECT_EQ(h.DQUANT, 2);
    EXPECT_EQ(h.VSTRANSFORM, 1);
    EXPECT_EQ(h.OVERLAP, 1);
    EXPECT_EQ(h.SYNCMARKER, 0);
    EXPECT_EQ(h.RANGERED, 1);
    EXPECT_EQ(h.MAXBFRAMES, 2);
    EXPECT_EQ(h.QUANTIZER, 1);
    EXPECT_EQ(h.FINTERPFLAG, 1);
    EXPECT_EQ(h.RESERVED4, 1);
    EXPECT_EQ(h.RESERVED6, 1);
    EXPECT_FALSE(h.IsAdvanced());

    // Each reserved bit with the wrong value makes the header invalid.
    for (int bit = 0; bit < 4; ++bit) {
        // Each pass starts from the valid defaults and flips one bit, so a refusal can only come
        // from that bit. The payload 47 F9 6A A7 changes to FD or F8 in its second byte, to 6E in
        // its third, or to A6 in its last.
        StructC bad;
        if (bit == 0)
            bad.reserved3 = 1;
        if (bit == 1)
            bad.reserved4 = 0;
        if (bit == 2)
            bad.reserved5 = 1;
        if (bit == 3)
            bad.reserved6 = 0;
        VC1HdrSequenceLayer b;
        EXPECT_EQ(ParseOutcome(b, MakeStructC(bad), 8), Outcome::Invalid) << "reserved bit " << bit;
    }
}

TEST(VC1SequenceHeader, Refusals)
{
    Seq level5;
    level5.level = 5;
    Seq colordiff2;
    colordiff2.colordiff = 2;
    Seq hrd2;
    hrd2.hrd = true;
    hrd2.buckets = {{0x1111, 0x2222}, {0x3333, 0x4444}};
    Bytes wrong_code = MakeSequence(Seq{}, kTail);
    // Index 3 is the byte behind 00 00 01. The rest of the unit stays a valid sequence header, so
    // the start code alone causes the refusal.
    wrong_code[3] = 0x0E;
    struct Case {
        const char* name;
        Bytes unit;
        std::size_t length;
        Outcome outcome;
    };
    // The length given to the parser is separate from the unit, which is longer. The plain header
    // ends at byte 10; at nine bytes the one with PSF, DISPLAY_EXT and the HRD flag is cut off.
    // Two buckets make 125 bits, so 16 bytes and the start code, 20 in all. The display header is
    // only 14 bytes long, yet 33 are asked for, so that limit is a rule of the parser and not the
    // end of the fields.
    const std::vector<Case> cases = {
        {"LEVEL 5", MakeSequence(level5, kTail), 40, Outcome::Invalid},
        {"COLORDIFF_FORMAT 2", MakeSequence(colordiff2, kTail), 40, Outcome::Invalid},
        {"seven bytes", MakeSequence(Seq{}, kTail), 7, Outcome::NeedMoreData},
        {"exactly nine bytes", MakeSequence(Seq{}, kTail), 9, Outcome::NeedMoreData},
        {"ten bytes", MakeSequence(Seq{}, kTail), 10, Outcome::Valid},
        {"display extension in 32 bytes", MakeSequence(WithDisplay(), kTail), 32, Outcome::NeedMoreData},
        {"display extension in 33 bytes", MakeSequence(WithDisplay(), kTail), 33, Outcome::Valid},
        {"two buckets in 19 bytes", MakeSequence(hrd2, kTail), 19, Outcome::NeedMoreData},
        {"two buckets in 20 bytes", MakeSequence(hrd2, kTail), 20, Outcome::Valid},
        {"entry-point start code", wrong_code, 40, Outcome::Invalid},
    };
    for (const Case& c : cases) {
        VC1HdrSequenceLayer h;
        EXPECT_EQ(ParseOutcome(h, c.unit, c.length), c.outcome) << c.name;
    }

    // PROFILE 2 (reserved): false with no status byte set.
    Seq reserved;
    reserved.profile = 2;
    const Bytes unit = MakeSequence(reserved, kTail);
    // The object starts out valid from a first parse. The checks below therefore also show that a
    // refused parse clears the old status instead of leaving IsValid true.
    VC1HdrSequenceLayer h = ParsedSequence(MakeSequence(Seq{}, kTail));
    EXPECT_FALSE(h.Parse(unit.data(), unit.size()));
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(h.NeedsMoreData());
    EXPECT_FALSE(h.GetSpareStatus());
    EXPECT_FALSE(h.IsInvalid());
    EXPECT_FALSE(h.ShouldSkip());
}

TEST(VC1EntryPoint, FieldsAgainstTheSequence)
{
    // The entry point does not say how many fullness bytes it holds; the count comes from the
    // buckets of the sequence header passed to Parse. The number of entries in e.fullness must
    // match it, or the fields behind them are read from the wrong bits.
    Seq hrd3;
    hrd3.hrd = true;
    hrd3.buckets = {{1, 1}, {2, 2}, {3, 3}};
    const VC1HdrSequenceLayer seq3 = ParsedSequence(MakeSequence(hrd3, kTail));
    const VC1HdrSequenceLayer plain = ParsedSequence(MakeSequence(Seq{}, kTail));

    EntryPoint e;
    e.broken_link = 1;
    e.closed_entry = 0;
    e.panscan = 1;
    // The builder writes extended_dmv only when extended_mv is set, and in a place behind the
    // coded size. Setting both, along with both range maps, puts each optional field into this one
    // unit.
    e.extended_mv = 1;
    e.extended_dmv = 1;
    e.dquant = 3;
    e.quantizer = 1;
    e.fullness = {0xA1, 0xB2, 0xC3};
    e.coded_size = true;
    e.coded_width = 719;
    e.coded_height = 287;
    e.range_mapy = true;
    e.range_mapy_value = 5;
    e.range_mapuv = true;
    e.range_mapuv_value = 6;
    const Bytes unit = MakeEntryPoint(e);

    VC1HdrEntryPoint h;
    ASSERT_TRUE(h.Parse(unit.data(), unit.size(), seq3));
    EXPECT_EQ(h.BROKEN_LINK, 1);
    EXPECT_EQ(h.CLOSED_ENTRY, 0);
    EXPECT_EQ(h.PANSCAN_FLAG, 1);
    EXPECT_EQ(h.REFDIST_FLAG, 1);
    EXPECT_EQ(h.LOOPFILTER, 1);
    EXPECT_EQ(h.EXTENDED_MV, 1);
    EXPECT_EQ(h.DQUANT, 3);
    EXPECT_EQ(h.VSTRANSFORM, 1);
    EXPECT_EQ(h.QUANTIZER, 1);
    // Three leaky buckets: three HRD_FULLNESS bytes, then the coded size.
    EXPECT_EQ(h.HRD_FULLNESS[0], 0xA1);
    EXPECT_EQ(h.HRD_FULLNESS[1], 0xB2);
    EXPECT_EQ(h.HRD_FULLNESS[2], 0xC3);
    // The entry behind the last bucket stays zero, so the parser stopped after three bytes and did
    // not take the coded size for a fourth.
    EXPECT_EQ(h.HRD_FULLNESS[3], 0);
    EXPECT_EQ(h.CODED_SIZE_FLAG, 1);
    EXPECT_EQ(h.CODED_WIDTH, 719);
    EXPECT_EQ(h.CODED_HEIGHT, 287);
    EXPECT_EQ(h.EXTENDED_DMV, 1);
    EXPECT_EQ(h.RANGE_MAPY, 5);
    EXPECT_EQ(h.RANGE_MAPUV, 6);

    // Against a sequence without HRD parameters no fullness bytes are read.
    EntryPoint simple;
    simple.coded_size = true;
    simple.coded_width = 100;
    simple.coded_height = 200;
    const Bytes plain_unit = MakeEntryPoint(simple);
    VC1HdrEntryPoint p;
    ASSERT_TRUE(p.Parse(plain_unit.data(), plain_unit.size(), plain));
    EXPECT_EQ(p.CODED_WIDTH, 100);
    EXPECT_EQ(p.CODED_HEIGHT, 200);

    // Refusals: short, wrong start code, no valid sequence header.
    VC1HdrEntryPoint r;
    EXPECT_FALSE(r.Parse(unit.data(), 5, seq3));
    EXPECT_TRUE(r.NeedsMoreData());
    const Bytes frame = MakeFrame(Seq{}, Frame{});
    EXPECT_FALSE(r.Parse(frame.data(), frame.size(), plain));
    EXPECT_TRUE(r.IsInvalid());
    // A default-constructed sequence header has not been parsed and is not valid. The unit itself
    // is the one accepted above, so the missing sequence is the only reason for the refusal.
    EXPECT_FALSE(r.Parse(unit.data(), unit.size(), VC1HdrSequenceLayer{}));
    EXPECT_TRUE(r.IsInvalid());
    EXPECT_TRUE(r.ShouldSkip());
    // Cut inside the fields.
    EXPECT_FALSE(r.Parse(unit.data(), 7, seq3));
    // Seven bytes leave 24 bits behind the start code: 13 of fixed fields, 8 of the first fullness
    // byte and 3 of the second, where the data ends.
    EXPECT_TRUE(r.NeedsMoreData());
}

TEST(VC1FrameHeader, AdvancedPictureTypesAndPullDown)
{
    Seq progressive;
    Seq interlaced;
    interlaced.interlace = 1;
    Seq pulldown_interlaced = interlaced;
    pulldown_interlaced.pulldown = 1;
    pulldown_interlaced.tfcntrflag = 1;
    // With PSF set, the pull-down bits are RPTFRM although INTERLACE is 1. TFF and RFF are written
    // only for an interlaced sequence whose PSF is 0.
    Seq pulldown_psf = pulldown_interlaced;
    pulldown_psf.psf = 1;
    Seq pulldown_progressive;
    pulldown_progressive.pulldown = 1;

    struct Case {
        const char* name;
        Seq seq;
        Frame frame;
        std::uint32_t fcm, type;
        // RPTFRM stands before TFF and RFF in the rows: 2, 3, 0x9C, 0, 0, 1 means FCM 2, type 3,
        // TFCNTR 0x9C, RPTFRM 0, TFF 0 and RFF 1.
        std::uint8_t tfcntr, rptfrm, tff, rff;
    };
    auto frame = [](Type t, std::uint8_t fcm = 0, std::uint8_t fptype = 0) {
        Frame f;
        f.type = t;
        f.fcm = fcm;
        f.fptype = fptype;
        return f;
    };
    // Traced: FCM 10, PTYPE 10, then 0x9C, TFF 0 and RFF 1 give 1010 1001 1100 01, so the bytes A9
    // C4 once aligned.
    Frame counted = frame(B, 2);
    counted.tfcntr = 0x9C;
    counted.tff = 0;
    counted.rff = 1;
    Frame repeated = frame(P);
    repeated.tfcntr = 7;
    repeated.rptfrm = 2;
    Frame rpt3 = frame(I);
    rpt3.rptfrm = 3;
    const std::vector<Case> cases = {
        {"PTYPE 0 is P", progressive, frame(P), 0, 2, 0, 0, 0, 0},
        {"PTYPE 10 is B", progressive, frame(B), 0, 3, 0, 0, 0, 0},
        {"PTYPE 110 is I", progressive, frame(I), 0, 1, 0, 0, 0, 0},
        {"PTYPE 1110 is BI", progressive, frame(BI), 0, 4, 0, 0, 0, 0},
        {"PTYPE 1111 is skipped", progressive, frame(Skipped), 0, 5, 0, 0, 0, 0},
        {"interlaced sequence, progressive frame", interlaced, frame(B, 0), 0, 3, 0, 0, 0, 0},
        {"frame interlace", interlaced, frame(I, 2), 2, 1, 0, 0, 0, 0},
        {"field interlace FPTYPE 0", interlaced, frame(I, 3, 0), 3, 1, 0, 0, 0, 0},
        {"field interlace FPTYPE 1", interlaced, frame(I, 3, 1), 3, 1, 0, 0, 0, 0},
        {"field interlace FPTYPE 2", interlaced, frame(I, 3, 2), 3, 2, 0, 0, 0, 0},
        {"field interlace FPTYPE 3", interlaced, frame(I, 3, 3), 3, 2, 0, 0, 0, 0},
        {"field interlace FPTYPE 4", interlaced, frame(I, 3, 4), 3, 3, 0, 0, 0, 0},
        {"field interlace FPTYPE 5", interlaced, frame(I, 3, 5), 3, 3, 0, 0, 0, 0},
        {"field interlace FPTYPE 6", interlaced, frame(I, 3, 6), 3, 4, 0, 0, 0, 0},
        {"field interlace FPTYPE 7", interlaced, frame(I, 3, 7), 3, 4, 0, 0, 0, 0},
        {"interlaced pull-down: TFF, RFF", pulldown_interlaced, counted, 2, 3, 0x9C, 0, 0, 1},
        {"PSF pull-down: RPTFRM", pulldown_psf, repeated, 0, 2, 7, 2, 0, 0},
        {"progressive pull-down: RPTFRM", pulldown_progressive, rpt3, 0, 1, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VC1HdrSequenceLayer seq = ParsedSequence(MakeSequence(c.seq, kTail));
        // Builder and parser must use the same sequence, since its flags decide which fields
        // exist. Without padding the unit ends at the header's last byte, five bytes in all for a
        // plain P frame, and the parser may not ask for more.
        const Bytes unit = MakeFrame(c.seq, c.frame, 0);
        VC1HdrPictureLayer h;
        ASSERT_TRUE(h.Parse(unit.data(), unit.size(), seq));
        EXPECT_EQ(h.FCM, c.fcm);
        EXPECT_EQ(h.picture_type, c.type);
        EXPECT_EQ(h.TFCNTR, c.tfcntr);
        EXPECT_EQ(h.RPTFRM, c.rptfrm);
        EXPECT_EQ(h.TFF, c.tff);
        EXPECT_EQ(h.RFF, c.rff);
    }
}

TEST(VC1FrameHeader, SimpleAndMainPictureTypes)
{
    struct Case {
        std::uint8_t maxbframes, finterp, rangered;
        Type type;
    };
    // No row has a B frame with maxbframes 0: the type is then a single bit, 1 for P and 0 for I,
    // and cannot express one.
    const Case cases[] = {
        {0, 0, 0, I}, {0, 0, 0, P}, {2, 0, 0, I}, {2, 0, 0, P}, {2, 0, 0, B}, {2, 1, 1, B}, {1, 1, 0, I},
    };
    for (const Case& c : cases) {
        StructC sc;
        sc.maxbframes = c.maxbframes;
        sc.finterpflag = c.finterp;
        sc.rangered = c.rangered;
        const VC1HdrSequenceLayer seq = ParsedSequence(MakeStructC(sc));
        Frame f;
        f.type = c.type;
        // Both optional bits are set in each frame, but the builder writes them only if the
        // STRUCT_C has the matching flag. Hence the flags themselves are the expected values
        // below. The row 2, 1, 1, B comes out as 1 10 1 00, the byte D0.
        f.interpfrm = 1;
        f.frmcnt = 2;
        f.rangeredfrm = 1;
        const Bytes unit = MakeFrame(sc, f, 0);
        VC1HdrPictureLayer h;
        ASSERT_TRUE(h.Parse(unit.data(), unit.size(), seq));
        EXPECT_EQ(h.picture_type, c.type) << int(c.maxbframes) << " " << int(c.type);
        EXPECT_EQ(h.FRMCNT, 2);
        EXPECT_EQ(h.INTERPFRM, c.finterp);
        EXPECT_EQ(h.RANGEREDFRM, c.rangered);
    }
}

TEST(VC1FrameHeader, Refusals)
{
    const VC1HdrSequenceLayer seq = ParsedSequence(MakeSequence(Seq{}, kTail));
    const Bytes unit = MakeFrame(Seq{}, Frame{}, 0);
    VC1HdrPictureLayer h;
    // Stale values from an earlier frame: a refused parse must not let the old repeat count
    // through.
    h.picture_type = 3;
    h.RPTFRM = 2;
    // Only the start code: the picture type is cut off.
    EXPECT_FALSE(h.Parse(unit.data(), 4, seq));
    EXPECT_TRUE(h.NeedsMoreData());
    EXPECT_EQ(h.RPTFRM, 0);  // cleared before reading
    EXPECT_FALSE(h.Parse(unit.data(), 3, seq));
    EXPECT_TRUE(h.NeedsMoreData());
    EXPECT_FALSE(h.Parse(unit.data(), unit.size(), VC1HdrSequenceLayer{}));
    EXPECT_TRUE(h.IsInvalid());
    // A well-formed unit of another kind: with a valid sequence given, only the start code can
    // make the parser refuse it.
    const Bytes entry = MakeEntryPoint(EntryPoint{});
    EXPECT_FALSE(h.Parse(entry.data(), entry.size(), seq));
    EXPECT_TRUE(h.IsInvalid());
    EXPECT_TRUE(h.ShouldSkip());
}
