// The MPEG-H, DVB subtitle and DVB teletext consumers over hand-built
// streams, through their parser triples in chunks of several sizes.
#include <gtest/gtest.h>

#include "../../spl/audio/mpegh_builders.h"
#include "../../spl/dvb_builders.h"
#include "api/consumers/event_consumer_dvb.h"
#include "api/consumers/event_consumer_mpegh.h"
#include "consumer_feed_util.h"
#include "spl/dvb/dvb_teletext.h"
#include "spl/mpegh/mpegh_parser.h"

using MpeghProcessor =
    SPL::ParserProcessor<SPL_MPEGH::MPEGHParser, SPL_MPEGH::MPEGHParserConsumer, SPL_MPEGH::MPEGHStream>;
using DvbProcessor =
    SPL::ParserProcessor<SPL_DVB::DVBSubtitleParser, SPL_DVB::DVBSubtitleParserConsumer, SPL_DVB::DVBSubtitleStream>;
using TeletextProcessor =
    SPL::ParserProcessor<SPL_DVB::DvbTeletextParser, SPL_DVB::DvbTeletextParserConsumer, SPL_DVB::DvbTeletextStream>;

namespace {

using spl_test::Concat;

// Records where configuration changes are announced and ignores every other state. The static_cast
// is unchecked, so subscribe it only to a source whose states are E_GenericParserState.
struct HeaderChanges : SPL::BaseNotify {
    std::vector<uint64_t> positions;
    void Notify(SPL::StreamStateHelper* source) override
    {
        if (static_cast<SPL::StreamState<E_GenericParserState>*>(source)->GetState() == GPS_HeaderChange)
            positions.push_back(source->GetEvent()->GetPosition());
    }
};

}  // namespace

// A unit runs from the end of one frame packet to the end of the next, so sync and configuration
// packets count towards the frame that follows them. The frame at offset 0 is the exception: with
// no configuration known yet it closes nothing, which is why u0 holds two frames.
TEST(EventConsumerMPEGH, FramePacketsCloseUnits)
{
    spl_test::ConfigSpec b;
    b.sfIndex = 31;  // the same rate, given explicitly: another configuration
    const auto sync = spl_test::MhasSync(), cfg = spl_test::MhasConfig(), cfg_b = spl_test::MhasConfig(b);
    const auto f1 = spl_test::MhasFrame(true), f0 = spl_test::MhasFrame(false);
    // A frame before any configuration joins the first unit.
    const std::vector<uint8_t> data = Concat({f0, sync, cfg, f1, f0, sync, cfg, f1, cfg_b, f0});
    const uint64_t u0 = f0.size() + sync.size() + cfg.size() + f1.size();
    const uint64_t u1 = f0.size(), u2 = sync.size() + cfg.size() + f1.size(), u3 = cfg_b.size() + f0.size();
    // Random access follows the frame's own flag, not the presence of a configuration: u3 opens
    // with cfg_b, yet its frame is MhasFrame(false), so it is not an entry point.
    const bool ra[] = {true, false, true, false};
    const uint64_t sizes[] = {u0, u1, u2, u3};
    // One byte at a time splits every packet header across calls, 7 bytes cuts at shifting places,
    // and the whole stream arrives in one call. The units must not depend on the cuts.
    for (size_t chunk : {size_t{1}, size_t{7}, data.size()}) {
        SCOPED_TRACE(chunk);
        TimestampRing stamps(64);
        ChunkRing chunks(64);
        MpeghProcessor processor;
        CEventConsumerMPEGH consumer(&stamps, &chunks);
        processor.GetStream().Subscribe(&consumer);
        AuCollector units;
        HeaderChanges changes;
        consumer.Subscribe(&units);
        consumer.Subscribe(&changes);
        spl_test::FeedInChunks(processor, data, chunk);
        consumer.FlushAt(static_cast<int64_t>(data.size()));
        ASSERT_EQ(units.units.size(), 4u);
        uint64_t at = 0;
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(units.units[i].position, at);
            EXPECT_EQ(static_cast<uint64_t>(units.units[i].size), sizes[i]);
            EXPECT_EQ(units.units[i].type, 4);
            EXPECT_EQ(units.units[i].random_access, ra[i] ? 1 : 0);
            // Without input stamps the times count up from 0 in 27 MHz ticks: 1024 x 27,000,000 /
            // 48,000 = 576,000, so unit 3 is at 1,728,000.
            EXPECT_EQ(units.units[i].pts, static_cast<int64_t>(i) * 576000);  // 1024 samples at 48 kHz
            at += sizes[i];
        }
        EXPECT_EQ(at, data.size());
        EXPECT_EQ(consumer.GetFrameDuration(), 576000.0);
        // The first configuration and the changed one; the repeated one is no change.
        EXPECT_EQ(changes.positions, (std::vector<uint64_t>{0, u0 + u1 + u2}));
        EXPECT_EQ(consumer.GetConfig().usacSamplingFrequencyIndex, 31);
    }
}

