// AAC consumers, ADTS and LOAS/LATM, over the ffmpeg fixtures (unit sizes
// from ffprobe's packets) and hand-built multi-block and multi-subframe
// units: which bytes form one access unit and its duration in 27 MHz ticks.
#include <gtest/gtest.h>

#include "../../spl/aac/aac_builders.h"
#include "api/consumers/event_consumer_aac.h"
#include "consumer_feed_util.h"
#include "spl/aac/aac_loas_parser.h"
#include "spl/aac/aac_parser.h"

using AdtsProcessor = SPL::ParserProcessor<SPL_AAC::AACParser, SPL_AAC::AACParserConsumer, SPL_AAC::AACStream>;
using LoasProcessor = SPL::ParserProcessor<SPL_AAC::LOASParser, SPL_AAC::LOASParserConsumer, SPL_AAC::LOASStream>;

namespace {

// ffprobe -show_entries packet=size of the stereo fixtures.
const std::vector<int64_t> kAdtsSizes = {255, 306, 315, 293, 327, 342, 329, 351, 347, 346, 354, 346, 348,
                                         352, 338, 359, 364, 302, 355, 365, 325, 349, 342, 395, 424};
const std::vector<int64_t> kLatmSizes = {258, 305, 314, 292, 326, 341, 328, 350, 346, 345, 353, 345, 347,
                                         351, 337, 358, 363, 301, 354, 364, 329, 348, 341, 394, 423};

std::vector<ExpectedUnit> Units(const std::vector<int64_t>& sizes, int64_t ticks)
{
    std::vector<ExpectedUnit> out;
    uint64_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.push_back({at, sizes[i], 4, static_cast<int64_t>(i) * ticks, kAnyTime});
        at += static_cast<uint64_t>(sizes[i]);
    }
    return out;
}

template <typename Processor, typename Consumer>
void CheckInEveryChunking(const std::vector<uint8_t>& data, const std::vector<ExpectedUnit>& expected)
{
    for (size_t chunk : {size_t{1}, size_t{188}, size_t{65536}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        ExpectUnits(ParseIntoUnits<Processor, Consumer>(data, chunk), expected);
    }
}

// A LOAS unit of LC stereo at 48 kHz with numSubFrames subframes of `payload`
// bytes each (frameLengthType 0); the StreamMuxConfig unless sameMux.
std::vector<uint8_t> LoasUnit(unsigned subFrames, unsigned payload, bool sameMux = false)
{
    spl_test::BitWriter body;
    body.Put(sameMux ? 1 : 0, 1);
    if (!sameMux) {
        body.Put(0, 1).Put(1, 1).Put(subFrames, 6).Put(0, 4).Put(0, 3);
        body.Put(2, 5).Put(3, 4).Put(2, 4).Put(0, 3);
        body.Put(0, 3).Put(0xFF, 8).Put(0, 1).Put(0, 1);
    }
    for (unsigned s = 0; s <= subFrames; ++s) {
        body.Put(payload, 8);
        for (unsigned i = 0; i < payload; ++i)
            body.Put(0x21, 8);
    }
    body.Align();
    spl_test::BitWriter w;
    w.Put(0x2B7, 11).Put(body.bytes().size(), 13);
    auto out = w.bytes();
    out.insert(out.end(), body.bytes().begin(), body.bytes().end());
    return out;
}

}  // namespace

// 1024 samples at 48 kHz: 576,000 ticks.
TEST(EventConsumerAac, AdtsAndLatmFixtures)
{
    CheckInEveryChunking<AdtsProcessor, CEventConsumerAAC>(spl_test::ReadFixture("aac/aac_lc_48k_stereo.aac"),
                                                           Units(kAdtsSizes, 576000));
    CheckInEveryChunking<LoasProcessor, CEventConsumerLATM>(spl_test::ReadFixture("aac/aac_lc_48k_stereo.latm"),
                                                            Units(kLatmSizes, 576000));
}

// Two raw data blocks per ADTS frame, two subframes per LOAS unit: 2048
// samples, 1,152,000 ticks at 48 kHz.
TEST(EventConsumerAac, MultiBlockAndMultiSubframeUnitsLastTheirSamples)
{
    auto frame = aac_test::EmptyFrame(3, 2, 200);
    frame[6] |= 1;  // number_of_raw_data_blocks_in_frame: 2 blocks
    CheckInEveryChunking<AdtsProcessor, CEventConsumerAAC>(aac_test::Repeat(frame, 4),
                                                           Units({200, 200, 200, 200}, 1152000));
    const auto unit = LoasUnit(1, 20);
    const int64_t size = static_cast<int64_t>(unit.size());
    CheckInEveryChunking<LoasProcessor, CEventConsumerLATM>(aac_test::Repeat(unit, 3),
                                                            Units({size, size, size}, 1152000));
}

// A last LOAS unit shorter than a unit start's 16 bytes gets no event: its
// bytes join the access unit before it when the input ends.
TEST(EventConsumerAac, ShortLastLoasUnitJoinsThePreviousUnit)
{
    const auto unit = LoasUnit(0, 30);
    const auto tail = LoasUnit(0, 6, true);
    ASSERT_LT(tail.size(), 16u);
    const int64_t size = static_cast<int64_t>(unit.size());
    const auto stream = spl_test::Concat({unit, unit, tail});
    ExpectUnits(ParseIntoUnits<LoasProcessor, CEventConsumerLATM>(stream, 4096),
                Units({size, size + static_cast<int64_t>(tail.size())}, 576000));
}
