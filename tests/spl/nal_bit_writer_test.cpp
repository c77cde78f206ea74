#include <gtest/gtest.h>

#include "spl/bit_test_util.h"
#include "spl/nal_bit_writer.h"

using namespace spl_test;

namespace {

// Each code written by hand from the definitions of u(n), ue(v) and se(v).
TEST(NalBitWriter, WritesCodesWorkedOutByHand)
{
    struct Case {
        const char* name;
        void (*write)(RbspWriter&);
        const char* bits;
    };
    const Case cases[] = {
        {"u(4) 0xA", [](RbspWriter& w) { w.u(4, 0xA); }, "1010"},
        {"ue 0 1 2 3", [](RbspWriter& w) { w.ue(0).ue(1).ue(2).ue(3); }, "1 010 011 00100"},
        {"ue 7", [](RbspWriter& w) { w.ue(7); }, "0001000"},
        {"ue 255", [](RbspWriter& w) { w.ue(255); }, "00000000 100000000"},
        {"se 1 -1 2 -2 0", [](RbspWriter& w) { w.se(1).se(-1).se(2).se(-2).se(0); }, "010 011 00100 00101 1"},
        {"align", [](RbspWriter& w) { w.u(3, 7).align().u(1, 1); }, "11100000 1"},
        {"align when aligned", [](RbspWriter& w) { w.u(8, 0x81).align(); }, "10000001"},
        {"trailing", [](RbspWriter& w) { w.u(2, 1).trailing(); }, "01100000"},
        {"trailing when aligned", [](RbspWriter& w) { w.u(8, 0).trailing(); }, "00000000 10000000"},
    };
    for (const auto& c : cases) {
        RbspWriter w;
        c.write(w);
        EXPECT_EQ(w.data(), Bits(c.bits)) << c.name;
    }
}

TEST(NalBitWriter, InsertsEmulationPreventionBytes)
{
    struct Case {
        Bytes rbsp;
        Bytes escaped;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00}, {0x00, 0x00, 0x03, 0x00}},
        {{0x00, 0x00, 0x01}, {0x00, 0x00, 0x03, 0x01}},
        {{0x00, 0x00, 0x02}, {0x00, 0x00, 0x03, 0x02}},
        {{0x00, 0x00, 0x03}, {0x00, 0x00, 0x03, 0x03}},
        {{0x00, 0x00, 0x04}, {0x00, 0x00, 0x04}},
        {{0x00, 0x01, 0x00, 0x00}, {0x00, 0x01, 0x00, 0x00}},
        // After an inserted 03 the count of zeros starts again.
        {{0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeRbsp(c.rbsp), c.escaped);
}

TEST(NalBitWriter, FramesNalUnitsFromFieldLists)
{
    EXPECT_EQ(StartCode(3), (Bytes{0, 0, 1}));
    EXPECT_EQ(StartCode(4), (Bytes{0, 0, 0, 1}));
    // HEVC access unit delimiter: header 46 01 (type 35, layer 0, temporal
    // id plus 1 = 1), pic_type 2 = 010, then trailing bits 1 0000.
    EXPECT_EQ(NalFromFields({0x46, 0x01}, {U(3, 2)}), (Bytes{0, 0, 0, 1, 0x46, 0x01, 0x50}));
    // ue(0) ue(0) se(0) u(8) 0 ... gives 111 then 00000000 and the trailing
    // bits: E0 00 80 needs no escape, a further zero byte does.
    EXPECT_EQ(NalFromFields({0x40, 0x01}, {UE(0), UE(0), SE(0), U(5, 0), U(8, 0)}, 3),
              (Bytes{0, 0, 1, 0x40, 0x01, 0xE0, 0x00, 0x80}));
    EXPECT_EQ(NalFromFields({0x40, 0x01}, {U(8, 0), U(8, 0), U(8, 1)}, 3),
              (Bytes{0, 0, 1, 0x40, 0x01, 0x00, 0x00, 0x03, 0x01, 0x80}));
    // Align pads the fields with zeros before the trailing bits.
    EXPECT_EQ(NalFromFields({0x40, 0x01}, {U(1, 1), Align(), U(2, 3)}, 3),
              (Bytes{0, 0, 1, 0x40, 0x01, 0x80, 0xE0}));
}

}  // namespace
