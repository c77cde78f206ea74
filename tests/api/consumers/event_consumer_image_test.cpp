// DV, VC-3, JPEG 2000, JP2 and JPEG XS consumers over the committed fixtures
// and hand-built streams: one access unit per frame (two fields together),
// the same in any chunking.
#include <gtest/gtest.h>

#include "../../spl/jpegxs_builders.h"
#include "api/consumers/event_consumer_dv.h"
#include "api/consumers/event_consumer_j2k.h"
#include "api/consumers/event_consumer_jpegxs.h"
#include "api/consumers/event_consumer_vc3.h"
#include "consumer_feed_util.h"
#include "spl/dv/dv_parser.h"
#include "spl/j2k/j2k_parser.h"
#include "spl/j2k/jp2_parser.h"
#include "spl/jpegxs/jpegxs_parser.h"
#include "spl/vc3/vc3_parser.h"

using DvProcessor = SPL::ParserProcessor<SPL_DV::DVParser, SPL_DV::DVParserConsumer, SPL_DV::DVStream>;
using Vc3Processor = SPL::ParserProcessor<SPL_VC3::VC3Parser, SPL_VC3::VC3ParserConsumer, SPL_VC3::VC3Stream>;
using J2kProcessor = SPL::ParserProcessor<SPL_J2K::J2kParser, SPL_J2K::J2kParserConsumer, SPL_J2K::J2kStream>;
using Jp2Processor = SPL::ParserProcessor<SPL_J2K::JP2Parser, SPL_J2K::JP2ParserConsumer, SPL_J2K::JP2Stream>;
using JxesProcessor =
    SPL::ParserProcessor<SPL_JPEGXS::JPEGXSParser, SPL_JPEGXS::JPEGXSParserConsumer, SPL_JPEGXS::JPEGXSStream>;
using BareXsProcessor =
    SPL::ParserProcessor<SPL_JPEGXS::JPEGXSEParser, SPL_JPEGXS::JPEGXSEParserConsumer, SPL_JPEGXS::JPEGXSEStream>;

namespace {

// Intra formats without a frame rate: the first picture gets pts 0 and the
// one-frame default of 1,080,000 ticks before it as dts; the second keeps
// its pts absent and takes the first one's pts as dts.
constexpr int64_t kFirstDts = -1080000;

struct FixtureCase {
    const char* file;
    std::vector<ExpectedUnit> units;
};

template <typename Processor, typename Consumer>
void CheckFixtures(const std::vector<FixtureCase>& cases)
{
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> data = spl_test::ReadFixture(c.file);
        const std::vector<au_struct> units = ParseIntoUnits<Processor, Consumer>(data, 1u << 22);
        ExpectUnits(units, c.units);
        for (size_t chunk : {size_t{1000}, size_t{65536}}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk);
            ExpectSameUnits(ParseIntoUnits<Processor, Consumer>(data, chunk), units);
        }
    }
}

}  // namespace

// Frame sizes from ffprobe's packets. The 720-line DVCPRO HD frames come as
// one frame event per two frames and are split.
TEST(EventConsumerImage, DvFramesOfTheFixtures)
{
    CheckFixtures<DvProcessor, CEventConsumerDV>({
        {"dv/dv25_576i25.dv", {{0, 144000, 1, 0, kFirstDts}, {144000, 144000, 1, -1, 0}}},
        {"dv/dv25_480i2997_169.dv", {{0, 120000, 1, 0, kFirstDts}, {120000, 120000, 1, -1, 0}}},
        {"dv/dv50_576i25.dv", {{0, 288000, 1, 0, kFirstDts}, {288000, 288000, 1, -1, 0}}},
        {"dv/dvhd_1080i25.dv", {{0, 576000, 1, 0, kFirstDts}}},
        {"dv/dvhd_720p5994.dv", {{0, 240000, 1, 0, kFirstDts}, {240000, 240000, 1, -1, 0}}},
    });
}

