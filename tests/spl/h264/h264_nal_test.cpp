/*
 * Feeds short hand-written byte arrays to the NAL unit header parsers and to the byte reader that
 * drops emulation prevention, then compares the fields and status they leave behind. OutcomeOf
 * folds the status flags of a parsed header into one value, so the tests can tell cut-short input
 * from wrong input. Some header objects are parsed into repeatedly, which also checks that one
 * result does not leak into the next.
 */
#include <gtest/gtest.h>

#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_test_util.h"

using namespace SPL_H264;
using h264test::Bytes;

namespace {

enum class Outcome { Valid, NeedMore, Invalid };

// Reduces the status flags to one outcome and checks on the way that they do not contradict each
// other: a valid header raises no other flag, and one waiting for data is neither invalid nor to
// be skipped.
template <typename H>
Outcome OutcomeOf(const H& h)
{
    if (h.IsValid()) {
        EXPECT_FALSE(h.NeedsMoreData() || h.IsInvalid() || h.ShouldSkip());
        return Outcome::Valid;
    }
    if (h.NeedsMoreData()) {
        EXPECT_FALSE(h.IsInvalid() || h.ShouldSkip());
        return Outcome::NeedMore;
    }
    EXPECT_TRUE(h.IsInvalid() && h.ShouldSkip()) << "invalid headers are skipped";
    return Outcome::Invalid;
}

}  // namespace

TEST(H264Nal, BareNalUnitHeader)
{
    struct Case {
        Bytes unit;
        Outcome outcome;
        unsigned type;
    };
    // The header byte holds the forbidden bit, two bits of nal_ref_idc and five of type: 0x67 is 0
    // 11 00111, type 7, and 0xE7 is the same with the forbidden bit set. The type column is
    // compared for valid rows only.
    const Case cases[] = {
        {{0, 0, 0, 1}, Outcome::NeedMore, 0},           // ends after its start code
        {{0, 0, 1}, Outcome::NeedMore, 0},              // shorter than 4
        {{0, 0, 1, 0x09}, Outcome::Valid, 9},           // 3-byte start code and header
        {{0, 0, 0, 1, 0x67}, Outcome::Valid, 7},
        {{0, 0, 0, 1, 0xE7}, Outcome::Invalid, 7},      // forbidden bit
        {{0, 0, 2, 0x09}, Outcome::Invalid, 0},         // no start code
        {{0, 1, 0, 0x09}, Outcome::Invalid, 0},
        {{0, 0, 0, 1, 0x13}, Outcome::Valid, 19},
        {{0, 0, 0, 1, 0x14}, Outcome::Valid, 20},
        {{0, 0, 0, 1, 0x0F}, Outcome::Valid, 15},
    };
    for (const auto& c : cases) {
        H264HdrNU nu;
        nu.Parse(c.unit.data(), c.unit.size());
        EXPECT_EQ(OutcomeOf(nu), c.outcome) << testing::PrintToString(c.unit);
        if (c.outcome == Outcome::Valid) {
            EXPECT_EQ(nu.nal_unit_type, c.type);
        }
    }
    for (unsigned type : {0u, 16u, 17u, 18u, 21u, 24u, 31u}) {
        // 0x60 puts 3 in nal_ref_idc and leaves the low five bits to the type, so both fields can
        // be checked after the rejection.
        const Bytes unit = {0, 0, 0, 1, static_cast<std::uint8_t>(0x60 | type)};
        H264HdrNU nu;
        EXPECT_FALSE(nu.Parse(unit.data(), unit.size())) << type;
        EXPECT_EQ(OutcomeOf(nu), Outcome::Invalid);
        EXPECT_EQ(nu.nal_unit_type, type) << "stored before the type check";
        EXPECT_EQ(nu.nal_ref_idc, 3);
    }
}

