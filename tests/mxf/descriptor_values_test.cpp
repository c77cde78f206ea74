// Values the descriptor builder derives from streams: sound block sizes,
// coding labels, AVC geometry and bit rates, component tables. Expected
// values are worked out by hand from the label layouts or come from ffprobe
// (recorded next to the fixtures and in the cases below).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_values.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"

using namespace DescriptorValues;

namespace {

// Feeds known inputs to the value functions of the descriptor builder and compares the results
// with fixed numbers. Labels are compared as dotted hex text, so a mismatch shows which byte
// differs. Stream-based cases load a fixture, let the matching detector parse it and pass the
// parsed header on to the function under test. Other cases probe the edges: missing input, unknown
// codes, 32-bit overflow and counts larger than the data behind them.
std::vector<uint8_t> Fixture(const std::string& name)
{
    // Binary mode keeps the stream bytes untouched. A file that cannot be opened gives an empty
    // vector, which then surfaces as a failed Detect in the caller.
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const uint8_t* b, size_t n = 16)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    // Each byte becomes two lower-case digits, high nibble first, with dots only between bytes:
    // 0x2B becomes 2b. A null pointer must not get here, because b is read without a check.
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += '.';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}
std::string Hex(const UL& ul) { return Hex(ul.Data()); }

TEST(DescriptorSoundValues, BlockAlignAndRateFromTheAes3Detector)
{
    // Block align is channels times bytes per sample, with 20 bits rounded up to three bytes: 24
    // bits on 8 channels gives 3 x 8 = 24, and 24 x 48000 bytes per second. With split set, one
    // channel is counted, so 24-bit stereo drops from 6 to 3.
    struct Case {
        uint32_t bits, channels, rate, split;
        uint32_t wantChannels, wantAlign, wantBps;
    } cases[] = {
        {24, 2, 48000, 0, 2, 6, 6 * 48000},  {16, 2, 48000, 0, 2, 4, 4 * 48000},
        {20, 2, 48000, 0, 2, 6, 6 * 48000},  {24, 2, 48000, 1, 1, 3, 3 * 48000},
        {24, 8, 48000, 0, 8, 24, 24 * 48000}, {16, 8, 48000, 0, 8, 16, 16 * 48000},
        {32, 2, 44100, 0, 2, 4, 4 * 44100},  // any other width counts two bytes
    };
    for (const Case& c : cases) {
        // The detector takes rate, bits, channels, while the table lists bits, channels, rate.
        SPL_QD_AES3::QD_AES3StreamDetector aes3(11, c.rate, c.bits, c.channels);
        const EssenceDetail detail = ReadEssenceDetail(&aes3);
        mux_track_info track;
        // The track keeps only the address of detail, so detail has to live until
        // ComputeSoundValues has run.
        track.essence_detail = &detail;
        track.split_audio = c.split;
        SoundValues v;
        ASSERT_EQ(ComputeSoundValues(&track, &v), 0);
        EXPECT_EQ(v.channels, c.wantChannels) << c.bits << "/" << c.channels;
        EXPECT_EQ(v.blockAlign, c.wantAlign) << c.bits << "/" << c.channels;
        EXPECT_EQ(v.avgBps, c.wantBps) << c.bits << "/" << c.channels;
        EXPECT_EQ(v.sampleRate, c.rate);
        // The width is reported unchanged even where the block align falls back to two bytes, as
        // in the 32-bit row.
        EXPECT_EQ(v.bitsPerSample, c.bits);
    }
    mux_track_info noDetector;
    SoundValues v;
    // A track without essence detail and a null track are told apart by their error codes.
    EXPECT_EQ(ComputeSoundValues(&noDetector, &v), MUX_E_NO_MEMORY);
    EXPECT_EQ(ComputeSoundValues(nullptr, &v), MUX_E_BAD_PARAMETER);
}

TEST(DescriptorCodingLabels, AvcIntraAndLongGop)
{
    // Class 100, 1920x1080 interlaced at 30000/1001; class 50, 1280x720 at
    // 50/1; class 200 progressive 1080 at 25; no class: by profile_idc.
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(122, 30000, 1920, true, 100)),
              "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.01");
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(110, 50, 1280, false, 50)),
              "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.21.09");
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(122, 25, 1920, false, 200)),
              "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.32.04");
    // Same arguments as the first case except for the rate: 24 ends the label in 00 where 30000
    // ended it in 01.
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(122, 24, 1920, true, 100)),
              "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.00");
    // With class 0 the second last byte follows profile_idc: 44 gives 50 and 77 gives 00. The
    // eighth byte changes as well, from 0d to 0a.
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(44, 25, 1920, false, 0)),
              "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.50.01");
    EXPECT_EQ(Hex(MakeAvcIntraCodingLabel(77, 25, 1920, false, 0)),
              "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.00.01");
    // Long GOP labels carry 31 where the intra labels carry 32. The next byte follows profile_idc,
    // and the value 1 falls back to 00.
    EXPECT_EQ(Hex(MakeAvcCodingLabel(122)), "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.60.01");
    EXPECT_EQ(Hex(MakeAvcCodingLabel(100)), "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.40.01");
    EXPECT_EQ(Hex(MakeAvcCodingLabel(1)), "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.00.01");
}