TEST(EventConsumerImage, Vc3FramesOfTheFixtures)
{
    CheckFixtures<Vc3Processor, CEventConsumerVC3>({
        {"vc3/vc3_1920x1080_cid1253.dnxhd", {{0, 188416, 1, 0, kFirstDts}}},
        {"vc3/vc3_1920x1080_cid1274.dnxhd", {{0, 188416, 1, 0, kFirstDts}}},
        {"vc3/vc3_1280x720_cid1274.dnxhd", {{0, 81920, 1, 0, kFirstDts}, {81920, 81920, 1, -1, 0}}},
    });
}

// Coded fields with field codes 2, 3, 2, 3: each unit holds a first field
// and the second field after it.
TEST(EventConsumerImage, Vc3InterlacedFieldsFormOneUnit)
{
    const std::vector<uint8_t> frames = spl_test::ReadFixture("vc3/vc3_1280x720_cid1274.dnxhd");
    ASSERT_EQ(frames.size(), 2u * 81920);
    std::vector<uint8_t> top(frames.begin(), frames.begin() + 81920);
    std::vector<uint8_t> bottom(frames.begin() + 81920, frames.end());
    top[5] = static_cast<uint8_t>((top[5] & ~3u) | 2u);
    bottom[5] = static_cast<uint8_t>((bottom[5] & ~3u) | 3u);
    const std::vector<uint8_t> stream = spl_test::Concat({top, bottom, top, bottom});
    const std::vector<au_struct> units = ParseIntoUnits<Vc3Processor, CEventConsumerVC3>(stream, 1u << 20);
    ExpectUnits(units, {{0, 163840, 1, 0, kFirstDts}, {163840, 163840, 1, -1, 0}});
}

