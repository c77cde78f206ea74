// Rules of the P2 writers that a clip from a host rarely reaches: the clip
// name, the fixed header size, the empty AVC-Intra clip, and which track a
// clip writer's count goes to when the host adds its inputs in another
// order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/p2_clip_name.h"
#include "engine/writers/mxf_file.h"
#include "engine_setup_util.h"

namespace {

// Without a host name: "%04d" of the file number, then v / 36 and v % 36 as
// base-36 digits, v being the exclusive-or of the eight 16-bit words
// (even byte + 256 x odd byte) of UMID bytes 16 to 31, modulo 1291.
//   34 12 ...: 0x1234 = 4660, % 1291 = 787 = 21 * 36 + 31 -> "LV"
//   0A 00 ...: 10 -> "0A"
//   01 02 .. 0F 10: 0x0201 ^ 0x0403 ^ ... ^ 0x100F = 0x1000 = 4096,
//     % 1291 = 223 = 6 * 36 + 7 -> "67"
//   FF 04 ...: 0x04FF = 1279 = 35 * 36 + 19 -> "ZJ"
TEST(P2WriterRules, ClipNameDigitsAreBase36)
{
    struct Case {
        uint32_t profile;
        const char* clip_name;
        uint16_t file_number;
        std::vector<uint8_t> number;  // UMID bytes from 16 on; the rest 0
        const char* want;
    };
    std::vector<uint8_t> counting;
    for (uint8_t b = 1; b <= 16; ++b)
        counting.push_back(b);
    const Case cases[] = {
        {16, "", 7, {}, "000700"},
        {16, "", 7, {0x34, 0x12}, "0007LV"},
        {17, "", 7, {0x0A, 0x00}, "00070A"},
        {16, "", 42, counting, "004267"},
        {17, "", 7, {0xFF, 0x04}, "0007ZJ"},
        {16, "", 12345, {}, "234500"},
        {16, "ABCDEFGH", 7, {0x34, 0x12}, "ABCDEF"},
        {17, "AB", 7, {}, "AB"},
        {18, "ABCDEFGH", 7, {0x34, 0x12}, "ABCDEFGH"},
        {18, "", 7, {0x34, 0x12}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.want));
        uint8_t umid[32] = {0x06, 0x0A, 0x2B, 0x34};
        std::copy(c.number.begin(), c.number.end(), umid + 16);
        EXPECT_EQ(MakeP2ClipName(c.profile, c.clip_name, c.file_number, umid), c.want);
    }
    EXPECT_EQ(MakeP2ClipName(16, "", 7, nullptr), "000700");
}

// 32,620 bytes (16, 17) and 131,072 (18) with a 4-byte BER fill length: a
// fill needs at least 20 bytes, so a gap of 1 to 19 bytes cannot be filled
// and the header would end past its size.
TEST(P2WriterRules, FixedHeaderSizeIsKeptOrTheWriteFails)
{
    struct Case {
        uint32_t profile;
        uint64_t content;
        int rc;
    };
    const Case cases[] = {
        {16, 32620, 0},          {17, 32600, 0},       {16, 32601, MUX_E_BAD_VALUE},
        {17, 32619, MUX_E_BAD_VALUE}, {16, 40000, MUX_E_BAD_VALUE}, {18, 131072, 0},
        {18, 131052, 0},         {18, 131053, MUX_E_BAD_VALUE}, {18, 147456, MUX_E_BAD_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.content));
        std::string why;
        EXPECT_EQ(CheckFixedHeaderSize(c.profile, c.content, 4, &why), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.profile == 18 ? "131,072" : "32,620"), std::string::npos) << why;
            EXPECT_NE(why.find(std::to_string(c.content)), std::string::npos) << why;
        }
    }
}

TEST(P2WriterRules, EmptyAvcIntraClipHasNoSecondSpan)
{
    EXPECT_EQ(P2ClipRestDuration(0), 0u);
    EXPECT_EQ(P2ClipRestDuration(1), 0u);
    EXPECT_EQ(P2ClipRestDuration(100), 99u);
}

// A host that adds its sound input before its picture: the clip writer's
// counts are found by stream and channel, not by the output index, and the
// timecode track follows the picture.
TEST(P2WriterRules, ClipDurationsGoToTheTrackOfTheirStream)
{
    mux_engine_settings settings = GenericSettings(1);
    CMuxer muxer;
    ASSERT_EQ(muxer.SetSettings(&settings), 0);
    ASSERT_EQ(muxer.Init(), 0);
    CMXFFile file(muxer.Engine());
    ASSERT_EQ(file.Configure(settings, false), 0);
    struct Track {
        uint32_t kind, base, stream_track_id, channel;
    };
    // Stream 0 (track id 1) is stereo sound split in two channels, stream 1
    // (track id 2) the picture.
    for (const Track& t : {Track{MUX_TRACK_TIMECODE, 1, 0, 0}, Track{MUX_TRACK_PICTURE, 100, 2, 0},
                           Track{MUX_TRACK_SOUND, 300, 1, 0}, Track{MUX_TRACK_SOUND, 300, 1, 1}}) {
        auto p = std::make_unique<mux_track_info>();
        p->kind = t.kind;
        p->track_number_base = t.base;
        p->stream_track_id = t.stream_track_id;
        p->channel = t.channel;
        ASSERT_EQ(file.AddTrack(std::move(p)), 0);
    }
    ASSERT_EQ(file.NumberTracksByKind(), 0);
    uint32_t id = 0;
    for (const auto& [key, t] : file.Tracks())
        t->track_id = ++id;
    file.SetTrackDuration(1, 1, 96000);  // channel 1 of the sound
    file.SetTrackDuration(2, 0, 50);     // the picture
    file.AddEditUnits(1, 0, 48000);      // channel 0 of the sound
    EXPECT_EQ(file.FindTrack(2, 0)->edit_units_written, 50u);
    EXPECT_EQ(file.FindTrack(1, 0)->edit_units_written, 48000u);
    EXPECT_EQ(file.FindTrack(1, 1)->edit_units_written, 96000u);
    EXPECT_EQ(file.FindTrack(0, 0)->edit_units_written, 50u) << "the timecode track";
}

}  // namespace