TEST(H264Nal, SmallHeaders)
{
    // This parser is looser than the bare header: type 24 passes as well as 9 (0x89 with its top
    // bit masked), but type 10 does not.
    H264HdrAccessUD aud;
    const Bytes aud24 = {0, 0, 1, 0x18, 0xF0};
    EXPECT_TRUE(aud.Parse(aud24.data(), aud24.size()));
    EXPECT_EQ(aud.nal_unit_type, 24);
    EXPECT_EQ(aud.start_code_length, 3);
    const Bytes audForbidden = {0, 0, 0, 1, 0x89, 0x10};
    EXPECT_TRUE(aud.Parse(audForbidden.data(), audForbidden.size())) << "forbidden bit not checked";
    const Bytes audShort = {0, 0, 0, 1};
    aud.Parse(audShort.data(), audShort.size());
    EXPECT_EQ(OutcomeOf(aud), Outcome::NeedMore);
    const Bytes notAud = {0, 0, 0, 1, 0x0A};
    aud.Parse(notAud.data(), notAud.size());
    EXPECT_EQ(OutcomeOf(aud), Outcome::Invalid);

    // The same type 10 unit the delimiter parser refused is an end of sequence here, and is
    // refused again by the filler parser, which takes type 12 (0x0C).
    H264HdrEndOfSeq eos;
    EXPECT_TRUE(eos.Parse(notAud.data(), notAud.size()));
    EXPECT_EQ(eos.start_code_length, 4);
    H264HdrFiller filler;
    EXPECT_FALSE(filler.Parse(notAud.data(), notAud.size()));
    const Bytes fill = {0, 0, 1, 0x0C, 0xFF, 0xFF, 0x80};
    EXPECT_TRUE(filler.Parse(fill.data(), fill.size()));
}

TEST(H264Nal, PrefixNalUnit)
{
    // svc_extension_flag 0, non_idr_flag 1, priority_id 0, view_id 0x2A5,
    // temporal_id 0, anchor 0, inter_view 1, reserved 1
    const Bytes rbsp = h264test::BitWriter().u(1, 0).u(1, 1).u(6, 0).u(10, 0x2A5).u(3, 0).u(1, 0).u(1, 1).u(1, 1).data();
    // The fields fill exactly 24 bits, so the unit is 4 start code bytes, 1 header byte and 3
    // payload bytes.
    const Bytes unit = h264test::Nal(14, 0, rbsp);
    H264HdrPrefix prefix;
    EXPECT_TRUE(prefix.Parse(unit.data(), unit.size()));
    EXPECT_EQ(prefix.view_id, 0x2A5);

    Bytes svc = unit;
    // Byte 5 is the first payload byte and its top bit is svc_extension_flag.
    svc[5] |= 0x80;
    EXPECT_FALSE(prefix.Parse(svc.data(), svc.size()));
    EXPECT_EQ(OutcomeOf(prefix), Outcome::Invalid);
    // The earlier 0x2A5 must not survive a failed parse; 0xFFFF stands for no view.
    EXPECT_EQ(prefix.view_id, 0xFFFF);

    // Seven of the eight bytes cut off the last part of the extension.
    EXPECT_FALSE(prefix.Parse(unit.data(), 7));
    EXPECT_EQ(OutcomeOf(prefix), Outcome::NeedMore);
}

TEST(H264Nal, RbspByteReaderDropsEmulationPrevention)
{
    struct Case {
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {{0, 0, 3, 1}, {0, 0, 1}},
        {{0, 0, 3, 3}, {0, 0, 3}},              // the dropped 03 counts as non-zero
        {{0, 0, 3, 0, 0, 3}, {0, 0, 0, 0}},
        {{0, 0, 3, 0, 0, 3, 1}, {0, 0, 0, 0, 1}},
        {{1, 0, 0, 2}, {1, 0, 0, 2}},
    };
    for (const auto& c : cases) {
        RbspByteReader r(c.in.data(), c.in.size());
        Bytes got;
        while (!r.Empty()) {
            r.NextByte();
            got.push_back(r.Current());
        }
        // A trailing dropped 03 leaves a final NextByte with nothing to read.
        if (got.size() > c.out.size() && got.back() == 0 && c.in.back() == 3)
            got.pop_back();
        EXPECT_EQ(got, c.out) << testing::PrintToString(c.in);
    }
    const Bytes in = {5, 6, 7};
    RbspByteReader r(in.data(), in.size());
    // Skipping more than is left stops at the end, and a read from there yields 0 instead of an
    // old byte.
    r.SkipBytes(10);
    EXPECT_EQ(r.Remaining(), 0u);
    r.NextByte();
    EXPECT_EQ(r.Current(), 0);
}
