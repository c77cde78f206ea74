/*
 * Drives the H.264 parser at three levels: the start-code scan, single units through the consumer,
 * and whole streams through the processor. For whole streams Feed passes the bytes on in chunks,
 * the processor's stream notifies a Recorder, and the Recorder adds one Seen entry per event. It
 * also stores parameter sets as they arrive, because a slice is traced through its PPS to its SPS
 * before the slice state can tell whether a picture begins. The entries are compared with
 * ffprobe's values, with a separate start-code scan and between runs of different chunk size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_state_slices.h"
#include "spl/h264/h264_stream.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// What a listener saw of one event.
struct Seen {
    std::uint64_t position;
    std::uint32_t state;
    unsigned nalType;
    // This and the fields below keep their defaults for units that are not slices, so such entries
    // still compare equal between runs.
    bool newPicture = false;
    bool newFrame = false;
    std::uint32_t poc = 0;
    unsigned sliceType = 0;
    bool operator==(const Seen&) const = default;
};

// Listens like the input pipeline's H.264 consumer: keeps its own copies of
// the parameter sets and runs the slice state over every slice.
class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        // The cast is unchecked, so a Recorder may be subscribed only to an H.264 stream.
        auto* stream = static_cast<SPL::StreamState<E_H264StreamState>*>(source);
        SPL::BaseEvent* event = source->GetEvent();
        Seen seen{event->GetPosition(), stream->GetState(), 0};
        const std::uint8_t* d = event->GetData();
        // A 1 in the third byte means a three-byte start code with the unit header at d[3];
        // otherwise the code has four bytes and the header is d[4]. The low 5 bits are the type:
        // 0x65 gives 5.
        seen.nalType = (d[2] == 1 ? d[3] : d[4]) & 0x1F;
        // A subset SPS arrives with its own header type, so this cast does not match it and it is
        // not stored here.
        if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSeqParSet>*>(event))
            sps[static_cast<std::uint16_t>(e->GetHeader()->seq_parameter_set_id)] = *e->GetHeader();
        if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(event))
            pps[static_cast<std::uint16_t>(e->GetHeader()->pic_parameter_set_id)] = *e->GetHeader();
        if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSEI>*>(event)) {
            if (e->GetHeader()->pic_timing.present)
                picStructs.push_back(e->GetHeader()->pic_timing.pic_struct);
        }
        if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(event)) {
            const H264HdrSlice& slice = *e->GetHeader();
            // at() throws when a set has not arrived, so a slice ahead of its PPS or SPS ends the
            // test instead of running on default values.
            const H264HdrPictParSet& p = pps.at(static_cast<std::uint16_t>(slice.pic_parameter_set_id));
            // AddSlice goes first: the three queries after it describe the slice just added.
            state.AddSlice(slice, sps.at(static_cast<std::uint16_t>(p.seq_parameter_set_id)));
            seen.newPicture = state.IsNewPicture();
            seen.newFrame = state.IsNewFrame();
            seen.poc = state.GetPOC();
            seen.sliceType = slice.slice_type;
        }
        events.push_back(seen);
    }

    std::vector<Seen> events;
    std::vector<std::uint32_t> picStructs;
    std::map<std::uint16_t, H264HdrSeqParSet> sps;
    std::map<std::uint16_t, H264HdrPictParSet> pps;
    H264StateSlices state;
};

// Hands the stream to a processor in chunks of `chunk` bytes, keeping the
// bytes it has not consumed in front of the next chunk, as the input
// pipeline's ring buffer does.
Recorder Feed(const Bytes& stream, std::size_t chunk)
{
    H264ParserProcessor processor;
    Recorder recorder;
    processor.GetStream().Subscribe(&recorder);
    Bytes window;
    // Stream position of window[0]. It advances by the bytes erased, which keeps event positions
    // absolute whatever the chunk size.
    std::uint64_t windowPos = 0;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - at);
        window.insert(window.end(), stream.begin() + at, stream.begin() + at + n);
        // The insert above and the erase below can move the bytes, so a pointer into the window is
        // good for one call only. No flush follows the last chunk: the final unit, with no start
        // code behind it, has to be reported from here.
        processor.Process(windowPos, window.data(), window.size(), 0);
        const std::uint64_t consumed = processor.GetConsumedBytes();
        EXPECT_LE(consumed, window.size());
        window.erase(window.begin(), window.begin() + consumed);
        windowPos += consumed;
    }
    return recorder;
}

}  // namespace

TEST(H264Parser, StartCodes)
{
    H264Parser parser;
    struct Case {
        std::uint8_t b[4];
        bool startCode;
    };
    // After two zeros the third byte decides: a 1 completes the code whatever comes next, and a 0
    // needs a 1 in the fourth byte.
    const Case cases[] = {
        {{0, 0, 1, 0x65}, true}, {{0, 0, 0, 1}, true}, {{0, 0, 1, 0}, true},
        {{0, 0, 2, 1}, false},   {{0, 1, 0, 0}, false}, {{0, 0, 0, 0}, false}, {{1, 0, 0, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.IsStartCode(c.b), c.startCode) << int(c.b[0]) << int(c.b[1]) << int(c.b[2]) << int(c.b[3]);
    EXPECT_EQ(parser.GetStartCodeLength(), 4u);

    // The scan finds every unit an independent scan of the fixture finds.
    const Bytes stream = LoadFixture("main_360p2997_hrd_sei.h264");
    parser.SetBuffer(stream.data(), stream.size());
    std::vector<std::size_t> found;
    // FindNext returns pointers into the buffer given to SetBuffer and null at the end, so the
    // subtraction yields stream offsets. A four-byte code counts from its leading zero, as in
    // SplitUnits.
    while (const std::uint8_t* p = parser.FindNext())
        found.push_back(static_cast<std::size_t>(p - stream.data()));
    std::vector<std::size_t> expected;
    for (const auto& u : SplitUnits(stream))
        expected.push_back(u.offset);
    EXPECT_EQ(found, expected);
}

// Every fixture, whole and in chunks of 1, 188 and 65536 bytes: the same
// units, picture boundaries and picture order counts, and these agree with
// what ffprobe reports for the file (tests/data/h264/README.md).
TEST(H264Stream, FixturesInEveryChunking)
{
    struct Case {
        const char* file;
        std::vector<std::size_t> packets;   // ffprobe packet positions
        std::vector<std::uint32_t> pocs;    // per picture, decode order
        std::string displayTypes;           // ffprobe pict_type, display order
        std::uint32_t picStruct;            // of the picture timing messages
    };
    const Case cases[] = {
        {"high_1080p25_bframes.h264", {0, 7712, 9597, 10573, 12017, 13126, 22295, 24754, 25718, 27357},
         {0, 6, 2, 4, 8, 0, 6, 2, 4, 8}, "IBBPPIBBPP", 0xFFFFFFFF},
        {"high_1080i25_mbaff_bframes.h264", {0, 7737, 9601, 10633, 12388, 13575, 22525, 25045, 26121, 27770},
         {0, 6, 2, 4, 8, 0, 6, 2, 4, 8}, "IBBPPIBBPP", 3},
        {"high_576p25_intra_sar64x45.h264", {0, 4138, 7287, 10379}, {0, 0, 0, 0}, "IIII", 0xFFFFFFFF},
        {"main_360p2997_hrd_sei.h264", {0, 5461, 7140, 7969, 9243, 16764, 18454, 19400},
         {0, 4, 2, 6, 0, 4, 2, 6}, "IBPPIBPP", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes stream = LoadFixture(c.file);
        const Recorder whole = Feed(stream, stream.size());

        // One event per NAL unit, in stream order.
        const auto units = SplitUnits(stream);
        ASSERT_EQ(whole.events.size(), units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(whole.events[i].position, units[i].offset) << i;
            EXPECT_EQ(whole.events[i].nalType, units[i].type) << i;
        }

        // One new picture (and frame) per ffprobe packet, inside it.
        std::vector<const Seen*> pictures;
        for (const auto& e : whole.events) {
            if (e.state == H264_Slice && e.newPicture) {
                // No file here codes a frame as two separate field pictures, so a new picture is
                // also a new frame, in the MBAFF file too.
                EXPECT_TRUE(e.newFrame);
                pictures.push_back(&e);
            }
        }
        ASSERT_EQ(pictures.size(), c.packets.size());
        std::string display;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // The slice need not open its packet, since delimiters, parameter sets or SEI can come
            // before it; so its position is checked against a range that ends at the next packet
            // or the end of the stream.
            const std::size_t end = i + 1 < c.packets.size() ? c.packets[i + 1] : stream.size();
            EXPECT_GE(pictures[i]->position, c.packets[i]) << i;
            EXPECT_LT(pictures[i]->position, end) << i;
            EXPECT_EQ(pictures[i]->poc, c.pocs[i]) << i;
        }
        // Display order: pictures of each IDR period sorted by POC.
        for (std::size_t begin = 0; begin < pictures.size();) {
            std::size_t end = begin + 1;
            while (end < pictures.size() && pictures[end]->sliceType % 5 != 2)
                ++end;
            if (end == begin + 1 && pictures[begin]->sliceType % 5 == 2) {
                // lone intra picture
            }
            std::vector<const Seen*> gop(pictures.begin() + begin, pictures.begin() + end);
            // POC 0, 6, 2, 4, 8 with types I, P, B, B, P sorts to I, B, B, P, P. The sort has to
            // stay within one period, because the next one starts at 0 again and would mix with
            // it.
            std::stable_sort(gop.begin(), gop.end(), [](const Seen* a, const Seen* b) { return a->poc < b->poc; });
            for (const Seen* p : gop)
                display += "PBI"[p->sliceType % 5 == 2 ? 2 : p->sliceType % 5];
            begin = end;
        }
        EXPECT_EQ(display, c.displayTypes);
        // 0xFFFFFFFF marks a file without picture timing messages; the others carry one per
        // packet.
        if (c.picStruct != 0xFFFFFFFF) {
            ASSERT_EQ(whole.picStructs.size(), c.packets.size());
            for (auto ps : whole.picStructs)
                EXPECT_EQ(ps, c.picStruct);
        } else {
            EXPECT_TRUE(whole.picStructs.empty());
        }

        // Chunks of 1 byte split every start code and header, so the processor has to hold back
        // unfinished units. The comparison covers all fields of Seen, positions and POC included.
        for (std::size_t chunk : {std::size_t(1), std::size_t(188), std::size_t(65536)}) {
            const Recorder r = Feed(stream, chunk);
            EXPECT_EQ(r.events, whole.events) << "chunk " << chunk;
        }
    }
}

TEST(H264Stream, StatesAndSkips)
{
    H264Stream stream;
    Recorder recorder;
    stream.Subscribe(&recorder);
    H264ParserConsumer consumer;
    SPL::SkipBlock skip;

    // The low 5 bits of 0x18 give type 24, which leads to the same state as an ordinary delimiter.
    // No parameter set has been consumed yet: neither this unit nor the end of sequence below
    // needs one.
    const Bytes aud = {0, 0, 1, 0x18, 0xF0};  // delimiter of a dependent view
    SPL::BaseEvent* e = consumer.Consume(100, aud.data(), aud.size());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(stream.ReceiveEvent(e, &skip));
    EXPECT_EQ(stream.GetState(), H264_AccessUnitDelimiter);
    EXPECT_EQ(skip.skip, 3u) << "the start code is passed over";
    EXPECT_EQ(recorder.events.size(), 1u);

    const Bytes eos = {0, 0, 0, 1, 0x0A};
    e = consumer.Consume(200, eos.data(), eos.size());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(stream.ReceiveEvent(e, &skip));
    EXPECT_EQ(stream.GetState(), H264_EndOfSequence);
    EXPECT_EQ(skip.skip, 4u);

    // An event of no H.264 kind: false, nobody notified, skip untouched.
    SPL::BaseEventParser<int> other;
    // 77 is a marker that would show a write to skip.
    skip.skip = 77;
    EXPECT_FALSE(stream.ReceiveEvent(&other, &skip));
    EXPECT_EQ(skip.skip, 77u);
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST(H264ParserConsumer, ParameterSetsAndSlices)
{
    H264ParserConsumer consumer;
    const Bytes idr = Nal(5, 3, BitWriter().ue(0).ue(7).ue(0).u(4, 0).ue(0).u(6, 0).u(2, 0).se(0).ue(1).u(8, 0x5A).data());
    const Bytes sei = Nal(6, 0, Bytes{100, 1, 7, 0x80});

    // Nothing is known yet: neither the slice nor the SEI gives an event.
    EXPECT_EQ(consumer.Consume(0, idr.data(), idr.size()), nullptr);
    // Null means the unit yields nothing at all, unlike the NeedMoreDataEvent further down, which
    // stands for a unit that was cut short.
    EXPECT_EQ(consumer.Consume(0, sei.data(), sei.size()), nullptr);

    SpsSpec s0;
    s0.widthMbsMinus1 = 44;
    const Bytes sps0 = BuildSps(s0);
    SpsSpec s0b = s0;
    // Same id but 90 macroblocks wide instead of 45, so the width shows which of the two is
    // stored.
    s0b.widthMbsMinus1 = 89;
    const Bytes sps0b = BuildSps(s0b);
    SpsSpec s1 = s0;
    s1.id = 1;
    const Bytes sps1 = BuildSps(s1);
    SPL::BaseEvent* e = consumer.Consume(10, sps0.data(), sps0.size());
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrSeqParSet>*>(e), nullptr);
    EXPECT_EQ(e->GetPosition(), 10u);
    consumer.Consume(20, sps1.data(), sps1.size());
    EXPECT_EQ(consumer.sps_map.size(), 2u);
    EXPECT_EQ(consumer.sps.seq_parameter_set_id, 1u) << "sps holds the last one";
    consumer.Consume(30, sps0b.data(), sps0b.size());
    EXPECT_EQ(consumer.sps_map.size(), 2u);
    EXPECT_EQ(consumer.sps_map.at(0).pic_width_in_mbs_minus1, 89u) << "same id replaces";

    // A subset SPS with id 0 replaces the SPS with id 0.
    SpsSpec sub = s0;
    sub.profile = 118;
    sub.nalType = 15;
    sub.tail = [](BitWriter& w) { w.u(1, 1).ue(1); };
    const Bytes subset = BuildSps(sub);
    e = consumer.Consume(40, subset.data(), subset.size());
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrSubSetSeqParSet>*>(e), nullptr);
    EXPECT_EQ(consumer.sps_map.at(0).expected_nal_unit_type, 15u);
    EXPECT_EQ(consumer.sps_map.at(0).num_views_minus1, 1u);
    // Puts the plain SPS back under id 0 for the slices below and makes it the last one parsed,
    // which the check after the bad SPS relies on.
    consumer.Consume(50, sps0.data(), sps0.size());

    // A bad SPS leaves the stored ones alone.
    SpsSpec bad = s0;
    // SPS ids run from 0 to 31, so 40 is refused.
    bad.id = 40;
    const Bytes badSps = BuildSps(bad);
    EXPECT_EQ(consumer.Consume(55, badSps.data(), badSps.size()), nullptr);
    EXPECT_EQ(consumer.sps.seq_parameter_set_id, 0u);
    EXPECT_EQ(consumer.sps_map.size(), 2u);

    const Bytes pps = BuildPps(PpsSpec());
    e = consumer.Consume(60, pps.data(), pps.size());
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(e), nullptr);

    // SEI, slice, slice: only the slice after the SEI follows it.
    e = consumer.Consume(70, sei.data(), sei.size());
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrSEI>*>(e), nullptr);
    e = consumer.Consume(80, idr.data(), idr.size());
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(e), nullptr);
    // The SEI marks the next slice, and that slice uses the mark up, so the identical unit at
    // position 90 reads 0.
    EXPECT_EQ(consumer.slice.follows_sei_or_aud, 1);
    e = consumer.Consume(90, idr.data(), idr.size());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(consumer.slice.follows_sei_or_aud, 0);

    // A truncated slice after valid parameter sets needs more data.
    e = consumer.Consume(100, idr.data(), 6);
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(e), nullptr);
    // So does a unit that ends right after its start code.
    e = consumer.Consume(100, idr.data(), 4);
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(e), nullptr);

    // Units without start code.
    e = consumer.ConsumeNal(110, idr.data() + 4, idr.size() - 4);
    // Nal writes a four-byte start code by default, so + 4 points at the unit header.
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(e), nullptr);
    e = consumer.ConsumeNal(120, pps.data() + 4, pps.size() - 4);
    ASSERT_NE(dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(e), nullptr);
    // The SEI that Consume turned into an event gives none through ConsumeNal, although the
    // parameter sets are known.
    EXPECT_EQ(consumer.ConsumeNal(130, sei.data() + 4, sei.size() - 4), nullptr);
}

TEST(H264Stream, AvcIntraHeadUnits)
{
    const Bytes stream = LoadFixture("avci100_1080i_head.h264");
    for (std::size_t chunk : {std::size_t(1), std::size_t(188), stream.size()}) {
        const Recorder r = Feed(stream, chunk);
        const std::uint64_t positions[] = {0, 6, 256, 512, 518, 1024, 9728};
        const std::uint32_t states[] = {H264_AccessUnitDelimiter, H264_SequenceParameterSet,
                                        H264_PictureParameterSet, H264_Filler, H264_Sei, H264_Sei,
                                        H264_Slice};
        // Asserted rather than expected, since the code below indexes seven entries.
        ASSERT_EQ(r.events.size(), 7u) << chunk;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(r.events[i].position, positions[i]) << chunk << " " << i;
            EXPECT_EQ(r.events[i].state, states[i]) << chunk << " " << i;
        }
        EXPECT_TRUE(r.events[6].newPicture);
    }
}
