// MPEG-2 video consumer over the committed ffmpeg streams: access-unit
// boundaries (ffprobe's packets), picture types, flags and the time stamps
// of open and closed GOP reordering; and the frame durations of repeated
// fields and field pictures.
#include <gtest/gtest.h>

#include "api/consumers/event_consumer_ves.h"
#include "consumer_feed_util.h"
#include "spl/ves/ves_parser.h"

using VesProcessor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VES::VESParserConsumer, SPL_VES::VESStream>;

namespace {

constexpr int64_t d25 = 1080000;   // 27 MHz ticks of one frame at 25 fps
constexpr int64_t d2997 = 900900;  // at 30000/1001

std::vector<au_struct> RunVes(const char* file, size_t chunk)
{
    return ParseIntoUnits<VesProcessor, CEventConsumerVES>(spl_test::ReadFixture(file), chunk);
}

struct VesCase {
    const char* file;
    std::vector<ExpectedUnit> units;
    uint32_t second_gop_flags;
    int16_t display[6];
};

}  // namespace

// Decoding order I0 P3 B1 B2, then I4 P5 (closed) or I5 B4 (open). Sizes and
// positions are ffprobe's packets; temporal references read off the bytes.
TEST(EventConsumerVES, GopReorderingOfTheFixtures)
{
    const int64_t d = d25, e = d2997;
    const VesCase cases[] = {
        {"mpeg2/m2v_1080i25_420_closed.m2v",
         {{0, 39981, 1, 0, -d}, {39981, 2894, 2, 3 * d, 0}, {42875, 4476, 3, d, d},
          {47351, 2346, 3, 2 * d, 2 * d}, {49697, 39981, 1, 4 * d, 3 * d}, {89678, 3915, 2, 5 * d, 4 * d}},
         7, {0, 3, 1, 2, 0, 1}},
        {"mpeg2/m2v_1080i25_420_open.m2v",
         {{0, 39981, 1, 0, -d}, {39981, 2894, 2, 3 * d, 0}, {42875, 4476, 3, d, d},
          {47351, 2346, 3, 2 * d, 2 * d}, {49697, 39981, 1, 5 * d, 3 * d}, {89678, 3467, 3, 4 * d, 4 * d}},
         3, {0, 3, 1, 2, 1, 0}},
        {"mpeg2/m2v_1080i2997_422_closed.m2v",
         {{0, 50253, 1, 0, -e}, {50253, 3439, 2, 3 * e, 0}, {53692, 4813, 3, e, e},
          {58505, 1998, 3, 2 * e, 2 * e}, {60503, 50253, 1, 4 * e, 3 * e}, {110756, 4245, 2, 5 * e, 4 * e}},
         7, {0, 3, 1, 2, 0, 1}},
        {"mpeg2/m2v_1080i2997_422_open.m2v",
         {{0, 50253, 1, 0, -e}, {50253, 3439, 2, 3 * e, 0}, {53692, 4813, 3, e, e},
          {58505, 1998, 3, 2 * e, 2 * e}, {60503, 50253, 1, 5 * e, 3 * e}, {110756, 3126, 3, 4 * e, 4 * e}},
         3, {0, 3, 1, 2, 1, 0}},
    };
    for (const VesCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<au_struct> units = RunVes(c.file, 1u << 20);
        ExpectUnits(units, c.units);
        if (units.size() != 6)
            continue;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(units[i].display_index, c.display[i]) << i;
        // Sequence header, extension and GOP header (22 bytes) in front of
        // each I picture; the first GOP is closed in every file.
        for (size_t i : {size_t{0}, size_t{4}}) {
            EXPECT_EQ(units[i].flags, i == 0 ? 7u : c.second_gop_flags) << i;
            EXPECT_EQ(units[i].seq_header_offset, 0u);
            EXPECT_EQ(units[i].seq_header_length, 22u);
            EXPECT_EQ(units[i].picture_offset, 30u);
        }
        for (size_t i : {size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
            EXPECT_EQ(units[i].flags, 0u) << i;
            EXPECT_EQ(units[i].picture_offset, 0u) << i;
        }
        // Interlaced frame pictures, top field first, variable bit rate.
        EXPECT_EQ(units[0].picture_structure, 3);
        EXPECT_EQ(units[0].top_field_first, 1);
        EXPECT_EQ(units[0].vbv_delay, 0xFFFFu);
        for (size_t chunk : {size_t{7}, size_t{1000}, size_t{4099}}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk);
            ExpectSameUnits(RunVes(c.file, chunk), units);
        }
    }
}

