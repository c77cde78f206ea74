// Layout records of the output files by profile index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "engine/mux_engine_settings.h"
#include "engine/writers/layout_settings_fill.h"
#include "engine/writers/mxf_file.h"

namespace {

// The engine version is copied without its terminator; bytes behind it stay zero because the
// struct is value-initialised. Names, product version and UID stay empty, which selects the
// fallbacks.
mux_engine_settings Settings(uint32_t profile, uint32_t op = 2)
{
    mux_engine_settings s{};
    s.profile_index = profile;
    s.operation_pattern = op;
    s.wrapping = 2;  // tells rows that take the settings' wrapping from those that do not
    std::memcpy(s.engine_version, "15.4.1.23691", 12);
    return s;
}

// Puts a zero byte before each character, which is big-endian UTF-16 for ASCII text only. A UTF-8
// sequence would be split into separate units, so non-ASCII expectations have to be spelled out by
// hand. No terminator is added.
std::vector<uint8_t> Utf16(const char* ascii)
{
    std::vector<uint8_t> out;
    for (const char* p = ascii; *p; ++p) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(*p));
    }
    return out;
}

// The labels are compared over all 16 bytes. This one and kOp1b differ only in byte 13, 0x01
// against 0x02.
constexpr uint8_t kOp1a[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                               0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
constexpr uint8_t kOp1b[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                               0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x09, 0x00};
// Differs from the two labels above in byte 7 as well as in bytes 12 to 14.
constexpr uint8_t kAtom[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                               0x0D, 0x01, 0x02, 0x01, 0x10, 0x02, 0x00, 0x00};
// Same as kAtom except for byte 13, which is 0x03 instead of 0x02.
constexpr uint8_t kAtomLinked[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                                     0x0D, 0x01, 0x02, 0x01, 0x10, 0x03, 0x00, 0x00};

// The first three fields are the input of FillLayoutSettings, the others the values expected from
// it. Rows are filled by position, so a new field has to be placed in step with the table.
struct Row {
    uint32_t profile;
    uint32_t op;
    bool linked;
    uint32_t wrapping, kag, rip, pic, snd, anc, vbi;
    const uint8_t* label;
};

}  // namespace

