// The configuration-text parser: what top-level keys and stream sections
// set, what each failure prints and leaves behind, and the exported entry
// point around it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings_text_parser.h"
#include "qd_mux_mxf.h"

namespace {

using qd_config::ParseSettingsText;

const std::string kFile = std::string(QD_TEST_DATA_DIR) + "/h264/high_1080p25_bframes.h264";

std::string Section(const std::string& body)
{
    return "[stream]\nstream_name=" + kFile + "\n" + body;
}

// One parse into records the test owns; the array is released at the end.
struct Parse {
    mxf_m_settings settings{};
    mxf_product_info product{};
    mxf_stream_settings* streams = nullptr;
    uint32_t count = 0;
    std::ostringstream sink;
    uint32_t result = 0;

    uint32_t Run(const char* text, bool use_product = true)
    {
        result = ParseSettingsText(text, &settings, &streams, &count, use_product ? &product : nullptr, sink);
        return result;
    }
    uint32_t Run(const std::string& text, bool use_product = true) { return Run(text.c_str(), use_product); }
    ~Parse()
    {
        if (result == 0)
            mxfMuxFreeSettings(&streams);
    }
    std::string Output() const { return sink.str(); }
};

const std::string kParseError = "Error! Cannot parse configuration file: ";

// The top-level keys land in their fields, by long name, short name, word
// or number; keys not given leave the fields as they were.
TEST(SettingsTextParser, TopLevelKeysFillTheSettings)
{
    Parse p;
    std::memset(&p.settings, 0xEE, sizeof p.settings);
    p.settings.flags = MXF_MUX_FLAG_DROP_FRAME;
    ASSERT_EQ(p.Run("profile=DEFAULT\nR=FRAMERATE25\np=2\nmplex_type=TYPE_DEFAULT\ngop=12\nD=250\n"
                    "start_timecode=90000\nstart_v_duration=7\nstart_a_duration=5000000000\nfile_number=-3\n"
                    "g=true\nS=100\nG=1\nu=1\n"),
              0u)
        << p.Output();
    EXPECT_EQ(p.Output(), "");
    EXPECT_EQ(p.count, 0u);
    const mxf_m_settings& s = p.settings;
    EXPECT_EQ(+s.profile, 8u);
    EXPECT_EQ(+s.framerate, 3u);
    EXPECT_EQ(+s.operation_pattern, 2u);
    EXPECT_EQ(+s.mplex_type, 300u);
    EXPECT_EQ(+s.gop, 12u);
    EXPECT_EQ(+s.user_duration, 250u);
    EXPECT_EQ(+s.start_timecode, 90000u);
    EXPECT_EQ(+s.start_v_duration, 7u);
    EXPECT_EQ(+s.start_a_duration, 5000000000u);
    EXPECT_EQ(+s.file_number, 0xFFFFFFFDu);
    EXPECT_EQ(+s.disable_update_partitions, 1);
    EXPECT_EQ(+s.partition_limit, 100u);
    EXPECT_EQ(+s.disable_segmentation, 1);
    // u sets bit 0x20000 and keeps the others.
    EXPECT_EQ(+s.flags, MXF_MUX_FLAG_ANC_TRACK_600 | MXF_MUX_FLAG_DROP_FRAME);
    // Not given: untouched.
    EXPECT_EQ(+s.reserved_4[0], 0xEE);
    uint8_t untouched[sizeof s.package_umid];
    std::memset(untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(std::memcmp(&s.package_umid, untouched, sizeof untouched), 0);

    Parse number;
    ASSERT_EQ(number.Run("profile=8\nmplex_type=32\n"), 0u);
    EXPECT_EQ(+number.settings.profile, 8u);
    EXPECT_EQ(+number.settings.mplex_type, 32u);
}

// A null text parses nothing: 0, an empty array, count 0, settings as they
// were. So does an empty text, and unknown keys are no error.
TEST(SettingsTextParser, NullEmptyAndUnknownKeys)
{
    for (const char* text : {static_cast<const char*>(nullptr), "", "foo=1\n# comment\nbar\n"}) {
        Parse p;
        std::memset(&p.settings, 0x5A, sizeof p.settings);
        p.count = 77;
        ASSERT_EQ(p.Run(text), 0u) << (text ? text : "null");
        EXPECT_NE(p.streams, nullptr);
        EXPECT_EQ(p.count, 0u);
        mxf_m_settings same;
        std::memset(&same, 0x5A, sizeof same);
        EXPECT_EQ(std::memcmp(&p.settings, &same, sizeof same), 0);
        EXPECT_EQ(p.Output(), "");
    }
}

// Sections come out in order, each from nothing: a key of the first is 0
// in the second, audio values of a non-PCM section do not reach the next.
// The format block is chosen by media type: 52 bytes for PCM, 384 zero
// bytes for video, none for data.
TEST(SettingsTextParser, StreamSectionsYieldOneRecordEach)
{
    Parse p;
    const std::string text = Section("media_type=PCM\nbits_per_sample=24\nsamples_per_sec=48000\nchannels=2\n"
                                     "colorimetry=BT.2020\nuse_custom_values=true\ncolrefs=2,64,940\n"
                                     "s=true\ny=1\nv=true\nO=12\nactive_format_descriptor=9\ncbExtraBytes=5\n"
                                     "major_type=MPEG2Transport\nfoo=3\n") +
                             Section("t=H264\nb=16\nZ=44100\nc=6\ncolorimetry=BT.601_565\n") +
                             Section("media_type=ANC_Data\n") + Section("media_type=PCM\n");
    ASSERT_EQ(p.Run(text), 0u) << p.Output();
    ASSERT_EQ(p.count, 4u);
    const mxf_stream_settings& pcm = p.streams[0];
    EXPECT_STREQ(pcm.stream_name, kFile.c_str());
    EXPECT_EQ(+pcm.format.media_type, 201u);
    EXPECT_EQ(+pcm.format.major_type, 5u);
    EXPECT_EQ(+pcm.format.cbExtraBytes, 5);
    EXPECT_EQ(+pcm.format.pbExtraData, nullptr);
    const auto* audio = static_cast<const uint8_t*>(pcm.format.pbFormat);
    ASSERT_NE(audio, nullptr);
    uint8_t expected_audio[52] = {};
    expected_audio[2] = 2;
    expected_audio[4] = 0x80, expected_audio[5] = 0xBB;  // 48000
    expected_audio[12] = 24;
    EXPECT_EQ(std::memcmp(audio, expected_audio, sizeof expected_audio), 0);
    const mxf_input_options& o = pcm.options;
    EXPECT_EQ(+o.stream_flags, 7u);
    EXPECT_EQ(+o.origin, 12);
    EXPECT_EQ(+o.active_format_descriptor, 9);
    EXPECT_EQ(+o.transfer_characteristics, 14u);
    EXPECT_EQ(+o.color_primaries, 9u);
    EXPECT_EQ(+o.matrix_coefficients, 9u);
    EXPECT_EQ(+o.use_custom_values, 1);
    EXPECT_EQ(+o.color_range, 2u);
    EXPECT_EQ(+o.black_ref_level, 64u);
    EXPECT_EQ(+o.white_ref_level, 940u);

    const mxf_stream_settings& h264 = p.streams[1];
    EXPECT_EQ(+h264.format.media_type, 10u);
    EXPECT_EQ(+h264.format.major_type, 0u);
    EXPECT_EQ(+h264.format.cbExtraBytes, 0);
    EXPECT_EQ(+h264.options.stream_flags, 0u);
    EXPECT_EQ(+h264.options.use_custom_values, 0);
    EXPECT_EQ(+h264.options.white_ref_level, 0u);
    EXPECT_EQ(+h264.options.transfer_characteristics, 6u);
    EXPECT_EQ(+h264.options.color_primaries, 5u);
    EXPECT_EQ(+h264.options.matrix_coefficients, 5u);
    const auto* video = static_cast<const uint8_t*>(h264.format.pbFormat);
    ASSERT_NE(video, nullptr);
    const uint8_t zeros[384] = {};
    EXPECT_EQ(std::memcmp(video, zeros, sizeof zeros), 0);

    EXPECT_EQ(+p.streams[2].format.media_type, 301u);
    EXPECT_EQ(+p.streams[2].format.pbFormat, nullptr);
    // The audio values of the H.264 section did not carry over.
    const auto* audio2 = static_cast<const uint8_t*>(p.streams[3].format.pbFormat);
    ASSERT_NE(audio2, nullptr);
    EXPECT_EQ(std::memcmp(audio2, zeros, 52), 0);
    // Every record's reserved tail and unused format bytes stay zero.
    for (uint32_t i = 0; i < p.count; ++i) {
        EXPECT_EQ(std::memcmp(p.streams[i].reserved_110, zeros, sizeof p.streams[i].reserved_110), 0);
        EXPECT_EQ(std::memcmp(p.streams[i].format.reserved_16, zeros, sizeof p.streams[i].format.reserved_16), 0);
    }
}

// Audio numbers read as atoi does: leading blanks, a sign, digits; the
// rest is ignored and no digits give 0, without error.
TEST(SettingsTextParser, AudioNumbersReadAsAtoi)
{
    Parse p;
    ASSERT_EQ(p.Run(Section("media_type=PCM\nchannels=\"  8x\"\nsamples_per_sec=abc\nbits_per_sample=-4\n")), 0u)
        << p.Output();
    const auto* a = static_cast<const stream_audio_format*>(p.streams[0].format.pbFormat);
    EXPECT_EQ(+a->channels, 8);
    EXPECT_EQ(+a->samples_per_sec, 0u);
    EXPECT_EQ(+a->bits_per_sample, 0xFFFFFFFCu);
}

// The product texts are copied with their terminator up to their field
// less one; productUID is copied without terminator over the first bytes.
TEST(SettingsTextParser, ProductInformation)
{
    Parse p;
    std::memset(&p.product, 0x77, sizeof p.product);
    const std::string name31(31, 'N');
    ASSERT_EQ(p.Run("product_info_size=100\ncompany_name=" + name31 + "\nproduct_name=\"qd mux\"\n"
                    "product_version=123456789012345\nproductUID=ABC\n"),
              0u)
        << p.Output();
    EXPECT_EQ(+p.product.product_info_size, 100u);
    EXPECT_EQ(std::string(p.product.company_name), name31);
    EXPECT_STREQ(p.product.product_name, "qd mux");
    EXPECT_STREQ(p.product.product_version, "123456789012345");
    EXPECT_EQ(std::memcmp(p.product.productUID, "ABC\x77\x77", 5), 0);
}

// Each failure gives 1, its own message (if any) and then the parse error
// followed by the help text; streams_out and count_out keep their values.
TEST(SettingsTextParser, FailuresPrintAndLeaveTheOutputs)
{
    struct Case {
        std::string text;
        std::string first;  // what the output begins with
    };
    const std::string long_company = "company_name=" + std::string(32, 'C') + "\n";
    const Case cases[] = {
        {"profile=5\n", kParseError},
        {"profile=XAVC\n", kParseError},
        {"u=yes\n", "Error! Cannot set 'u', use 'true' or '1':\n" + kParseError},
        {"u=True\n", "Error! Cannot set 'u', use 'true' or '1':\n" + kParseError},
        {"g=on\n", "Error! Cannot set 'g', use 'true' or '1':\n" + kParseError},
        {"G=0\n", "Error! Cannot set 'G', use 'true' or '1':\n" + kParseError},
        {long_company, "Value for company_name must be less then 31 printable characters \r\n" + kParseError},
        {"product_name=" + std::string(32, 'P') + "\n",
         "Value for product_name must be less than 31 printable characters \r\n" + kParseError},
        {"product_version=" + std::string(16, 'V') + "\n",
         "Value for product_version must be less than 15 printable characters \r\n" + kParseError},
        {"productUID=" + std::string(16, 'U') + "\n", kParseError},
        {"gop=12x\n", kParseError},
        {"company_name=Two words\n", kParseError},  // blanks need quotes
        {Section("media_type=H264\ns=yes\n"), "Error! Cannot set 's', use 'true' or '1':\n" + kParseError},
        {Section("media_type=H264\ny=2\n"), "Error! Cannot set 'y', use 'true' or '1':\n" + kParseError},
        {Section("media_type=H264\nv=false\n"), "Error! Cannot set 'v', use 'true' or '1':\n" + kParseError},
        {Section("media_type=H264\nuse_custom_values=yes\n"),
         "Error! Cannot set option 'use_custom_values', use 'true' or '1':\n" + kParseError},
        {Section("media_type=H264\ncolrefs=2,64\n"), kParseError},
        {Section("media_type=H264\ncolrefs=2,64,940,1\n"), kParseError},
        {Section("media_type=H264\ncolrefs=2,x,940\n"), kParseError},
        {Section("media_type=H264\ncolrefs=2,64,4294967296\n"), kParseError},
        {Section("media_type=H264\ncolorimetry=bt.709\n"), kParseError},
        {Section("media_type=H264\nactive_format_descriptor=256\n"), kParseError},
        {Section(""), kParseError},  // no media type
        {Section("media_type=H264\n") + Section("major_type=PES\n"), kParseError},
        {"[stream]\nmedia_type=H264\n", kParseError},  // no stream name
        {"[stream]\nstream_name=" + kFile + ".missing\nmedia_type=H264\n", kParseError},
        {"[stream]\nstream_name=" + std::string(QD_TEST_DATA_DIR) + "\nmedia_type=H264\n", kParseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parse p;
        mxf_stream_settings sentinel{};
        p.streams = &sentinel;
        p.count = 42;
        EXPECT_EQ(p.Run(c.text), 1u);
        EXPECT_EQ(p.streams, &sentinel);
        EXPECT_EQ(p.count, 42u);
        const std::string out = p.Output();
        EXPECT_EQ(out.substr(0, c.first.size()), c.first);
        // The help text follows the error line and ends the output.
        const size_t help = out.find('\n', c.first.size());
        ASSERT_NE(help, std::string::npos);
        EXPECT_NE(out.find("Usage: ", help), std::string::npos);
        EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    }
}

// The application's own help follows a top-level error; the fields set
// before the failing key stay set.
TEST(SettingsTextParser, FailureKeepsWhatWasSet)
{
    Parse p;
    EXPECT_EQ(p.Run("gop=15\nprofile=5\n"), 1u);
    EXPECT_EQ(+p.settings.gop, 15u);
    const std::string out = p.Output();
    EXPECT_EQ(out.find(kParseError), 0u);
    EXPECT_NE(out.find("\nUsage for configuration file parser\n"), std::string::npos);
    EXPECT_NE(out.find("Multiplexer profile - a value from MXF_PROF_XX"), std::string::npos);
}

// Null records are refused without a message; a product key without a
// product record fails like a value that does not convert, and the other
// keys still work without one.
TEST(SettingsTextParser, NullArgumentsAndNullProduct)
{
    mxf_m_settings s{};
    mxf_stream_settings* streams = nullptr;
    uint32_t count = 5;
    std::ostringstream sink;
    EXPECT_EQ(ParseSettingsText("gop=1\n", nullptr, &streams, &count, nullptr, sink), 1u);
    EXPECT_EQ(ParseSettingsText("gop=1\n", &s, nullptr, &count, nullptr, sink), 1u);
    EXPECT_EQ(ParseSettingsText("gop=1\n", &s, &streams, nullptr, nullptr, sink), 1u);
    EXPECT_EQ(ParseSettingsText(nullptr, &s, &streams, nullptr, nullptr, sink), 1u);
    EXPECT_EQ(+s.gop, 0u);
    EXPECT_EQ(streams, nullptr);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(sink.str(), "");

    for (const char* key : {"product_info_size=100", "company_name=qd", "product_name=qd", "product_version=1",
                            "productUID=1"}) {
        SCOPED_TRACE(key);
        Parse p;
        EXPECT_EQ(p.Run(std::string(key) + "\n", false), 1u);
        EXPECT_EQ(p.Output().find(kParseError), 0u);
    }
    Parse without;
    EXPECT_EQ(without.Run("gop=3\n", false), 0u);
    EXPECT_EQ(+without.settings.gop, 3u);
}

// The exported function prints to standard output, and only there; with
// null records it prints nothing.
TEST(SettingsTextParser, ExportPrintsToStandardOutput)
{
    mxf_m_settings s{};
    mxf_product_info product{};
    mxf_stream_settings* streams = nullptr;
    uint32_t count = 9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mxfMuxSetSettings("u=yes\n", &s, &streams, &count, &product), 1u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Error! Cannot set 'u', use 'true' or '1':\n" + kParseError), 0u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(mxfMuxSetSettings("u=yes\n", nullptr, &streams, &count, &product), 1u);
    EXPECT_EQ(mxfMuxSetSettings(nullptr, &s, &streams, nullptr, &product), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(count, 9u);

    testing::internal::CaptureStdout();
    std::ostringstream sink;
    EXPECT_EQ(ParseSettingsText("u=yes\n", &s, &streams, &count, &product, sink), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(sink.str(), "");

    EXPECT_EQ(mxfMuxSetSettings("u=1\n", &s, &streams, &count, &product), 0u);
    EXPECT_EQ(count, 0u);
    mxfMuxFreeSettings(&streams);
}

}  // namespace

namespace {

// Malformed and random texts end with 0 or 1 and a released array, never
// with a crash or a read past the text (the sanitizers watch).
TEST(SettingsTextParser, MalformedTextsEndCleanly)
{
    std::vector<std::string> texts = {
        "[", "[stream", "[[stream]]\nmedia_type=H264\n", "[stream]\n[stream]\n", "=\n==\n=x\n", "[]\n[x]\ny=1\n",
        "[stream.sub]\nmedia_type=H264\n", "colrefs=[1,2,3\n", "profile=\"DEFAULT\n", "gop=99999999999999999999\n",
        "start_a_duration=18446744073709551616\n", std::string(100000, 'k') + "=1\n",
        "[stream]\nstream_name=" + kFile + "\nmedia_type=H264\n[default]\ngop=4\n",
    };
    uint32_t x = 12345;
    const char alphabet[] = "[]=,\"'#; \n\tabcdefgistu1_.-0";
    for (int n = 0; n < 300; ++n) {
        std::string t;
        for (int i = 0; i < 60; ++i) {
            x = x * 1103515245u + 12345u;
            t += alphabet[(x >> 16) % (sizeof alphabet - 1)];
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        Parse p;
        const uint32_t rc = p.Run(t);
        EXPECT_TRUE(rc == 0 || rc == 1) << t;
    }
}

}  // namespace
