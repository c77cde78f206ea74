/*
 * Checks how VVCHdrNU recognises a start code, splits the two header bytes behind it into fields,
 * and grades units that are short or malformed. Each byte string goes through ParseExact into a
 * new record, whose Outcome and recorded start code length are compared. The field values count
 * only after a valid parse.
 */
#include <gtest/gtest.h>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_nal.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

TEST(VvcNalHeader, StartCodesHeaderBitsAndShortUnits)
{
    struct Case {
        const char* name;
        Bytes unit;
        Outcome outcome;
        // Expected even when the parse fails: 3 or 4 once a start code was accepted, although the
        // header was then refused or cut, and 0 when none was. Four bytes in all give 0 even
        // though they begin with 0 0 1.
        unsigned startCodeLength;
    };
    const Bytes sps = NalHeader(15, 3, 2);  // layer 3, type 15, temporal id 1
    const Case cases[] = {
        {"four-byte start code", spl_test::Concat({{0, 0, 0, 1}, sps, {0xAB}}), Outcome::Valid, 4},
        {"three-byte start code", spl_test::Concat({{0, 0, 1}, sps, {0xAB}}), Outcome::Valid, 3},
        {"three-byte start code, header only", spl_test::Concat({{0, 0, 1}, sps}), Outcome::Valid, 3},
        {"four bytes", {0, 0, 1, sps[0]}, Outcome::NeedMoreData, 0},
        // 40 bits, but the four-byte start code leaves one header byte.
        {"four-byte start code, one header byte", {0, 0, 0, 1, sps[0]}, Outcome::NeedMoreData, 4},
        {"no start code", spl_test::Concat({{0, 0, 2}, sps, {0}}), Outcome::InvalidSkip, 0},
        {"forbidden bit", spl_test::Concat({{0, 0, 1}, NalHeader(15, 3, 2, 1, 0)}), Outcome::InvalidSkip, 3},
        {"reserved bit", spl_test::Concat({{0, 0, 1}, NalHeader(15, 3, 2, 0, 1)}), Outcome::InvalidSkip, 3},
        {"temporal id plus 1 of 0", spl_test::Concat({{0, 0, 1}, NalHeader(15, 3, 0)}), Outcome::InvalidSkip, 3},
    };
    for (const auto& c : cases) {
        VVCHdrNU h;
        EXPECT_EQ(ParseExact(h, c.unit), c.outcome) << c.name;
        EXPECT_EQ(h.start_code_length, c.startCodeLength) << c.name;
        if (c.outcome == Outcome::Valid) {
            EXPECT_EQ(h.nuh_layer_id, 3) << c.name;
            EXPECT_EQ(h.nal_unit_type, 15) << c.name;
            EXPECT_EQ(h.nuh_temporal_id_plus1, 2) << c.name;
        }
    }
}

TEST(VvcNalHeader, WidestFieldValuesAndTheBareParse)
{
    VVCHdrNU h;
    // The largest values of the three fields: 5 bits of type (31), 6 bits of layer id (63) and 3
    // bits of temporal id plus 1 (7).
    ASSERT_EQ(ParseExact(h, spl_test::Concat({{0, 0, 1}, NalHeader(31, 63, 7)})), Outcome::Valid);
    EXPECT_EQ(h.nuh_layer_id, 63);
    EXPECT_EQ(h.nal_unit_type, 31);
    EXPECT_EQ(h.nuh_temporal_id_plus1, 7);

    // The bare header has no syntax behind it.
    const Bytes rest = {0x80};
    SPL::BitstreamReader reader;
    reader.Init(rest.data(), rest.size());
    EXPECT_FALSE(h.Parse(reader));
}

}  // namespace
