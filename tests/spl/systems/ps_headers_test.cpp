// Program stream pack headers, system headers and stream maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ps_test_util.h"
#include "spl/ps/ps_map.h"
#include "spl/ps/ps_pack_header.h"
#include "spl/ps/ps_system_header.h"

using namespace ps_test;
using spl_test::Outcome;
using spl_test::ParseOutcome;

// The VOB fixture's 49 packs of 1024 bytes are MPEG-2 packs; the second
// one's SCR and the mux rate worked out from its bytes (44 00 04 00 14 01
// 2C CF D7): SCR base 2, extension 0, program_mux_rate 734197.
TEST(PSPackHeader, FixturePacks)
{
    const Bytes vob = Vob();
    ASSERT_EQ(vob.size(), 49u * 1024);
    SPL_PS::PSPackHeader pack;
    // Each pack starts on a 1024-byte boundary, so one step of 1024 lands on the next pack's start
    // code. Parse is offered everything up to the end of the file rather than one pack.
    for (std::size_t at = 0; at < vob.size(); at += 1024) {
        ASSERT_TRUE(SPL_PS::IsPackHeaderStart(vob.data() + at)) << at;
        ASSERT_TRUE(pack.Parse(vob.data() + at, vob.size() - at)) << at;
        if (at == 1024) {
            EXPECT_EQ(pack.system_clock_reference_base, 2u);
            EXPECT_EQ(pack.system_clock_reference_extension, 0u);
            EXPECT_EQ(pack.program_mux_rate, 734197u);
        }
    }

    // The MPEG-1 fixture's 7 packs (byte 4 '0010....') are not MPEG-2 packs.
    const Bytes mpeg1 = spl_test::ReadFixture("ps/mpeg1_system.mpg");
    // Counting the packs keeps the loop from passing without testing anything: if no start code
    // were found, the checks inside would not run, but the count of 7 would fail.
    std::size_t packs = 0;
    // The search goes byte by byte because it assumes no fixed pack size here. Leaving 12 bytes,
    // the size of an MPEG-1 pack header, also keeps the read of byte at + 4 inside the buffer.
    for (std::size_t at = 0; at + 12 <= mpeg1.size(); ++at) {
        if (mpeg1[at] != 0 || mpeg1[at + 1] != 0 || mpeg1[at + 2] != 1 || mpeg1[at + 3] != 0xBA)
            continue;
        ++packs;
        EXPECT_EQ(mpeg1[at + 4] >> 4, 0x2) << at;
        EXPECT_FALSE(SPL_PS::IsPackHeaderStart(mpeg1.data() + at)) << at;
        // ParseOutcome takes a vector and the number of its bytes to offer, so the rest of the
        // file is copied to make the pack start at index 0.
        const Bytes from(mpeg1.begin() + static_cast<std::ptrdiff_t>(at), mpeg1.end());
        EXPECT_EQ(ParseOutcome(pack, from, from.size()), Outcome::Invalid) << at;
    }
    EXPECT_EQ(packs, 7u);
}

// One good header is first cut short and then damaged in one place at a time. Missing bytes must
// give NeedMoreData, while a wrong marker or start code in a full-length header must give Invalid.
TEST(PSPackHeader, MarkersAndLength)
{
    // The last byte, F8, is five reserved bits and a stuffing length of 0, so these 14 bytes are
    // the whole header.
    const Bytes pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x14, 0x01, 0x2C, 0xCF, 0xD7, 0xF8};
    SPL_PS::PSPackHeader h;
    EXPECT_EQ(ParseOutcome(h, pack, pack.size()), Outcome::Valid);
    // Even no bytes at all count as too few, not as invalid. A length of 12 stops just before byte
    // 12 (D7), which holds the last rate bits and the closing markers.
    for (std::size_t n : {0u, 8u, 9u, 12u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ParseOutcome(h, pack, n), Outcome::NeedMoreData);
    }
    Bytes zero_after_rate = pack;
    zero_after_rate[12] &= ~0x02;  // the marker after program_mux_rate
    EXPECT_EQ(ParseOutcome(h, zero_after_rate, pack.size()), Outcome::Invalid);
    // Byte 4 goes from 44 to 40. Its top bits stay 01, so it still looks like an MPEG-2 pack, and
    // only the marker after the three highest SCR bits is wrong.
    Bytes zero_in_scr = pack;
    zero_in_scr[4] &= ~0x04;
    EXPECT_EQ(ParseOutcome(h, zero_in_scr, pack.size()), Outcome::Invalid);
    Bytes other = pack;
    // BB is the start code of a system header, so the bytes that follow no longer belong to a
    // pack.
    other[3] = 0xBB;
    EXPECT_EQ(ParseOutcome(h, other, pack.size()), Outcome::Invalid);
}

