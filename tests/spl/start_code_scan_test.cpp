// The start-code scanners that skip ahead to their prefilter byte find
// exactly the positions that a byte-by-byte scan with the same IsStartCode
// finds: over every fixture, over windows of many sizes cut at random
// places, and over noise dense in the prefilter byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "spl/aes/aes_parser.h"
#include "spl/dv/dv_parser.h"
#include "spl/format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/h264/h264_parser.h"
#include "spl/h264/h264_parser_consumer.h"
#include "spl/h264/h264_stream.h"
#include "spl/j2k/j2k_parser.h"
#include "spl/jpegxs/jpegxs_parser.h"
#include "spl/vc3/vc3_parser.h"
#include "spl/ves/ves_parser.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same scanner without a prefilter: every byte is a candidate.
template <typename P>
class ByteByByte : public SPL::BaseParserSimple {
public:
    ByteByByte() : SPL::BaseParserSimple(P().GetStartCodeLength()) {}
    bool IsStartCode(const std::uint8_t* candidate) const override { return m_real.IsStartCode(candidate); }

private:
    P m_real;
};

// Every position FindNext reports, stepping one byte past each, and where the
// failed last scan left the position.
template <typename Scanner>
std::vector<std::uint64_t> Scan(const std::uint8_t* data, std::size_t length)
{
    Scanner s;
    s.SetBuffer(data, length);
    std::vector<std::uint64_t> found;
    while (const std::uint8_t* unit = s.FindNext()) {
        found.push_back(static_cast<std::uint64_t>(unit - data));
        s.Skip(1);
    }
    found.push_back(static_cast<std::uint64_t>(s.GetPosition()));
    return found;
}

template <typename P>
void ExpectSameScan(const Bytes& data, const std::string& what)
{
    ASSERT_GE(P().GetPrefilterByte(), 0) << what;
    std::mt19937 random(12345);
    EXPECT_EQ(Scan<P>(data.data(), data.size()), Scan<ByteByByte<P>>(data.data(), data.size())) << what;
    for (std::size_t window : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{9},
                               std::size_t{188}, std::size_t{65536}}) {
        for (int i = 0; i < 40 && !data.empty(); ++i) {
            const std::size_t start = random() % data.size();
            const std::size_t length = std::min(window, data.size() - start);
            // An exact heap copy, so that a read past the window is reported.
            const Bytes copy(data.begin() + static_cast<std::ptrdiff_t>(start),
                             data.begin() + static_cast<std::ptrdiff_t>(start + length));
            ASSERT_EQ(Scan<P>(copy.data(), copy.size()), Scan<ByteByByte<P>>(copy.data(), copy.size()))
                << what << " window " << window << " at " << start;
        }
    }
}

// Random bytes, half of them the prefilter byte, with start-code-like runs.
Bytes Noise(std::uint8_t prefilter, std::size_t size)
{
    std::mt19937 random(7);
    Bytes out(size);
    for (auto& b : out)
        b = (random() & 1) ? prefilter : static_cast<std::uint8_t>(random() & 3);
    return out;
}

// Random bytes, most of them a format's first two start-code bytes, so that
// every mix of a matching and a differing second byte occurs.
Bytes PairNoise(std::uint8_t first, std::uint8_t second, std::size_t size)
{
    std::mt19937 random(11);
    Bytes out(size);
    for (auto& b : out) {
        const unsigned pick = random() % 8;
        b = pick < 3 ? first : pick < 6 ? second : static_cast<std::uint8_t>(random());
    }
    return out;
}

}  // namespace