// The 9 bytes of field a are two leading bytes, one 6-byte segment header without payload and the
// end marker. Field b carries two segments and must still give a single unit.
TEST(EventConsumerDVB, EachDataFieldIsOneUnit)
{
    const auto a = spl_test::DvbSubtitleField({spl_test::DvbSegment(0x10, 1, 0)});
    const auto b = spl_test::DvbSubtitleField({spl_test::DvbSegment(0x10, 1, 6), spl_test::DvbSegment(0x80, 1, 0)});
    const std::vector<uint8_t> data = Concat({a, b, a});
    for (size_t chunk : {size_t{1}, size_t{7}, data.size()}) {
        SCOPED_TRACE(chunk);
        ExpectUnits(ParseIntoUnits<DvbProcessor, CEventConsumerDVB>(data, chunk),
                    {{0, 9, 4, kAnyTime, kAnyTime},
                     {9, static_cast<int64_t>(b.size()), 4, kAnyTime, kAnyTime},
                     {9 + b.size(), 9, 4, kAnyTime, kAnyTime}});
    }
}

namespace {

// Opens up the inherited au_start_, so that a test can begin in the middle of a stream. StartAt
// has to run before the first data, since the size of the first unit is measured from there.
struct TeletextAt : CEventConsumerDvbTeletext {
    using CEventConsumerDvbTeletext::CEventConsumerDvbTeletext;
    void StartAt(int64_t position) { au_start_ = position; }
};

}  // namespace

TEST(EventConsumerDvbTeletext, PacketIsOneUnit)
{
    const auto field = spl_test::TeletextField(
        {spl_test::TeletextUnit(3, 1, 0, 0x18), spl_test::TeletextUnit(2, 1, 1), spl_test::TeletextUnit(2, 1, 2)});
    // One data identifier byte and three data units of 46 bytes: 1 + 3 x 46 = 139.
    ASSERT_EQ(field.size(), 139u);
    // Three data units at 1000: one unit of 139 bytes ending at 1139.
    TimestampRing stamps(64);
    ChunkRing chunks(64);
    TeletextProcessor processor;
    TeletextAt consumer(&stamps, &chunks);
    consumer.StartAt(1000);
    processor.GetStream().Subscribe(&consumer);
    AuCollector units;
    consumer.Subscribe(&units);
    processor.Process(1000, field.data(), field.size(), 0);
    EXPECT_TRUE(units.units.empty()) << "further data units may follow";
    // The flush position supplies the missing end: 1139 - 1000 = 139 bytes, and the next unit
    // would start at 1139.
    consumer.FlushAt(1139);
    ASSERT_EQ(units.units.size(), 1u);
    EXPECT_EQ(units.units[0].position, 1000u);
    EXPECT_EQ(units.units[0].size, 139);
    EXPECT_EQ(consumer.GetAuStart(), 1139);

    // Here the second field ends the first unit without a flush between them. Its single data unit
    // makes 1 + 46 = 47 bytes.
    const std::vector<uint8_t> data = Concat({field, spl_test::TeletextField({spl_test::TeletextUnit(2, 1, 3)})});
    for (size_t chunk : {size_t{1}, size_t{7}, data.size()}) {
        SCOPED_TRACE(chunk);
        ExpectUnits(ParseIntoUnits<TeletextProcessor, CEventConsumerDvbTeletext>(data, chunk),
                    {{0, 139, 4, kAnyTime, kAnyTime}, {139, 47, 4, kAnyTime, kAnyTime}});
    }
}
