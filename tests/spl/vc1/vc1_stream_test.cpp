// VC-1 detection and the parser triple over streams built from SMPTE 421M's
// syntax: the detector's steps and configuration bytes, and the events of
// the processor in any chunking.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "spl/framework/parser_processor.h"
#include "spl/stream_feed_util.h"
#include "spl/vc1/vc1_builders.h"
#include "spl/vc1/vc1_parser.h"
#include "spl/vc1/vc1_stream_descriptor.h"
#include "spl/ves/ves_parser.h"

using namespace vc1_test;
using SPL_VC1::VC1StreamDescriptor;
using Vc1Processor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VC1::VC1ParserConsumer, SPL_VC1::VC1Stream>;

namespace {

// Compared by state and position together, so a whole run of events can be checked against the
// expected list with one vector comparison, including order and count.
struct Event {
    SPL_VC1::E_VC1StreamState state;
    std::uint64_t position;
    bool operator==(const Event& o) const { return state == o.state && position == o.position; }
};

// Stores plain values taken during the callback and keeps no pointer to the stream or its event.
// The cast in Notify is unchecked, so a recorder may only be subscribed to streams whose state
// type is E_VC1StreamState.
struct EventRecorder : SPL::BaseNotify {
    std::vector<Event> events;
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* stream = static_cast<SPL::StreamState<SPL_VC1::E_VC1StreamState>*>(source);
        events.push_back({stream->GetState(), source->GetEvent()->GetPosition()});
    }
};

std::vector<Event> EventsInChunks(const Bytes& stream, std::size_t chunk)
{
    Vc1Processor processor;
    EventRecorder recorder;
    processor.GetStream().Subscribe(&recorder);
    spl_test::FeedInChunks(processor, stream, chunk, true);
    // The recorder is declared after the processor and so is destroyed first. Unsubscribing before
    // that keeps the stream from holding a pointer to a dead listener.
    processor.GetStream().Unsubscribe(&recorder);
    return recorder.events;
}

}  // namespace

