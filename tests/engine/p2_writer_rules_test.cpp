// Rules of the P2 writers that a clip from a host rarely reaches: the fixed
// header size, the empty AVC-Intra clip, and which track a clip writer's
// count goes to when the host adds its inputs in another order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/error_codes.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file.h"
#include "engine_setup_util.h"

namespace {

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
