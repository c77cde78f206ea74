/*
 * Checks MPEG video header parsing, the event stream, the stream detector and the aspect ratio
 * functions. The builders at the top write single units bit by bit, and Concat joins them into
 * streams whose offsets can be worked out by hand. Collect feeds such a stream, or a fixture,
 * through a new processor in chunks of a given size and returns what Recorder saw, so runs with
 * different chunk sizes can be compared directly. The detector tests read the same kinds of data
 * in one call and check the headers and configuration bytes it keeps. Ratios travel as one packed
 * integer and are compared through EXPECT_RATIO.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/framework/parser_processor.h"
#include "spl/ves/ves_aspect.h"
#include "spl/ves/ves_headers.h"
#include "spl/ves/ves_parser.h"
#include "spl/ves/ves_stream_detector.h"
#include "stream_feed_util.h"

namespace {

using namespace SPL_VES;
using spl_test::BitWriter;
using spl_test::Concat;

using VESProcessor = SPL::ParserProcessor<VESParser, VESParserConsumer, VESStream>;

struct Ratio {
    std::uint32_t num;
    std::uint32_t den;
};

Ratio Unpack(std::uint64_t packed)
{
    return {PackedNum(packed), PackedDen(packed)};
}

// Numerator and denominator are compared one by one, so a ratio must arrive in lowest terms: 8:6
// would fail against 4:3. The do-while makes the macro a single statement and evaluates packed
// once.
#define EXPECT_RATIO(packed, n, d)              \
    do {                                        \
        const Ratio r_ = Unpack(packed);     \
        EXPECT_EQ(r_.num, (n));                 \
        EXPECT_EQ(r_.den, (d));                 \
    } while (0)

// ---- hand-built units -------------------------------------------------------

struct SeqHdrFields {
    // The order of these members matters, because the cases fill them by position: {720, 576, 2,
    // 3, 1000, 0} clears the marker and leaves vbv and load_intra at their defaults.
    unsigned width = 720, height = 576, aspect = 2, rate = 3;
    unsigned bit_rate = 1000, marker = 1, vbv = 100, load_intra = 0;
};

// Without a matrix the fields add up to exactly 96 bits, 12 bytes. With load_intra, 64 more bytes
// start after bit 95, one bit short of a byte boundary, and the unit grows to 76 bytes. The last
// bit, written after the matrix, says that no second matrix follows.
std::vector<std::uint8_t> SeqHdr(const SeqHdrFields& f, std::size_t pad_to = 12)
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0xB3}).Put(f.width, 12).Put(f.height, 12).Put(f.aspect, 4).Put(f.rate, 4);
    w.Put(f.bit_rate, 18).Put(f.marker, 1).Put(f.vbv, 10).Put(0, 1).Put(f.load_intra, 1);
    if (f.load_intra)
        for (int i = 0; i < 64; ++i)
            w.Put(16, 8);
    w.Put(0, 1).Align();
    std::vector<std::uint8_t> out = w.bytes();
    if (out.size() < pad_to)
        out.resize(pad_to, 0);
    return out;
}

// Makes 80 bits, 10 bytes. The first four bits after the start code name the kind of extension: 1
// here, 2 in SeqDisplayExt, 8 in PictureCodingExt. All three share start code 0xB5, so a parser
// has to check that number.
std::vector<std::uint8_t> SeqExt(unsigned pli, unsigned chroma = 1, unsigned progressive = 0,
                                 unsigned marker = 1)
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0xB5}).Put(1, 4).Put(pli, 8).Put(progressive, 1).Put(chroma, 2);
    w.Put(0, 2).Put(0, 2).Put(0, 12).Put(marker, 1).Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5);
    return w.Align().bytes();
}

// The time code is fixed at 1 hour, 2 minutes, 3 seconds and 4 pictures, four different values, so
// swapped fields show up. The marker sits between minutes and seconds. 59 bits are padded to 8
// bytes.
std::vector<std::uint8_t> Gop(unsigned marker, unsigned closed = 1)
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0xB8}).Put(0, 1).Put(1, 5).Put(2, 6).Put(marker, 1).Put(3, 6).Put(4, 6);
    w.Put(closed, 1).Put(0, 1);
    return w.Align().bytes();
}

// The size depends on the type: types 2 and 3 carry a forward code and type 3 a backward code as
// well, which makes 9 bytes after padding instead of 8. Types outside 1 to 4 can be written too,
// for the cases that must fail.
std::vector<std::uint8_t> Picture(unsigned type, unsigned temporal_reference = 0)
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0x00}).Put(temporal_reference, 10).Put(type, 3).Put(0xFFFF, 16);
    if (type == 2 || type == 3)
        w.Put(0, 1).Put(7, 3);
    if (type == 3)
        w.Put(0, 1).Put(7, 3);
    return w.Put(0, 1).Align().bytes();
}

// 0xFFFF fills the four 4-bit f_code entries with 15. The unit is 66 bits long and is padded to 9
// bytes.
std::vector<std::uint8_t> PictureCodingExt(unsigned top_field_first)
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0xB5}).Put(8, 4).Put(0xFFFF, 16).Put(1, 2).Put(3, 2);
    w.Put(top_field_first, 1).Put(0, 7).Put(0, 1).Put(0, 1);
    return w.Align().bytes();
}

// The 1 bit ahead of the three colour bytes announces them; without it the parser would have to
// read the display size 24 bits earlier. Padded to 12 bytes.
std::vector<std::uint8_t> SeqDisplayExt()
{
    BitWriter w;
    w.Bytes({0, 0, 1, 0xB5}).Put(2, 4).Put(5, 3).Put(1, 1).Bytes({1, 1, 1});
    w.Put(720, 14).Put(1, 1).Put(576, 14);
    return w.Align().bytes();
}


// ---- headers ----------------------------------------------------------------

TEST(VESHeaders, SequenceHeaderCases)
{
    struct Case {
        const char* name;
        SeqHdrFields fields;
        std::size_t size;  // bytes handed to the parse (0: all)
        bool valid;
        bool needs_more;
        double rate;
        std::uint64_t duration;
    };
    // Durations count 100 ns units rounded to the nearest: 10000000 x 1001 / 30000 = 333666.7
    // gives 333667, and 10000000 x 1001 / 24000 = 417083.3 gives 417083. A reserved rate code does
    // not fail the header but falls back to 25 frames per second. The matrix case needs 76 bytes,
    // so 40 must ask for more.
    const Case cases[] = {
        {"pal", {}, 0, true, false, 25.0, 400000},
        {"ntsc rate code 4", {720, 480, 2, 4}, 0, true, false, 30000.0 / 1001, 333667},
        {"film rate code 1", {1920, 1080, 3, 1}, 0, true, false, 24000.0 / 1001, 417083},
        {"reserved rate code 12", {720, 576, 2, 12}, 0, true, false, 25.0, 400000},
        {"aspect 15", {720, 576, 15, 3}, 0, false, false, 0, 0},
        {"aspect 0", {720, 576, 0, 3}, 0, false, false, 0, 0},
        {"zero marker", {720, 576, 2, 3, 1000, 0}, 0, false, false, 0, 0},
        {"zero width", {0, 576, 2, 3}, 0, false, false, 0, 0},
        {"zero height", {720, 0, 2, 3}, 0, false, false, 0, 0},
        {"cut after 8 bytes", {}, 8, false, true, 0, 0},
        {"intra matrix in 40 bytes", {720, 576, 2, 3, 1000, 1, 100, 1}, 40, false, true, 0, 0},
        {"intra matrix complete", {720, 576, 2, 3, 1000, 1, 100, 1}, 0, true, false, 25.0, 400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto unit = SeqHdr(c.fields);
        VESSeqHdr h;
        const bool ok = h.Parse(unit.data(), c.size ? c.size : unit.size(), true);
        EXPECT_EQ(ok, c.valid);
        EXPECT_EQ(h.IsValid(), c.valid);
        // A failed parse has to say which way it failed: more data can still help, or the unit is
        // wrong for good. Exactly one of valid, needs-more and invalid holds in each case.
        EXPECT_EQ(h.NeedsMoreData(), c.needs_more);
        EXPECT_EQ(h.IsInvalid(), !c.valid && !c.needs_more);
        EXPECT_FALSE(h.GetSpareStatus());
        if (c.valid) {
            EXPECT_DOUBLE_EQ(h.frame_rate, c.rate);
            EXPECT_EQ(h.frame_duration, c.duration);
            // The field counts in units of 400 bit/s, so 1000 becomes 400000.
            EXPECT_EQ(h.bit_rate, c.fields.bit_rate * 400);
            EXPECT_EQ(h.horizontal_size, c.fields.width);
            EXPECT_EQ(h.vertical_size, c.fields.height);
            EXPECT_EQ(h.vbv_buffer_size_value, c.fields.vbv);
        }
    }
}

TEST(VESHeaders, SequenceExtensionProfileAndLevel)
{
    // Profile and level are the parser's own numbers, not the raw bits: 0x48 holds 4 and 8 but
    // gives 2 and 2. Codes with the top bit set do not follow the same split; 0x85 gives 6 and 2.
    // An unknown code such as 0x81 still parses and yields 0 for both, and 0x80 has a known
    // profile with level 0.
    struct Case {
        unsigned pli;
        std::uint32_t profile, level;
    } const cases[] = {
        {0x48, 2, 2}, {0x44, 2, 4}, {0x14, 5, 4}, {0x5A, 1, 1}, {0x46, 2, 3}, {0x45, 2, 5},
        {0x85, 6, 2}, {0x82, 6, 4}, {0x80, 6, 0}, {0x8A, 7, 4}, {0x8E, 7, 1}, {0x81, 0, 0},
        {0x07, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pli);
        const auto unit = SeqExt(c.pli, 2);
        VESSeqExt e;
        ASSERT_TRUE(e.Parse(unit.data(), unit.size(), true));
        EXPECT_EQ(e.profile, c.profile);
        EXPECT_EQ(e.level, c.level);
        EXPECT_EQ(e.chroma_format_code, 2u);
    }

    VESSeqExt e;
    auto unit = SeqExt(0x48, 1);
    ASSERT_TRUE(e.Parse(unit.data(), unit.size(), true));
    unit = SeqExt(0x48, 0);  // chroma_format 0 keeps the earlier code
    ASSERT_TRUE(e.Parse(unit.data(), unit.size(), true));
    EXPECT_EQ(e.chroma_format_code, 1u);
    unit = SeqExt(0x48, 1, 0, 0);
    EXPECT_FALSE(e.Parse(unit.data(), unit.size(), true));
    EXPECT_TRUE(e.IsInvalid());
    // The marker is the last bit of byte 7, so the wrong marker is already among these 8 bytes.
    // The answer is still "more data", which means that the length is checked before the contents.
    EXPECT_FALSE(e.Parse(unit.data(), 8, true));
    EXPECT_TRUE(e.NeedsMoreData());
    const auto display = SeqDisplayExt();  // extension of another kind
    EXPECT_FALSE(e.Parse(display.data(), display.size(), true));
    EXPECT_TRUE(e.IsInvalid());
}

TEST(VESHeaders, GroupPictureAndExtensions)
{
    VESGop gop;
    auto unit = Gop(0);
    EXPECT_FALSE(gop.Parse(unit.data(), unit.size(), true));
    EXPECT_TRUE(gop.IsInvalid());
    // The same bytes that strict refused: without strict the marker is ignored and the fields are
    // filled in.
    EXPECT_TRUE(gop.Parse(unit.data(), unit.size(), false));
    EXPECT_EQ(gop.time_code_hours, 1);
    EXPECT_EQ(gop.time_code_minutes, 2);
    EXPECT_EQ(gop.time_code_seconds, 3);
    EXPECT_EQ(gop.time_code_pictures, 4);
    EXPECT_EQ(gop.closed_gop, 1);
    EXPECT_FALSE(gop.Parse(unit.data(), 7, false));
    EXPECT_TRUE(gop.NeedsMoreData());

    VESPictureHdr pic;
    // One object parses all types in turn, so values left over from an earlier unit can be seen.
    for (unsigned type : {1u, 2u, 3u, 4u}) {
        unit = Picture(type, 5);
        EXPECT_TRUE(pic.Parse(unit.data(), unit.size()));
        EXPECT_EQ(pic.picture_kind, type);
        EXPECT_EQ(pic.temporal_reference, 5);
        EXPECT_EQ(pic.vbv_delay, 0xFFFF);
    }
    // The last unit was of type 4, which carries no forward code. The 7 stems from type 3, so
    // parsing leaves the field alone when the unit lacks it. Check picture_kind before using it.
    EXPECT_EQ(pic.forward_f_code, 7);
    for (unsigned type : {0u, 5u, 7u}) {
        unit = Picture(type);
        EXPECT_FALSE(pic.Parse(unit.data(), unit.size()));
        EXPECT_TRUE(pic.IsInvalid());
        // An illegal type must not leave the kind of the previous picture behind.
        EXPECT_EQ(pic.picture_kind, 0u);
    }
    unit = Picture(1);
    EXPECT_FALSE(pic.Parse(unit.data(), 6));
    EXPECT_TRUE(pic.NeedsMoreData());

    VESPictureCodingExt pce;
    unit = PictureCodingExt(1);
    ASSERT_TRUE(pce.Parse(unit.data(), unit.size()));
    EXPECT_EQ(pce.f_code[0][0], 15);
    EXPECT_EQ(pce.intra_dc_precision, 1);
    EXPECT_EQ(pce.picture_structure, 3);
    EXPECT_EQ(pce.top_field_first, 1);

    VESHdrSeqDisplayExt sde;
    unit = SeqDisplayExt();
    ASSERT_TRUE(sde.Parse(unit.data(), unit.size(), true));
    EXPECT_EQ(sde.video_format, 5);
    EXPECT_EQ(sde.colour_primaries, 1);
    EXPECT_EQ(sde.display_horizontal_size, 720);
    EXPECT_EQ(sde.display_vertical_size, 576);

    const std::uint8_t end[] = {0, 0, 1, 0xB7};
    VESSeqEnd seq_end;
    EXPECT_TRUE(seq_end.Parse(end, sizeof end));
    // The end code is the exception among these headers: Parse succeeds but IsValid stays false.
    // Code that handles it has to go by the return value.
    EXPECT_FALSE(seq_end.IsValid());
    EXPECT_FALSE(seq_end.Parse(end, 3));  // too short to hold the code
}

// ---- consumer and stream ----------------------------------------------------

struct Seen {
    E_VESStreamState state;
    std::uint64_t position;
    std::uint32_t detail;  // picture kind, closed_gop or frame rate code
    // Compares state, position and detail together, which lets whole event lists be checked with a
    // single EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};

class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* stream = static_cast<SPL::StreamState<E_VESStreamState>*>(source);
        SPL::BaseEvent* e = source->GetEvent();
        // Stays 0 for extensions, user data and the sequence end, whose events match none of the
        // casts below.
        std::uint32_t detail = 0;
        if (auto* p = dynamic_cast<SPL::BaseEventParser<VESPictureHdr>*>(e))
            detail = p->GetHeader()->picture_kind;
        else if (auto* g = dynamic_cast<SPL::BaseEventParser<VESGop>*>(e))
            detail = g->GetHeader()->closed_gop;
        else if (auto* s = dynamic_cast<SPL::BaseEventParser<VESSeqHdr>*>(e))
            detail = s->GetHeader()->frame_rate_code;
        seen.push_back({stream->GetState(), e->GetPosition(), detail});
    }
    std::vector<Seen> seen;
};

// Processor and recorder are new for each run, so nothing buffered in one run can reach the next.
// The recorder must be subscribed before feeding, or the first events would be lost.
std::vector<Seen> Collect(const std::vector<std::uint8_t>& data, std::size_t chunk)
{
    VESProcessor processor;
    Recorder recorder;
    processor.GetStream().Subscribe(&recorder);
    spl_test::FeedInChunks(processor, data, chunk);
    return recorder.seen;
}

TEST(VESStream, ConsumerOutcomes)
{
    VESParserConsumer consumer;
    // Units shorter than 12 bytes would still be waited for: the sequence
    // header cannot rule itself out before it has its 12 bytes.
    const std::uint8_t slice[16] = {0, 0, 1, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A};
    // A null result means that the unit yields no event, which differs from NeedMoreDataEvent. The
    // slice is zero-filled to 16 bytes so that its length cannot be the reason.
    EXPECT_EQ(consumer.Consume(0, slice, sizeof slice), nullptr);
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(consumer.Consume(0, slice, 9)), nullptr);
    auto bad_picture = Picture(0);
    // An intra picture header is 8 bytes long, and so is this one. Padding lifts it over the
    // 12-byte limit, so that the refusal comes from the picture type and not from missing data.
    bad_picture.resize(16);
    EXPECT_EQ(consumer.Consume(0, bad_picture.data(), bad_picture.size()), nullptr);
    const auto seq = SeqHdr({});
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(consumer.Consume(0, seq.data(), 8)), nullptr);
    const std::uint8_t end[] = {0, 0, 1, 0xB7};
    // Four bytes are enough here despite the 12-byte limit, so a stream that stops right after its
    // end code still reports it. Position 7 is passed in and must come back in the event
    // unchanged.
    auto* e = dynamic_cast<SPL::BaseEventParser<VESSeqEnd>*>(consumer.Consume(7, end, 4));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPosition(), 7u);
}

TEST(VESStream, EventsOfHandBuiltStream)
{
    const auto data = Concat({SeqHdr({}), SeqHdr({720, 576, 2, 4}), SeqExt(0x48), Gop(1, 0),
                              Picture(1), PictureCodingExt(1), {0, 0, 1, 0x01, 0xAA, 0xBB},
                              {0, 0, 1, 0xB2, 'x', 'y'}, {0, 0, 1, 0xB7}});
    // Offsets follow from the unit sizes 12, 12, 10, 8, 8, 9, 6 and 6. The slice at 50 + 9 = 59
    // has no entry, because it must be stepped over silently, and the user data follows at 65. The
    // two sequence headers differ in rate code, 3 and 4, so a header reported twice would be
    // noticed.
    const std::vector<Seen> expected = {
        {VES_SequenceHeader, 0, 3},
        {VES_SequenceHeader, 12, 4},
        {VES_SequenceExtension, 24, 0},
        {VES_GroupOfPictures, 34, 0},
        {VES_PictureHeader, 42, 1},
        {VES_PictureCodingExtension, 50, 0},
        {VES_UserData, 65, 0},
        {VES_SequenceEnd, 71, 0},
    };
    for (std::size_t chunk : {1u, 5u, 188u, 65536u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Collect(data, chunk), expected);
    }
}

TEST(VESStream, UnknownEventIsRefused)
{
    VESStream stream;
    Recorder recorder;
    stream.Subscribe(&recorder);
    SPL::BaseEvent other;
    SPL::SkipBlock skip;
    // An arbitrary value that shows whether the stream touches the skip request of an event it
    // refuses.
    skip.skip = 77;
    EXPECT_FALSE(stream.ReceiveEvent(&other, &skip));
    EXPECT_EQ(skip.skip, 77u);
    EXPECT_TRUE(recorder.seen.empty());
}

// ---- real streams -----------------------------------------------------------

// Values from ffprobe and from the bytes read by hand (tests/data/mpeg2/README.md).
struct Fixture {
    const char* file;
    unsigned width, height;
    unsigned rate_code;
    double rate;
    std::uint32_t dar_num, dar_den, sar_num, sar_den;
    std::uint32_t profile, level, chroma;
    // 104857200 is 262143 x 400, the largest value the 18-bit field can hold, so it does not
    // describe the real data rate of these files.
    std::uint32_t bit_rate;
    unsigned vbv;
    const char* pictures;  // coded order
    unsigned second_gop_closed;
    unsigned intra_dc_precision;
};

const Fixture kFixtures[] = {
    {"mpeg2/m2v_1080i25_420_closed.m2v", 1920, 1080, 3, 25.0, 16, 9, 1, 1, 2, 4, 1, 104857200, 9,
     "IPBBIP", 1, 0},
    {"mpeg2/m2v_1080i25_420_open.m2v", 1920, 1080, 3, 25.0, 16, 9, 1, 1, 2, 4, 1, 104857200, 9,
     "IPBBIB", 0, 0},
    {"mpeg2/m2v_1080i2997_422_closed.m2v", 1920, 1080, 4, 30000.0 / 1001, 16, 9, 1, 1, 6, 4, 2,
     104857200, 9, "IPBBIP", 1, 0},
    {"mpeg2/m2v_1080i2997_422_open.m2v", 1920, 1080, 4, 30000.0 / 1001, 16, 9, 1, 1, 6, 4, 2,
     104857200, 9, "IPBBIB", 0, 0},
    {"mpeg2/m2v_576i25_422_intra.m2v", 720, 576, 3, 25.0, 4, 3, 16, 15, 6, 2, 2, 104857200, 69,
     "III", 1, 2},
};

TEST(VESFixtures, DetectorDescribesStream)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto data = spl_test::ReadFixture(f.file);
        VESStreamDetector d;
        // The file is handed over in one piece; the detector has no feeding loop here, unlike the
        // processor.
        ASSERT_TRUE(d.Detect(data.data(), data.size(), true));
        EXPECT_TRUE(d.IsDetected());
        EXPECT_EQ(d.seq_hdr.horizontal_size, f.width);
        EXPECT_EQ(d.seq_hdr.vertical_size, f.height);
        EXPECT_EQ(d.seq_hdr.frame_rate_code, f.rate_code);
        EXPECT_DOUBLE_EQ(d.seq_hdr.frame_rate, f.rate);
        EXPECT_EQ(d.seq_hdr.bit_rate, f.bit_rate);
        EXPECT_EQ(d.seq_hdr.vbv_buffer_size_value, f.vbv);
        ASSERT_TRUE(d.seq_ext.IsValid());
        EXPECT_EQ(d.seq_ext.profile, f.profile);
        EXPECT_EQ(d.seq_ext.level, f.level);
        EXPECT_EQ(d.seq_ext.chroma_format_code, f.chroma);
        EXPECT_EQ(d.seq_ext.progressive_sequence, 0);
        EXPECT_FALSE(d.seq_display_ext.IsValid());
        EXPECT_EQ(d.picture.picture_kind, 1u);
        EXPECT_EQ(d.picture.vbv_delay, 0xFFFF);
        ASSERT_TRUE(d.picture_coding_ext.IsValid());
        EXPECT_EQ(d.picture_coding_ext.top_field_first, 1);
        EXPECT_EQ(d.picture_coding_ext.picture_structure, 3);
        EXPECT_EQ(d.picture_coding_ext.progressive_frame, 0);
        EXPECT_EQ(d.picture_coding_ext.intra_dc_precision, f.intra_dc_precision);
        EXPECT_RATIO(ComputeDisplayAspectRatio(d.seq_hdr, d.seq_ext), f.dar_num, f.dar_den);
        EXPECT_RATIO(ComputeSampleAspectRatio(d.seq_hdr, d.seq_ext), f.sar_num, f.sar_den);
        // Sequence header and extension: the first 22 bytes, up to the GOP.
        ASSERT_EQ(d.GetConfigLength(), 22u);
        // The length assertion above has to come first, since the comparison reads 22 bytes. They
        // are the 12-byte sequence header and the 10-byte extension.
        EXPECT_EQ(std::memcmp(d.GetConfig(), data.data(), 22), 0);

        d.Reset();
        EXPECT_FALSE(d.IsDetected());
        EXPECT_EQ(d.GetConfig(), nullptr);
    }
}

TEST(VESFixtures, SameUnitsInEveryChunking)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto data = spl_test::ReadFixture(f.file);
        // The run with the whole file as one chunk is the reference for the smaller chunks below.
        const auto whole = Collect(data, data.size());
        std::string pictures;
        std::vector<unsigned> closed;
        for (const Seen& s : whole) {
            // The picture kind indexes the string: 1 is I, 2 is P, 3 is B, 4 is D. The blank holds
            // place 0, which no parsed picture has, and the parser's limit of 4 keeps the index in
            // range.
            if (s.state == VES_PictureHeader)
                pictures += " IPBD"[s.detail];
            if (s.state == VES_GroupOfPictures)
                closed.push_back(s.detail);
        }
        EXPECT_EQ(pictures, f.pictures);
        // Needed before closed[1] is read.
        ASSERT_GE(closed.size(), 2u);
        EXPECT_EQ(closed[0], 1u);
        EXPECT_EQ(closed[1], f.second_gop_closed);
        for (std::size_t chunk : {1u, 188u, 65536u}) {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(Collect(data, chunk), whole);
        }
    }
}

TEST(VESDetector, StartInsideGopFindsNextSequence)
{
    const auto data = spl_test::ReadFixture("mpeg2/m2v_1080i25_420_open.m2v");
    // From the third coded picture (a B picture) on; the next sequence
    // header is at offset 49697.
    const std::size_t from = 42875;
    VESStreamDetector d;
    // 49697 - 42875 = 6822 bytes lie in front of the sequence header. Pictures found there must
    // not count, as nothing yet describes them, and the configuration has to start at the header
    // itself.
    ASSERT_TRUE(d.Detect(data.data() + from, data.size() - from, true));
    ASSERT_EQ(d.GetConfigLength(), 22u);
    EXPECT_EQ(d.GetConfig()[3], 0xB3);
    EXPECT_EQ(std::memcmp(d.GetConfig(), data.data() + 49697, 22), 0);
}

TEST(VESDetector, HandBuiltStreams)
{
    VESStreamDetector d;
    // MPEG-1: no sequence extension, so no configuration bytes.
    auto data = Concat({SeqHdr({352, 288, 8, 3}), Gop(1), Picture(1), Picture(3)});
    ASSERT_TRUE(d.Detect(data.data(), data.size(), true));
    EXPECT_FALSE(d.seq_ext.IsValid());
    EXPECT_EQ(d.GetConfigLength(), 0u);
    EXPECT_RATIO(ComputeDisplayAspectRatio(d.seq_hdr, d.seq_ext), 4, 3);
    EXPECT_RATIO(ComputeSampleAspectRatio(d.seq_hdr, d.seq_ext), 10000, 9157);

    // A display extension moves the end of the configuration bytes to the
    // unit after it.
    const auto head = Concat({SeqHdr({}), SeqExt(0x48), SeqDisplayExt()});
    data = Concat({head, Gop(1), Picture(2), PictureCodingExt(0)});
    d.Reset();
    ASSERT_TRUE(d.Detect(data.data(), data.size(), true));
    EXPECT_TRUE(d.seq_display_ext.IsValid());
    ASSERT_EQ(d.GetConfigLength(), head.size());
    EXPECT_EQ(std::memcmp(d.GetConfig(), data.data(), head.size()), 0);
    EXPECT_EQ(d.picture.picture_kind, 2u);
    EXPECT_TRUE(d.picture_coding_ext.IsValid());

    struct Miss {
        const char* name;
        std::vector<std::uint8_t> data;
        bool strict;
    };
    const Miss misses[] = {
        {"only B pictures", Concat({SeqHdr({}), SeqExt(0x48), Gop(1), Picture(3)}), true},
        {"no sequence header", Concat({Gop(1), Picture(1), Picture(2)}), true},
        {"ends after the sequence", Concat({SeqHdr({}), SeqExt(0x48)}), true},
        {"GOP without marker", Concat({SeqHdr({}), SeqExt(0x48), Gop(0), Picture(1)}), true},
        {"invalid sequence header", Concat({SeqHdr({0, 576, 2, 3}), SeqExt(0x48), Picture(1)}),
         true},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.name);
        // The detector is reused, so without Reset the headers found earlier could make a miss
        // look like a success.
        d.Reset();
        EXPECT_FALSE(d.Detect(m.data.data(), m.data.size(), m.strict));
        EXPECT_FALSE(d.IsDetected());
    }
    // The marker check of a GOP applies only under strict.
    data = Concat({SeqHdr({}), SeqExt(0x48), Gop(0), Picture(1)});
    d.Reset();
    // The same bytes as the "GOP without marker" miss, so strict alone makes the difference.
    EXPECT_TRUE(d.Detect(data.data(), data.size(), false));
}

// ---- aspect ratios ----------------------------------------------------------

TEST(VESAspect, DisplayAndSampleAspects)
{
    // A code means different things in the two standards. In MPEG-2, code 3 is a 16:9 display, and
    // the sample is 16/9 x 576/720 = 64:45. In MPEG-1, code 3 is a sample shape of 10000:7031, and
    // the display 1.25 x 1.4223 is brought to 16:9.
    struct Case {
        const char* name;
        unsigned width, height, code;
        bool mpeg2;
        std::uint32_t dar_num, dar_den, sar_num, sar_den;
    } const cases[] = {
        {"mpeg2 576 16:9", 720, 576, 3, true, 16, 9, 64, 45},
        {"mpeg2 576 4:3", 720, 576, 2, true, 4, 3, 16, 15},
        {"mpeg2 square 1088", 1920, 1088, 1, true, 30, 17, 1, 1},
        {"mpeg2 221:100", 1920, 1080, 4, true, 221, 100, 1989, 1600},
        {"mpeg1 pel 8", 352, 288, 8, false, 4, 3, 10000, 9157},
        {"mpeg1 square", 352, 288, 1, false, 11, 9, 1, 1},
        {"mpeg1 pel 3", 720, 576, 3, false, 16, 9, 10000, 7031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VESSeqHdr h;
        const auto unit = SeqHdr({c.width, c.height, c.code, 3});
        ASSERT_TRUE(h.Parse(unit.data(), unit.size(), true));
        VESSeqExt e;
        // Left unparsed, e stays invalid, and this selects the MPEG-1 meaning of the code.
        if (c.mpeg2) {
            const auto ext = SeqExt(0x48);
            ASSERT_TRUE(e.Parse(ext.data(), ext.size(), true));
        }
        EXPECT_RATIO(ComputeDisplayAspectRatio(h, e), c.dar_num, c.dar_den);
        EXPECT_RATIO(ComputeSampleAspectRatio(h, e), c.sar_num, c.sar_den);
    }

    EXPECT_RATIO(ComputeDisplayAspectFromSAR(PackRational(1, 1), 1440, 1080, false), 4, 3);
    // 1920 x 1088 is exactly 30:17, but this function returns the common ratio close by.
    // ComputeDisplayAspectRatio keeps 30:17 for the same size in the table above, so the two are
    // not interchangeable.
    EXPECT_RATIO(ComputeDisplayAspectFromSAR(PackRational(1, 1), 1920, 1088, false), 16, 9);
    EXPECT_RATIO(ComputeDisplayAspectFromSAR(PackRational(1, 1), 1000, 1000, false), 1, 1);
    // 704 x 576 with 12:11 samples counted in 44 parts: 4:3.
    EXPECT_RATIO(ComputeDisplayAspectFromSAR(PackRational(12, 11), 720, 576, true), 4, 3);
}

TEST(VESAspect, HeaderWithoutPictureSizeGivesNoAspect)
{
    // A header that never parsed (or a damaged one) has no size; the
    // reductions must not divide by zero.
    VESSeqHdr h;
    VESSeqExt e;
    // A packed 0 means "no aspect". Callers have to test for it before they divide by the unpacked
    // denominator.
    EXPECT_EQ(ComputeDisplayAspectRatio(h, e), 0u);
    EXPECT_EQ(ComputeSampleAspectRatio(h, e), 0u);
    EXPECT_EQ(ComputeDisplayAspectFromSAR(PackRational(1, 1), 0, 576, false), 0u);
    // An unknown sample aspect, itself a packed 0, gives 0 even though the picture size is good.
    EXPECT_EQ(ComputeDisplayAspectFromSAR(0, 720, 576, false), 0u);
}

}  // namespace
