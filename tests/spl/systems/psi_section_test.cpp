// The section CRC (CRC-32/MPEG-2) and a section's header and collection
// over several calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "spl/ts/crc32_mpeg2.h"
#include "spl/ts/ts_table.h"

using Bytes = std::vector<std::uint8_t>;

// This CRC has no final inversion, so running it over data followed by its own big-endian CRC
// gives 0. That is how a section can be checked without locating its CRC first.
TEST(Crc32Mpeg2, CheckValueAndSectionCheck)
{
    Bytes text = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(SPL_TS::Crc32Mpeg2(text.data(), text.size()), 0x0376E6E7u);
    text.insert(text.end(), {0x03, 0x76, 0xE6, 0xE7});
    EXPECT_TRUE(SPL_TS::CheckCrc32Mpeg2(text.data(), text.size()));
    // One bit is flipped in each byte in turn, the four CRC bytes included, and each change must
    // be noticed.
    for (std::size_t i = 0; i < text.size(); ++i) {
        Bytes changed = text;
        changed[i] ^= 0x10;
        EXPECT_FALSE(SPL_TS::CheckCrc32Mpeg2(changed.data(), changed.size())) << i;
    }
    // An empty range contains no CRC and must fail the check.
    EXPECT_FALSE(SPL_TS::CheckCrc32Mpeg2(text.data(), 0));
}

TEST(TSTable, SectionHeader)
{
    // table_id 2, syntax 1, private 0, section_length 0x123, extension
    // 0xABCD, version 5, current 1, section 1 of 2.
    const Bytes header = {0x02, 0xB1, 0x23, 0xAB, 0xCD, 0xCB, 0x01, 0x02};
    SPL_TS::TSTable table;
    EXPECT_FALSE(table.Parse(header.data(), 7));
    EXPECT_TRUE(table.NeedsMoreData());
    // Eight bytes are enough although section_length declares 0x123: Parse reads the header only
    // and does not wait for the body.
    ASSERT_TRUE(table.Parse(header.data(), 8));
    EXPECT_TRUE(table.IsValid());
    EXPECT_EQ(table.table_id, 2);
    EXPECT_EQ(table.section_syntax_indicator, 1);
    EXPECT_EQ(table.private_indicator, 0);
    EXPECT_EQ(table.section_length, 0x123);
    EXPECT_EQ(table.table_id_extension, 0xABCD);
    EXPECT_EQ(table.version_number, 5);
    EXPECT_EQ(table.current_next_indicator, 1);
    EXPECT_EQ(table.section_number, 1);
    EXPECT_EQ(table.last_section_number, 2);
}

// The largest section_length the 12-bit field holds, 4095, is collected
// whole: 4098 bytes in pieces, nothing beyond them.
TEST(TSTable, AccumulateSectionOverSeveralCalls)
{
    // The 50 spare bytes lie behind the section, so that collecting too much would show in the
    // offsets below.
    Bytes section(4098 + 50);
    for (std::size_t i = 0; i < section.size(); ++i)
        section[i] = static_cast<std::uint8_t>(i * 7);
    // BF FF ends in twelve set bits, a section_length of 4095; the 3 bytes up to and including
    // that field bring the section to 4098.
    const Bytes header = {0x02, 0xBF, 0xFF, 0x00, 0x01, 0xC1, 0x00, 0x00};
    std::memcpy(section.data(), header.data(), header.size());

    SPL_TS::TSTable table;
    // length works both ways: it goes in as the number of bytes offered and comes back as the
    // number taken. Seven bytes are one short of the header, so the section is begun again from
    // its first byte afterwards.
    std::uint32_t length = 7;
    EXPECT_FALSE(table.AccumulateSection(section.data(), &length, true));
    EXPECT_TRUE(table.NeedsMoreData());

    std::uint32_t offset = 0;
    length = 1000;
    ASSERT_TRUE(table.AccumulateSection(section.data(), &length, true));
    EXPECT_EQ(table.section_length, 4095);
    // The header has been read, but the table does not count as valid while its section is
    // incomplete.
    EXPECT_FALSE(table.IsValid());
    EXPECT_EQ(length, 1000u);
    EXPECT_EQ(table.GetExpectedSectionSize(), 4098u);
    offset += length;
    // The pieces taken are 1000, 1500, 1500 and 98 bytes, 4098 in all.
    while (!table.IsSectionComplete()) {
        length = 1500;
        ASSERT_TRUE(table.AccumulateSection(section.data() + offset, &length, false));
        offset += length;
    }
    EXPECT_EQ(offset, 4098u);
    EXPECT_EQ(length, 98u);  // the last call took only what was missing
    EXPECT_EQ(Bytes(table.GetSection(), table.GetSection() + 4098), Bytes(section.begin(), section.begin() + 4098));
    // Once the section is complete, a further call is refused and reports 0 bytes taken.
    length = 10;
    EXPECT_FALSE(table.AccumulateSection(section.data() + offset, &length, false));
    EXPECT_EQ(length, 0u);

    // A later call without a first one collects nothing.
    SPL_TS::TSTable fresh;
    length = 10;
    EXPECT_FALSE(fresh.AccumulateSection(section.data(), &length, false));
    EXPECT_TRUE(fresh.IsInvalid());
}