TEST(DescriptorCodingLabels, Mpeg2ByProfileLevelAndXdcamRate)
{
    EXPECT_EQ(Hex(Mpeg2Coding(6, 4, true)), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.04.02.00");
    EXPECT_EQ(Hex(Mpeg2Coding(6, 2, false)), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.02.03.00");
    EXPECT_EQ(Hex(Mpeg2Coding(2, 4, false)), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.03.03.00");
    EXPECT_EQ(Hex(Mpeg2Coding(2, 2, true)), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.01.10.00");
    // This pair also changes the eighth byte, to 08; the other MPEG-2 labels here have 03.
    EXPECT_EQ(Hex(Mpeg2Coding(5, 3, false)), "06.0e.2b.34.04.01.01.08.04.01.02.02.01.08.03.00");
    EXPECT_EQ(Hex(Mpeg2Coding(1, 2, true)), "06.0e.2b.34.04.01.01.03.04.01.02.02.01.01.11.00");
    EXPECT_EQ(Mpeg2ProfileAndLevel(6, 4), 0x82);
    EXPECT_EQ(Mpeg2ProfileAndLevel(6, 2), 0x85);
    // In the MPEG-2 indication byte the high nibble codes the profile and the low nibble the
    // level, and neither equals the argument: profile 2 becomes 4, profile 1 becomes 5. The 4:2:2
    // values 0x82 and 0x85 lie outside that scheme.
    EXPECT_EQ(Mpeg2ProfileAndLevel(2, 4), 0x44);
    EXPECT_EQ(Mpeg2ProfileAndLevel(1, 2), 0x58);
    EXPECT_EQ(Mpeg2ProfileAndLevel(5, 3), 0x16);
    EXPECT_EQ(Mpeg2ProfileAndLevel(7, 2), 0x8D);
    // An unknown pair does not fail but yields the default 0x46.
    EXPECT_EQ(Mpeg2ProfileAndLevel(9, 9), 0x46);

    EXPECT_EQ(Hex(Mpeg2XdcamCoding(50000000, true, 720, true, 576)),
              "06.0e.2b.34.04.01.01.03.04.01.02.02.01.04.03.00");
    EXPECT_EQ(Hex(Mpeg2XdcamCoding(25000000, false, 1920, true, 540)),
              "06.0e.2b.34.04.01.01.03.0e.06.41.02.01.04.03.01");
    EXPECT_EQ(Hex(Mpeg2XdcamCoding(17500000, true, 1920, false, 540)),
              "06.0e.2b.34.04.01.01.03.0e.06.41.02.01.03.03.01");
    EXPECT_EQ(Hex(Mpeg2XdcamCoding(12500000, false, 1440, false, 540)),
              "06.0e.2b.34.04.01.01.03.0e.06.41.02.01.05.03.01");
    // A null result means that no label fits, so the pointer itself is compared; Hex would
    // dereference it. This row differs from the 25 Mbit/s match above only in its second argument.
    EXPECT_EQ(Mpeg2XdcamCoding(25000000, true, 1920, true, 540), nullptr);
    EXPECT_EQ(Mpeg2XdcamCoding(17500000, true, 1920, true, 1080), nullptr);
    // Only the rate differs from the matching 25 Mbit/s row, so a rate in between is not rounded
    // to a neighbour.
    EXPECT_EQ(Mpeg2XdcamCoding(30000000, false, 1920, true, 540), nullptr);
}

TEST(DescriptorCodingLabels, DvVc3D10AndJpegXs)
{
    UL coding, container;
    // The rate code is written in hex but reads as decimal, 0x25 for 25. The two ULs are reused,
    // so each call must be asserted before its output is compared.
    ASSERT_TRUE(DvP2Labels(3, 0x25, &coding, &container));
    EXPECT_EQ(Hex(coding), "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.04.00");
    EXPECT_EQ(Hex(container), "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.51.02");
    ASSERT_TRUE(DvP2Labels(4, 0x60, &coding, &container));
    EXPECT_EQ(Hex(coding), "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.07.00");
    EXPECT_EQ(Hex(container), "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.62.02");
    ASSERT_TRUE(DvP2Labels(1, 0x30, &coding, &container));
    EXPECT_EQ(Hex(container), "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.01.02");
    EXPECT_FALSE(DvP2Labels(1, 0x50, &coding, &container));  // a 720-line rate code
    // Rate 0x25 is accepted with first argument 3, so here the 6 is what gets refused.
    EXPECT_FALSE(DvP2Labels(6, 0x25, &coding, &container));

    const uint8_t iec625[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                0x0D, 0x01, 0x03, 0x01, 0x02, 0x02, 0x02, 0x01};
    ASSERT_TRUE(DvCodingForContainer(iec625, &coding));
    EXPECT_EQ(Hex(coding), "06.0e.2b.34.04.01.01.01.04.01.02.02.02.01.02.00");

    const uint8_t d10[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                             0x0D, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01};
    EXPECT_EQ(D10ContainerNumber(d10), 1u);
    EXPECT_EQ(Hex(D10Coding(1)), "06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.01");
    // The DV container gives 0, the answer for a label that is not D-10; real numbers start at 1.
    EXPECT_EQ(D10ContainerNumber(iec625), 0u);

    // In both full labels the byte after 71 equals the id minus 1234: 1253 gives 19, which is
    // 0x13, and 1274 gives 40, which is 0x28.
    ASSERT_TRUE(Vc3Coding(1253, &coding));
    EXPECT_EQ(Hex(coding), "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.13.00.00");
    ASSERT_TRUE(Vc3Coding(1274, &coding));
    EXPECT_EQ(Hex(coding), "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.28.00.00");
    ASSERT_TRUE(Vc3Coding(1244, &coding));
    EXPECT_EQ(coding.GetByte(7), 0x0D);
    EXPECT_FALSE(Vc3Coding(1254, &coding));
    EXPECT_FALSE(Vc3Coding(1257, &coding));

    // A 4:2:2 profile gives sampling factors 2 and 1. The second profile below reports 0 for both,
    // so callers cannot divide by them unchecked.
    JpegXsProfileCoding xs = GetJpegXsProfileCoding(0x1500);
    EXPECT_EQ(Hex(xs.label), "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.05.00");
    EXPECT_EQ(xs.depth, 10u);
    EXPECT_EQ(xs.horizontal, 2u);
    EXPECT_EQ(xs.vertical, 1u);
    xs = GetJpegXsProfileCoding(0x3240);
    EXPECT_EQ(Hex(xs.label), "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.01.00");
    EXPECT_EQ(xs.horizontal, 0u);
    EXPECT_EQ(xs.vertical, 0u);
}

TEST(DescriptorAvcValues, GeometryAndHrdRateFromX264Streams)
{
    // Interlaced rows hold field heights: 34 map units of 16 lines are 544, and 1080 / 2 is 540.
    // The 360-line stream keeps 368 for both heights, so the visible height is not simply the
    // cropped one.
    struct Case {
        const char* file;
        uint32_t width, storedHeight, visibleHeight;
        bool interlaced;
        uint32_t depth;
    } cases[] = {
        // ffprobe: 1920x1080 progressive, coded 1088.
        {"h264/high_1080p25_bframes.h264", 1920, 1088, 1080, false, 8},
        // ffprobe: 1920x1080 MBAFF, 34 map units of 32 lines.
        {"h264/high_1080i25_mbaff_bframes.h264", 1920, 544, 540, true, 8},
        // ffprobe: 640x360, coded 368.
        {"h264/main_360p2997_hrd_sei.h264", 640, 368, 368, false, 8},
        // ffprobe: yuv422p10, 1920x1080 interlaced.
        {"h264/avci100_1080i_head.h264", 1920, 544, 540, true, 10},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Fixture(c.file);
        SPL_H264::H264StreamDescriptor d;
        ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), false)) << c.file;
        // The geometry depends on the parsed SPS alone, which Detect must have filled first.
        const AvcGeometry g = ComputeAvcGeometry(d.sps);
        EXPECT_EQ(g.width, c.width) << c.file;
        EXPECT_EQ(g.codedHeight, c.storedHeight) << c.file;
        EXPECT_EQ(g.visibleHeight, c.visibleHeight) << c.file;
        EXPECT_EQ(g.interlaced, c.interlaced) << c.file;
        EXPECT_EQ(g.depth, c.depth) << c.file;
    }

    // NAL HRD of the 360p stream: bit_rate_value_minus1 4686, scale 0, that is
    // 4687 x 64 bit/s (ffprobe and trace_headers).
    const std::vector<uint8_t> bytes = Fixture("h264/main_360p2997_hrd_sei.h264");
    SPL_H264::H264StreamDescriptor d;
    ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), false));
    // The HRD fields carry meaning only when this flag is set, so it is asserted before they are
    // read.
    ASSERT_EQ(d.sps.nal_hrd_parameters_present_flag, 1);
    EXPECT_EQ(HrdBitRate(d.sps.nal_hrd), 4687u * 64u);
}