// The fixture's system headers (bytes 14 and 40974) list video E0, audio C0
// and private stream 1 in that order: E0 E0 E6, C0 C0 20, BD C0 20.
TEST(PSHdrSysPack, FixtureEntriesInOrder)
{
    const Bytes vob = Vob();
    // Both offsets lie 14 bytes into a pack, right after its header: 14 is in the first pack and
    // 40974 is 40 * 1024 + 14.
    for (std::size_t at : {14u, 40974u}) {
        SCOPED_TRACE(at);
        SPL_PS::PSHdrSysPack h;
        ASSERT_TRUE(h.Parse(vob.data() + at, vob.size() - at));
        // header_length counts the bytes after itself: 6 of fixed fields and 3 for each of the
        // three entries, 6 + 9 = 15.
        EXPECT_EQ(h.header_length, 15);
        EXPECT_EQ(h.rate_bound, 734197u);  // 96 67 EB
        // The rate is in units of 50 bytes per second, and 50 * 8 gives the factor of 400 bits per
        // second.
        EXPECT_EQ(h.rate_bound_bps, 734197u * 400);
        EXPECT_EQ(h.audio_bound, 2);
        EXPECT_EQ(h.video_bound, 1);
        EXPECT_EQ(h.fixed_flag, 0);
        EXPECT_EQ(h.CSPS_flag, 0);
        EXPECT_EQ(h.system_audio_lock_flag, 0);
        EXPECT_EQ(h.system_video_lock_flag, 0);
        EXPECT_EQ(h.packet_rate_restriction_flag, 1);
        ASSERT_EQ(h.entries.size(), 3u);
        const std::uint8_t ids[] = {0xE0, 0xC0, 0xBD};
        // The two bytes after a stream_id hold '11', one scale bit and 13 bits of size. E0 E6
        // gives scale 1 and size 0xE6, which is 230 units of 1024 bytes; C0 20 gives scale 0 and
        // size 0x20, which is 32 units of 128 bytes.
        const std::uint16_t bounds[] = {0xE6, 0x20, 0x20};
        const std::uint8_t scales[] = {1, 0, 0};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.entries[i].stream_id, ids[i]);
            EXPECT_EQ(h.entries[i].GetKey(), ids[i]);
            EXPECT_EQ(h.entries[i].GetSize(), 3u);
            EXPECT_EQ(h.entries[i].P_STD_buffer_bound_scale, scales[i]);
            EXPECT_EQ(h.entries[i].P_STD_buffer_size_bound, bounds[i]);
        }
    }
}

TEST(PSHdrSysPack, RateBoundAndOutcomes)
{
    // rate_bound 0x00FFFF between its markers, one entry.
    spl_test::BitWriter w;
    // The length 9 is 6 bytes of fixed fields plus one 3-byte entry. The start code and the length
    // field add 6 more, hence the 15 bytes asserted below.
    w.Put(0x000001BB, 32).Put(9, 16).Put(1, 1).Put(0xFFFF, 22).Put(1, 1).Put(1, 6).Put(0, 4).Put(1, 1);
    w.Put(1, 5).Put(0, 1).Put(0x7F, 7);
    w.Put(0xC0, 8).Put(3, 2).Put(0, 1).Put(32, 13);
    const Bytes header = w.bytes();
    ASSERT_EQ(header.size(), 15u);
    Bytes followed = header;
    // The next pack's start code follows the header. Its first byte, 00, has a clear top bit, so
    // it cannot be taken for another stream entry.
    followed.insert(followed.end(), {0x00, 0x00, 0x01, 0xBA});

    SPL_PS::PSHdrSysPack h;
    EXPECT_EQ(ParseOutcome(h, followed, followed.size()), Outcome::Valid);
    EXPECT_EQ(h.rate_bound, 0xFFFFu);
    // 65535 * 400 = 26214000.
    EXPECT_EQ(h.rate_bound_bps, 26214000u);
    ASSERT_EQ(h.entries.size(), 1u);
    EXPECT_EQ(h.entries[0].P_STD_buffer_size_bound, 32);
    // Ending exactly with the bytes is complete; a byte short is not.
    EXPECT_EQ(ParseOutcome(h, header, header.size()), Outcome::Valid);
    EXPECT_EQ(ParseOutcome(h, header, 14), Outcome::NeedMoreData);
    // 14 bytes lack the end of the entry, and 11 stop inside the 12 bytes that come before the
    // first entry.
    EXPECT_EQ(ParseOutcome(h, header, 11), Outcome::NeedMoreData);

    Bytes fixed_zero = followed;
    fixed_zero[13] &= ~0x40;  // the second of the two '1' bits of the entry
    EXPECT_EQ(ParseOutcome(h, fixed_zero, fixed_zero.size()), Outcome::Invalid);
    Bytes marker_zero = followed;
    // Byte 6 is the first after the length field, and its top bit is the marker in front of
    // rate_bound.
    marker_zero[6] &= ~0x80;
    EXPECT_EQ(ParseOutcome(h, marker_zero, marker_zero.size()), Outcome::Invalid);
    Bytes not_bb = followed;
    not_bb[3] = 0xBC;
    EXPECT_EQ(ParseOutcome(h, not_bb, not_bb.size()), Outcome::Invalid);
}

