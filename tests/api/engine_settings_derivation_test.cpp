/*
 * Runs DeriveEngineSettings over host settings and checks the engine settings that come out, field
 * by field. One helper builds the host structure, the other runs the derivation into a prefilled
 * output and returns it by value. Three tests walk tables in which each row holds the inputs
 * followed by the expected results; the last one sets many fields at once and then derives again
 * from the altered settings. No state passes between the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/mux_instance.h"

namespace {

mux_engine_settings Derive(const mxf_m_settings& s)
{
    mux_engine_settings e;
    // Filled with garbage rather than zeros, so a field the derivation leaves unwritten reads 0xCD
    // in each byte and fails even the checks that expect 0.
    std::memset(&e, 0xCD, sizeof e);
    DeriveEngineSettings(s, &e);
    return e;
}

mxf_m_settings Settings(uint32_t profile, uint32_t mplex, uint32_t op = 0, uint32_t flags = 0)
{
    // Value-initialised, so the fields not set here are zero and the pointers null; tests add what
    // they need on top.
    mxf_m_settings s{};
    s.profile = profile;
    s.mplex_type = mplex;
    s.operation_pattern = op;
    s.flags = flags;
    return s;
}

}  // namespace

TEST(EngineSettingsDerivation, ProfileIndexPatternAndWrapping)
{
    // The first line holds the inputs, the rest the expected results. The index depends on profile
    // and mplex type together: type 53 gives index 8 under profile 0 but 12 under profile 10.
    struct Case {
        uint32_t profile, mplex, op, flags;
        uint32_t index, pattern;
        uint8_t split, constraint;
        uint32_t wrapping;
    } const cases[] = {
        {0, 32, 0, 0, 2, 2, 1, 0, 1},     {0, 99, 0, 0, 3, 2, 1, 0, 1},     {0, 28, 0, 0, 4, 2, 0, 0, 1},
        {0, 50, 0, 0, 5, 2, 1, 0, 1},     {0, 52, 0, 0, 6, 2, 1, 0, 1},     {0, 51, 0, 0, 7, 2, 0, 0, 1},
        {0, 53, 0, 0, 8, 2, 1, 0, 1},     {0, 54, 0, 0, 13, 2, 1, 0, 1},    {3, 100, 0, 0, 16, 1, 1, 0, 2},
        {3, 101, 1, 0, 17, 1, 1, 0, 2},   {3, 102, 3, 0, 18, 3, 1, 1, 1},   {6, 201, 0, 0, 19, 1, 0, 0, 1},
        {7, 202, 0, 0, 20, 1, 0, 0, 1},   {9, 250, 0, 0, 21, 2, 0, 0, 1},   {9, 251, 0, 0, 22, 2, 0, 0, 1},
        {10, 53, 0, 0, 12, 2, 1, 0, 1},   {10, 54, 0, 0, 15, 2, 1, 0, 1},
        // The generic profile takes its pattern from the settings: 1 and 3
        // as given, anything else OP1a.
        {8, 300, 0, 0, 1, 2, 0, 0, 1},    {8, 300, 1, 0, 1, 1, 0, 0, 1},    {8, 300, 2, 0, 1, 2, 0, 0, 1},
        {8, 300, 3, 0, 1, 3, 0, 0, 1},    {8, 300, 7, 0, 1, 2, 0, 0, 1},
        // Fixed patterns ignore the settings.
        {0, 32, 3, 0, 2, 2, 1, 0, 1},
        // Flags 0x80 and 0x200 force the split and the constraint.
        {8, 300, 0, 0x80, 1, 2, 1, 0, 1}, {6, 201, 0, 0x280, 19, 1, 1, 1, 1},
        // No row: index 0, nothing derived from the table.
        {0, 300, 2, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const mux_engine_settings e = Derive(Settings(c.profile, c.mplex, c.op, c.flags));
        SCOPED_TRACE(std::to_string(c.profile) + "/" + std::to_string(c.mplex) + " op " + std::to_string(c.op));
        // The unary plus passes gtest a promoted copy, so byte-sized fields print as numbers
        // instead of characters and no reference to the field itself is bound.
        EXPECT_EQ(+e.live_mode, 0u);
        EXPECT_EQ(+e.profile_index, c.index);
        EXPECT_EQ(+e.operation_pattern, c.pattern);
        EXPECT_EQ(+e.split_audio, c.split);
        EXPECT_EQ(+e.container_constraint, c.constraint);
        EXPECT_EQ(+e.wrapping, c.wrapping);
    }
}

TEST(EngineSettingsDerivation, FlagBits)
{
    struct Case {
        // The layout value is bits 2 to 6 shifted down: 0x24 >> 2 = 0x9. In the AVC-I class the
        // higher bit wins: 0x2000 gives 101, 0x6000 gives 300 because 0x4000 is set too, and
        // 0xE000 gives 480.
        uint32_t flags;
        uint32_t drop, label_v1, layout, xavc, avci;
        uint8_t anc600;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0x1, 1, 0, 0, 0, 0, 0},
        {0x2, 0, 1, 0, 0, 0, 0},
        {0x7C, 0, 0, 0x1F, 0, 0, 0},
        {0x24, 0, 0, 0x9, 0, 0, 0},
        {0x1000, 0, 0, 0, 1, 0, 0},
        {0x2000, 0, 0, 0, 0, 101, 0},
        {0x4000, 0, 0, 0, 0, 300, 0},
        {0x6000, 0, 0, 0, 0, 300, 0},
        {0xA000, 0, 0, 0, 0, 480, 0},
        {0xE000, 0, 0, 0, 0, 480, 0},
        {0x20000, 0, 0, 0, 0, 0, 1},
        {0x10000 | 0x800 | 0x400 | 0x100 | 0x40000, 0, 0, 0, 0, 0, 0},  // not read here
    };
    for (const Case& c : cases) {
        const mux_engine_settings e = Derive(Settings(8, 300, 2, c.flags));
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(+e.drop_frame, c.drop);
        EXPECT_EQ(+e.mpeg2_label_v1, c.label_v1);
        EXPECT_EQ(+e.layout_flags, c.layout);
        EXPECT_EQ(+e.xavc_multi_essence, c.xavc);
        EXPECT_EQ(+e.avci_class, c.avci);
        EXPECT_EQ(+e.anc_track_600, c.anc600);
        // Profile 8 with type 300 has neither split nor constraint of its own, and no row sets
        // 0x80 or 0x200, so a nonzero value here would mean that another flag leaks in.
        EXPECT_EQ(+e.split_audio, 0);
        EXPECT_EQ(+e.container_constraint, 0);
    }
}

// The length kept depends on the mplex type: ten characters are cut to six for 100 and 101 and to
// eight for 102. Shorter names stay as they are, and a null name or another profile gives an empty
// field.
TEST(EngineSettingsDerivation, ClipNameOnlyForP2)
{
    struct Case {
        uint32_t profile, mplex;
        const char* name;
        const char* want;
    } const cases[] = {
        {3, 100, "ABCDEFGHIJ", "ABCDEF"}, {3, 101, "ABCDEFGHIJ", "ABCDEF"}, {3, 102, "ABCDEFGHIJ", "ABCDEFGH"},
        {3, 100, "AB", "AB"},             {0, 32, "ABCDEFGHIJ", ""},        {8, 300, "ABCDEFGHIJ", ""},
        {3, 100, nullptr, ""},
    };
    for (const Case& c : cases) {
        mxf_m_settings s = Settings(c.profile, c.mplex);
        s.p2_clip_name = c.name;
        const mux_engine_settings e = Derive(s);
        SCOPED_TRACE(c.want);
        // The read is bounded by the field size, so a name without a terminator cannot run past
        // it.
        EXPECT_EQ(std::string(e.clip_name, strnlen(e.clip_name, sizeof e.clip_name)), c.want);
        const size_t n = std::strlen(c.want);
        // The rest of the field must be zero to its last byte, which the 0xCD prefill makes a real
        // check.
        for (size_t i = n; i < sizeof e.clip_name; ++i)
            EXPECT_EQ(+e.clip_name[i], 0) << i;
    }
}

TEST(EngineSettingsDerivation, CopiedFieldsAndIdentification)
{
    uint8_t umid[32];
    // Bytes 0x60 to 0x7F, all different, so a shifted or partial copy shows.
    for (int i = 0; i < 32; ++i)
        umid[i] = static_cast<uint8_t>(0x60 + i);
    mxf_product_info product{};
    product.product_info_size = 100;
    std::memset(product.company_name, 'C', sizeof product.company_name);  // 32 bytes, no terminator
    std::strcpy(product.product_name, "Muxer");
    std::memset(product.product_version, 'V', sizeof product.product_version);
    for (int i = 0; i < 16; ++i)
        product.productUID[i] = static_cast<uint8_t>(i + 1);

    mxf_m_settings s = Settings(6, 201, 1);
    s.framerate = 9;
    s.gop = 15;
    s.user_duration = 250;
    s.start_timecode = 90000;
    s.start_v_duration = 1234;
    // Wider than 32 bits, so a truncated copy would show.
    s.start_a_duration = 0x1122334455ull;
    s.file_number = 0x12345;
    s.disable_update_partitions = 9;
    s.partition_limit = 77;
    s.disable_segmentation = 1;
    s.package_umid = umid;
    s.product_info = &product;
    const mux_engine_settings e = Derive(s);

    // Only the low 16 bits survive: 0x12345 becomes 0x2345.
    EXPECT_EQ(+e.file_number, 0x2345);
    EXPECT_EQ(std::memcmp(e.package_umid, umid, 32), 0);
    EXPECT_EQ(+e.user_duration, 250u);
    EXPECT_EQ(+e.start_timecode, 90000u);
    EXPECT_EQ(+e.start_v_duration, 1234u);
    EXPECT_EQ(+e.start_a_duration, 0x1122334455ull);
    EXPECT_EQ(+e.dci_48fps, 1u);
    EXPECT_EQ(+e.framerate, 9u);
    EXPECT_EQ(+e.gop, 15u);
    // The setting of 9 arrives as 1: the field holds yes or no, not the number given.
    EXPECT_EQ(+e.disable_update_partitions, 1);
    EXPECT_EQ(+e.partition_limit, 77u);
    EXPECT_EQ(+e.disable_segmentation, 1);
    // The unterminated 32-byte name comes out one character short, at 31.
    EXPECT_EQ(SettingsText(e.company_name), std::string(31, 'C'));
    EXPECT_EQ(SettingsText(e.product_name), "Muxer");
    EXPECT_EQ(SettingsText(e.product_version), std::string(15, 'V'));
    EXPECT_EQ(std::memcmp(e.productUID, product.productUID, 16), 0);
    EXPECT_EQ(std::memcmp(e.engine_version, "15.4.1.23691", 12), 0);
    EXPECT_EQ(+e.has_anc, 0);
    EXPECT_EQ(+e.has_vbi, 0);

    // 48 fps is a DCI 2K matter only; without product information the
    // identification stays empty.
    s.profile = 7;
    // The frame-rate code is still 9 from above, so the profile and type alone turn the 48 fps
    // mark off.
    s.mplex_type = 202;
    s.product_info = nullptr;
    s.package_umid = nullptr;
    const mux_engine_settings f = Derive(s);
    EXPECT_EQ(+f.dci_48fps, 0u);
    EXPECT_EQ(SettingsText(f.company_name), "");
    EXPECT_EQ(+f.package_umid[0], 0);
    EXPECT_EQ(+f.productUID[15], 0);
}