TEST(DescriptorAvcValues, HrdRateIsSaturatedNotWrapped)
{
    SPL_H264::H264HrdParameters hrd;
    hrd.bit_rate_scale = 0;
    hrd.bit_rate_value_minus1[0] = 1562499;
    // (1562499 + 1) x 2^6 is exactly 100,000,000.
    EXPECT_EQ(HrdBitRate(hrd), 100000000u);
    // 2^26 x 2^(6 + 15) = 2^47 wraps to 0 in 32-bit arithmetic.
    hrd.bit_rate_value_minus1[0] = (1u << 26) - 1;
    hrd.bit_rate_scale = 15;
    EXPECT_EQ(HrdBitRate(hrd), 0xFFFFFFFFu);
    // value_minus1 at its top: value + 1 carries past 32 bits.
    hrd.bit_rate_value_minus1[0] = 0xFFFFFFFEu;
    hrd.bit_rate_scale = 0;
    EXPECT_EQ(HrdBitRate(hrd), 0xFFFFFFFFu);
    // Just below the limit stays exact: (2^26 - 1) x 64.
    hrd.bit_rate_value_minus1[0] = (1u << 26) - 2;
    // The product is 4,294,967,232, just 63 below the 32-bit maximum; one step more in the value
    // gives 2^32 and saturates.
    EXPECT_EQ(HrdBitRate(hrd), ((1u << 26) - 1) * 64u);

    EXPECT_EQ(AvcBitRatesFromHrd(100000000, 18).maximum, 100000000u);
    // With 18 as second argument the average is two thirds of the maximum, rounded to nearest.
    // With 1 it stays 0.
    EXPECT_EQ(AvcBitRatesFromHrd(100000000, 18).average, 66666667u);
    EXPECT_EQ(AvcBitRatesFromHrd(100000000, 1).maximum, 100000000u);
    EXPECT_EQ(AvcBitRatesFromHrd(100000000, 1).average, 0u);
    // A rate this small yields a maximum of 0.
    EXPECT_EQ(AvcBitRatesFromHrd(1023, 1).maximum, 0u);
    EXPECT_EQ(AvcBitRatesFromHrd(0xFFFFFFFFu, 18).maximum, 0xFFFFFFFFu);
    // 30000/1001 is rounded up to 30 whole frames before it is multiplied by the frame bytes and 8
    // bits.
    EXPECT_EQ(AvcIntraSonyMaximumBitRate(300, 30000, 1001), 30u * 1250304u * 8u);
    EXPECT_EQ(AvcIntraSonyMaximumBitRate(100, 25, 1), 25u * 1999872u * 8u);
}