// A map with three entries is read back field by field, then broken in one way at a time. Where
// the damage lies before the CRC_32, FixCrc makes the checksum match again, so that the damage
// itself has to be what Parse rejects.
TEST(PSMap, HandBuiltMaps)
{
    const Bytes hevc = {0x05, 0x04, 'H', 'E', 'V', 'C'};
    const Bytes map = BuildMap({0x0A, 0x04, 'e', 'n', 'g', 0x00},
                               {{0x24, 0xE0, hevc}, {0x04, 0xC0, {}}, {0x81, 0xBD, {0x6A, 0x01, 0x00}}});
    SPL_PS::PSMap m;
    ASSERT_TRUE(m.Parse(map.data(), map.size()));
    EXPECT_EQ(m.current_next_indicator, 1);
    EXPECT_EQ(m.version_number, 3);
    // The length leaves out the start code and the length field, 6 bytes: the map has 43 bytes and
    // the field says 37.
    EXPECT_EQ(m.section_length, map.size() - 6);
    EXPECT_EQ(m.program_stream_info_length, 6);
    EXPECT_EQ(m.program_stream_info[2], 'e');
    // Each entry takes 4 bytes plus its descriptors: 10 + 4 + 7 = 21.
    EXPECT_EQ(m.elementary_stream_map_length, 4 + 6 + 4 + 4 + 3);
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_EQ(m.entries[0].stream_type, 0x24);
    EXPECT_EQ(m.entries[0].GetKey(), 0xE0);
    ASSERT_EQ(m.entries[0].descriptors.GetCount(), 1u);
    EXPECT_EQ(m.entries[0].descriptors[0].GetStreamKind(), 29u);
    EXPECT_EQ(m.entries[0].GetSize(), 10u);
    EXPECT_EQ(m.entries[1].descriptors.GetCount(), 0u);
    EXPECT_EQ(m.entries[2].descriptors[0].GetStreamKind(), 3u);
    // Cut anywhere before its end, the map waits for more.
    EXPECT_FALSE(m.Parse(map.data(), map.size() - 1));
    EXPECT_TRUE(m.NeedsMoreData());

    Bytes wrong_crc = map;
    // Only the stored CRC_32 changes, so the checksum is the sole reason to refuse this map.
    wrong_crc.back() ^= 1;
    EXPECT_FALSE(m.Parse(wrong_crc.data(), wrong_crc.size()));
    EXPECT_TRUE(m.IsInvalid());

    Bytes no_marker = map;
    // The lowest bit of byte 7 is the marker, which turns FF into FE.
    no_marker[7] &= 0xFE;
    FixCrc(no_marker);
    EXPECT_FALSE(m.Parse(no_marker.data(), no_marker.size()));
    EXPECT_TRUE(m.IsInvalid());

    // An entry whose descriptors run past the elementary stream map.
    Bytes long_entry = map;
    // 12 fixed bytes and 6 of program stream descriptors come before the first entry, and 3 more
    // lead to the low byte of its descriptor length. That length goes from 6 to 32, more than the
    // 21 bytes of the whole stream map.
    long_entry[12 + 6 + 3] = 0x20;
    FixCrc(long_entry);
    EXPECT_FALSE(m.Parse(long_entry.data(), long_entry.size()));
    EXPECT_TRUE(m.IsInvalid());

    // Not a map: false without any outcome.
    Bytes other = map;
    other[3] = 0xBB;
    EXPECT_FALSE(m.Parse(other.data(), other.size()));
    // The same object was invalid after the parse before this one, so these checks also show that
    // Parse clears the earlier outcome.
    EXPECT_FALSE(m.IsInvalid());
    EXPECT_FALSE(m.NeedsMoreData());
}

TEST(PSMap, LengthBounds)
{
    // program_stream_map_length 9 and 1019 are out of bounds; 10 (no
    // descriptors, elementary_stream_map_length 0) is the smallest map.
    for (std::uint32_t length : {9u, 1019u}) {
        SCOPED_TRACE(length);
        Bytes m = {0x00, 0x00, 0x01, 0xBC};
        spl_test::PutU16(m, length);
        // All the declared bytes are present, so the result cannot be a wait for more data.
        m.resize(6 + length, 0xFF);
        FixCrc(m);
        SPL_PS::PSMap map;
        EXPECT_FALSE(map.Parse(m.data(), m.size()));
        EXPECT_TRUE(map.IsInvalid());
    }
    const Bytes empty = BuildMap({}, {});
    // 6 bytes up to the length field plus the minimum of 10: two flag bytes, two 2-byte lengths
    // and the CRC_32.
    ASSERT_EQ(empty.size(), 16u);
    SPL_PS::PSMap map;
    ASSERT_TRUE(map.Parse(empty.data(), empty.size()));
    EXPECT_EQ(map.elementary_stream_map_length, 0);
    EXPECT_TRUE(map.entries.empty());
}