TEST(StartCodeScan, PrefilteredScannersFindWhatTheByteScanFinds)
{
    const char* h264[] = {"h264/high_1080p25_bframes.h264", "h264/avci100_1080i_head.h264",
                          "h264/main_360p2997_hrd_sei.h264", "h264/black_64x64_2000frames.h264"};
    for (const char* f : h264)
        ExpectSameScan<SPL_H264::H264Parser>(spl_test::ReadFixture(f), f);
    const char* m2v[] = {"mpeg2/m2v_1080i25_420_open.m2v", "mpeg2/m2v_576i25_422_intra.m2v"};
    for (const char* f : m2v)
        ExpectSameScan<SPL_VES::VESParser>(spl_test::ReadFixture(f), f);
    ExpectSameScan<SPL_DV::DVParser>(spl_test::ReadFixture("dv/dv25_576i25.dv"), "dv");
    ExpectSameScan<SPL_VC3::VC3Parser>(spl_test::ReadFixture("vc3/vc3_1280x720_cid1274.dnxhd"), "vc3");
    ExpectSameScan<SPL_J2K::J2kParser>(spl_test::ReadFixture("j2k/j2k_2048x1080_yuv422p10.j2c"), "j2k");

    ExpectSameScan<SPL_AES::AESParser>(spl_test::ReadFixture("mpa/mp3_44k1_stereo_128k.mp3"), "mp3");

    ExpectSameScan<SPL_H264::H264Parser>(Noise(0x00, 5000), "H.264 noise");
    ExpectSameScan<SPL_AES::AESParser>(Noise(0xFF, 5000), "MPEG audio noise");
    ExpectSameScan<SPL_VES::VESParser>(Noise(0x00, 5000), "MPEG video noise");
    ExpectSameScan<SPL_DV::DVParser>(Noise(0x1F, 5000), "DV noise");
    ExpectSameScan<SPL_J2K::J2kParser>(Noise(0xFF, 5000), "JPEG 2000 noise");
    ExpectSameScan<SPL_JPEGXS::JPEGXSEParser>(Noise(0xFF, 5000), "JPEG XS noise");
    ExpectSameScan<SPL_JPEGXS::JPEGXSParser>(Noise(0x00, 5000), "jxes noise");

    // Scanners that also pass over candidates by their second byte.
    ExpectSameScan<SPL_H264::H264Parser>(PairNoise(0x00, 0x01, 5000), "H.264 pair noise");
    ExpectSameScan<SPL_VES::VESParser>(PairNoise(0x00, 0x01, 5000), "MPEG video pair noise");
    ExpectSameScan<SPL_VC3::VC3Parser>(PairNoise(0x00, 0x02, 5000), "VC-3 pair noise");
    ExpectSameScan<SPL_DV::DVParser>(PairNoise(0x1F, 0x07, 5000), "DV pair noise");
    ExpectSameScan<SPL_J2K::J2kParser>(PairNoise(0xFF, 0x4F, 5000), "JPEG 2000 pair noise");
    ExpectSameScan<SPL_JPEGXS::JPEGXSEParser>(PairNoise(0xFF, 0x10, 5000), "JPEG XS pair noise");
    // Zero pairs before third bytes on both sides of each format's largest.
    ExpectSameScan<SPL_H264::H264Parser>(PairNoise(0x00, 0x02, 5000), "H.264 zero pairs before 02");
    ExpectSameScan<SPL_VC3::VC3Parser>(PairNoise(0x00, 0x0A, 5000), "VC-3 zero pairs before 0A");
    ExpectSameScan<SPL_JPEGXS::JPEGXSParser>(PairNoise(0x00, 0x1E, 5000), "jxes zero pairs");
    // Runs of the prefilter byte of every length, with start codes and other
    // bytes after them (zero padding of intra streams, FF fill).
    Bytes runs;
    for (std::size_t n = 1; n < 40; ++n) {
        runs.insert(runs.end(), n, 0x00);
        runs.push_back(static_cast<std::uint8_t>(n % 3));
        runs.push_back(static_cast<std::uint8_t>(0x10 + n));
    }
    ExpectSameScan<SPL_H264::H264Parser>(runs, "H.264 zero runs");
    ExpectSameScan<SPL_VES::VESParser>(runs, "MPEG video zero runs");
    ExpectSameScan<SPL_VC3::VC3Parser>(runs, "VC-3 zero runs");
    ExpectSameScan<SPL_JPEGXS::JPEGXSParser>(runs, "jxes zero runs");
    for (auto& b : runs)
        b = b == 0x00 ? 0xFF : b == 0x01 ? 0xF3 : b;
    ExpectSameScan<SPL_AES::AESParser>(runs, "MPEG audio FF runs");
    ExpectSameScan<SPL_J2K::J2kParser>(runs, "JPEG 2000 FF runs");
}

namespace {

// What a stream tells its listeners: the kind of each event, where its unit
// starts and how long it is.
struct Told {
    std::string kind;
    std::uint64_t position;
    std::uint64_t size;
    bool operator==(const Told& o) const { return kind == o.kind && position == o.position && size == o.size; }
};

class Listener : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        SPL::BaseEvent* e = source->GetEvent();
        if (e != nullptr)
            told.push_back({typeid(*e).name(), e->GetPosition(), e->GetSize()});
    }
    std::vector<Told> told;
};