TEST(VC1Detection, Cases)
{
    Seq seq;
    Seq level6;
    level6.level = 6;
    StructC main;
    struct Case {
        const char* name;
        std::vector<Bytes> units;
        bool detected;
        // config_to is exclusive and names the unit right behind the entry point, which need not
        // be the frame. In the row with slices it is 4, the slice before the frame, so the
        // configuration covers the sequence, the slice between and the entry point: 10 + 12 + 8 =
        // 30 bytes.
        std::size_t config_from, config_to;  // unit indices: the configuration runs up to unit config_to
        std::uint8_t profile;
    };
    // Detection takes a sequence header, an entry point and a frame; slices do not stand in for a
    // frame and do not disturb the search. After a refused LEVEL 6 header it goes on to the next
    // one, and the configuration starts there. Rows that are not detected leave the loop early, so
    // their zero indices are not used.
    const std::vector<Case> cases = {
        {"sequence, entry point, frame",
         {MakeSequence(seq), MakeEntryPoint(EntryPoint{}), MakeFrame(seq, Pic(P))},
         true, 0, 2, 3},
        {"units before and between",
         {MakeSlice(), MakeSequence(seq), MakeSlice(), MakeEntryPoint(EntryPoint{}), MakeSlice(), MakeFrame(seq, Pic(B))},
         true, 1, 4, 3},
        {"no entry point", {MakeSequence(seq), MakeFrame(seq, Pic(I)), MakeFrame(seq, Pic(P))}, false, 0, 0, 0},
        {"no frame", {MakeSequence(seq), MakeEntryPoint(EntryPoint{}), MakeSlice()}, false, 0, 0, 0},
        {"LEVEL 6 header passed over",
         {MakeSequence(level6), MakeSequence(seq), MakeEntryPoint(EntryPoint{}), MakeFrame(seq, Pic(I))},
         true, 1, 3, 3},
        {"STRUCT_C stream",
         {MakeStructC(main), MakeEntryPoint(EntryPoint{}), MakeFrame(main, Pic(I)), MakeFrame(main, Pic(B))},
         true, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        std::vector<std::size_t> offsets;
        for (const Bytes& u : c.units) {
            // Taken before the unit is appended, so it is the position of the unit's own start
            // code.
            offsets.push_back(stream.size());
            stream.insert(stream.end(), u.begin(), u.end());
        }
        VC1StreamDescriptor d;
        d.Reset();
        ASSERT_EQ(d.Detect(stream.data(), stream.size()), c.detected);
        EXPECT_EQ(d.IsDetected(), c.detected);
        if (!c.detected)
            continue;
        EXPECT_EQ(d.sequence.PROFILE, c.profile);
        EXPECT_TRUE(d.entry_point.IsValid());
        EXPECT_TRUE(d.picture.IsValid());
        const std::size_t from = offsets[c.config_from], to = offsets[c.config_to];
        ASSERT_EQ(d.GetConfigLength(), to - from);
        EXPECT_EQ(Bytes(d.GetConfig(), d.GetConfig() + d.GetConfigLength()),
                  Bytes(stream.begin() + std::ptrdiff_t(from), stream.begin() + std::ptrdiff_t(to)));
    }

    VC1StreamDescriptor d;
    EXPECT_FALSE(d.Detect(nullptr, 0));
    // Zeros alone contain no 00 00 01, so there is no unit to find.
    const Bytes junk(300, 0x00);
    EXPECT_FALSE(d.Detect(junk.data(), junk.size()));
}

// Every VC-1 event reaches the listeners and asks to pass over one byte;
// other events are refused.
TEST(VC1Stream, EventsSkipOneByte)
{
    SPL_VC1::VC1Stream stream;
    EventRecorder recorder;
    stream.Subscribe(&recorder);
    SPL_VC1::VC1HdrSequenceLayer s;
    SPL_VC1::VC1HdrEntryPoint e;
    SPL_VC1::VC1HdrPictureLayer p;
    // The three wrappers hold different header types but reach ReceiveEvent as plain BaseEvent
    // pointers, so the stream has to tell them apart itself and set the matching state.
    SPL::BaseEventParser<SPL_VC1::VC1HdrSequenceLayer> se(&s);
    SPL::BaseEventParser<SPL_VC1::VC1HdrEntryPoint> ee(&e);
    SPL::BaseEventParser<SPL_VC1::VC1HdrPictureLayer> pe(&p);
    const std::pair<SPL::BaseEvent*, SPL_VC1::E_VC1StreamState> kinds[] = {
        {&ee, SPL_VC1::VC1_EntryPoint}, {&pe, SPL_VC1::VC1_FrameHeader}, {&se, SPL_VC1::VC1_SequenceHeader}};
    for (const auto& [event, state] : kinds) {
        SPL::SkipBlock skip;
        // 99 is a marker that the stream must overwrite with 1. For the refused event further down
        // it must survive, which shows that a refusal leaves the skip block alone.
        skip.skip = 99;
        EXPECT_TRUE(stream.ReceiveEvent(event, &skip));
        EXPECT_EQ(skip.skip, 1u);
        EXPECT_EQ(stream.GetState(), state);
    }
    EXPECT_EQ(recorder.events.size(), 3u);
    SPL::BaseEventParser<int> other;
    SPL::SkipBlock skip;
    skip.skip = 99;
    EXPECT_FALSE(stream.ReceiveEvent(&other, &skip));
    EXPECT_EQ(skip.skip, 99u);
    EXPECT_EQ(recorder.events.size(), 3u);
    stream.Unsubscribe(&recorder);
}

// Before the first sequence header, entry points and frames give no events;
// from there on every unit of the three kinds does, at its start code, in
// chunks of 1, 7 and the whole stream.
TEST(VC1Stream, ProcessorEventsInAnyChunking)
{
    Seq seq;
    seq.display_ext = true;
    seq.hrd = true;
    seq.buckets = {{0x0100, 0x0200}};
    EntryPoint ep;
    // One fullness byte for the one bucket in seq and seq2; another count would shift the fields
    // behind it when the entry point is parsed.
    ep.fullness = {0x40};
    Seq seq2 = seq;
    seq2.buckets = {{0x0300, 0x0200}};
    const std::vector<Bytes> units = {
        MakeEntryPoint(ep), MakeFrame(seq, Pic(I)), MakeSequence(seq), MakeEntryPoint(ep),
        MakeFrame(seq, Pic(I)), MakeSlice(), MakeFrame(seq, Pic(P)), MakeFrame(seq, Pic(B)),
        MakeSequence(seq2), MakeEntryPoint(ep), MakeFrame(seq2, Pic(I)),
    };
    using S = SPL_VC1::E_VC1StreamState;
    // Runs parallel to units. The entry at index 5 belongs to the slice and is only a filler,
    // since the loop below passes over that index.
    const S kinds[] = {S::VC1_EntryPoint, S::VC1_FrameHeader, S::VC1_SequenceHeader, S::VC1_EntryPoint,
                       S::VC1_FrameHeader, S::VC1_FrameHeader, S::VC1_FrameHeader, S::VC1_FrameHeader,
                       S::VC1_SequenceHeader, S::VC1_EntryPoint, S::VC1_FrameHeader};
    Bytes stream;
    std::vector<Event> expected;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The first two units come before any sequence header and give no events. They take 9 and
        // 21 bytes, so the first expected event is the sequence header at 30; it is 20 bytes long,
        // which puts the next entry point at 50. Eight events remain of the eleven units.
        if (i >= 2 && i != 5)
            expected.push_back({kinds[i], stream.size()});
        stream.insert(stream.end(), units[i].begin(), units[i].end());
    }
    // A chunk of one byte cuts through each start code and header, so the parser has to wait for
    // more data again and again and still report the same positions.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        EXPECT_EQ(EventsInChunks(stream, chunk), expected);
    }
}

