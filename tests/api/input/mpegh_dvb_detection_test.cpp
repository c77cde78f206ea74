// A base parser manager declared MPEG-H, DVB teletext or DVB subtitles:
// detection, the published set-up and the units of a parse pass.
#include <gtest/gtest.h>

#include <memory>

#include "../../spl/audio/mpegh_builders.h"
#include "../../spl/dvb_builders.h"
#include "api/consumers/event_consumer_dvb.h"
#include "api/consumers/event_consumer_mpegh.h"
#include "api/input/parser_manager.h"
#include "pipeline_test_util.h"

using namespace pipeline_test;

namespace {

// Member order matters: members are destroyed in reverse, so the manager goes before the Published
// object whose address it holds.
struct DataManager {
    Published published;
    std::unique_ptr<CParserManager> m;
    explicit DataManager(uint32_t media_type)
    {
        qd_stream_format_t f{};
        f.media_type = media_type;
        // An 8 MiB ring with 64 KiB of head room takes each test stream in a single write, with no
        // draining in between.
        m = std::make_unique<CParserManager>(8u << 20, 1u << 16, &published, &f, 1000);
    }
    // Only fills the ring. Detection and parsing wait until the test calls for them.
    void Write(const Bytes& bytes) { WriteRing(*m, bytes.data(), bytes.size()); }
};

}  // namespace

TEST(MpeghDvbDetection, MpeghSetupAndUnits)
{
    spl_test::ConfigSpec s;
    // The second numbers, 6 and 4, add up to the 10 channels expected in the set-up.
    s.groups = {{0, 6}, {1, 4}};
    const Bytes frame = spl_test::MhasFrame(true);
    const Bytes data = spl_test::Concat({spl_test::MhasSync(), spl_test::MhasConfig(s), frame, spl_test::MhasFrame(false)});
    DataManager d(MPEGH);
    d.Write(data);
    ASSERT_EQ(d.m->DetectDeclared(), kDetected);
    EXPECT_NE(dynamic_cast<CEventConsumerMPEGH*>(d.m->GetConsumer()), nullptr);
    // Checked before Finish, because detection by itself has to publish the set-up, and only once.
    ASSERT_EQ(d.published.setups.size(), 1u);
    const init_struct& info = d.published.setups[0];
    EXPECT_EQ(info.media_type, static_cast<uint32_t>(MPEGH));
    EXPECT_EQ(info.sample_rate, 48000u);
    EXPECT_EQ(info.channels, 10);
    d.m->Finish();
    ASSERT_EQ(d.published.units.size(), 2u);
    // Sync and configuration belong to the unit of the frame they precede, so the first unit is
    // everything but the last frame. Subtracting the size of the first frame works because both
    // frames are equally long, which the check on the second unit confirms.
    EXPECT_EQ(d.published.units[0].size, static_cast<int32_t>(data.size() - frame.size()));
    EXPECT_EQ(d.published.units[0].random_access, 1);
    EXPECT_EQ(d.published.units[1].size, static_cast<int32_t>(frame.size()));

    // Frames alone, or a broken configuration, are no MPEG-H stream to take.
    DataManager frames(MPEGH);
    frames.Write(spl_test::Repeat(frame, 4));
    EXPECT_EQ(frames.m->DetectDeclared(), kNotDetected);
    spl_test::ConfigSpec zero;
    // Index 31 is the escape value that hands over to the explicit frequency, so this
    // configuration declares 0 Hz.
    zero.sfIndex = 31;
    zero.explicitFrequency = 0;
    DataManager broken(MPEGH);
    broken.Write(spl_test::Concat({spl_test::MhasConfig(zero), frame}));
    EXPECT_EQ(broken.m->DetectDeclared(), kNotDetected);
}

TEST(MpeghDvbDetection, TeletextSetupAndUnits)
{
    using spl_test::TeletextField;
    using spl_test::TeletextUnit;
    // A field without a page header, then one with magazine 8, page 0x88.
    const Bytes first = TeletextField({TeletextUnit(2, 1, 5), TeletextUnit(2, 1, 6)});
    const Bytes second = TeletextField({TeletextUnit(3, 8, 0, 0x88)});
    const Bytes data = spl_test::Concat({Bytes(10, 0x00), first, second, first});
    // Both entry points must give the same result on the same bytes.
    for (bool declared : {false, true}) {
        SCOPED_TRACE(declared);
        DataManager d(DVB_Teletext);
        d.Write(data);
        ASSERT_EQ(declared ? d.m->DetectDeclared() : d.m->Detect(), kDetected);
        EXPECT_NE(dynamic_cast<CEventConsumerDvbTeletext*>(d.m->GetConsumer()), nullptr);
        ASSERT_EQ(d.published.setups.size(), 1u);
        EXPECT_EQ(d.published.setups[0].media_type, static_cast<uint32_t>(DVB_Teletext));
        // The page comes from the second field, so detection has to look past a first field that
        // names none.
        EXPECT_EQ(d.published.setups[0].teletext[0], 8);
        EXPECT_EQ(d.published.setups[0].teletext[1], 0x88);
        d.m->Finish();
        ASSERT_EQ(d.published.units.size(), 3u);
        // The ten zero bytes ahead of the first field are counted in its unit, not dropped.
        EXPECT_EQ(d.published.units[0].size, static_cast<int32_t>(10 + first.size()));
        // One data identifier byte and one 46-byte data unit: id, length and 44 bytes of payload.
        EXPECT_EQ(d.published.units[1].size, 47);
        EXPECT_EQ(d.published.units[2].size, static_cast<int32_t>(first.size()));
    }
    // Without a subtitle page header nothing is taken.
    DataManager none(DVB_Teletext);
    none.Write(spl_test::Repeat(first, 3));
    EXPECT_EQ(none.m->Detect(), kNotDetected);
}

TEST(MpeghDvbDetection, DvbSubtitleSetupAndUnits)
{
    const Bytes a = spl_test::DvbSubtitleField({spl_test::DvbSegment(0x10, 1, 3)});
    const Bytes data = spl_test::Concat({a, a});
    for (bool declared : {false, true}) {
        SCOPED_TRACE(declared);
        DataManager d(DVB_Subtitles);
        d.Write(data);
        ASSERT_EQ(declared ? d.m->DetectDeclared() : d.m->Detect(), kDetected);
        EXPECT_NE(dynamic_cast<CEventConsumerDVB*>(d.m->GetConsumer()), nullptr);
        ASSERT_EQ(d.published.setups.size(), 1u);
        EXPECT_EQ(d.published.setups[0].media_type, static_cast<uint32_t>(DVB_Subtitles));
        d.m->Finish();
        ASSERT_EQ(d.published.units.size(), 2u);
        EXPECT_EQ(d.published.units[0].size, static_cast<int32_t>(a.size()));
        // Positions are byte offsets in the stream, so the second unit starts where the first
        // ends.
        EXPECT_EQ(d.published.units[1].position, a.size());
    }
    // ParseStep detects by itself, then drains.
    DataManager step(DVB_Subtitles);
    step.Write(data);
    // Neither Detect nor Finish is called here, so this one step must also deliver the last field,
    // which has nothing after it to mark its end.
    step.m->ParseStep();
    EXPECT_TRUE(step.m->IsDetected());
    EXPECT_EQ(step.published.units.size(), 2u);
}
