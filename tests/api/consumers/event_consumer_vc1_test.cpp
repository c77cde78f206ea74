// VC-1 consumer over streams built from SMPTE 421M's syntax (no Debian
// encoder writes VC-1): access units per frame header, picture types,
// pull-down fields and durations, the frame rate of the display extension
// and bit-rate changes of the HRD parameters. Expected values by hand.
#include <gtest/gtest.h>

#include <vector>

#include "../../spl/vc1/vc1_builders.h"
#include "api/consumers/event_consumer_vc1.h"
#include "consumer_feed_util.h"
#include "spl/vc1/vc1_parser.h"
#include "spl/ves/ves_parser.h"

using namespace vc1_test;
using Vc1Processor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VC1::VC1ParserConsumer, SPL_VC1::VC1Stream>;

namespace {

constexpr double d25 = 1080000.0;  // 27 MHz ticks of one frame at 25 fps

Seq At25()
{
    Seq s;
    s.display_ext = true;
    s.framerate_flag = true;
    s.framerate_nr = 2;  // 25000
    s.framerate_dr = 1;  // 1000
    return s;
}

// The stream of the units, with each unit's offset.
struct Stream {
    Bytes bytes;
    std::vector<uint64_t> at;
    explicit Stream(const std::vector<Bytes>& units)
    {
        for (const Bytes& u : units) {
            at.push_back(bytes.size());
            bytes.insert(bytes.end(), u.begin(), u.end());
        }
        at.push_back(bytes.size());
    }
};

struct BitrateRecorder : SPL::BaseNotify {
    std::vector<uint32_t> rates;
    void Notify(SPL::StreamStateHelper* source) override
    {
        if (auto* ev = dynamic_cast<SPL::BaseEventParser<bitrate_change_t>*>(source->GetEvent()))
            rates.push_back(ev->GetHeader()->bit_rate);
    }
};

// Runs the stream through the triple into a consumer the way a parser
// manager does, keeping the consumer for its duration queries.
struct Vc1Run {
    TimestampRing stamps{64};
    ChunkRing chunks{64};
    Vc1Processor processor;
    CEventConsumerVC1 consumer{&stamps, &chunks};
    AuCollector units;
    BitrateRecorder bitrates;
    Vc1Run(const Bytes& data, size_t chunk)
    {
        processor.GetStream().Subscribe(&consumer);
        consumer.Subscribe(&units);
        consumer.Subscribe(&bitrates);
        init_struct info{};
        consumer.PublishStreamInfo(info);
        spl_test::FeedInChunks(processor, data, chunk, true);
        consumer.FlushAt(static_cast<int64_t>(data.size()));
    }
};

}  // namespace