TEST(LayoutSettings, EveryProfileGetsItsRow)
{
    // Profile 1 takes its label from the operation pattern, while 2 to 15 get kOp1a even for
    // pattern 0. Profiles 5 to 15 show wrapping 0 although the settings say 2. The linked flag
    // changes the label for 16 and 17 but not for 20.
    const Row rows[] = {
        {1, 1, false, 2, 512, 1, 2048, 512, 512, 512, kAtom},
        {1, 2, false, 2, 512, 1, 2048, 512, 512, 512, kOp1a},
        {1, 3, false, 2, 512, 1, 2048, 512, 512, 512, kOp1b},
        {2, 0, false, 2, 512, 1, 2048, 512, 512, 512, kOp1a},
        {3, 0, false, 2, 512, 0, 512, 512, 512, 512, kOp1a},
        {4, 0, false, 2, 512, 0, 512, 512, 512, 512, kOp1a},
        {5, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {6, 0, false, 0, 512, 0, 512, 512, 512, 512, kOp1a},
        {7, 0, false, 0, 512, 0, 512, 512, 512, 512, kOp1a},
        {8, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {9, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {10, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {11, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {12, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {13, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {14, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {15, 0, false, 0, 512, 1, 2048, 512, 512, 512, kOp1a},
        {16, 1, false, 2, 1, 0, 1, 1, 1, 512, kAtom},
        {16, 1, true, 2, 1, 0, 1, 1, 1, 512, kAtomLinked},
        {17, 1, false, 2, 1, 0, 1, 1, 1, 512, kAtom},
        {17, 1, true, 2, 1, 0, 1, 1, 1, 512, kAtomLinked},
        {18, 3, false, 2, 1, 1, 4, 4, 512, 512, kOp1b},
        {19, 1, false, 2, 1, 1, 1, 1, 1, 512, kAtom},
        {20, 1, true, 2, 1, 1, 1, 1, 1, 512, kAtom},  // never the linked form
        {21, 2, false, 2, 512, 1, 512, 512, 512, 512, kOp1a},
        {22, 2, false, 2, 1, 1, 1, 1, 512, 512, kOp1a},
    };
    for (const Row& r : rows) {
        // Names the row in every failure message, since the checks below are the same lines for
        // all rows.
        SCOPED_TRACE(testing::Message() << "profile " << r.profile << " op " << r.op
                                        << (r.linked ? " linked" : ""));
        // Declared inside the loop so that each row starts from the defaults; a reused record
        // could pass on values left by the row before.
        mxf_layout_settings rec;
        ASSERT_EQ(FillLayoutSettings(Settings(r.profile, r.op), rec, r.linked), 0);
        EXPECT_EQ(rec.profile_index, r.profile);
        EXPECT_EQ(rec.wrapping, r.wrapping);
        EXPECT_EQ(rec.kag, r.kag);
        EXPECT_EQ(rec.item_header_size, 4);
        EXPECT_EQ(rec.key_length, 16);
        EXPECT_EQ(rec.ber_length_size, 4);
        EXPECT_EQ(rec.write_random_index_pack, r.rip);
        EXPECT_EQ(rec.picture_item_grid, r.pic);
        EXPECT_EQ(rec.sound_item_grid, r.snd);
        EXPECT_EQ(rec.anc_item_grid, r.anc);
        EXPECT_EQ(rec.vbi_item_grid, r.vbi);
        EXPECT_EQ(0, std::memcmp(rec.operational_pattern.Data(), r.label, 16));
        // Settings() leaves both names empty, so the built-in names are expected.
        EXPECT_EQ(rec.company_name, Utf16("Quindarosta"));
        EXPECT_EQ(rec.product_name, Utf16("MXF Multiplexer"));
        // No product version is set, so the string comes from engine_version.
        EXPECT_EQ(rec.version_string, Utf16("15.4.1.23691"));
    }
}

TEST(LayoutSettings, RefusedProfilesKeepOnlyTheDefaults)
{
    // 0 and 23 lie just outside the profiles 1 to 22. Profile 1 accepts patterns 1 to 3, so 0 and
    // 4 are the nearest refused values.
    const struct {
        uint32_t profile, op;
        int rc;
    } cases[] = {{0, 2, MUX_E_UNSUPPORTED_PROFILE},
                 {23, 2, MUX_E_UNSUPPORTED_PROFILE},
                 {1, 0, MUX_E_OP_PATTERN},
                 {1, 4, MUX_E_OP_PATTERN}};
    for (const auto& c : cases) {
        mxf_layout_settings rec;
        EXPECT_EQ(FillLayoutSettings(Settings(c.profile, c.op), rec, false), c.rc) << c.profile;
        // The profile index is stored even when the call fails.
        EXPECT_EQ(rec.profile_index, c.profile);
        EXPECT_EQ(rec.kag, 512u);
        // The settings ask for wrapping 2, so a 0 here shows that a refused call has not copied
        // it.
        EXPECT_EQ(rec.wrapping, 0u);
        EXPECT_EQ(rec.picture_item_grid, 2048u);
        EXPECT_EQ(rec.write_random_index_pack, 1u);
        EXPECT_TRUE(rec.company_name.empty());
        EXPECT_EQ(rec.operational_pattern, UL());
    }
}

TEST(LayoutSettings, IdentificationFromTheSettings)
{
    mux_engine_settings s = Settings(1);
    // Five bytes of UTF-8, of which the last two form one character. The record therefore holds
    // four 16-bit units, the last being 0x00E9.
    std::memcpy(s.company_name, "Caf\xC3\xA9", 5);
    // 32 bytes without a terminator: read to the end of the field and no further.
    std::memset(s.product_name, 'P', sizeof s.product_name);
    // Takes precedence over engine_version, which Settings() has filled as well.
    std::memcpy(s.product_version, "2.0", 3);
    const uint8_t uid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(s.productUID, uid, 16);
    mxf_layout_settings rec;
    ASSERT_EQ(FillLayoutSettings(s, rec, false), 0);
    EXPECT_EQ(rec.company_name, (std::vector<uint8_t>{0, 'C', 0, 'a', 0, 'f', 0, 0xE9}));
    // The std::string supplies the terminator that Utf16 needs and the field lacks. The temporary
    // lives until the end of the statement.
    EXPECT_EQ(rec.product_name, Utf16(std::string(32, 'P').c_str()));
    EXPECT_EQ(rec.version_string, Utf16("2.0"));
    EXPECT_EQ(0, std::memcmp(rec.product_uid.Data(), uid, 16));

    // Without a version and without the library's version string the
    // version stays empty; without a product UID the library's own is used.
    mux_engine_settings bare = Settings(1);
    // Overwrites the whole field, because Settings() always fills in a version.
    std::memset(bare.engine_version, 0, sizeof bare.engine_version);
    mxf_layout_settings rec2;
    ASSERT_EQ(FillLayoutSettings(bare, rec2, false), 0);
    EXPECT_TRUE(rec2.version_string.empty());
    // Checks only that some identifier was filled in, without fixing its value.
    EXPECT_NE(rec2.product_uid, Identifier<16>());
}

TEST(LayoutSettings, ConfigureMakesTheFileContext)
{
    CMXFFile file(nullptr);
    // The context exists only after Configure, so callers must configure the file before using it.
    EXPECT_EQ(file.Context(), nullptr);
    // Profile 17 with the linked flag is one of the combinations that select kAtomLinked, hence
    // the 0x03 in byte 13 below.
    ASSERT_EQ(file.Configure(Settings(17, 1), true), 0);
    ASSERT_NE(file.Layout(), nullptr);
    EXPECT_EQ(file.Layout()->operational_pattern.GetByte(13), 0x03);
    EXPECT_EQ(file.Context()->mode, 0u);
    EXPECT_EQ(file.Context()->edit_rate, 0u);
    CMXFFile bad(nullptr);
    // Configure passes on the error that FillLayoutSettings gives for profile 1 with pattern 0.
    EXPECT_EQ(bad.Configure(Settings(1, 0), false), MUX_E_OP_PATTERN);
}