TEST(EventConsumerImage, J2kCodestreamsOfTheFixtures)
{
    CheckFixtures<J2kProcessor, CEventConsumerJ2K>({
        {"j2k/j2k_2048x1080_yuv422p10.j2c",
         {{0, 10380, 1, 0, kFirstDts}, {10380, 10384, 1, -1, 0}, {20764, 10382, 1, kAnyTime, kAnyTime}}},
        {"j2k/j2k_4096x2160_rgb24.j2c", {{0, 13263, 1, 0, kFirstDts}}},
        {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c", {{0, 721, 1, 0, kFirstDts}, {721, 721, 1, -1, 0}}},
    });
}

// Each unit is exactly a "jp2c" box's payload (box layout in the fixtures'
// README: 77 bytes of other boxes and an 8-byte box header in front).
TEST(EventConsumerImage, Jp2CodestreamBoxesOfTheFixtures)
{
    CheckFixtures<Jp2Processor, CEventConsumerJP2>({
        {"j2k/jp2_1920x1080_yuv420p_2frames.jp2", {{85, 7702, 1, 0, kFirstDts}, {7872, 7680, 1, -1, 0}}},
        {"j2k/jp2_2048x1080_rgb16.jp2", {{85, 13194, 1, 0, kFirstDts}}},
    });
    // A codestream box whose length field is 0 runs to the end of the stream.
    std::vector<uint8_t> data = spl_test::ReadFixture("j2k/jp2_2048x1080_rgb16.jp2");
    ASSERT_GT(data.size(), 81u);
    std::fill(data.begin() + 77, data.begin() + 81, 0);
    data.resize(data.size() + 100, 0);
    ExpectUnits(ParseIntoUnits<Jp2Processor, CEventConsumerJP2>(data, 4096), {{85, 13194 + 100, 1, 0, kFirstDts}});
}

namespace {

using jpegxs_test::Bytes;

Bytes JxesFrame(uint32_t frat, uint32_t lcod_first, uint32_t lcod_second = 0)
{
    jpegxs_test::JxesSpec box;
    box.frat = frat;
    Bytes frame = spl_test::Concat({jpegxs_test::MakeJxes(box), jpegxs_test::MakeCodestream(jpegxs_test::Lcod(lcod_first))});
    if (lcod_second != 0)
        frame = spl_test::Concat({frame, jpegxs_test::MakeCodestream(jpegxs_test::Lcod(lcod_second))});
    return frame;
}

}  // namespace

// jxes frames: one unit per frame, the frame rate from the box, dts = pts.
TEST(EventConsumerImage, JxesFramesAreTimedByTheirBox)
{
    // 25/1 progressive; 60/1.001 interlaced with two codestreams per frame.
    const Bytes p25 = spl_test::Concat({JxesFrame(0x01000019, 200), JxesFrame(0x01000019, 300),
                                        JxesFrame(0x01000019, 250)});
    const std::vector<au_struct> units = ParseIntoUnits<JxesProcessor, CEventConsumerJPEGXS>(p25, 1u << 16);
    ExpectUnits(units, {{0, 230, 1, 0, 0}, {230, 330, 1, 1080000, 1080000}, {560, 280, 1, 2160000, 2160000}});
    ExpectSameUnits(ParseIntoUnits<JxesProcessor, CEventConsumerJPEGXS>(p25, 97), units);

    const Bytes i5994 = spl_test::Concat({JxesFrame(0x4200003C, 100, 120), JxesFrame(0x4200003C, 90, 90)});
    ExpectUnits(ParseIntoUnits<JxesProcessor, CEventConsumerJPEGXS>(i5994, 1u << 16),
                {{0, 250, 1, 0, 0}, {250, 210, 1, 450450, 450450}});
    EXPECT_DOUBLE_EQ(JxesFrameDuration(0x0200003C), 450450.0);
}

// A frame-rate word without a numerator or denominator code gives no frame
// duration (instead of a division by zero): presentation times stay absent.
TEST(EventConsumerImage, JxesRateWithoutNumeratorOrDenominatorIsUnknown)
{
    EXPECT_EQ(JxesFrameDuration(0x01000000), 0.0);
    EXPECT_EQ(JxesFrameDuration(0x00000019), 0.0);
    EXPECT_EQ(JxesFrameDuration(0x4000003C), 0.0);
    EXPECT_DOUBLE_EQ(JxesFrameDuration(0x01000019), 1080000.0);

    // A frame handed over with such a word (the parser refuses them; the
    // consumer does not rely on it).
    TimestampRing stamps(4);
    CEventConsumerJPEGXS consumer(&stamps, nullptr);
    AuCollector collector;
    consumer.Subscribe(&collector);
    init_struct info{};
    consumer.PublishStreamInfo(info);
    SPL_JPEGXS::JPEGXSFrame frame;
    frame.jxes.frat = 0x01000000;
    frame.frame_length = 100;
    SPL::BaseEventParser<SPL_JPEGXS::JPEGXSFrame> event(&frame);
    SPL::StreamState<SPL_JPEGXS::E_JPEGXSStreamState> source;
    source.Subscribe(&consumer);
    for (uint64_t p : {0u, 100u}) {
        event.Fill(p, nullptr, 0, &frame);
        source.NotifyEvent(SPL_JPEGXS::JPEGXS_STATE_FRAME, &event);
    }
    EXPECT_EQ(consumer.CEventConsumerBase::GetFrameDuration(), 0.0);
    consumer.FlushAt(200);
    ASSERT_EQ(collector.units.size(), 2u);
    EXPECT_EQ(collector.units[1].pts, -1);
}

// Bare codestreams: one unit each, or two per unit when interlaced.
TEST(EventConsumerImage, BareJpegXsCodestreams)
{
    using jpegxs_test::Lcod;
    using jpegxs_test::MakeCodestream;
    const Bytes stream = spl_test::Concat(
        {MakeCodestream(Lcod(200)), MakeCodestream(Lcod(150)), MakeCodestream(Lcod(180)), MakeCodestream(Lcod(120))});
    ExpectUnits(ParseIntoUnits<BareXsProcessor, CEventConsumerJPEGXSE>(stream, 1u << 16, false),
                {{0, 200, 1, 0, 0}, {200, 150, 1, -1, -1}, {350, 180, 1, -1, -1}, {530, 120, 1, -1, -1}});
    const std::vector<au_struct> interlaced =
        ParseIntoUnits<BareXsProcessor, CEventConsumerJPEGXSE>(stream, 1u << 16, true);
    ExpectUnits(interlaced, {{0, 350, 1, 0, 0}, {350, 300, 1, -1, -1}});
    ExpectSameUnits(ParseIntoUnits<BareXsProcessor, CEventConsumerJPEGXSE>(stream, 61, true), interlaced);
}