TEST(DescriptorComponentTables, J2kCountAndJpegXsLayoutStayInBounds)
{
    // ffprobe/opj_dump: three components.
    const std::vector<uint8_t> bytes = Fixture("j2k/j2k_2048x1080_yuv422p10.j2c");
    SPL_J2K::J2kStreamDescriptor d;
    ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), false));
    EXPECT_EQ(J2kComponentCount(d.GetSIZ()), 3u);
    // Works on a copy, so the descriptor's own header keeps its true count.
    SPL_J2K::J2kHdrSIZ lying = d.GetSIZ();
    lying.Csiz = 400;  // more than the entries parsed
    EXPECT_EQ(J2kComponentCount(lying), 3u);

    uint8_t layout[16];
    uint32_t maxRef = 0;
    // The output pairs an ASCII letter with a depth: 52 0a is R at 10 bits. The deepest component
    // sets the reference, here 2^12 - 1 = 4095. Since layout starts uninitialised, the function
    // has to zero the unused tail itself.
    ASSERT_EQ(JpegXsPixelLayout({10, 0, 12, 0, 10, 0}, layout, &maxRef), 0);
    EXPECT_EQ(Hex(layout), "52.0a.47.0c.42.0a.00.00.00.00.00.00.00.00.00.00");
    EXPECT_EQ(maxRef, 4095u);
    // A fourth component is appended as A, 0x41.
    ASSERT_EQ(JpegXsPixelLayout({8, 0, 8, 0, 8, 0, 8, 0}, layout, &maxRef), 0);
    EXPECT_EQ(Hex(layout), "52.08.47.08.42.08.41.08.00.00.00.00.00.00.00.00");
    EXPECT_EQ(maxRef, 255u);
    // A depth byte past 31 would shift out of range; it counts as 16.
    ASSERT_EQ(JpegXsPixelLayout({200, 0, 8, 0, 8, 0}, layout, &maxRef), 0);
    EXPECT_EQ(maxRef, 65535u);
    // Two components, like none at all, have no layout and are refused.
    EXPECT_EQ(JpegXsPixelLayout({10, 0, 10, 0}, layout, &maxRef), MUX_E_NO_MEMORY);
    EXPECT_EQ(JpegXsPixelLayout({}, layout, &maxRef), MUX_E_NO_MEMORY);
}

}  // namespace