// Intra-only: every picture an anchor; each one's dts is the previous pts.
TEST(EventConsumerVES, IntraOnlyStream)
{
    const int64_t d = d25;
    const std::vector<au_struct> units = RunVes("mpeg2/m2v_576i25_422_intra.m2v", 1u << 20);
    ExpectUnits(units, {{0, 18083, 1, 0, -d}, {18083, 19247, 1, d, 0}, {37330, 19247, 1, 2 * d, d}});
    for (const au_struct& u : units)
        EXPECT_EQ(u.flags, 7u);
    ExpectSameUnits(RunVes("mpeg2/m2v_576i25_422_intra.m2v", 333), units);
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SeqHeader(uint8_t frame_rate_code, uint32_t bit_rate_value)
{
    spl_test::BitWriter w;
    w.Bytes({0, 0, 1, 0xB3}).Put(720, 12).Put(576, 12).Put(2, 4).Put(frame_rate_code, 4);
    w.Put(bit_rate_value, 18).Put(1, 1).Put(112, 10).Put(0, 1).Put(0, 1).Put(0, 1);
    return w.bytes();
}

Bytes SeqExt(bool progressive)
{
    spl_test::BitWriter w;
    w.Bytes({0, 0, 1, 0xB5}).Put(1, 4).Put(0x48, 8).Put(progressive ? 1 : 0, 1).Put(1, 2);
    w.Put(0, 2).Put(0, 2).Put(0, 12).Put(1, 1).Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5).Align();
    return w.bytes();
}

Bytes Picture(uint16_t temporal_reference, uint8_t coding_type)
{
    spl_test::BitWriter w;
    w.Bytes({0, 0, 1, 0x00}).Put(temporal_reference, 10).Put(coding_type, 3).Put(0xFFFF, 16);
    if (coding_type == 2 || coding_type == 3)
        w.Put(0, 1).Put(7, 3);
    if (coding_type == 3)
        w.Put(0, 1).Put(7, 3);
    w.Put(0, 1).Align();
    return w.bytes();
}

Bytes CodingExt(uint8_t structure, bool tff, bool rff, bool progressive_frame)
{
    spl_test::BitWriter w;
    w.Bytes({0, 0, 1, 0xB5}).Put(8, 4).Put(0xFFFF, 16).Put(0, 2).Put(structure, 2);
    w.Put(tff, 1).Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(rff, 1).Put(1, 1);
    w.Put(progressive_frame, 1).Put(0, 1).Align();
    return w.bytes();
}

// A slice start code with a few bytes behind it.
Bytes Slice()
{
    return {0, 0, 1, 0x01, 0x12, 0x34, 0x56, 0x78};
}

}  // namespace

// Field pictures: the second field (same temporal reference) stays in the
// first field's unit; a field picture of an interlaced sequence counts half
// a frame. Progressive sequences with repeat_first_field: two or three frames.
TEST(EventConsumerVES, FieldPicturesAndRepeatedFields)
{
    const Bytes stream = spl_test::Concat({
        SeqHeader(3, 20000), SeqExt(false),
        Picture(0, 1), CodingExt(1, true, false, false), Slice(),   // I top field
        Picture(0, 2), CodingExt(2, true, false, false), Slice(),   // P bottom field
        Picture(1, 2), CodingExt(1, true, false, false), Slice(),   // next frame
        Picture(1, 2), CodingExt(2, true, false, false), Slice(),
    });
    const std::vector<au_struct> units = ParseIntoUnits<VesProcessor, CEventConsumerVES>(stream, 1u << 16);
    ASSERT_EQ(units.size(), 2u);
    const size_t second_frame = SeqHeader(3, 20000).size() + SeqExt(false).size() +
                                2 * (Picture(0, 1).size() + CodingExt(1, true, false, false).size() + Slice().size()) +
                                (Picture(0, 2).size() - Picture(0, 1).size());
    EXPECT_EQ(units[0].position, 0u);
    EXPECT_EQ(static_cast<size_t>(units[0].size), second_frame);
    EXPECT_EQ(units[0].type, 1);
    EXPECT_EQ(units[1].type, 2);
    EXPECT_EQ(units[1].position, second_frame);
    EXPECT_EQ(units[1].pts, 540000);  // half of 1,080,000 after the first

    TimestampRing stamps(4);
    CEventConsumerVES consumer(&stamps, nullptr);
    SPL_VES::VESSeqHdr seq;
    ASSERT_TRUE(seq.Parse(SeqHeader(3, 20000).data(), 12, true));
    SPL_VES::VESSeqExt ext;
    const Bytes progressive = SeqExt(true);
    ASSERT_TRUE(ext.Parse(progressive.data(), progressive.size(), true));
    consumer.InitFromDescriptor(seq, ext);
    au_struct rec{};
    EXPECT_EQ(consumer.GetFrameDuration(rec), 1080000.0);
    rec.repeat_first_field = 1;
    EXPECT_EQ(consumer.GetFrameDuration(rec), 2160000.0);
    rec.top_field_first = 1;
    EXPECT_EQ(consumer.GetFrameDuration(rec), 3240000.0);
    const Bytes interlaced = SeqExt(false);
    ASSERT_TRUE(ext.Parse(interlaced.data(), interlaced.size(), true));
    consumer.InitFromDescriptor(seq, ext);
    rec.progressive_frame = 1;
    EXPECT_EQ(consumer.GetFrameDuration(rec), 1620000.0);
    rec = au_struct{};
    rec.picture_structure = 3;
    EXPECT_EQ(consumer.GetFrameDuration(rec), 1080000.0);
}