// Random bytes behind a valid sequence header, with VC-1 start codes
// sprinkled in, and the fixtures with bytes overwritten: detection and the
// processor end, in bounds (the sanitizers watch), in any chunking.
TEST(VC1Stream, GarbageAndDamagedInput)
{
    Seq seq;
    seq.display_ext = true;
    seq.interlace = 1;
    seq.pulldown = 1;
    seq.tfcntrflag = 1;
    seq.hrd = true;
    seq.buckets = {{0x1111, 0x2222}, {0x3333, 0x4444}};
    std::vector<Bytes> inputs;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        Bytes data = MakeSequence(seq);
        const std::size_t head = data.size();
        data.resize(head + 6000);
        for (std::size_t i = head; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(rng());
        // Runs after the random fill, which would otherwise wipe out the start codes. Steps are 5
        // to 64 bytes, more than the four written, so the codes do not overlap, and the bound
        // keeps the last one inside the buffer. The code byte is 0x0D, 0x0E or 0x0F: frame, entry
        // point or sequence.
        for (std::size_t i = head; i + 8 < data.size(); i += 5 + rng() % 60) {
            data[i] = 0;
            data[i + 1] = 0;
            data[i + 2] = 1;
            data[i + 3] = static_cast<std::uint8_t>(0x0D + rng() % 3);
        }
        inputs.push_back(data);
    }
    for (const char* file : {"vc1/vc1_720p2398_hrd.vc1", "vc1/vc1_1080i2997_pulldown.vc1"}) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            Bytes data = spl_test::ReadFixture(file);
            // The seed is fixed, so a failing input comes out the same on each run. A position may
            // be drawn twice, so 24 is the upper limit of damaged bytes; the check for empty data
            // prevents a modulo by zero.
            std::mt19937 rng(seed);
            for (int i = 0; i < 24 && !data.empty(); ++i)
                data[rng() % data.size()] = static_cast<std::uint8_t>(rng());
            inputs.push_back(data);
        }
    }
    for (const Bytes& data : inputs) {
        VC1StreamDescriptor d;
        // The result is ignored on purpose: damaged data may or may not be detected, and the test
        // only asks that the call returns.
        d.Detect(data.data(), data.size());
        for (std::size_t chunk : {std::size_t{1}, std::size_t{97}, data.size()}) {
            // A new processor for each chunk size, so no state carries over from one feed to the
            // next.
            Vc1Processor processor;
            EXPECT_LE(spl_test::FeedInChunks(processor, data, chunk, chunk != 1), data.size());
        }
    }
}
