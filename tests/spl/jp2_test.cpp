/*
 * Checks how JP2 boxes are parsed, classified, passed over and detected, from a single box header
 * up to whole files. Box and RawBox build the input, RawBox with a length field that may be
 * untrue. The tests climb through the layers: box classes first, then the consumer that picks a
 * box class, then a processor with a subscribed BoxRecorder, and last the descriptor. Fixtures go
 * through the descriptor and the processor, with expected positions computed from their box
 * lengths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/j2k/jp2_parser.h"
#include "spl/j2k/jp2_stream_descriptor.h"

using Bytes = std::vector<std::uint8_t>;
using namespace SPL_J2K;
using JP2Processor = SPL::ParserProcessor<JP2Parser, JP2ParserConsumer, JP2Stream>;

namespace {

// The length field counts itself and the type, so four content bytes give 12. Exactly four
// characters of the type are copied, without the terminator.
Bytes Box(const char* type, const Bytes& content)
{
    Bytes b;
    spl_test::PutU32(b, static_cast<std::uint32_t>(8 + content.size()));
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

// A box whose length field is given as is.
Bytes RawBox(std::uint32_t lengthField, const char* type, const Bytes& rest)
{
    // Nothing ties the length to the bytes behind it. That allows 0 for a box that runs to the
    // end, 1 for an extended length carried at the front of rest, and values too small for a
    // header.
    Bytes b;
    spl_test::PutU32(b, lengthField);
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// A one-component SIZ segment behind SOC, then some codestream bytes.
Bytes Codestream(std::uint32_t width = 720, std::uint32_t height = 576)
{
    // Lsiz 41 ends the segment at byte 45; with 40 filler bytes the codestream has 85, and a box
    // around it 93. Cases that cut the data rely on these numbers.
    Bytes b = {0xFF, 0x4F, 0xFF, 0x51};
    spl_test::PutU16(b, 41);
    spl_test::PutU16(b, 0);
    for (std::uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u})
        spl_test::PutU32(b, v);
    spl_test::PutU16(b, 1);
    b.insert(b.end(), {7, 1, 1});
    b.insert(b.end(), 40, 0x22);
    return b;
}

const Bytes kSignature = Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
const Bytes kFileType = Box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
// A box within a box: 8 + 14 bytes inside another 8 make 30.
const Bytes kHeader = Box("jp2h", Box("ihdr", Bytes(14, 0)));

struct SeenBox {
    E_JP2StreamState state;
    std::uint64_t position;
    std::uint64_t totalLength;
    // Needed to compare whole vectors of boxes, which checks order, number and values in one step.
    bool operator==(const SeenBox& o) const
    {
        return state == o.state && position == o.position && totalLength == o.totalLength;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeenBox. Without it a mismatch would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const SeenBox& s)
{
    return os << "{" << s.state << ", " << s.position << ", " << s.totalLength << "}";
}

class BoxRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = dynamic_cast<SPL::StreamState<E_JP2StreamState>*>(source);
        ASSERT_NE(state, nullptr);
        auto* ev = dynamic_cast<SPL::BaseEventParser<JP2Box>*>(source->GetEvent());
        ASSERT_NE(ev, nullptr);
        seen.push_back({state->GetState(), ev->GetPosition(), ev->GetHeader()->GetTotalLength()});
        // The event hands out the base class, and the cast sorts out the codestream boxes. sizes
        // is therefore shorter than seen, and the indexes of the two do not correspond.
        if (auto* cs = dynamic_cast<JP2CodestreamBox*>(ev->GetHeader()))
            sizes.push_back(*cs);
    }
    std::vector<SeenBox> seen;
    std::vector<JP2CodestreamBox> sizes;
};

using spl_test::Outcome;
using spl_test::ParseOutcome;

}  // namespace

TEST(JP2Box, HeaderParseOutcomes)
{
    // Bytes 8 to 15 hold the 64-bit length, high half first. The extended header alone takes 16
    // bytes, so 15 is impossible and 16 is an empty box.
    Bytes extended15 = RawBox(1, "xml ", {});
    spl_test::PutU32(extended15, 0);
    spl_test::PutU32(extended15, 15);
    extended15.resize(32, 0);
    Bytes extended16 = extended15;
    // Byte 15 is the lowest byte of the extended length.
    extended16[15] = 16;

    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t length;  // 0: all bytes
        Outcome expected;
        std::uint64_t totalLength;
        std::uint32_t headerLength;
    };
    // Length 1 promises a 16-byte header, so 15 bytes are too few to judge. Lengths 2 to 7 cannot
    // cover the 8-byte header, of which 2 and 7 are tried. Length 0 is valid and is reported as a
    // total of 0, so callers must not take that total for a distance.
    const Case cases[] = {
        {"7 bytes", Box("xml ", Bytes(10, 0)), 7, Outcome::NeedMoreData, 0, 0},
        {"length 1 with 15 bytes", RawBox(1, "xml ", Bytes(7, 0)), 0, Outcome::NeedMoreData, 0,
         0},
        {"extended length 15", extended15, 0, Outcome::Invalid, 0, 0},
        {"extended length 16", extended16, 0, Outcome::Valid, 16, 16},
        {"length 2", RawBox(2, "xml ", Bytes(8, 0)), 0, Outcome::Invalid, 0, 0},
        {"length 7", RawBox(7, "xml ", Bytes(8, 0)), 0, Outcome::Invalid, 0, 0},
        {"length 8", RawBox(8, "xml ", {}), 0, Outcome::Valid, 8, 8},
        {"length 0 runs to the end", RawBox(0, "xml ", Bytes(5, 0)), 0, Outcome::Valid, 0, 8},
        // Only the header is needed to pass over a box.
        {"cut box", Box("xml ", Bytes(100, 0)), 20, Outcome::Valid, 108, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JP2UnrecognizedBox box;
        // Stops the whole test on a mismatch, because the lengths read below mean something only
        // after a valid parse.
        ASSERT_EQ(ParseOutcome(box, c.bytes, c.length ? c.length : c.bytes.size()), c.expected);
        if (c.expected == Outcome::Valid) {
            EXPECT_EQ(box.GetTotalLength(), c.totalLength);
            EXPECT_EQ(box.GetHeaderLength(), c.headerLength);
        }
    }

    struct KnownCase {
        const char* name;
        Bytes bytes;
        std::size_t length;
        Outcome expected;
    };
    // The signature box has one valid form of 12 bytes. Another length, changed content or another
    // type is refused, while 11 of its bytes only ask for more.
    const KnownCase signatureCases[] = {
        {"signature", kSignature, 0, Outcome::Valid},
        {"signature length 13", RawBox(13, "jP  ", {0x0D, 0x0A, 0x87, 0x0A, 0}), 0,
         Outcome::Invalid},
        {"signature content", Box("jP  ", {0x0D, 0x0A, 0x87, 0x0B}), 0, Outcome::Invalid},
        {"signature cut", kSignature, 11, Outcome::NeedMoreData},
        {"file type box", kFileType, 0, Outcome::Invalid},
    };
    for (const KnownCase& c : signatureCases) {
        SCOPED_TRACE(c.name);
        JP2SignatureBox box;
        EXPECT_EQ(ParseOutcome(box, c.bytes, c.length ? c.length : c.bytes.size()), c.expected);
    }

    const Bytes cs = Codestream();
    // 30 bytes end inside the SIZ segment, which needs 45.
    Bytes shortContent(cs.begin(), cs.begin() + 30);
    // A box with a stated length is wanted whole: at 60 of 93 bytes the SIZ segment, ending at 8 +
    // 45 = 53, is already there, yet more data is asked for. A box that runs to the end has no
    // length to wait for, so a complete SIZ is enough.
    const KnownCase codestreamCases[] = {
        {"codestream box", Box("jp2c", cs), 0, Outcome::Valid},
        {"codestream box cut", Box("jp2c", cs), 60, Outcome::NeedMoreData},
        {"runs to the end, SIZ complete", RawBox(0, "jp2c", Bytes(cs.begin(), cs.begin() + 45)), 0,
         Outcome::Valid},
        {"runs to the end, SIZ cut", RawBox(0, "jp2c", Bytes(cs.begin(), cs.begin() + 44)), 0,
         Outcome::NeedMoreData},
        // A complete box cannot grow: a SIZ that does not fit is broken.
        {"SIZ longer than the box", Box("jp2c", shortContent), 0, Outcome::Invalid},
        {"no codestream", Box("jp2c", Bytes(60, 0)), 0, Outcome::Invalid},
    };
    for (const KnownCase& c : codestreamCases) {
        SCOPED_TRACE(c.name);
        JP2CodestreamBox box;
        EXPECT_EQ(ParseOutcome(box, c.bytes, c.length ? c.length : c.bytes.size()), c.expected);
        if (c.expected == Outcome::Valid) {
            EXPECT_EQ(box.GetSIZ().Xsiz, 720u);
        }
    }
}

TEST(JP2ParserConsumer, PicksTheBoxKind)
{
    const Bytes xml = Box("xml ", Bytes(20, 'x'));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* type;  // null: no event
    };
    // A known type whose content does not hold up falls back to the unrecognized box, whose type
    // reads as four zero bytes, and can still be passed over by its length. Only a length that
    // makes no sense yields no event at all.
    const Case cases[] = {
        {"file type where a signature is expected", kFileType, "ftyp"},
        {"signature", kSignature, "jP  "},
        {"header", kHeader, "jp2h"},
        {"codestream", Box("jp2c", Codestream()), "jp2c"},
        {"other box", xml, "\0\0\0\0"},
        {"broken codestream box", Box("jp2c", Bytes(60, 0)), "\0\0\0\0"},
        {"bad length", RawBox(3, "xml ", Bytes(8, 0)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JP2ParserConsumer consumer;
        SPL::BaseEvent* e = consumer.Consume(100, c.bytes.data(), c.bytes.size());
        if (c.type == nullptr) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        auto* ev = dynamic_cast<SPL::BaseEventParser<JP2Box>*>(e);
        ASSERT_NE(ev, nullptr);
        // The position given to Consume comes back unchanged, and the data pointer is the caller's
        // own, so the event is tied to the life of that buffer.
        EXPECT_EQ(ev->GetPosition(), 100u);
        EXPECT_EQ(ev->GetData(), c.bytes.data());
        EXPECT_EQ(ev->GetSize(), c.bytes.size());
        // The explicit count of 4 matters: built as a plain C string, the four zero bytes would
        // give an empty string and never match.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ev->GetHeader()->GetType()), 4),
                  std::string(c.type, 4));
    }
    JP2ParserConsumer consumer;
    // 20 of 30 bytes. Unlike an unrecognized box, a header box is not reported from its first 8
    // bytes alone.
    const Bytes cut(kHeader.begin(), kHeader.begin() + 20);
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(consumer.Consume(0, cut.data(), cut.size())),
              nullptr);
}

TEST(JP2Stream, PassesOverOtherBoxesByTheirWholeLength)
{
    // An XML box whose text holds bytes that look like boxes: passed over as
    // a whole, none of them may surface.
    Bytes text(1000, ' ');
    const Bytes fake = Box("jp2c", Codestream(16, 16));
    // std::copy overwrites and does not extend, so text must already be long enough. The copies
    // take up bytes 3 to 95 and 500 to 511.
    std::copy(fake.begin(), fake.end(), text.begin() + 3);
    std::copy(kSignature.begin(), kSignature.end(), text.begin() + 500);
    const Bytes xml = Box("xml ", text);
    const Bytes codestream = Box("jp2c", Codestream());
    const Bytes file = spl_test::Concat({kSignature, kFileType, xml, kHeader, codestream});

    // 12 + 20 + 1008 = 1040. The XML box has no entry of its own in the expected list but moves
    // the boxes behind it.
    const std::uint64_t headerAt = kSignature.size() + kFileType.size() + xml.size();
    const std::vector<SeenBox> expected = {
        {JP2_STATE_SIGNATURE, 0, 12},
        {JP2_STATE_FILE_TYPE, 12, kFileType.size()},
        {JP2_STATE_HEADER, headerAt, kHeader.size()},
        {JP2_STATE_CODESTREAM, headerAt + kHeader.size(), codestream.size()},
    };
    // The XML box is longer than the two smaller chunk sizes, so the distance still to skip has to
    // survive from one feed to the next.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        JP2Processor processor;
        BoxRecorder rec;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, file, chunk);
        EXPECT_EQ(rec.seen, expected);
    }
}

TEST(JP2Stream, BoxLongerThan4GiBIsCarriedAsPendingSkip)
{
    // High word 1 and low word 0x10 make 0x100000010. Cut to 32 bits the length would be 16, and
    // parsing would resume inside the box.
    Bytes big = RawBox(1, "uuid", {});
    spl_test::PutU32(big, 1);
    spl_test::PutU32(big, 0x10);  // 4 GiB + 16 bytes
    big.resize(100, 0);
    JP2Processor processor;
    processor.Process(0, big.data(), big.size(), 0);
    EXPECT_EQ(processor.GetConsumedBytes(), big.size());
    // The 100 bytes at hand are consumed, and the remaining 4294967212 are kept as a debt against
    // later data.
    EXPECT_EQ(processor.GetPendingSkip(), 0x100000010ull - big.size());
}

TEST(JP2Stream, BoxRunningToTheEndIsTheLastUnit)
{
    const Bytes cs = Codestream();
    // The signature behind the last box is bait: the box has no stated end, so all that follows
    // belongs to it.
    const Bytes file =
        spl_test::Concat({kSignature, kFileType, kHeader, RawBox(0, "jp2c", cs), kSignature});
    JP2Processor processor;
    BoxRecorder rec;
    processor.GetStream().Subscribe(&rec);
    processor.Process(0, file.data(), file.size(), 0);
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen[3].state, JP2_STATE_CODESTREAM);
    EXPECT_EQ(rec.seen[3].totalLength, 0u);
    ASSERT_EQ(rec.sizes.size(), 1u);
    EXPECT_TRUE(rec.sizes[0].ExtendsToEnd());
    EXPECT_EQ(rec.sizes[0].GetHeaderLength(), 8u);
    EXPECT_EQ(rec.sizes[0].GetSIZ().Xsiz, 720u);

    // More data behind it, presented from the first byte not consumed: still
    // no further unit.
    const std::uint64_t consumed = processor.GetConsumedBytes();
    // Begins with the same bytes as file, so consumed is the right offset into it and the stream
    // position goes on without a gap.
    const Bytes more = spl_test::Concat({file, kSignature, kFileType});
    processor.Process(consumed, more.data() + consumed, more.size() - consumed, 0);
    EXPECT_EQ(rec.seen.size(), 4u);

    // The same rule on the parser alone, without consumer or stream.
    const Bytes last = spl_test::Concat({RawBox(0, "jp2c", cs), kSignature});
    JP2Parser parser;
    parser.SetBuffer(last.data(), last.size());
    EXPECT_EQ(parser.FindNext(), last.data());
    EXPECT_TRUE(parser.IsLastBoxFound());
    // The box states length 0, so skipping by its length moves nowhere. The search must still end
    // here and find neither this box again nor the signature behind it.
    parser.Skip(0);
    EXPECT_EQ(parser.FindNext(), nullptr);
    // The end found is state of the parser; without a reset it would carry over to the next input.
    parser.Reset();
    EXPECT_FALSE(parser.IsLastBoxFound());
}

TEST(JP2StreamDescriptor, HandBuiltFiles)
{
    const Bytes cs = Box("jp2c", Codestream());
    const Bytes xml = Box("xml ", Bytes(10, 'x'));
    struct Case {
        const char* name;
        Bytes file;
        bool detected;
    };
    // Detection wants signature, file type, header and codestream directly behind one another. An
    // XML box that the stream would pass over breaks the chain, and so does a codestream box one
    // byte short of its stated length. The empty case passes size 0, where data() may be null.
    const Case cases[] = {
        {"plain", spl_test::Concat({kSignature, kFileType, kHeader, cs}), true},
        {"codestream runs to the end",
         spl_test::Concat({kSignature, kFileType, kHeader, RawBox(0, "jp2c", Codestream())}),
         true},
        {"XML box before the codestream",
         spl_test::Concat({kSignature, kFileType, kHeader, xml, cs}), false},
        {"codestream cut",
         spl_test::Concat({kSignature, kFileType, kHeader, Bytes(cs.begin(), cs.end() - 1)}),
         false},
        {"no signature", spl_test::Concat({kFileType, kHeader, cs}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JP2StreamDescriptor d;
        EXPECT_EQ(d.Detect(c.file.data(), c.file.size(), true), c.detected);
        EXPECT_EQ(d.IsDetected(), c.detected);
        if (c.detected) {
            EXPECT_EQ(d.GetSIZ().Ysiz, 576u);
        }
    }
}

namespace {

// A fixture may hold several complete files in a row, and each entry of codestreamBoxes stands for
// one of them.
struct JP2Fixture {
    const char* file;
    std::vector<std::uint64_t> codestreamBoxes;  // "jp2c" box lengths per file
    std::uint32_t width, height;
    std::uint8_t ssiz;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> subsampling;
};

// Box layout and SIZ values as ffprobe and opj_dump report them
// (tests/data/j2k/README.md): "jP  " 12, "ftyp" 20, "jp2h" 45, then "jp2c".
const JP2Fixture kJP2Fixtures[] = {
    {"j2k/jp2_1920x1080_yuv420p_2frames.jp2", {7710, 7688}, 1920, 1080, 7,
     {{1, 1}, {2, 2}, {2, 2}}},
    {"j2k/jp2_2048x1080_rgb16.jp2", {13202}, 2048, 1080, 15, {{1, 1}, {1, 1}, {1, 1}}},
};

void ExpectFixtureSiz(const JP2Fixture& f, const J2kHdrSIZ& siz)
{
    EXPECT_TRUE(siz.IsValid());
    EXPECT_EQ(siz.Rsiz, 0);
    EXPECT_EQ(siz.Xsiz, f.width);
    EXPECT_EQ(siz.Ysiz, f.height);
    // Guards the indexing below against a header with fewer components than the table.
    ASSERT_EQ(siz.components.size(), f.subsampling.size());
    for (std::size_t i = 0; i < f.subsampling.size(); ++i) {
        EXPECT_EQ(siz.components[i].Ssiz, f.ssiz);
        EXPECT_EQ(siz.components[i].XRsiz, f.subsampling[i].first);
        EXPECT_EQ(siz.components[i].YRsiz, f.subsampling[i].second);
    }
}

}  // namespace

TEST(JP2Fixtures, DetectedAsTheEncoderReportsThem)
{
    for (const JP2Fixture& f : kJP2Fixtures) {
        SCOPED_TRACE(f.file);
        const Bytes data = spl_test::ReadFixture(f.file);
        ASSERT_FALSE(data.empty());
        JP2StreamDescriptor d;
        ASSERT_TRUE(d.Detect(data.data(), data.size(), false));
        EXPECT_EQ(d.GetSignatureBox().GetTotalLength(), 12u);
        EXPECT_EQ(d.GetFileTypeBox().GetTotalLength(), 20u);
        EXPECT_EQ(d.GetHeaderBox().GetTotalLength(), 45u);
        // With two files in the fixture the descriptor must report the first, hence entry 0.
        EXPECT_EQ(d.GetCodestreamBox().GetTotalLength(), f.codestreamBoxes[0]);
        EXPECT_EQ(d.GetCodestreamBox().GetHeaderLength(), 8u);
        EXPECT_FALSE(d.GetCodestreamBox().ExtendsToEnd());
        ExpectFixtureSiz(f, d.GetSIZ());
    }
}

TEST(JP2Fixtures, SameBoxesInAnyChunking)
{
    for (const JP2Fixture& f : kJP2Fixtures) {
        const Bytes data = spl_test::ReadFixture(f.file);
        std::vector<SeenBox> expected;
        // The three boxes in front take 12 + 20 + 45 = 77 bytes. For 7710 and 7688 the second file
        // starts at 7787 and its codestream box at 7864.
        std::uint64_t at = 0;
        for (std::uint64_t cs : f.codestreamBoxes) {
            expected.push_back({JP2_STATE_SIGNATURE, at, 12});
            expected.push_back({JP2_STATE_FILE_TYPE, at + 12, 20});
            expected.push_back({JP2_STATE_HEADER, at + 32, 45});
            expected.push_back({JP2_STATE_CODESTREAM, at + 77, cs});
            at += 77 + cs;
        }
        // Confirms the assumed box layout against the real file before any position is compared.
        ASSERT_EQ(at, data.size());
        for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
            SCOPED_TRACE(std::string(f.file) + " chunk " + std::to_string(chunk));
            // New for each chunk size: position, pending skip and recorded boxes would otherwise
            // leak into the next round.
            JP2Processor processor;
            BoxRecorder rec;
            processor.GetStream().Subscribe(&rec);
            spl_test::FeedInChunks(processor, data, chunk);
            EXPECT_EQ(rec.seen, expected);
            // Runs over whatever was recorded; that none is missing is settled by the comparison
            // of seen above.
            for (const JP2CodestreamBox& box : rec.sizes)
                ExpectFixtureSiz(f, box.GetSIZ());
        }
    }
}