namespace {

struct RateListener : SPL::BaseNotify {
    std::vector<uint32_t> rates;
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = static_cast<SPL::StreamState<E_GenericParserState>*>(source);
        if (state->GetState() == GPS_BitrateChange)
            rates.push_back(static_cast<SPL::BaseEventParser<bitrate_change_t>*>(source->GetEvent())
                                ->GetHeader()
                                ->bit_rate);
    }
};

}  // namespace

// A new sequence header with another bit rate is signalled; pictures before
// the first sequence header are not units of their own.
TEST(EventConsumerVES, BitRateChangeAndPicturesBeforeTheSequence)
{
    const Bytes lead = spl_test::Concat({Picture(0, 1), Slice()});
    const Bytes stream = spl_test::Concat({
        lead, SeqHeader(3, 20000), SeqExt(false), Picture(0, 1), CodingExt(3, true, false, false), Slice(),
        SeqHeader(3, 30000), SeqExt(false), Picture(0, 1), CodingExt(3, true, false, false), Slice(),
    });
    TimestampRing stamps(4);
    VesProcessor processor;
    CEventConsumerVES consumer(&stamps, nullptr);
    processor.GetStream().Subscribe(&consumer);
    AuCollector collector;
    RateListener rates;
    consumer.Subscribe(&collector);
    consumer.Subscribe(&rates);
    init_struct info{};
    consumer.PublishStreamInfo(info);
    spl_test::FeedInChunks(processor, stream, 64);
    consumer.FlushAt(static_cast<int64_t>(stream.size()));
    EXPECT_EQ(rates.rates, std::vector<uint32_t>{30000u * 400});
    ASSERT_EQ(collector.units.size(), 2u);
    EXPECT_EQ(collector.units[0].position, 0u);  // the stray bytes join the first unit
    EXPECT_EQ(collector.units[0].seq_header_offset, lead.size());
    EXPECT_EQ(collector.units[0].seq_header_length, 22u);
    EXPECT_EQ(collector.units[0].flags, 1u);
}

// An input time stamp belongs to the picture header, not to the sequence
// header in front of it: a stamp at the first picture (offset 30) times the
// first unit, one at the third picture the third.
TEST(EventConsumerVES, TimeStampsAreTakenAtThePicture)
{
    const std::vector<uint8_t> data = spl_test::ReadFixture("mpeg2/m2v_576i25_422_intra.m2v");
    TimestampRing stamps(8);
    stamps.Push(Stamp(30, 900000));
    stamps.Push(Stamp(37360, 5000000));
    VesProcessor processor;
    CEventConsumerVES consumer(&stamps, nullptr);
    processor.GetStream().Subscribe(&consumer);
    AuCollector collector;
    consumer.Subscribe(&collector);
    init_struct info{};
    consumer.PublishStreamInfo(info);
    spl_test::FeedInChunks(processor, data, 4096);
    consumer.FlushAt(static_cast<int64_t>(data.size()));
    ASSERT_EQ(collector.units.size(), 3u);
    EXPECT_EQ(collector.units[0].pts, 900000);
    EXPECT_EQ(collector.units[1].pts, 900000 + d25);
    EXPECT_EQ(collector.units[2].pts, 5000000);
    EXPECT_EQ(collector.units[2].dts, 900000 + d25);
    EXPECT_EQ(stamps.GetCount(), 0u);
}
