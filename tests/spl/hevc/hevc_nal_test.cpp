/*
 * Checks how a NAL unit's start code and two-byte header are read, and how the access unit
 * delimiter builds on them. Units written out as bytes or made by NalFromFields go through Parse,
 * which returns an Outcome, and the tests then look at the fields left in the header object.
 * NeedMoreData is kept apart from InvalidSkip throughout, because a unit that is cut short has to
 * be told from one that is broken.
 */
#include <gtest/gtest.h>

#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_test_util.h"

using namespace SPL_HEVC;
using namespace hevctest;

namespace {

TEST(HevcNalHeader, ParsesStartCodeAndHeaderFields)
{
    struct Case {
        const char* name;
        Bytes unit;
        Outcome outcome;
        unsigned startCode, type, layer, tidPlus1;
    };
    // Layer 33 and temporal id 3 come from 0x03 0x0B: a clear forbidden bit, type 000001, the
    // layer bits 1 and 00001 split over the two bytes, then 011.
    const Case cases[] = {
        {"three-byte start code", {0, 0, 1, 0x40, 0x01}, Outcome::Valid, 3, 32, 0, 1},
        {"four-byte start code", {0, 0, 0, 1, 0x42, 0x01, 0x01}, Outcome::Valid, 4, 33, 0, 1},
        {"layer id and temporal id", {0, 0, 1, 0x03, 0x0B}, Outcome::Valid, 3, 1, 33, 3},
        {"00 00 02 is no start code", {0, 0, 2, 0x40, 0x01}, Outcome::InvalidSkip, 0, 0, 0, 0},
        {"four bytes only", {0, 0, 1, 0x40}, Outcome::NeedMoreData, 0, 0, 0, 0},
        // 40 bits, but only one header byte after the four-byte start code.
        {"header cut after its first byte", {0, 0, 0, 1, 0x40}, Outcome::NeedMoreData, 4, 0, 0, 0},
        {"forbidden bit set", {0, 0, 1, 0xC0, 0x01}, Outcome::InvalidSkip, 3, 32, 0, 1},
        {"temporal id plus 1 zero", {0, 0, 1, 0x40, 0x00}, Outcome::InvalidSkip, 3, 32, 0, 0},
    };
    for (const auto& c : cases) {
        THEVCHdrNU<> h;
        EXPECT_EQ(Parse(h, c.unit), c.outcome) << c.name;
        EXPECT_EQ(h.start_code_length, c.startCode) << c.name;
        // A unit refused for the forbidden bit or a zero temporal id still has its fields filled
        // in, so they are compared too. Cut units and those without a start code are left out.
        if (c.outcome != Outcome::Valid && c.outcome != Outcome::InvalidSkip)
            continue;
        if (c.startCode == 0)
            continue;
        EXPECT_EQ(h.nal_unit_type, c.type) << c.name;
        EXPECT_EQ(h.nuh_layer_id, c.layer) << c.name;
        EXPECT_EQ(h.nuh_temporal_id_plus1, c.tidPlus1) << c.name;
    }
}

// The start-code test looks at the pattern of its four bytes: a reader over
// four bytes would always ask for more data.
TEST(HevcNalHeader, IsStartCodeTestsThePatternOfFourBytes)
{
    struct Case {
        std::uint8_t bytes[4];
        bool expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, true},  {{0, 0, 1, 0x40}, true}, {{0, 0, 1, 0}, true},
        {{0, 0, 2, 1}, false}, {{0, 0, 0, 0}, false},   {{1, 0, 0, 1}, false},
        {{0, 1, 0, 1}, false},
    };
    THEVCHdrNU<> h;
    for (const auto& c : cases) {
        const Bytes four(c.bytes, c.bytes + 4);
        ExactBuffer buf(four);
        EXPECT_EQ(h.IsStartCode(buf.data()), c.expected)
            << int(c.bytes[0]) << ' ' << int(c.bytes[1]) << ' ' << int(c.bytes[2]) << ' ' << int(c.bytes[3]);
    }
    EXPECT_EQ(Parse(h, {0, 0, 0, 1}), Outcome::NeedMoreData);
}

TEST(HevcNalHeader, VclUnitsAreThoseBelowType32)
{
    THEVCHdrNU<> h;
    // The lowest bit of the first header byte is the top bit of the layer id, hence the shift by
    // one.
    ASSERT_EQ(Parse(h, {0, 0, 1, 31 << 1, 0x01}), Outcome::Valid);
    EXPECT_TRUE(h.IsVCL());
    ASSERT_EQ(Parse(h, {0, 0, 1, 32 << 1, 0x01}), Outcome::Valid);
    EXPECT_FALSE(h.IsVCL());
}

TEST(HevcAccessUnitDelimiter, ReadsPicTypeOfType35Only)
{
    THEVCHdrAUD<> aud;
    EXPECT_EQ(Parse(aud, spl_test::NalFromFields(NalHeader(35), {spl_test::U(3, 5)}, 3)), Outcome::Valid);
    EXPECT_EQ(aud.pic_type, 5);
    EXPECT_EQ(aud.start_code_length, 3);
    EXPECT_EQ(Parse(aud, spl_test::NalFromFields(NalHeader(36), {spl_test::U(3, 5)})), Outcome::InvalidSkip);
    // Header complete, pic_type missing.
    EXPECT_EQ(Parse(aud, {0, 0, 1, 0x46, 0x01}), Outcome::NeedMoreData);
}

}  // namespace
