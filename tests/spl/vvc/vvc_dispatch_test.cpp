/*
 * Three layers are driven with the same fixture-built units: the NAL parser that calls a consumer,
 * the store functions that keep parameter sets, and the consumer and stream that turn units into
 * events. Recording classes flatten calls and events into comparable values, so whole sequences
 * are checked at once, order and offsets included. Parameter sets have to be fed before the units
 * that depend on them, and several tests check what happens when they are not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spl/h264/h264_parser.h"
#include "spl/stream_feed_util.h"
#include "spl/vvc/vvc_nal_parser.h"
#include "spl/vvc/vvc_stream.h"
#include "spl/vvc/vvc_stream_fixture.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- NAL-level dispatch ---------------------------------------------------------

struct Call {
    std::string kind;
    unsigned type;  // nal_unit_type, 99 for calls without a header
    std::uint64_t offset, size;
    // Memberwise equality lets a whole vector of calls be compared in one expectation.
    bool operator==(const Call&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so a mismatch prints readable calls
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << c.kind << "(" << c.type << " @" << c.offset << "+" << c.size << ")";
}

// Logs every callback in order, with the unit's place given as an offset, so the log can be
// compared without knowing buffer addresses.
class RecordingConsumer : public NALConsumer {
public:
    // base must be the start of the very buffer given to Parse, and that buffer must outlive the
    // parsing, because offsets are computed by subtracting this pointer.
    explicit RecordingConsumer(const std::uint8_t* base) : base_(base) {}
    void OnSEI(const VVCHdrSEI& h, const std::uint8_t* d, std::uint32_t n) override { Add("SEI", h.nal_unit_type, d, n); }
    void OnSlice(const VVCHdrSlice& h, const std::uint8_t* d, std::uint32_t n) override
    {
        Add("Slice", h.nal_unit_type, d, n);
        // The value comes from the picture header attached to the slice, so it shows which picture
        // header the parser used.
        pocs.push_back(h.picture_header.ph_pic_order_cnt_lsb);
    }
    void OnPPS(const VVCHdrPPS& h, const std::uint8_t* d, std::uint32_t n) override { Add("PPS", h.nal_unit_type, d, n); }
    void OnSPS(const VVCHdrSPS& h, const std::uint8_t* d, std::uint32_t n) override { Add("SPS", h.nal_unit_type, d, n); }
    void OnVPS(const VVCHdrVPS& h, const std::uint8_t* d, std::uint32_t n) override { Add("VPS", h.nal_unit_type, d, n); }
    void OnOtherNAL(const VVCHdrNU& h, const std::uint8_t* d, std::uint32_t n) override { Add("Other", h.nal_unit_type, d, n); }
    void OnInvalidNAL(const std::uint8_t* d, std::uint32_t n) override { Add("Invalid", 99, d, n); }
    // Has no unit to point at, so offset and size are recorded as 0.
    void OnEnd() override { calls.push_back({"End", 99, 0, 0}); }
    // Never asks the parser to stop, so the log covers all that it dispatches.
    bool IsFinished() override { return false; }

    std::vector<Call> calls;
    std::vector<unsigned> pocs;

private:
    void Add(const char* kind, unsigned type, const std::uint8_t* d, std::uint32_t n)
    {
        calls.push_back({kind, type, static_cast<std::uint64_t>(d - base_), n});
    }
    const std::uint8_t* base_;
};

TEST(VvcParserNal, DispatchByTypeAndFlush)
{
    SpsSpec s;
    PpsSpec p;
    PhSpec h;
    // A nonzero value, so a slice that did pick up this picture header can be told from one with a
    // default header.
    h.pocLsb = 9;
    const Bytes sps = BuildSps(s), pps = BuildPps(p), ph = BuildPictureHeader(h, s, p);
    // Without a picture header of its own, this slice depends on one seen earlier in the stream.
    const Bytes slice = BuildSlice(nullptr, s, p, {});
    const Bytes bad = spl_test::FrameNal(NalHeader(20, 0, 1, 1), {0x80});  // forbidden_zero_bit set
    const Bytes eos = spl_test::FrameNal(NalHeader(21), {});
    const Bytes aud = BuildAud(0, 2, 3);
    // A slice before any picture header has nothing to read its picture
    // against; the picture header gives no call; the next slice uses it.
    const Bytes data = Concat({sps, pps, slice, ph, slice, bad, eos, aud, slice});
    // Running start offsets: o[i] is where part i begins and o[9] is the total length. The last
    // slice therefore starts at o[8].
    std::uint64_t o[10] = {0};
    const Bytes* parts[9] = {&sps, &pps, &slice, &ph, &slice, &bad, &eos, &aud, &slice};
    for (int i = 0; i < 9; ++i)
        o[i + 1] = o[i] + parts[i]->size();

    struct Case {
        bool flush;
        std::uint64_t returned;  // offset of the returned unit, ~0 for null
    };
    // Without flush the last unit may still be growing, so it is not dispatched and its start,
    // o[8], is returned. With flush it is dispatched and null is returned.
    for (const Case c : {Case{false, o[8]}, Case{true, ~std::uint64_t(0)}}) {
        ExactBuffer buf(data);
        RecordingConsumer rec(buf.data());
        SPL_H264::H264Parser scanner;
        VVCParserNAL parser(&rec, &scanner);
        NUCreator creator;
        const std::uint8_t* r = parser.Parse(buf.data(), static_cast<std::uint32_t>(buf.size()), &creator, c.flush);
        EXPECT_EQ(r == nullptr ? ~std::uint64_t(0) : std::uint64_t(r - buf.data()), c.returned) << c.flush;
        // Nothing is listed at o[3], the picture header. The first slice, at o[2], is reported as
        // invalid, while the same bytes at o[4] are a valid slice.
        std::vector<Call> expected = {
            {"SPS", 15, o[0], sps.size()},     {"PPS", 16, o[1], pps.size()},   {"Invalid", 99, o[2], slice.size()},
            {"Slice", 1, o[4], slice.size()},  {"Invalid", 99, o[5], bad.size()}, {"Other", 21, o[6], eos.size()},
            {"Other", 20, o[7], aud.size()},
        };
        if (c.flush)
            expected.push_back({"Slice", 1, o[8], slice.size()});
        // The end call comes in both modes, even when a unit is left over.
        expected.push_back({"End", 99, 0, 0});
        EXPECT_EQ(rec.calls, expected) << c.flush;
        // One slice is dispatched without flush and two with it. Both read 9, so the picture
        // header is still in use after the end of sequence unit.
        EXPECT_EQ(rec.pocs, std::vector<unsigned>(c.flush ? 2 : 1, 9u));
        ASSERT_TRUE(parser.GetPictureHeader().has_value());
        EXPECT_EQ(parser.GetPictureHeader()->ph_pic_order_cnt_lsb, 9);
    }
}

TEST(VvcParserNal, BufferWithoutStartCodesMakesNoCall)
{
    // 00 00 02 looks close to a start code but is not one; 00 00 01 is needed.
    const Bytes data = {0x00, 0x00, 0x02, 0x40, 0x01, 0x00, 0x00, 0x00, 0x02, 0x11};
    for (bool flush : {false, true}) {
        ExactBuffer buf(data);
        RecordingConsumer rec(buf.data());
        SPL_H264::H264Parser scanner;
        VVCParserNAL parser(&rec, &scanner);
        NUCreator creator;
        // Null comes back even without flush, and the empty log below means that the end call is
        // left out too.
        EXPECT_EQ(parser.Parse(buf.data(), static_cast<std::uint32_t>(buf.size()), &creator, flush), nullptr);
        EXPECT_TRUE(rec.calls.empty());
    }
}

// The store functions return true only when a record with the same id is replaced by different
// bytes. A first insert and an identical repetition both return false.
TEST(VvcStore, StoreIfChanged)
{
    SpsSpec a;
    SpsSpec b = SpsOfSize(1280, 720);
    SpsSpec c;
    c.id = 3;
    const Bytes ua = BuildSps(a), ub = BuildSps(b), uc = BuildSps(c);
    auto parse = [](const Bytes& u) {
        VVCHdrSPS h;
        EXPECT_EQ(ParseExact(h, u), Outcome::Valid);
        return h;
    };
    SPSRecordMap map;
    EXPECT_FALSE(StoreSPS(map, 0, parse(ua), ua.data(), static_cast<std::uint32_t>(ua.size())));
    // Kept to check that the repetition leaves the entry where it is.
    const SPSRecord* first = &map.at(0);
    EXPECT_FALSE(StoreSPS(map, 0, parse(ua), ua.data(), static_cast<std::uint32_t>(ua.size())));
    EXPECT_EQ(&map.at(0), first);  // the repetition keeps the first record
    EXPECT_TRUE(StoreSPS(map, 0, parse(ub), ub.data(), static_cast<std::uint32_t>(ub.size())));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(0).bytes, ub);
    EXPECT_EQ(map.at(0).size, ub.size());
    // The parsed header must be replaced together with the bytes, or the two would describe
    // different units.
    EXPECT_EQ(map.at(0).header.sps_pic_width_max_in_luma_samples, 1280u);
    // A new id is an insert, not a change, so the result is false although the map grows to 2.
    EXPECT_FALSE(StoreSPS(map, 3, parse(uc), uc.data(), static_cast<std::uint32_t>(uc.size())));
    EXPECT_EQ(map.size(), 2u);
    // Same length, other bytes: replaced.
    PPSRecordMap ppsMap;
    const Bytes pu = BuildPps(PpsSpec{});
    VVCHdrPPS pps;
    ASSERT_EQ(ParseExact(pps, pu), Outcome::Valid);
    EXPECT_FALSE(StorePPS(ppsMap, 0, pps, pu.data(), static_cast<std::uint32_t>(pu.size())));
    Bytes pu2 = pu;
    pu2.back() ^= 0x01;  // a different unit of equal length
    // The header argument is the same as before, so only a comparison of the bytes, not of the
    // header or the length, can notice this change.
    EXPECT_TRUE(StorePPS(ppsMap, 0, pps, pu2.data(), static_cast<std::uint32_t>(pu2.size())));
    EXPECT_EQ(ppsMap.at(0).bytes, pu2);
}

// ---- parser consumer and stream -------------------------------------------------

struct Seen {
    unsigned state, type;
    std::uint64_t position;
    int poc;  // picture header or slice, -1 otherwise
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.state << " t" << s.type << " @" << s.position << " poc " << s.poc << "}";
}

// Turns each stream notification into a Seen value. Everything needed is copied out during the
// call, so no event pointer is kept afterwards.
class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        // This cast is unchecked, so the recorder may only be subscribed to a VVC stream.
        auto* stream = static_cast<SPL::StreamState<_tagEventVVCStreamState>*>(source);
        SPL::BaseEvent* event = source->GetEvent();
        // Type 0 and poc -1 are the starting values; an event with none of the header types below
        // keeps them and shows up in the comparison.
        Seen s{stream->GetState(), 0, event->GetPosition(), -1};
        // The header type is known only at run time, so the casts are tried in turn. Slices and
        // picture headers fill in poc too, and the other kinds leave it at -1.
        if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSlice>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
            s.poc = e->GetHeader()->picture_header.ph_pic_order_cnt_lsb;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrPicture>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
            s.poc = e->GetHeader()->ph_pic_order_cnt_lsb;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSEI>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSPS>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrPPS>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrAUD>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrVPS>*>(event)) {
            s.type = e->GetHeader()->nal_unit_type;
        }
        events.push_back(s);
    }
    std::vector<Seen> events;
};

// Stream state expected for a nal type. Prefix and suffix SEI (23 and 24) share state 5, and
// whatever has no case of its own, slices included, gives 8.
unsigned StateOf(unsigned type)
{
    switch (type) {
    case 14: return 2;
    case 15: return 3;
    case 16: return 4;
    case 23:
    case 24: return 5;
    case 20: return 6;
    case 19: return 7;
    default: return 8;
    }
}

TEST(VvcStream, SameEventsInEveryChunking)
{
    const StreamFixture f = EightPictures();
    std::vector<Seen> expected;
    for (const auto& u : f.units) {
        // Only picture headers (19) and slice types (up to 11) carry a picture order count; for
        // the rest the recorder leaves -1.
        const bool pictured = u.type == 19 || u.type <= 11;
        expected.push_back({StateOf(u.type), u.type, u.offset, pictured ? int(u.poc) : -1});
    }
    // Chunks of one byte split every start code and header, so the parser has to join units across
    // calls. The events and their positions must not depend on the split.
    for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(188), std::size_t(65536)}) {
        // A new recorder and processor for each chunk size keep parameter sets from one run out of
        // the next.
        Recorder rec;
        VVCParserProcessor processor;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, f.data, chunk, true);
        processor.GetStream().Unsubscribe(&rec);
        EXPECT_EQ(rec.events, expected) << "chunk " << chunk;
    }
}

// Consume on one unit, held in an exactly sized copy of its first `size` bytes.
SPL::BaseEvent* ConsumeUnit(VVCParserConsumer& c, const Bytes& unit, std::size_t size = ~std::size_t(0))
{
    // Static, so the buffers live until the program ends and headers returned to a test stay
    // readable. Through unique_ptr the buffer objects do not move when the vector grows.
    static std::vector<std::unique_ptr<ExactBuffer>> keep;  // events point into the bytes
    keep.push_back(std::make_unique<ExactBuffer>(unit, size));
    return c.Consume(0, keep.back()->data(), keep.back()->size());
}

// Null when the event is null or carries another header type, so one check against null covers
// both.
template <typename H>
H* HeaderOf(SPL::BaseEvent* e)
{
    auto* p = dynamic_cast<SPL::BaseEventParser<H>*>(e);
    return p ? p->GetHeader() : nullptr;
}

// A null event gives false: a dropped unit is not the same as one that is cut short.
bool IsNeedMore(SPL::BaseEvent* e) { return dynamic_cast<SPL::NeedMoreDataEvent*>(e) != nullptr; }

TEST(VvcParserConsumer, SlicesAndSeiWaitForBothParameterSets)
{
    SpsSpec s;
    PpsSpec p;
    PhSpec h;
    const Bytes slice = BuildSlice(&h, s, p, {});
    const Bytes sei = BuildSeiUnit(23, 5, Bytes(16, 0));
    VVCParserConsumer c;
    EXPECT_EQ(ConsumeUnit(c, slice), nullptr);
    EXPECT_EQ(ConsumeUnit(c, sei), nullptr);
    ASSERT_NE(HeaderOf<VVCHdrSPS>(ConsumeUnit(c, BuildSps(s))), nullptr);
    // The SPS alone is not enough; the same bytes are accepted below once the PPS has arrived too.
    EXPECT_EQ(ConsumeUnit(c, slice), nullptr);
    ASSERT_NE(HeaderOf<VVCHdrPPS>(ConsumeUnit(c, BuildPps(p))), nullptr);
    // No picture header kept: the slice carries its own.
    EXPECT_FALSE(c.GetPictureHeader().has_value());
    VVCHdrSlice* sh = HeaderOf<VVCHdrSlice>(ConsumeUnit(c, slice));
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->sh_picture_header_in_slice_header_flag, 1);
    EXPECT_NE(HeaderOf<VVCHdrSEI>(ConsumeUnit(c, sei)), nullptr);
    // A slice without its own picture header, before any picture header unit.
    EXPECT_EQ(ConsumeUnit(c, BuildSlice(nullptr, s, p, {})), nullptr);
}

TEST(VvcParserConsumer, SamePpsIdTwiceKeepsTheLater)
{
    SpsSpec s;
    PpsSpec p1, p2;
    // The one field that differs, so reading it tells which PPS the store holds.
    p2.initQpMinus26 = 5;
    VVCParserConsumer c;
    ConsumeUnit(c, BuildSps(s));
    VVCHdrPPS* first = HeaderOf<VVCHdrPPS>(ConsumeUnit(c, BuildPps(p1)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pps_init_qp_minus26, 0);
    VVCHdrPPS* second = HeaderOf<VVCHdrPPS>(ConsumeUnit(c, BuildPps(p2)));
    // The header object is reused, so a pointer taken from an earlier event shows the later
    // content: first now reads 5 instead of 0.
    ASSERT_EQ(second, first);
    EXPECT_EQ(first->pps_init_qp_minus26, 5);
    EXPECT_EQ(c.GetPpsStore().size(), 1u);
}

TEST(VvcParserConsumer, CutUnitsNeedMoreData)
{
    SpsSpec s;
    PpsSpec p;
    PhSpec h;
    const Bytes vps = BuildVps(VpsSpec{}), sps = BuildSps(s), pps = BuildPps(p);
    const Bytes aud = BuildAud(1, 0), ph = BuildPictureHeader(h, s, p);
    struct Case {
        const char* name;
        const Bytes* unit;
        // Feeds an SPS and a PPS first. The PPS and picture header cases need them, and the
        // delimiter is tried both with and without.
        bool withSets;
    };
    for (const Case c : {Case{"VPS", &vps, false}, Case{"SPS", &sps, false}, Case{"PPS", &pps, true},
                         Case{"delimiter", &aud, false}, Case{"picture header", &ph, true},
                         Case{"PPS after the sets", &pps, true}, Case{"delimiter after the sets", &aud, true}}) {
        VVCParserConsumer consumer;
        if (c.withSets) {
            ConsumeUnit(consumer, sps);
            ConsumeUnit(consumer, pps);
        }
        // Every cut from the header's end to one byte short of the unit.
        for (std::size_t n = 6; n < c.unit->size(); ++n)
            EXPECT_TRUE(IsNeedMore(ConsumeUnit(consumer, *c.unit, n))) << c.name << " cut at " << n;
        // The same consumer then gets the complete unit, after all the cut attempts, and must no
        // longer ask for more.
        EXPECT_FALSE(IsNeedMore(ConsumeUnit(consumer, *c.unit))) << c.name;
    }
}

TEST(VvcStream, EveryHeaderEventSkipsItsStartCode)
{
    SpsSpec s;
    PpsSpec p;
    PhSpec h;
    // The order is part of the test: the sets come before the slice and SEI, which would otherwise
    // give null, and the picture header comes before the slice that has none of its own.
    const Bytes units[] = {
        BuildVps(VpsSpec{}),
        BuildSps(s),
        BuildPps(p),
        BuildAud(1, 0, 3),
        BuildAud(1, 0, 4),
        BuildPictureHeader(h, s, p),
        BuildSlice(nullptr, s, p, {}),
        BuildSeiUnit(23, 5, Bytes(16, 0)),
    };
    VVCParserConsumer c;
    VVCStream stream;
    for (const Bytes& u : units) {
        SPL::BaseEvent* e = ConsumeUnit(c, u);
        ASSERT_NE(e, nullptr);
        SPL::SkipBlock skip;
        EXPECT_TRUE(stream.ReceiveEvent(e, &skip));
        // The expected skip is read from the unit itself: a 1 in the third byte means 00 00 01, so
        // 3; otherwise the start code is 00 00 00 01, so 4.
        EXPECT_EQ(skip.skip, u[2] == 1 ? 3u : 4u);
    }
    SPL::SkipBlock skip;
    // A marker that differs from both valid results, 3 and 4, so any write to skip would be
    // noticed.
    skip.skip = 77;
    // Only the first 8 bytes of the VPS are passed. The stream returns false for the resulting
    // event and must leave skip alone.
    EXPECT_FALSE(stream.ReceiveEvent(ConsumeUnit(c, units[0], 8), &skip));  // need-more-data
    EXPECT_EQ(skip.skip, 77u);
}

}  // namespace