// Feeds a stream as the input pipeline does, in pieces whose sizes `next`
// chooses, and returns what the stream told.
template <typename Processor>
std::vector<Told> Units(const Bytes& stream, const std::function<std::size_t()>& next)
{
    Processor processor;
    Listener listener;
    processor.GetStream().Subscribe(&listener);
    Bytes pending;
    std::uint64_t position = 0;
    for (std::size_t offset = 0; offset < stream.size();) {
        const std::size_t n = std::min(std::max<std::size_t>(next(), 1), stream.size() - offset);
        pending.insert(pending.end(), stream.begin() + static_cast<std::ptrdiff_t>(offset),
                       stream.begin() + static_cast<std::ptrdiff_t>(offset + n));
        offset += n;
        const Bytes window(pending);  // exactly sized: a read past it is reported
        processor.Process(position, window.data(), window.size(), 0);
        const std::uint64_t consumed = std::min<std::uint64_t>(processor.GetConsumedBytes(), pending.size());
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
        position += consumed;
    }
    processor.GetStream().Unsubscribe(&listener);
    return listener.told;
}

// A format's processor with its prefiltered parser against the same
// processor scanning byte by byte, at pieces of 1 (over the first 6,000
// bytes: a piece at a time costs a rescan of the waiting unit), 188 and
// 65,536 bytes and at random split points.
template <typename P, typename Consumer, typename Stream>
void ExpectSameUnits(const Bytes& data, const std::string& what)
{
    using Prefiltered = SPL::ParserProcessor<P, Consumer, Stream>;
    using Plain = SPL::ParserProcessor<ByteByByte<P>, Consumer, Stream>;
    const Bytes head(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(data.size(), 6000)));
    const std::vector<Told> whole = Units<Plain>(data, [&] { return data.size(); });
    EXPECT_FALSE(whole.empty()) << what << ": the fixture gives units";
    EXPECT_EQ(Units<Prefiltered>(head, [] { return 1; }), Units<Plain>(head, [] { return 1; })) << what << " 1";
    for (std::size_t piece : {std::size_t{188}, std::size_t{65536}})
        EXPECT_EQ(Units<Prefiltered>(data, [=] { return piece; }), Units<Plain>(data, [=] { return piece; }))
            << what << " " << piece;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 a(seed), b(seed);
        EXPECT_EQ(Units<Prefiltered>(data, [&] { return 1 + a() % 9000; }),
                  Units<Plain>(data, [&] { return 1 + b() % 9000; }))
            << what << " random split points, seed " << seed;
    }
}

}  // namespace

TEST(StartCodeScan, PrefilteredProcessorsGiveTheUnitsOfTheByteScanInEveryChunking)
{
    for (const char* f : {"h264/high_1080p25_bframes.h264", "h264/avci100_1080i_head.h264",
                          "h264/main_360p2997_hrd_sei.h264", "h264/black_64x64_2000frames.h264"})
        ExpectSameUnits<SPL_H264::H264Parser, SPL_H264::H264ParserConsumer, SPL_H264::H264Stream>(
            spl_test::ReadFixture(f), f);
    for (const char* f : {"mpeg2/m2v_1080i25_420_open.m2v", "mpeg2/m2v_576i25_422_intra.m2v"})
        ExpectSameUnits<SPL_VES::VESParser, SPL_VES::VESParserConsumer, SPL_VES::VESStream>(
            spl_test::ReadFixture(f), f);
    ExpectSameUnits<SPL_DV::DVParser, SPL_DV::DVParserConsumer, SPL_DV::DVStream>(
        spl_test::ReadFixture("dv/dv25_576i25.dv"), "dv");
    ExpectSameUnits<SPL_VC3::VC3Parser, SPL_VC3::VC3ParserConsumer, SPL_VC3::VC3Stream>(
        spl_test::ReadFixture("vc3/vc3_1280x720_cid1274.dnxhd"), "vc3");
    ExpectSameUnits<SPL_J2K::J2kParser, SPL_J2K::J2kParserConsumer, SPL_J2K::J2kStream>(
        spl_test::ReadFixture("j2k/j2k_2048x1080_yuv422p10.j2c"), "j2k");
    ExpectSameUnits<SPL_AES::AESParser, SPL_AES::AESParserConsumer, SPL_AES::AESStream>(
        spl_test::ReadFixture("mpa/mp3_44k1_stereo_128k.mp3"), "mp3");
}