// One unit per frame header; a unit begins at the sequence header (and
// entry point) in front of its frame, bytes before the first sequence
// header belong to none. I, P, B as the picture types map them: skipped
// pictures are P, BI pictures B.
TEST(EventConsumerVC1, AccessUnitsAndTypes)
{
    const Seq seq = At25();
    const Stream s({MakeSlice(), MakeSequence(seq), MakeEntryPoint(EntryPoint{}), MakeFrame(seq, Pic(I)),
                    MakeFrame(seq, Pic(P)), MakeSlice(), MakeFrame(seq, Pic(B)), MakeFrame(seq, Pic(BI)),
                    MakeFrame(seq, Pic(Skipped)), MakeSequence(seq), MakeEntryPoint(EntryPoint{}),
                    MakeFrame(seq, Pic(I)), MakeFrame(seq, Pic(P))});
    const auto& a = s.at;
    const int64_t any = kAnyTime;
    auto size = [&](size_t from, size_t to) { return static_cast<int64_t>(a[to] - a[from]); };
    Vc1Run run(s.bytes, s.bytes.size());
    const std::vector<au_struct>& units = run.units.units;
    ExpectUnits(units, {{a[1], size(1, 4), 1, any, any},
                        {a[4], size(4, 6), 2, any, any},
                        {a[6], size(6, 7), 3, any, any},
                        {a[7], size(7, 8), 3, any, any},
                        {a[8], size(8, 9), 2, any, any},
                        {a[9], size(9, 12), 1, any, any},
                        {a[12], size(12, 13), 2, any, any}});
    ASSERT_EQ(units.size(), 7u);
    for (size_t i : {size_t{0}, size_t{5}}) {
        EXPECT_EQ(units[i].flags & 1u, 1u) << i;
        EXPECT_EQ(units[i].seq_header_offset, 0u) << i;
        EXPECT_EQ(units[i].seq_header_length, a[i == 0 ? 3 : 11] - a[i == 0 ? 1 : 9]) << i;
        EXPECT_EQ(units[i].picture_offset, a[i == 0 ? 3 : 11] - a[i == 0 ? 1 : 9]) << i;
        EXPECT_EQ(units[i].top_field_first, 1u);
    }
    for (size_t i : {size_t{1}, size_t{2}, size_t{6}})
        EXPECT_EQ(units[i].flags & 1u, 0u) << i;
    for (size_t chunk : {size_t{1}, size_t{7}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        Vc1Run again(s.bytes, chunk);
        ExpectSameUnits(again.units.units, units);
    }
}

// Progressive pull-down repeats frames (RPTFRM), interlaced pull-down
// signals the field order and repeats fields (TFF, RFF); TFCNTR is the
// display index.
TEST(EventConsumerVC1, PullDownAndFrameCounter)
{
    Seq progressive = At25();
    progressive.pulldown = 1;
    Frame r0 = Pic(I), r2 = Pic(P), r1 = Pic(P);
    r2.rptfrm = 2;
    r1.rptfrm = 1;
    const Stream p({MakeSequence(progressive), MakeEntryPoint(EntryPoint{}), MakeFrame(progressive, r0),
                    MakeFrame(progressive, r2), MakeFrame(progressive, r1)});
    Vc1Run pr(p.bytes, p.bytes.size());
    const std::vector<au_struct>& pu = pr.units.units;
    ASSERT_EQ(pu.size(), 3u);
    EXPECT_EQ(pr.consumer.GetFrameDuration(), d25);
    EXPECT_EQ(pu[0].repeat_first_field, 0u);
    EXPECT_EQ(pr.consumer.GetFrameDuration(pu[0]), d25);
    EXPECT_EQ(pu[1].progressive_frame, 1u);
    EXPECT_EQ(pu[1].repeat_first_field, 2u);
    EXPECT_EQ(pr.consumer.GetFrameDuration(pu[1]), 3 * d25);
    EXPECT_EQ(pu[2].repeat_first_field, 1u);
    EXPECT_EQ(pr.consumer.GetFrameDuration(pu[2]), 2 * d25);

    Seq interlaced = At25();
    interlaced.interlace = 1;
    interlaced.pulldown = 1;
    interlaced.tfcntrflag = 1;
    Frame top = Pic(I), bottom = Pic(P);
    top.fcm = 2;
    top.tff = 1;
    top.rff = 1;
    top.tfcntr = 5;
    bottom.fcm = 2;
    bottom.tff = 0;
    bottom.rff = 0;
    bottom.tfcntr = 6;
    const Stream i({MakeSequence(interlaced), MakeEntryPoint(EntryPoint{}), MakeFrame(interlaced, top),
                    MakeFrame(interlaced, bottom)});
    Vc1Run ir(i.bytes, 7);
    const std::vector<au_struct>& iu = ir.units.units;
    ASSERT_EQ(iu.size(), 2u);
    EXPECT_EQ(iu[0].top_field_first, 1u);
    EXPECT_EQ(iu[0].repeat_first_field, 1u);
    EXPECT_EQ(iu[0].progressive_frame, 0u);
    EXPECT_EQ(iu[0].display_index, 5);
    EXPECT_EQ(ir.consumer.GetFrameDuration(iu[0]), 1.5 * d25);
    EXPECT_EQ(iu[1].top_field_first, 0u);
    EXPECT_EQ(iu[1].repeat_first_field, 0u);
    EXPECT_EQ(iu[1].display_index, 6);
    EXPECT_EQ(ir.consumer.GetFrameDuration(iu[1]), d25);
}

// The frame duration is 27,000,000 x denominator / numerator in integers
// (so 24000/1001 is not taken as 23 fps), or 27,000,000 x 32 /
// (FRAMERATEEXP + 1); reserved codes past the tables leave it unknown.
TEST(EventConsumerVC1, FrameDurationOfTheRateCodes)
{
    struct Case {
        bool ind;
        uint8_t nr, dr;
        uint16_t exp;
        double ticks;
        uint64_t hundred_ns;
    };
    const Case cases[] = {
        {false, 1, 2, 0, 1126125, 417083},      // 24000/1001
        {false, 2, 1, 0, 1080000, 400000},      // 25
        {false, 3, 2, 0, 900900, 333666},       // 30000/1001
        {false, 7, 2, 0, 375375, 139027},       // 72000/1001
        {false, 0, 0, 0, 27000000, 10000000},   // code 0 reads as 1
        {true, 0, 0, 799, 1080000, 400000},     // 800 / 32 = 25
        {true, 0, 0, 0, 864000000, 320000000},  // 1 / 32
        {false, 8, 1, 0, 0, 0},                 // reserved numerator
        {false, 1, 3, 0, 0, 0},                 // reserved denominator
        {false, 255, 15, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ind << " " << int(c.nr) << "/" << int(c.dr) << " " << c.exp);
        Seq seq = At25();
        seq.framerate_ind = c.ind;
        seq.framerate_nr = c.nr;
        seq.framerate_dr = c.dr;
        seq.framerate_exp = c.exp;
        const Bytes unit = MakeSequence(seq, 40);
        SPL_VC1::VC1HdrSequenceLayer h;
        ASSERT_TRUE(h.Parse(unit.data(), unit.size()));
        TimestampRing stamps(4);
        CEventConsumerVC1 consumer(&stamps, nullptr);
        consumer.InitFromDescriptor(h);
        EXPECT_EQ(consumer.GetFrameDuration(), c.ticks);
        EXPECT_EQ(Vc1FrameDuration(h, 10000000), c.hundred_ns);
    }
}

// A sequence header whose first leaky bucket has another rate signals the
// new bit rate, (HRD_RATE[0] + 1) x 2^(BIT_RATE_EXPONENT + 6), saturated
// to 32 bits (it reaches 2^37).
TEST(EventConsumerVC1, BitrateChanges)
{
    auto hrd = [](uint16_t rate, uint8_t exponent) {
        Seq s = At25();
        s.hrd = true;
        s.bit_rate_exponent = exponent;
        s.buffer_size_exponent = 3;
        s.buckets = {{rate, 0x0202}};
        return s;
    };
    EntryPoint ep;
    ep.fullness = {0x33};
    std::vector<Bytes> units;
    for (const Seq& s : {hrd(0x0100, 0), hrd(0x0100, 0), hrd(0x0300, 0), hrd(0xFFFF, 15), At25(), hrd(0x0300, 2)}) {
        units.push_back(MakeSequence(s));
        units.push_back(MakeEntryPoint(ep));
        units.push_back(MakeFrame(s, Pic(I)));
    }
    const Stream s(units);
    Vc1Run run(s.bytes, 7);
    EXPECT_EQ(run.units.units.size(), 6u);
    // 769 x 64; 2^16 x 2^21 saturated; without HRD nothing; 769 x 256
    // (after a sequence without HRD, nothing to compare with).
    EXPECT_EQ(run.bitrates.rates, (std::vector<uint32_t>{49216u, 0xFFFFFFFFu}));
}
