/*
 * Checks the JPEG 2000 SIZ parser, the stream descriptor and chunked parsing against codestreams
 * built byte by byte and against encoded fixtures. MakeCodestream turns a SizSpec into bytes, so a
 * case can edit one field of a form that otherwise parses. Header tests hand such bytes straight
 * to J2kHdrSIZ, and descriptor tests join several codestreams into one buffer. Chunking tests feed
 * a processor in pieces while a subscribed SizRecorder collects positions and header copies. The
 * fixture tests share ExpectFixtureSiz, which holds both ways of reading a file to the same table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/j2k/j2k_parser.h"
#include "spl/j2k/j2k_stream_descriptor.h"

using Bytes = std::vector<std::uint8_t>;
using SPL_J2K::J2kComponentSize;
using SPL_J2K::J2kHdrSIZ;
using J2kProcessor =
    SPL::ParserProcessor<SPL_J2K::J2kParser, SPL_J2K::J2kParserConsumer, SPL_J2K::J2kStream>;

namespace {

// The defaults describe a valid picture of one tile with three components, so Lsiz comes to 38 + 3
// x 3 = 47. Setting lsiz or csiz changes only the number written, not the component bytes behind
// it, which lets a header contradict its own content.
struct SizSpec {
    std::uint16_t rsiz = 0;
    std::uint32_t xsiz = 1920, ysiz = 1080;
    std::uint32_t xtsiz = 1920, ytsiz = 1080;
    std::vector<J2kComponentSize> components = {{7, 1, 1}, {7, 2, 1}, {7, 2, 1}};
    int lsiz = -1;  // -1: 38 + 3 x components
    int csiz = -1;  // -1: the number of components
};

// SOC, the SIZ segment that SizSpec describes, then a COD marker stub.
Bytes MakeCodestream(const SizSpec& s, std::size_t padTo = 0)
{
    // Offsets the cases rely on: SOC at 0, the SIZ marker at 2, Lsiz at 4, Rsiz at 6, eight 32-bit
    // values from 8, Csiz at 40 and three bytes per component from 42. One component ends the
    // segment at byte 45, three end it at 51.
    Bytes b = {0xFF, 0x4F, 0xFF, 0x51};
    const std::size_t n = s.components.size();
    spl_test::PutU16(b, s.lsiz >= 0 ? unsigned(s.lsiz) : unsigned(38 + 3 * n));
    spl_test::PutU16(b, s.rsiz);
    for (std::uint32_t v : {s.xsiz, s.ysiz, 0u, 0u, s.xtsiz, s.ytsiz, 0u, 0u})
        spl_test::PutU32(b, v);
    spl_test::PutU16(b, s.csiz >= 0 ? unsigned(s.csiz) : unsigned(n));
    for (const auto& c : s.components)
        b.insert(b.end(), {c.Ssiz, c.XRsiz, c.YRsiz});
    b.insert(b.end(), {0xFF, 0x52, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x05, 0x04, 0x04, 0x00});
    // Padding only lengthens: a padTo below the built size leaves the bytes alone. The filler
    // holds no 0xFF, so it cannot be taken for a marker.
    if (b.size() < padTo)
        b.resize(padTo, 0x11);
    return b;
}

using spl_test::Outcome;
using spl_test::ParseOutcome;

// Records every codestream header the stream reports.
class SizRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = dynamic_cast<SPL::StreamState<SPL_J2K::E_J2kStreamState>*>(source);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetState(), SPL_J2K::J2K_STATE_SIZ);
        auto* ev = dynamic_cast<SPL::BaseEventParser<J2kHdrSIZ>*>(source->GetEvent());
        ASSERT_NE(ev, nullptr);
        positions.push_back(ev->GetPosition());
        // Copied, so the header can still be checked after feeding has ended, whatever becomes of
        // the event.
        headers.push_back(*ev->GetHeader());
    }
    std::vector<std::uint64_t> positions;
    std::vector<J2kHdrSIZ> headers;
};

}  // namespace

TEST(J2kHdrSIZ, ParseOutcomes)
{
    const Bytes three = MakeCodestream({});
    SizSpec one;
    one.components = {{7, 1, 1}};
    const Bytes single = MakeCodestream(one);
    struct Case {
        const char* name;
        SizSpec form;
        std::size_t length;  // 0: the whole codestream
        Outcome expected;
    };
    // Starts from a fresh default each time, so a case differs from an accepted codestream only in
    // what its edit touches.
    auto with = [](auto edit) {
        SizSpec s;
        edit(s);
        return s;
    };
    // Too little data and wrong data must stay apart: the first asks for more, the second is
    // refused. A single component fills 4 + 41 = 45 bytes, so a cut at 41 falls inside Csiz. The
    // Lsiz and Csiz cases break the rule Lsiz = 38 + 3 x Csiz; Csiz 4, for example, would need 50
    // where the segment states 47.
    const Case cases[] = {
        {"single component, Lsiz 41", one, 0, Outcome::Valid},
        {"41 bytes", one, 41, Outcome::NeedMoreData},
        {"segment of 45 bytes complete", one, 45, Outcome::Valid},
        // The segment ends at byte 4 + Lsiz = 51; a cut one is not parsed
        // from invented bytes.
        {"segment cut one byte short", {}, 50, Outcome::NeedMoreData},
        {"segment exactly present", {}, 51, Outcome::Valid},
        {"Rsiz 0x0305", with([](SizSpec& s) { s.rsiz = 0x0305; }), 0, Outcome::Invalid},
        {"Rsiz 0x0306", with([](SizSpec& s) { s.rsiz = 0x0306; }), 0, Outcome::Valid},
        {"Rsiz 0x04A0", with([](SizSpec& s) { s.rsiz = 0x04A0; }), 0, Outcome::Invalid},
        {"Rsiz 0x0499", with([](SizSpec& s) { s.rsiz = 0x0499; }), 0, Outcome::Valid},
        {"Rsiz 0x0008", with([](SizSpec& s) { s.rsiz = 0x0008; }), 0, Outcome::Invalid},
        {"Rsiz 0x010B", with([](SizSpec& s) { s.rsiz = 0x010B; }), 0, Outcome::Valid},
        {"Rsiz 0x8000", with([](SizSpec& s) { s.rsiz = 0x8000; }), 0, Outcome::Invalid},
        {"Rsiz 0x8001", with([](SizSpec& s) { s.rsiz = 0x8001; }), 0, Outcome::Valid},
        {"Rsiz 0x7001", with([](SizSpec& s) { s.rsiz = 0x7001; }), 0, Outcome::Invalid},
        {"Xsiz 0", with([](SizSpec& s) { s.xsiz = 0; }), 0, Outcome::Invalid},
        {"YTsiz 0", with([](SizSpec& s) { s.ytsiz = 0; }), 0, Outcome::Invalid},
        {"Lsiz 40", with([](SizSpec& s) { s.lsiz = 40; }), 0, Outcome::Invalid},
        {"Csiz 0", with([](SizSpec& s) { s.csiz = 0; }), 0, Outcome::Invalid},
        {"Csiz beyond the segment", with([](SizSpec& s) { s.csiz = 4; }), 0, Outcome::Invalid},
        {"component 0 XRsiz 0",
         with([](SizSpec& s) { s.components[0].XRsiz = 0; }), 0, Outcome::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = MakeCodestream(c.form);
        J2kHdrSIZ siz;
        EXPECT_EQ(ParseOutcome(siz, b, c.length ? c.length : b.size()), c.expected);
    }

    // Byte 3 is the low half of the SIZ marker. 0xFF52 in its place has to be refused at once,
    // since no further data could mend it.
    Bytes wrongMarker = three;
    wrongMarker[3] = 0x52;
    J2kHdrSIZ siz;
    EXPECT_EQ(ParseOutcome(siz, wrongMarker, wrongMarker.size()), Outcome::Invalid);
    EXPECT_FALSE(siz.GetSpareStatus());
}

TEST(J2kHdrSIZ, KeepsEveryComponentAndTheSubsamplingMaxima)
{
    struct Case {
        std::vector<J2kComponentSize> components;
        // 1 only when both factors of all components are 1; one larger factor in either direction
        // makes it 0.
        std::uint8_t notSubsampled;
    };
    const Case cases[] = {
        {{{9, 1, 1}, {9, 1, 1}, {9, 1, 1}}, 1},
        {{{9, 1, 1}, {9, 2, 1}, {9, 2, 1}}, 0},
        {{{9, 1, 2}, {9, 1, 1}, {9, 1, 1}}, 0},
        // More components than four: the fifth alone is sub-sampled.
        {{{7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {10, 1, 1}, {11, 1, 4}}, 0},
    };
    for (const Case& c : cases) {
        SizSpec form;
        form.components = c.components;
        const Bytes b = MakeCodestream(form);
        J2kHdrSIZ siz;
        ASSERT_TRUE(siz.Parse(b.data(), b.size()));
        EXPECT_EQ(siz.notSubsampled, c.notSubsampled);
        EXPECT_EQ(siz.Csiz, c.components.size());
        ASSERT_EQ(siz.components.size(), c.components.size());
        for (std::size_t i = 0; i < c.components.size(); ++i) {
            EXPECT_EQ(siz.components[i].Ssiz, c.components[i].Ssiz) << i;
            EXPECT_EQ(siz.components[i].XRsiz, c.components[i].XRsiz) << i;
            EXPECT_EQ(siz.components[i].YRsiz, c.components[i].YRsiz) << i;
        }
        // The single fields mirror component 0 and not the maxima: in the second case XRsiz stays
        // 1 although the other components have 2.
        EXPECT_EQ(siz.Ssiz, c.components[0].Ssiz);
        EXPECT_EQ(siz.XRsiz, c.components[0].XRsiz);
        EXPECT_EQ(siz.YRsiz, c.components[0].YRsiz);
    }

    // 300 components: the table follows Csiz, the maxima cover all of them.
    SizSpec many;
    // 300 does not fit in eight bits: a byte-wide count would wrap to 44 and miss component 299,
    // the only sub-sampled one. Lsiz becomes 38 + 900 = 938.
    many.components.assign(300, {7, 1, 1});
    many.components[299].XRsiz = 2;
    const Bytes b = MakeCodestream(many);
    J2kHdrSIZ siz;
    ASSERT_TRUE(siz.Parse(b.data(), b.size()));
    EXPECT_EQ(siz.components.size(), 300u);
    EXPECT_EQ(siz.components[299].XRsiz, 2);
    EXPECT_EQ(siz.notSubsampled, 0);
}

TEST(J2kHdrSIZ, ImageAspectRatio)
{
    struct Case {
        std::uint32_t x, y;
        std::int32_t num, den;
    };
    // The ratio is reduced by the common divisor: 1920 and 1080 share 120, which gives 16:9. 1999
    // and 1000 share none and stay as they are.
    const Case cases[] = {{1920, 1080, 16, 9}, {1440, 1080, 4, 3}, {2048, 1080, 256, 135},
                          {4096, 2160, 256, 135}, {1999, 1000, 1999, 1000}};
    for (const Case& c : cases) {
        // Only the two sizes are filled in and nothing is parsed, so the function must not depend
        // on a header that has been through Parse.
        J2kHdrSIZ siz;
        siz.Xsiz = c.x;
        siz.Ysiz = c.y;
        const Rational r = SPL_J2K::ComputeImageAspectRatio(siz);
        EXPECT_EQ(r.num, c.num) << c.x << "x" << c.y;
        EXPECT_EQ(r.den, c.den) << c.x << "x" << c.y;
    }
}

TEST(J2kStreamDescriptor, HandBuiltStreams)
{
    SizSpec a;
    SizSpec oneComponent;
    oneComponent.components = {{7, 1, 1}};
    SizSpec otherSize;
    otherSize.xsiz = otherSize.xtsiz = 1280;
    otherSize.ysiz = otherSize.ytsiz = 720;
    const Bytes first = MakeCodestream(a, 300);
    // Garbage before the first codestream is passed over.
    const Bytes lead = {0xFF, 0x4F, 0x00, 0x12, 0x34};

    struct Case {
        const char* name;
        Bytes stream;
        bool strict;
        bool detected;
    };
    // Strict detection wants a second codestream that agrees with the first in Lsiz. One component
    // gives 41 against 47 and fails; another picture size keeps 47 and passes. The lead bytes hold
    // SOC with no SIZ marker behind it, so a search for 0xFF4F alone would stop too early.
    const Case cases[] = {
        {"one codestream, mode 0", first, false, true},
        {"one codestream, mode 1", first, true, false},
        {"other component count", spl_test::Concat({first, MakeCodestream(oneComponent, 100)}),
         true, false},
        {"same Lsiz, other size", spl_test::Concat({first, MakeCodestream(otherSize, 100)}), true,
         true},
        {"garbage in front", spl_test::Concat({lead, first, first}), true, true},
        {"no codestream", Bytes(200, 0xFF), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPL_J2K::J2kStreamDescriptor d;
        EXPECT_EQ(d.Detect(c.stream.data(), c.stream.size(), c.strict), c.detected);
        EXPECT_EQ(d.IsDetected(), c.detected);
    }

    const Bytes two = spl_test::Concat({lead, first, first});
    SPL_J2K::J2kStreamDescriptor d;
    ASSERT_TRUE(d.Detect(two.data(), two.size(), true));
    // The result points into the caller's buffer, here 5 bytes in, so the buffer has to outlive
    // the use of the descriptor.
    EXPECT_EQ(d.GetFirstCodestream(), two.data() + lead.size());
    // The length runs from the first codestream to the start of the second, so it includes the
    // padding up to 300.
    EXPECT_EQ(d.GetConfigLength(), first.size());
    d.Reset();
    EXPECT_FALSE(d.IsDetected());
    EXPECT_EQ(d.GetConfig(), nullptr);
}

namespace {

// The frame sizes follow each other without gaps: their running sums are the expected positions,
// and their number decides whether strict detection can succeed.
struct J2kFixture {
    const char* file;
    std::vector<std::uint64_t> frameSizes;  // ffprobe packet sizes
    std::uint16_t rsiz;
    std::uint32_t width, height;
    std::uint8_t ssiz;  // bit depth less 1
    std::vector<std::pair<std::uint8_t, std::uint8_t>> subsampling;
};

// Values as ffprobe and opj_dump report them (tests/data/j2k/README.md).
const J2kFixture kJ2kFixtures[] = {
    {"j2k/j2k_2048x1080_yuv422p10.j2c", {10380, 10384, 10382}, 0, 2048, 1080, 9,
     {{1, 1}, {2, 1}, {2, 1}}},
    {"j2k/j2k_4096x2160_rgb24.j2c", {13263}, 0, 4096, 2160, 7, {{1, 1}, {1, 1}, {1, 1}}},
    {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c", {721, 721}, 3, 2048, 1080, 11,
     {{1, 1}, {1, 1}, {1, 1}}},
};

void ExpectFixtureSiz(const J2kFixture& f, const J2kHdrSIZ& siz)
{
    EXPECT_TRUE(siz.IsValid());
    EXPECT_EQ(siz.Rsiz, f.rsiz);
    EXPECT_EQ(siz.Xsiz, f.width);
    EXPECT_EQ(siz.Ysiz, f.height);
    // A tile as large as the picture, with all offsets zero, means a single tile.
    EXPECT_EQ(siz.XTsiz, f.width);
    EXPECT_EQ(siz.YTsiz, f.height);
    EXPECT_EQ(siz.XOsiz | siz.YOsiz | siz.XTOsiz | siz.YTOsiz, 0u);
    EXPECT_EQ(siz.Csiz, f.subsampling.size());
    EXPECT_EQ(siz.Lsiz, 38 + 3 * f.subsampling.size());
    // The loop below indexes by the table's size, so a header with fewer components must stop
    // here. The assertion leaves this helper only, not the calling test.
    ASSERT_EQ(siz.components.size(), f.subsampling.size());
    bool flat = true;
    for (std::size_t i = 0; i < f.subsampling.size(); ++i) {
        EXPECT_EQ(siz.components[i].Ssiz, f.ssiz);
        EXPECT_EQ(siz.components[i].XRsiz, f.subsampling[i].first);
        EXPECT_EQ(siz.components[i].YRsiz, f.subsampling[i].second);
        flat = flat && f.subsampling[i].first == 1 && f.subsampling[i].second == 1;
    }
    EXPECT_EQ(siz.notSubsampled, flat ? 1 : 0);
}

}  // namespace

TEST(J2kFixtures, DetectedAsTheEncoderReportsThem)
{
    for (const J2kFixture& f : kJ2kFixtures) {
        SCOPED_TRACE(f.file);
        const Bytes data = spl_test::ReadFixture(f.file);
        ASSERT_FALSE(data.empty());
        const bool several = f.frameSizes.size() > 1;
        SPL_J2K::J2kStreamDescriptor d;
        // A fixture with one codestream must fail in strict mode and pass in the other. The same
        // descriptor serves both calls, so a failed attempt must leave nothing behind that spoils
        // the next.
        EXPECT_EQ(d.Detect(data.data(), data.size(), true), several);
        ASSERT_TRUE(d.Detect(data.data(), data.size(), several));
        ExpectFixtureSiz(f, d.GetSIZ());
        EXPECT_EQ(d.GetFirstCodestream(), data.data());
        // Without a second codestream nothing marks where the first ends, and the length stays 0.
        EXPECT_EQ(d.GetConfigLength(), several ? f.frameSizes[0] : 0u);
    }
}

TEST(J2kFixtures, SameCodestreamsInAnyChunking)
{
    for (const J2kFixture& f : kJ2kFixtures) {
        const Bytes data = spl_test::ReadFixture(f.file);
        std::vector<std::uint64_t> expected;
        std::uint64_t at = 0;
        // Sizes 10380, 10384 and 10382 give the starts 0, 10380 and 20764.
        for (std::uint64_t size : f.frameSizes) {
            expected.push_back(at);
            at += size;
        }
        // Ties the table to the file: a replaced fixture fails here and not in a puzzling list of
        // positions.
        ASSERT_EQ(at, data.size());
        // One-byte chunks split each marker and field across feeds, while 65536 exceeds these
        // fixtures and delivers a file at once. The result has to be the same.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
            SCOPED_TRACE(std::string(f.file) + " chunk " + std::to_string(chunk));
            J2kProcessor processor;
            SizRecorder rec;
            // Has to come before the first feed, or the codestream at position 0 would go
            // unrecorded.
            processor.GetStream().Subscribe(&rec);
            spl_test::FeedInChunks(processor, data, chunk);
            EXPECT_EQ(rec.positions, expected);
            for (const J2kHdrSIZ& siz : rec.headers)
                ExpectFixtureSiz(f, siz);
        }
    }
}
