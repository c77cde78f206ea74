/*
 * Checks JPEG XS parsing in two layouts: bare codestreams, and frames that put a jxes box before
 * one or two codestreams. The builders supply default forms that parse, and cases change single
 * fields. Header, box and frame parsers are tried directly, then the same input goes through
 * processors whose subscribed Recorder keeps positions and header copies. Descriptor tests cover
 * the search for a first usable frame, including what is left behind when none is found. Level
 * limits are looked up on their own.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "format_test_util.h"
#include "jpegxs_builders.h"
#include "spl/framework/parser_processor.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/jpegxs/jpegxs_level_table.h"
#include "spl/jpegxs/jpegxs_parser.h"

using Bytes = std::vector<std::uint8_t>;
using namespace SPL_JPEGXS;
using BareProcessor = SPL::ParserProcessor<JPEGXSEParser, JPEGXSEParserConsumer, JPEGXSEStream>;
using JxesProcessor = SPL::ParserProcessor<JPEGXSParser, JPEGXSParserConsumer, JPEGXSStream>;
using spl_test::PutU16;
using spl_test::PutU32;

using namespace jpegxs_test;

namespace {

using spl_test::Outcome;
using spl_test::ParseOutcome;

// One recorder serves both layouts; the header and state types select which events it accepts, and
// a failed cast means the wrong stream was subscribed to.
template <typename Header, typename State>
class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = dynamic_cast<SPL::StreamState<State>*>(source);
        ASSERT_NE(state, nullptr);
        // State{} is the enumerator with value zero, the one state expected from either stream.
        EXPECT_EQ(state->GetState(), State{});
        auto* ev = dynamic_cast<SPL::BaseEventParser<Header>*>(source->GetEvent());
        ASSERT_NE(ev, nullptr);
        positions.push_back(ev->GetPosition());
        // A copy, so the component table of an earlier codestream survives the parsing of later
        // ones.
        headers.push_back(*ev->GetHeader());
    }
    std::vector<std::uint64_t> positions;
    std::vector<Header> headers;
};

using BareRecorder = Recorder<JPEGXSHdr, E_JPEGXSEStreamState>;
using JxesRecorder = Recorder<JPEGXSFrame, E_JPEGXSStreamState>;

}  // namespace

TEST(JPEGXSHdr, ParseOutcomes)
{
    auto with = [](auto edit) {
        XsSpec s;
        edit(s);
        return s;
    };
    // A size of 1 suppresses padding and EOC, so what remains ends with the CDT, at byte 44 for
    // the default form. Deriving it keeps the two cut cases right if the builder changes.
    const std::size_t cdtEnd = MakeCodestream(with([](XsSpec& s) { s.size = 1; })).size();
    struct Case {
        const char* name;
        XsSpec form;
        std::size_t length;  // 0: whole codestream
        Outcome expected;
    };
    // The header counts as complete once the CDT is in, even with most of the 200 bytes absent;
    // one byte less asks for more. Of the Fq values tried, 0, 6 and the default 8 pass and 7 does
    // not. Segments ahead of the CDT may be of some kinds only: FF15 and FF19 are stepped over,
    // FF20 and a second FF12 are refused. The length 1 segment is spelled out in bytes because
    // Segment cannot write a length below 2.
    const Case cases[] = {
        {"codestream", {}, 0, Outcome::Valid},
        {"up to the end of the CDT", {}, cdtEnd, Outcome::Valid},
        {"cut inside the CDT", {}, cdtEnd - 1, Outcome::NeedMoreData},
        {"cut inside the PIH", {}, 20, Outcome::NeedMoreData},
        {"Lpih 25", with([](XsSpec& s) { s.Lpih = 25; }), 0, Outcome::Invalid},
        {"Fq 7", with([](XsSpec& s) { s.Fq = 7; }), 0, Outcome::Invalid},
        {"Fq 0", with([](XsSpec& s) { s.Fq = 0; }), 0, Outcome::Valid},
        {"Fq 6", with([](XsSpec& s) { s.Fq = 6; }), 0, Outcome::Valid},
        {"Ng 3", with([](XsSpec& s) { s.Ng = 3; }), 0, Outcome::Invalid},
        {"Ss 7", with([](XsSpec& s) { s.Ss = 7; }), 0, Outcome::Invalid},
        {"Br 5", with([](XsSpec& s) { s.Br = 5; }), 0, Outcome::Invalid},
        {"Lcap 1", with([](XsSpec& s) { s.Lcap = 1; }), 0, Outcome::Invalid},
        {"capabilities bytes", with([](XsSpec& s) { s.Lcap = 5; }), 0, Outcome::Valid},
        {"COM before CDT", with([](XsSpec& s) { s.segments = {Segment(0xFF15, {1, 2, 3})}; }), 0,
         Outcome::Valid},
        {"FF20 before CDT", with([](XsSpec& s) { s.segments = {Segment(0xFF20, {1, 2})}; }), 0,
         Outcome::Invalid},
        {"FF12 before CDT", with([](XsSpec& s) { s.segments = {Segment(0xFF12, {1, 2})}; }), 0,
         Outcome::Invalid},
        {"FF19 before CDT", with([](XsSpec& s) { s.segments = {Segment(0xFF19, {})}; }), 0,
         Outcome::Valid},
        {"segment length 1", with([](XsSpec& s) { s.segments = {{0xFF, 0x14, 0x00, 0x01}}; }), 0,
         Outcome::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = MakeCodestream(c.form);
        JPEGXSHdr h;
        EXPECT_EQ(ParseOutcome(h, b, c.length ? c.length : b.size()), c.expected);
    }

    // Bytes 0 to 1 hold SOC and 2 to 3 hold CAP. Changing the low byte of either leaves a marker
    // that must not open a codestream.
    Bytes noSoc = MakeCodestream({});
    noSoc[1] = 0x11;
    Bytes noCap = MakeCodestream({});
    noCap[3] = 0x51;
    for (const Bytes& b : {noSoc, noCap}) {
        JPEGXSHdr h;
        EXPECT_EQ(ParseOutcome(h, b, b.size()), Outcome::Invalid);
    }
}

TEST(JPEGXSHdr, ReadsEveryPictureHeaderField)
{
    XsSpec s;
    s.Lcod = 0x12345;
    s.Ppih = 0x3540;
    s.Plev = 0x3808;
    s.Wf = 3840;
    s.Hf = 2160;
    s.Cw = 7;
    s.Hsl = 32;
    s.Nc = 4;
    s.Bw = 18;
    s.Fq = 6;
    // Neighbours in a packed byte get different values, so a wrong shift or mask shows. Fslc 1,
    // Ppoc 5 and Cpih 3 pack to 0xD3; Lh 1, Rl 0, Qpih 2, Fs 3 and Rm 1 pack to 0xAD.
    s.Fslc = 1;
    s.Ppoc = 5;
    s.Cpih = 3;
    s.Nlx = 9;
    s.Nly = 1;
    s.Lh = 1;
    s.Rl = 0;
    s.Qpih = 2;
    s.Fs = 3;
    s.Rm = 1;
    s.cdt = {};
    // Only the header is built, 38 bytes, although Lcod states 0x12345. Parse has to succeed
    // without the rest of the codestream.
    s.size = 1;
    const Bytes b = MakeCodestream(s);
    JPEGXSHdr h;
    ASSERT_TRUE(h.Parse(b.data(), b.size()));
    EXPECT_EQ(h.Lcod, 0x12345u);
    EXPECT_EQ(h.Ppih, 0x3540);
    EXPECT_EQ(h.Plev, 0x3808);
    EXPECT_EQ(h.Wf, 3840);
    EXPECT_EQ(h.Hf, 2160);
    EXPECT_EQ(h.Cw, 7);
    EXPECT_EQ(h.Hsl, 32);
    EXPECT_EQ(h.Nc, 4);
    EXPECT_EQ(h.Ng, 4);
    EXPECT_EQ(h.Ss, 8);
    EXPECT_EQ(h.Bw, 18);
    EXPECT_EQ(h.Fq, 6);
    EXPECT_EQ(h.Br, 4);
    EXPECT_EQ(h.Fslc, 1);
    EXPECT_EQ(h.Ppoc, 5);
    EXPECT_EQ(h.Cpih, 3);
    EXPECT_EQ(h.Nlx, 9);
    EXPECT_EQ(h.Nly, 1);
    EXPECT_EQ(h.Lh, 1);
    EXPECT_EQ(h.Rl, 0);
    EXPECT_EQ(h.Qpih, 2);
    EXPECT_EQ(h.Fs, 3);
    EXPECT_EQ(h.Rm, 1);
    // A CDT of length 2 leaves no component-table bytes.
    EXPECT_TRUE(h.component_table.empty());
}

TEST(JPEGXSHdr, ComponentTableHoldsOnlyTheLastCodestream)
{
    // Six bytes first, then four: the shorter table would show leftovers of the longer one if a
    // parse did not replace it.
    XsSpec a;
    a.cdt = {8, 1, 8, 2, 8, 3};
    XsSpec b;
    b.cdt = {12, 4, 12, 5};
    const Bytes first = MakeCodestream(a);
    const Bytes second = MakeCodestream(b);

    JPEGXSHdr h;
    ASSERT_TRUE(h.Parse(first.data(), first.size()));
    EXPECT_EQ(h.component_table, a.cdt);
    ASSERT_TRUE(h.Parse(second.data(), second.size()));
    EXPECT_EQ(h.component_table, b.cdt);
    // Parsing the same bytes again must not append a second copy of the table.
    ASSERT_TRUE(h.Parse(second.data(), second.size()));
    EXPECT_EQ(h.component_table, b.cdt);

    // The same through the consumer that parses one codestream after another.
    const Bytes stream = spl_test::Concat({first, second, second});
    BareProcessor processor;
    BareRecorder rec;
    processor.GetStream().Subscribe(&rec);
    processor.Process(0, stream.data(), stream.size(), 0);
    ASSERT_EQ(rec.headers.size(), 3u);
    EXPECT_EQ(rec.headers[0].component_table, a.cdt);
    EXPECT_EQ(rec.headers[1].component_table, b.cdt);
    EXPECT_EQ(rec.headers[2].component_table, b.cdt);

    // Moving takes the bytes over and leaves the source without any.
    JPEGXSHdr moved;
    // The source is inspected after the move, so the assignment has to leave its table empty, not
    // merely in some valid state.
    moved = std::move(h);
    EXPECT_EQ(moved.component_table, b.cdt);
    EXPECT_TRUE(h.component_table.empty());
    EXPECT_TRUE(moved.IsValid());
    EXPECT_EQ(moved.Wf, 1920);
    // Reset drops the table and the validity but keeps plain fields such as Wf. Code that reuses a
    // header must therefore ask IsValid and not look for zeroed fields.
    moved.Reset();
    EXPECT_TRUE(moved.component_table.empty());
    EXPECT_FALSE(moved.IsValid());
    EXPECT_EQ(moved.Wf, 1920);
}

TEST(JPEGXSJxes, BoxParse)
{
    enum class Result { Ok, Corrupted, Underflow };
    // Turns the reader's two exception types into values, so that broken content and missing bytes
    // can be told apart in a table.
    auto parse = [](const Bytes& b, JPEGXSJxesRecord& r) {
        SPL::BitstreamReader bits(false);
        bits.Init(b.data(), b.size());
        // Works on bits through a pointer, so bits has to be declared first and outlive it.
        SPL::ThrowingBitstreamReader reader(&bits);
        try {
            ParseJxesBox(r, reader);
        } catch (const SPL::ThrowingBitstreamReader::CorruptedData&) {
            return Result::Corrupted;
        } catch (const SPL::ThrowingBitstreamReader::Underflow&) {
            return Result::Underflow;
        }
        return Result::Ok;
    };
    auto with = [](auto edit) {
        JxesSpec s;
        edit(s);
        return s;
    };
    struct Case {
        const char* name;
        JxesSpec form;
        Result expected;
    };
    // The rate word splits into two bits of interlace mode, six of denominator code, eight that
    // must be zero and sixteen of numerator. 0x81000019 thus reads as mode 2, code 1, numerator
    // 25. Denominator codes 1 and 2 pass, 0 and 3 do not; mode 3 and numerator 0 are refused.
    // Length 31 counts as corrupt, not as underflow, since the box has a fixed size of 30.
    const Case cases[] = {
        {"box", {}, Result::Ok},
        {"length 31", with([](JxesSpec& s) { s.length = 31; }), Result::Corrupted},
        {"denominator code 2", with([](JxesSpec& s) { s.frat = 0x02007530; }), Result::Ok},
        {"denominator code 3", with([](JxesSpec& s) { s.frat = 0x03000019; }), Result::Corrupted},
        {"denominator code 0", with([](JxesSpec& s) { s.frat = 0x00000019; }), Result::Corrupted},
        {"interlace mode 2", with([](JxesSpec& s) { s.frat = 0x81000019; }), Result::Ok},
        {"interlace mode 3", with([](JxesSpec& s) { s.frat = 0xC1000019; }), Result::Corrupted},
        {"bits 23-16 set", with([](JxesSpec& s) { s.frat = 0x01010019; }), Result::Corrupted},
        {"numerator 0", with([](JxesSpec& s) { s.frat = 0x01000000; }), Result::Corrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JPEGXSJxesRecord r;
        EXPECT_EQ(parse(MakeJxes(c.form), r), c.expected);
    }

    Bytes wrongType = MakeJxes({});
    // Byte 7 is the last letter of the box type.
    wrongType[7] = 't';
    JPEGXSJxesRecord r;
    EXPECT_EQ(parse(wrongType, r), Result::Corrupted);
    const Bytes box = MakeJxes({});
    // 29 of 30 bytes: the final field lacks its last byte.
    EXPECT_EQ(parse(Bytes(box.begin(), box.end() - 1), r), Result::Underflow);
    // The record is reused after two failed attempts, so a good parse must overwrite what those
    // left.
    ASSERT_EQ(parse(box, r), Result::Ok);
    EXPECT_EQ(r.brat, 600u);
    EXPECT_EQ(r.frat, 0x01000019u);
    EXPECT_EQ(r.schar, 0x8123);
    EXPECT_EQ(r.Ppih, 0x1500);
    EXPECT_EQ(r.Plev, 0x2010);
    EXPECT_EQ(r.colour_primaries, 1);
    EXPECT_EQ(r.transfer_characteristics, 1);
    EXPECT_EQ(r.matrix_coefficients, 1);
    EXPECT_EQ(r.video_full_range_flag, 1);
    EXPECT_EQ(r.tcod, 0x10203040u);
}

TEST(JPEGXSFrame, ProgressiveAndInterlacedFrames)
{
    JxesSpec interlaced;
    // The top two bits are 01, an interlace mode other than 0, so a second codestream belongs to
    // the frame.
    interlaced.frat = 0x41000019;
    const Bytes box = MakeJxes(interlaced);
    const Bytes field1 = MakeCodestream(Lcod(100));
    XsSpec second = Lcod(120);
    second.cdt = {8, 0, 8, 0};
    const Bytes field2 = MakeCodestream(second);
    const Bytes frame = spl_test::Concat({box, field1, field2});
    const std::size_t secondCdtEnd =
        box.size() + field1.size() + MakeCodestream([] {
            XsSpec s = Lcod(120);
            // Has to repeat the table given to second above. With four table bytes the CDT ends at
            // 42, so secondCdtEnd is 30 + 100 + 42 = 172.
            s.cdt = {8, 0, 8, 0};
            s.size = 1;
            return s;
        }()).size();

    struct Case {
        const char* name;
        std::size_t length;
        Outcome expected;
    };
    // An interlaced frame becomes valid only when both field headers are readable. A buffer that
    // ends exactly after the first field looks complete but must ask for more.
    const Case cases[] = {
        {"ends where the second field starts", box.size() + field1.size(), Outcome::NeedMoreData},
        {"ends inside the second field's header", box.size() + field1.size() + 20,
         Outcome::NeedMoreData},
        {"ends after the second field's CDT", secondCdtEnd, Outcome::Valid},
        {"whole frame", frame.size(), Outcome::Valid},
        {"ends inside the box", 20, Outcome::NeedMoreData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JPEGXSFrame f;
        ASSERT_EQ(ParseOutcome(f, frame, c.length), c.expected);
        if (c.expected == Outcome::Valid) {
            // 30 + 100 + 120. The length comes from the box and the two Lcod values, so it is
            // already known at byte 172, before the frame is fully there.
            EXPECT_EQ(f.frame_length, 250u);
            EXPECT_EQ(f.first.Lcod, 100u);
            EXPECT_EQ(f.second.Lcod, 120u);
            EXPECT_EQ(f.second.component_table, second.cdt);
            EXPECT_TRUE(f.IsInterlaced());
        }
    }

    const Bytes progressive = spl_test::Concat({MakeJxes({}), field1});
    JPEGXSFrame f;
    ASSERT_TRUE(f.Parse(progressive.data(), progressive.size()));
    EXPECT_EQ(f.frame_length, 130u);
    EXPECT_FALSE(f.IsInterlaced());
    EXPECT_EQ(f.jxes.brat, 600u);
    // A progressive frame leaves the second header unfilled, and Lcod 0 shows that.
    EXPECT_EQ(f.second.Lcod, 0u);

    XsSpec bad = Lcod(100);
    // The box is sound here and the codestream is not; the next check turns that round. Both must
    // end as Invalid, so the corrupt box may not surface as an exception from the frame parser.
    bad.Fq = 7;
    const Bytes badFrame = spl_test::Concat({MakeJxes({}), MakeCodestream(bad)});
    EXPECT_EQ(ParseOutcome(f, badFrame, badFrame.size()), Outcome::Invalid);
    JxesSpec corrupt;
    corrupt.frat = 0x03000019;
    const Bytes corruptFrame = spl_test::Concat({MakeJxes(corrupt), field1});
    EXPECT_EQ(ParseOutcome(f, corruptFrame, corruptFrame.size()), Outcome::Invalid);
}

TEST(JPEGXSLevels, LookupLevelLimit)
{
    struct Case {
        std::uint8_t level, sublevel;
        std::uint32_t limit;
    };
    const Case cases[] = {{0x38, 16, 51338}, {0x11, 3, 133}, {0x10, 3, 267},  {0x40, 16, 40108},
                          {0x30, 8, 6417},   {0x24, 12, 4812}, {0x34, 4, 6417}};
    for (const Case& c : cases) {
        // Cast to int because an 8-bit value would be printed as a character.
        EXPECT_EQ(LookupLevelLimit(c.level, c.sublevel), c.limit)
            << int(c.level) << "/" << int(c.sublevel);
        std::uint32_t limit = 0;
        EXPECT_TRUE(TryLookupLevelLimit(c.level, c.sublevel, &limit));
        EXPECT_EQ(limit, c.limit);
    }
    // Each of these pairs lacks a limit. The throwing lookup and the one that returns a flag have
    // to agree on that, as they do on the supported pairs.
    for (auto [level, sublevel] : {std::pair<int, int>{0x20, 0x80}, {0x21, 3}, {0x10, 0}}) {
        try {
            LookupLevelLimit(std::uint8_t(level), std::uint8_t(sublevel));
            // Reached only if the lookup returned; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no exception for " << level << "/" << sublevel;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unsupported JPEG XS level");
        }
        // Starts at 7 to prove that a failed lookup leaves the caller's value alone.
        std::uint32_t limit = 7;
        EXPECT_FALSE(TryLookupLevelLimit(std::uint8_t(level), std::uint8_t(sublevel), &limit));
        EXPECT_EQ(limit, 7u);
    }
}

TEST(JPEGXSEStream, CodestreamsInAnyChunking)
{
    const Bytes stream =
        spl_test::Concat({MakeCodestream(Lcod(200)), MakeCodestream(Lcod(333)),
                          Bytes(17, 0x00), MakeCodestream(Lcod(150))});
    // 200 + 333 = 533 ends the second codestream, and 17 filler bytes put the third at 550. The
    // stream has to step by Lcod and then search again over the filler.
    const std::vector<std::uint64_t> expected = {0, 200, 550};
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        BareProcessor processor;
        BareRecorder rec;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, stream, chunk);
        EXPECT_EQ(rec.positions, expected);
        ASSERT_EQ(rec.headers.size(), 3u);
        EXPECT_EQ(rec.headers[1].Lcod, 333u);
    }
}

TEST(JPEGXSEStream, CodestreamWithLcodZeroIsReportedOnce)
{
    XsSpec zero = Lcod(0);
    // Needed because Lcod 0 would otherwise end the bytes after the CDT, without padding or EOC.
    zero.size = 300;
    const Bytes stream = spl_test::Concat({MakeCodestream(zero), MakeCodestream(Lcod(150))});
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        BareProcessor processor;
        BareRecorder rec;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, stream, chunk);
        // Lcod 0 gives no distance to jump, so the search goes on inside the codestream. It must
        // neither report the same start again nor miss the next one at 300.
        EXPECT_EQ(rec.positions, (std::vector<std::uint64_t>{0, 300}));
    }

    // The skip reported for it is the start-code length.
    const Bytes one = MakeCodestream(zero);
    BareProcessor processor;
    processor.Process(0, one.data(), one.size(), 0);
    // Moving on by just the start code is what keeps the same codestream from being found twice.
    EXPECT_EQ(processor.GetConsumedBytes(), kJPEGXSStartCodeLength);
}

TEST(JPEGXSStream, FramesInAnyChunking)
{
    JxesSpec interlaced;
    interlaced.frat = 0x41000019;
    const Bytes box = MakeJxes(interlaced);
    // A frame is 30 bytes of box plus both codestreams, here 250, 210 and 280 bytes, which puts
    // the starts at 0, 250 and 460.
    auto frame = [&](std::uint32_t a, std::uint32_t b) {
        return spl_test::Concat({box, MakeCodestream(Lcod(a)), MakeCodestream(Lcod(b))});
    };
    const Bytes stream = spl_test::Concat({frame(100, 120), frame(90, 90), frame(150, 100)});
    const std::vector<std::uint64_t> expected = {0, 250, 460};
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        JxesProcessor processor;
        JxesRecorder rec;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, stream, chunk);
        EXPECT_EQ(rec.positions, expected);
        ASSERT_EQ(rec.headers.size(), 3u);
        EXPECT_EQ(rec.headers[2].frame_length, 280u);
        // Shows that the second field is read anew for each frame: 120 and 90 came before.
        EXPECT_EQ(rec.headers[2].second.Lcod, 100u);
    }
}

TEST(JPEGXSEFrameDescriptor, Detect)
{
    XsSpec damaged;
    damaged.Lpih = 25;
    const Bytes sound = MakeCodestream({});
    // The CDT ends at byte 44, so 40 bytes cut its table.
    const Bytes cutBeforeCdt(sound.begin(), sound.begin() + 40);
    struct Case {
        const char* name;
        Bytes buffer;
        bool detected;
        std::size_t framePosition;  // from the buffer start
    };
    // The position is defined for failures too. A codestream with an incomplete CDT leaves it at
    // that start, where a retry with more data can begin. With no start code it stands 22 bytes
    // before the end, at 78 of 100, and in a buffer of 12 bytes it stays at the beginning.
    const Case cases[] = {
        {"one codestream", sound, true, 0},
        {"damaged first, sound second", spl_test::Concat({MakeCodestream(damaged), sound}), true,
         200},
        {"CDT beyond the buffer end", cutBeforeCdt, false, 0},
        {"no codestream", Bytes(100, 0), false, 100 - 22},
        {"short buffer", Bytes(12, 0), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JPEGXSEFrameDescriptor d;
        EXPECT_EQ(d.Detect(c.buffer.data(), c.buffer.size()), c.detected);
        EXPECT_EQ(d.IsDetected(), c.detected);
        EXPECT_EQ(d.GetFramePosition(), c.buffer.data() + c.framePosition);
        if (c.detected) {
            EXPECT_EQ(d.GetHeader().Wf, 1920);
            EXPECT_EQ(d.GetHeader().Hf, 1080);
            EXPECT_EQ(d.GetHeader().Plev, 0x2010);
            EXPECT_EQ(d.GetHeader().component_table, XsSpec{}.cdt);
        }
    }
    JPEGXSEFrameDescriptor d;
    ASSERT_TRUE(d.Detect(sound.data(), sound.size()));
    // A second run on the same descriptor must replace the component table and not extend it.
    ASSERT_TRUE(d.Detect(sound.data(), sound.size()));
    EXPECT_EQ(d.GetHeader().component_table, XsSpec{}.cdt);
    d.Reset();
    EXPECT_FALSE(d.IsDetected());
    EXPECT_EQ(d.GetFramePosition(), nullptr);
    EXPECT_TRUE(d.GetHeader().component_table.empty());
    // Unlike Reset of the header alone, which keeps Wf, resetting the descriptor leaves a cleared
    // header.
    EXPECT_EQ(d.GetHeader().Wf, 0);
}

TEST(JPEGXSFrameDescriptor, Detect)
{
    const Bytes frame = spl_test::Concat({MakeJxes({}), MakeCodestream({})});
    JxesSpec corrupt;
    corrupt.frat = 0x03000019;
    struct Case {
        const char* name;
        Bytes buffer;
        bool detected;
        std::size_t framePosition;
    };
    // The position is that of the box, not of the codestream behind it. A box followed by 40 zero
    // bytes is passed over, so the frame is found at 30 + 40 = 70; a corrupt box is passed over as
    // well, giving 30. 51 bytes hold the box and only 21 of the codestream, too few to detect
    // anything.
    const Case cases[] = {
        {"one frame", frame, true, 0},
        {"51 bytes", Bytes(frame.begin(), frame.begin() + 51), false, 0},
        {"box without a codestream",
         spl_test::Concat({MakeJxes({}), Bytes(40, 0x00), frame}), true, 70},
        {"corrupt frame rate word", spl_test::Concat({MakeJxes(corrupt), frame}), true, 30},
        {"nothing", Bytes(500, 0x00), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JPEGXSFrameDescriptor d;
        EXPECT_EQ(d.Detect(c.buffer.data(), c.buffer.size()), c.detected);
        EXPECT_EQ(d.IsDetected(), c.detected);
        // For this descriptor the table makes no claim about the position after a failure; the
        // large buffer below covers one such case.
        if (c.detected) {
            EXPECT_EQ(d.GetFramePosition(), c.buffer.data() + c.framePosition);
            EXPECT_EQ(d.GetJxes().frat, 0x01000019u);
            EXPECT_EQ(d.GetJxes().brat, 600u);
            EXPECT_EQ(d.GetHeader().Wf, 1920);
        }
    }

    Bytes large(70000, 0x00);
    JPEGXSFrameDescriptor d;
    EXPECT_FALSE(d.Detect(large.data(), large.size()));
    // After a fruitless search the position stands kSearchTail bytes before the end, so a frame
    // that begins in that tail can still be found once more data follows.
    EXPECT_EQ(d.GetFramePosition(), large.data() + large.size() - JPEGXSFrameDescriptor::kSearchTail);
    d.Reset();
    EXPECT_EQ(d.GetFramePosition(), nullptr);
}
