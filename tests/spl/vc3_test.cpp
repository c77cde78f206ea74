/*
 * Checks the VC-3 header parser, the stream descriptor and the parser processor, first on headers
 * built byte by byte and then on encoded fixtures. MakeHeader turns a HeaderSpec into bytes, Shape
 * fills the spec for an ID and picture size, and the header tests damage or resize the result
 * before parsing it. The fixture tests take their expected values from kVC3Fixtures and share
 * ExpectFixtureHeader, so the descriptor and the chunked stream are held to the same numbers.
 * FrameRecorder has to be subscribed before data is fed; it keeps positions and header copies for
 * comparison afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/vc3/vc3_parser.h"
#include "spl/vc3/vc3_stream_descriptor.h"

using Bytes = std::vector<std::uint8_t>;
using SPL_VC3::VC3Hdr;
using VC3Processor =
    SPL::ParserProcessor<SPL_VC3::VC3Parser, SPL_VC3::VC3ParserConsumer, SPL_VC3::VC3Stream>;

namespace {

// The defaults alone give a header that parses, so a case sets just the fields it is about. Values
// are the raw stored codes: bitDepthCode 1 stands for 8 bits, 2 for 10.
struct HeaderSpec {
    std::uint8_t version = 1;
    std::uint32_t headerSize = 640;
    std::uint8_t interlace = 0;
    std::uint16_t height = 1080;
    std::uint16_t width = 1920;
    std::uint8_t bitDepthCode = 1;
    std::uint16_t aspectNum = 0, aspectDen = 0;  // 10 bits each
    std::uint32_t compressionId = 1253;
    std::uint8_t byte44 = 0x80;
};

// A frame header with every fixed bit as a frame carries it.
Bytes MakeHeader(const HeaderSpec& s)
{
    // At least 640 bytes are allocated whatever size is announced, because the writes below go by
    // fixed offsets up to byte 44. A headerSize of 639 is therefore a wrong number in a full
    // buffer, not a cut header.
    Bytes b(s.headerSize < 640 ? 640 : s.headerSize, 0);
    // Fields are big-endian, and a 32-bit one takes two calls. Size 640 (0x280) becomes 00 00 02
    // 80 in bytes 0 to 3.
    auto put16 = [&](std::size_t at, unsigned v) {
        b[at] = std::uint8_t(v >> 8);
        b[at + 1] = std::uint8_t(v);
    };
    put16(0, s.headerSize >> 16);
    put16(2, s.headerSize & 0xFFFF);
    b[4] = s.version;
    b[5] = s.interlace;
    b[6] = 0x80;
    b[7] = 0xA0;
    put16(24, s.height);
    put16(26, s.width);
    // Each aspect number has ten bits. The top two share byte 28, numerator in bits 3-2 and
    // denominator in bits 1-0, and the low eight go to bytes 31 and 32. 64:45 leaves byte 28 at 0;
    // a numerator of 1024 would set its bit 4, which the parser refuses.
    b[28] = std::uint8_t(((s.aspectNum >> 8) << 2) | (s.aspectDen >> 8));
    b[31] = std::uint8_t(s.aspectNum);
    b[32] = std::uint8_t(s.aspectDen);
    // Code 1 gives 0x38 and code 2 gives 0x58; the low five bits are fixed.
    b[33] = std::uint8_t((s.bitDepthCode << 5) | 0x18);
    b[34] = 0x88;
    put16(40, s.compressionId >> 16);
    put16(42, s.compressionId & 0xFFFF);
    b[44] = s.byte44;
    return b;
}

HeaderSpec Shape(std::uint32_t id, std::uint16_t width, std::uint16_t height,
                std::uint8_t interlace = 0, std::uint16_t an = 0, std::uint16_t ad = 0)
{
    HeaderSpec s;
    s.compressionId = id;
    s.width = width;
    s.height = height;
    s.interlace = interlace;
    s.aspectNum = an;
    s.aspectDen = ad;
    // Version 3 may announce header sizes other than 640, which the 1024-byte case in FrameLength
    // relies on; version 1 is refused at 641.
    if (id >= 1270)
        s.version = 3;
    return s;
}

using spl_test::Outcome;
using spl_test::ParseOutcome;

class FrameRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        // A failed ASSERT returns from Notify alone. The frame then leaves no entry, and the size
        // comparison in the test catches the gap before the vectors are indexed.
        auto* state = dynamic_cast<SPL::StreamState<SPL_VC3::E_VC3StreamState>*>(source);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetState(), SPL_VC3::VC3_STATE_FRAME);
        auto* ev = dynamic_cast<SPL::BaseEventParser<VC3Hdr>*>(source->GetEvent());
        ASSERT_NE(ev, nullptr);
        positions.push_back(ev->GetPosition());
        // Stored as a copy, so each frame keeps its own values while the parser goes on to the
        // next one.
        headers.push_back(*ev->GetHeader());
    }
    std::vector<std::uint64_t> positions;
    std::vector<VC3Hdr> headers;
};

}  // namespace

TEST(VC3Hdr, PrefixTest)
{
    struct Case {
        std::uint8_t version;
        std::uint32_t size;
        std::uint8_t byte5, byte6, byte7;
        bool passes;
    };
    // Limits are tested in pairs, the last value accepted and the first refused: version 3 at 640
    // and 2416 against 639 and 2417, byte 5 at 3 against 4, byte 7 at 0xA7 against 0xA8. In byte
    // 6, bits 5 and 4 may vary, so 0xB0 passes and 0xC0 fails.
    const Case cases[] = {
        {1, 640, 0x00, 0x80, 0xA0, true},  {2, 640, 0x03, 0x80, 0xA0, true},
        {1, 641, 0x00, 0x80, 0xA0, false}, {3, 640, 0x00, 0x80, 0xA0, true},
        {3, 2416, 0x00, 0x80, 0xA0, true}, {3, 2417, 0x00, 0x80, 0xA0, false},
        {3, 639, 0x00, 0x80, 0xA0, false}, {4, 640, 0x00, 0x80, 0xA0, false},
        {1, 640, 0x04, 0x80, 0xA0, false}, {1, 640, 0x00, 0xB0, 0xA0, true},
        {1, 640, 0x00, 0xC0, 0xA0, false}, {1, 640, 0x00, 0x80, 0xA7, true},
        {1, 640, 0x00, 0x80, 0xA8, false},
    };
    for (const Case& c : cases) {
        HeaderSpec s;
        s.version = c.version;
        s.headerSize = c.size;
        Bytes b = MakeHeader(s);
        b[5] = c.byte5;
        b[6] = c.byte6;
        b[7] = c.byte7;
        // IsHeaderPrefix is given no length, so its caller has to make sure that the bytes it
        // looks at exist.
        EXPECT_EQ(VC3Hdr::IsHeaderPrefix(b.data()), c.passes)
            << int(c.version) << " " << c.size << " " << int(c.byte5) << " " << int(c.byte6)
            << " " << int(c.byte7);
    }
}

TEST(VC3Hdr, ParseOutcomes)
{
    // Zero means "leave as is" in both at and length, so a case can neither overwrite byte 0 nor
    // hand over an empty buffer.
    struct Case {
        const char* name;
        HeaderSpec form;
        std::size_t at;  // byte to overwrite (0: none)
        std::uint8_t value;
        std::size_t length;  // 0: the whole header
        Outcome expected;
    };
    const HeaderSpec ok;
    // NeedMoreData and Invalid must stay apart: a sound start cut at 639 bytes can still become a
    // header, while a wrong fixed bit cannot be mended by more data. The two "is free" cases set a
    // bit that the parser has to tolerate.
    const Case cases[] = {
        {"frame header", ok, 0, 0, 0, Outcome::Valid},
        {"639 bytes", ok, 0, 0, 639, Outcome::NeedMoreData},
        {"compression ID 1236", Shape(1236, 1920, 1080), 0, 0, 0, Outcome::Invalid},
        {"compression ID 1261", Shape(1261, 1920, 1080), 0, 0, 0, Outcome::Invalid},
        {"compression ID 1275", Shape(1275, 1920, 1080), 0, 0, 0, Outcome::Invalid},
        // No lines or no samples: no frame length and no aspect.
        {"width 0", Shape(1274, 0, 1080), 0, 0, 0, Outcome::Invalid},
        {"height 0", Shape(1253, 1920, 0), 0, 0, 0, Outcome::Invalid},
        {"byte 5 bit 4", ok, 5, 0x10, 0, Outcome::Invalid},
        {"byte 6 low bits", ok, 6, 0x81, 0, Outcome::Invalid},
        {"byte 28 high bits", ok, 28, 0x10, 0, Outcome::Invalid},
        {"byte 33 low bits", ok, 33, 0x39, 0, Outcome::Invalid},
        {"byte 34 bit 0", ok, 34, 0x89, 0, Outcome::Invalid},
        {"byte 34 bit 2 is free", ok, 34, 0x8C, 0, Outcome::Valid},
        {"byte 44 bits 5-3", ok, 44, 0x88, 0, Outcome::Invalid},
        {"byte 46", ok, 46, 0x01, 0, Outcome::Invalid},
        {"byte 48 low bits", ok, 48, 0x01, 0, Outcome::Invalid},
        {"byte 48 bit 7 is free", ok, 48, 0x80, 0, Outcome::Valid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = MakeHeader(c.form);
        if (c.at != 0)
            b[c.at] = c.value;
        VC3Hdr h;
        EXPECT_EQ(ParseOutcome(h, b, c.length ? c.length : b.size()), c.expected);
    }
}

TEST(VC3Hdr, FrameLength)
{
    struct Case {
        HeaderSpec form;
        // All expected lengths are multiples of 4096. From 1270 on they follow the number of 16 x
        // 16 blocks: 3840 x 2160 has 32400, and 32400 x 3670016 / 16320 = 7286061, which becomes
        // 1779 x 4096 = 7286784.
        std::uint64_t frameLength;
    };
    auto sized = [](HeaderSpec s, std::uint32_t headerSize) {
        s.headerSize = headerSize;
        return s;
    };
    // Rounding can also go down: 1280 x 720 has 3600 blocks against 8160 for 1920 x 1080, so
    // 188416 shrinks to about 83124, and the nearest multiple of 4096 is 81920. The 16 x 16
    // picture is a single block and shows the lower limit of 8192.
    const Case cases[] = {
        {Shape(1235, 1920, 1080), 917504},
        {Shape(1237, 1920, 1080), 606208},
        {Shape(1243, 1920, 540, 2), 458752},
        {Shape(1252, 1280, 720), 303104},
        {Shape(1253, 1920, 1080), 188416},
        {Shape(1256, 1920, 1080), 1835008},
        {Shape(1258, 960, 720), 212992},
        {Shape(1260, 1440, 1080), 417792},
        {Shape(1274, 1920, 1080), 188416},
        {Shape(1274, 1280, 720), 81920},  // ffprobe: 81920-byte packets
        // 135 x 240 blocks x 3670016 needs more than 32 bits.
        {Shape(1270, 3840, 2160), 7286784},
        {Shape(1271, 4096, 2160), 3887104},  // 135 x 256 x 1835008 / 16320 = 3885899, rounded up
        {Shape(1274, 16, 16), 8192},
        {sized(Shape(1273, 1920, 1080), 1024), 606208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.compressionId);
        const Bytes b = MakeHeader(c.form);
        VC3Hdr h;
        ASSERT_TRUE(h.Parse(b.data(), b.size()));
        EXPECT_EQ(h.GetFrameLength(), c.frameLength);
        // The payload leaves out the header and four more bytes: 188416 - 640 - 4 = 187772. The
        // 1024-byte case shows that the size comes from the header and is not taken as 640.
        EXPECT_EQ(h.payload_length, c.frameLength - c.form.headerSize - 4);
    }
}

TEST(VC3Hdr, GeometryAndAspect)
{
    struct Case {
        HeaderSpec form;
        // Pictures stored as 540 lines count as 1080. ID 1235 with interlace code 2 already holds
        // 1080 lines and is not doubled, so the interlace code alone does not decide this.
        std::uint16_t frameHeight;
        // Display is sample times width over frame height, in lowest terms: 1440 x 4 / (1080 x 3)
        // = 16:9. With the stored 540 lines it would come out as 32:9. From 1270 on, aspect fields
        // of 0 give square samples, hence 5:4 for 720 x 576.
        Rational sample, display;
    };
    const Case cases[] = {
        {Shape(1241, 1920, 540, 2), 1080, {1, 1}, {16, 9}},
        {Shape(1241, 1920, 540, 3), 1080, {1, 1}, {16, 9}},
        {Shape(1235, 1920, 1080, 2), 1080, {1, 1}, {16, 9}},
        {Shape(1235, 1920, 1080, 1), 1080, {1, 1}, {16, 9}},
        {Shape(1244, 1440, 540, 2), 1080, {4, 3}, {16, 9}},
        {Shape(1250, 1280, 720), 720, {1, 1}, {16, 9}},
        // Below 1270 the picture is 16:9 whatever the fields say.
        {Shape(1243, 1440, 540, 2, 4, 3), 1080, {4, 3}, {16, 9}},
        {Shape(1274, 1280, 720), 720, {1, 1}, {16, 9}},
        {Shape(1273, 720, 576), 576, {1, 1}, {5, 4}},
        {Shape(1274, 1440, 1080, 0, 4, 3), 1080, {4, 3}, {16, 9}},
        {Shape(1272, 720, 576, 0, 64, 45), 576, {64, 45}, {16, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.form.compressionId) + " " + std::to_string(c.form.width) +
                     "x" + std::to_string(c.form.height));
        const Bytes b = MakeHeader(c.form);
        VC3Hdr h;
        ASSERT_TRUE(h.Parse(b.data(), b.size()));
        EXPECT_EQ(SPL_VC3::GetFrameWidth(h), c.form.width);
        EXPECT_EQ(SPL_VC3::GetFrameHeight(h), c.frameHeight);
        const Rational sar = SPL_VC3::ComputeSampleAspectRatio(h);
        const Rational dar = SPL_VC3::ComputeDisplayAspectRatio(h);
        EXPECT_EQ(sar.num, c.sample.num);
        EXPECT_EQ(sar.den, c.sample.den);
        EXPECT_EQ(dar.num, c.display.num);
        EXPECT_EQ(dar.den, c.display.den);
    }
}

TEST(VC3Hdr, TimeCodeAndFlags)
{
    Bytes b = MakeHeader(Shape(1274, 1920, 1080));
    // Set and clear flags lie side by side in bytes 6, 7 and 44, so a shift that is off by one bit
    // changes a result.
    b[5] = 0x02;
    b[6] = 0xA0;  // bit 5
    b[7] = 0xA5;  // bits 2 and 0
    b[33] = 0x58;  // 10 bits
    b[34] = 0x8C;
    b[44] = 0x46;  // bit 6, colour code 6
    // 12:34:56:21 with the drop-frame flag, user nibbles 1..8.
    const std::uint8_t tc[] = {0x12, 0x1E, 0x34, 0x6D, 0x56, 0x45, 0x78, 0x21};
    // Bytes 49 to 56 alternate between two user nibbles and one time byte with the units in its
    // high nibble. In 0x6D the units are 6 and the low nibble 1101 is a flag plus tens 5, so 56
    // seconds. In 0x1E the low nibble 1110 holds both flags and tens 2, so frame 21. 0x45 gives 54
    // minutes.
    std::copy(std::begin(tc), std::end(tc), b.begin() + 49);
    VC3Hdr h;
    ASSERT_TRUE(h.Parse(b.data(), b.size()));
    EXPECT_EQ(h.interlace_code, 2);
    EXPECT_EQ(h.byte6_bit5, 1);
    EXPECT_EQ(h.byte6_bit4, 0);
    EXPECT_EQ(h.byte7_bit2, 1);
    EXPECT_EQ(h.byte7_bit1, 0);
    EXPECT_EQ(h.byte7_bit0, 1);
    EXPECT_EQ(h.bit_depth_code, 2);
    EXPECT_EQ(h.byte34_bit2, 1);
    EXPECT_EQ(h.byte44_bit7, 0);
    EXPECT_EQ(h.byte44_bit6, 1);
    EXPECT_EQ(h.colour_code, 6);
    const SPL_VC3::VC3TimeCode& t = h.time_code;
    EXPECT_EQ(t.user1High, 1);
    EXPECT_EQ(t.user1Low, 2);
    EXPECT_EQ(t.frameUnits, 1);
    EXPECT_EQ(t.dropFrame, 1);
    EXPECT_EQ(t.colourFrame, 1);
    // The tens fields are already multiplied by ten; a time is units plus tens.
    EXPECT_EQ(t.frameTens, 20);
    EXPECT_EQ(t.secondsUnits, 6);
    EXPECT_EQ(t.secondsFlag, 1);
    EXPECT_EQ(t.secondsTens, 50);
    EXPECT_EQ(t.minutesUnits, 4);
    EXPECT_EQ(t.minutesTens, 50);
    EXPECT_EQ(t.user3High, 5);
    EXPECT_EQ(t.user4Low, 8);
    EXPECT_EQ(t.hoursUnits, 2);
    EXPECT_EQ(t.hoursTens, 10);

    // Reset keeps the header size and the time code.
    h.Reset();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.header_size, 640u);
    EXPECT_EQ(h.time_code.hoursTens, 10);
    EXPECT_EQ(h.width, 0);
    EXPECT_EQ(h.compression_id, 0u);
}

namespace {

struct VC3Fixture {
    const char* file;
    // Times frameLength this must equal the file size, 2 x 81920 = 163840 for the last file. It
    // also tells whether strict detection can succeed.
    std::uint32_t frames;
    std::uint64_t frameLength;  // ffprobe packet size
    std::uint32_t compressionId;
    std::uint16_t width, height;
};

// Values as ffprobe reports them (tests/data/vc3/README.md).
const VC3Fixture kVC3Fixtures[] = {
    {"vc3/vc3_1920x1080_cid1253.dnxhd", 1, 188416, 1253, 1920, 1080},
    {"vc3/vc3_1920x1080_cid1274.dnxhd", 1, 188416, 1274, 1920, 1080},
    {"vc3/vc3_1280x720_cid1274.dnxhd", 2, 81920, 1274, 1280, 720},
};

// EXPECT is used throughout so that one run lists every differing field. Header size, interlace
// code, bit depth and aspect are constants here; a fixture that differs in one of them needs it as
// a table column.
void ExpectFixtureHeader(const VC3Fixture& f, const VC3Hdr& h)
{
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.compression_id, f.compressionId);
    EXPECT_EQ(h.width, f.width);
    EXPECT_EQ(h.height, f.height);
    EXPECT_EQ(SPL_VC3::GetFrameHeight(h), f.height);
    EXPECT_EQ(h.bit_depth_code, 1);  // 8 bits
    EXPECT_EQ(h.header_size, 640u);
    EXPECT_EQ(h.interlace_code, 1);
    EXPECT_EQ(h.GetFrameLength(), f.frameLength);
    const Rational sar = SPL_VC3::ComputeSampleAspectRatio(h);
    const Rational dar = SPL_VC3::ComputeDisplayAspectRatio(h);
    EXPECT_EQ(sar.num, 1);
    EXPECT_EQ(sar.den, 1);
    EXPECT_EQ(dar.num, 16);
    EXPECT_EQ(dar.den, 9);
}

}  // namespace

TEST(VC3Fixtures, DetectedAsTheEncoderReportsThem)
{
    for (const VC3Fixture& f : kVC3Fixtures) {
        SCOPED_TRACE(f.file);
        const Bytes data = spl_test::ReadFixture(f.file);
        ASSERT_EQ(data.size(), f.frames * f.frameLength);
        SPL_VC3::VC3StreamDescriptor d;
        // Strict detection wants a second frame behind the first, so one-frame files fail here and
        // pass in the next call. Both calls use one object without a Reset, so a failed attempt
        // must not spoil the following one.
        EXPECT_EQ(d.Detect(data.data(), data.size(), true), f.frames > 1);
        ASSERT_TRUE(d.Detect(data.data(), data.size(), false));
        EXPECT_TRUE(d.IsDetected());
        ExpectFixtureHeader(f, d.GetHeader());
        // The result points into the caller's buffer, which must stay alive while it is used. The
        // configuration length is 0 when no second frame follows.
        EXPECT_EQ(d.GetFirstFrame(), data.data());
        EXPECT_EQ(d.GetConfigLength(), f.frames > 1 ? f.frameLength : 0u);
    }
}

TEST(VC3StreamDescriptor, SecondFrameMustMatch)
{
    const Bytes a = spl_test::ReadFixture("vc3/vc3_1920x1080_cid1253.dnxhd");
    const Bytes b = spl_test::ReadFixture("vc3/vc3_1920x1080_cid1274.dnxhd");
    // Shaped to pass the prefix check: size 640, version 1, then 00 80 A0. The 700 zeros placed
    // behind it complete a 640-byte header that can be refused. With fewer bytes the search would
    // wait, as in the cut case, and not reach the frame at 9 + 700 = 709.
    const Bytes junk = {0x00, 0x00, 0x02, 0x80, 0x01, 0x00, 0x80, 0xA0, 0x55};
    struct Case {
        const char* name;
        Bytes stream;
        bool strict;
        bool detected;
        std::size_t firstAt;
    };
    const Case cases[] = {
        {"two frames of one ID", spl_test::Concat({a, a}), true, true, 0},
        {"other ID behind, mode 0", spl_test::Concat({a, b}), false, false, 0},
        {"other ID behind, mode 1", spl_test::Concat({a, b}), true, false, 0},
        // A prefix whose header is cut: the search waits for more data.
        {"first header cut", Bytes(a.begin(), a.begin() + 600), false, false, 0},
        // A prefix without a sound header is passed over.
        {"false prefix in front", spl_test::Concat({junk, Bytes(700, 0), a}), false, true,
         junk.size() + 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPL_VC3::VC3StreamDescriptor d;
        EXPECT_EQ(d.Detect(c.stream.data(), c.stream.size(), c.strict), c.detected);
        if (c.detected) {
            EXPECT_EQ(d.GetFirstFrame(), c.stream.data() + c.firstAt);
        }
    }
}

TEST(VC3Fixtures, SameFramesInAnyChunking)
{
    // The three fixtures back to back: each frame is passed over by its own
    // length.
    const Bytes stream = spl_test::Concat({spl_test::ReadFixture(kVC3Fixtures[0].file),
                                           spl_test::ReadFixture(kVC3Fixtures[1].file),
                                           spl_test::ReadFixture(kVC3Fixtures[2].file)});
    std::vector<std::uint64_t> expected;
    std::vector<const VC3Fixture*> frames;
    std::uint64_t at = 0;
    // Frames start at 0, 188416, 376832 and 458752, and the stream ends at 540672. The ID changes
    // after the first frame: the stream parser must accept that, although the descriptor refuses
    // the same pair.
    for (const VC3Fixture& f : kVC3Fixtures) {
        for (std::uint32_t i = 0; i < f.frames; ++i) {
            expected.push_back(at);
            frames.push_back(&f);
            at += f.frameLength;
        }
    }
    ASSERT_EQ(at, stream.size());
    // Chunks of 1 and 188 bytes spread each header over several calls. With 65536 the headers
    // arrive whole, but each frame body is still split.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        // A new processor for each chunk size, so that no buffered bytes or stream position carry
        // over.
        VC3Processor processor;
        FrameRecorder rec;
        processor.GetStream().Subscribe(&rec);
        spl_test::FeedInChunks(processor, stream, chunk);
        EXPECT_EQ(rec.positions, expected);
        ASSERT_EQ(rec.headers.size(), frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            ExpectFixtureHeader(*frames[i], rec.headers[i]);
    }
}
