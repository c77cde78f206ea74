// The AAC creators of the base parser manager: ADTS and LOAS/LATM found by
// the probe chain and by declared detection (media types 143, 140 and 142),
// with the set-up values ffprobe reports for the fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../spl/aac/aac_builders.h"
#include "api/input/parser_manager.h"
#include "pipeline_test_util.h"

using namespace pipeline_test;

namespace {

struct Manager {
    Published published;
    std::unique_ptr<CParserManager> m;
    uint32_t declared = 0;

    explicit Manager(uint32_t media_type) : declared(media_type)
    {
        qd_stream_format_t f{};
        f.media_type = media_type;
        m = std::make_unique<CParserManager>(8u << 20, 1u << 16, &published, media_type != 0 ? &f : nullptr, 1000);
    }
    int Detect(const Bytes& bytes)
    {
        WriteRing(*m, bytes.data(), bytes.size());
        return declared != 0 ? m->DetectDeclared() : m->Detect();
    }
};

}  // namespace

TEST(AacDetection, FixturesProbedAndDeclared)
{
    struct Case {
        const char* file;
        uint32_t declared;
        uint32_t media_type;
        uint32_t rate, channels;
        int64_t duration;
    };
    const Case cases[] = {
        {"aac/aac_lc_48k_stereo.aac", AAC_ADTS, AAC_ADTS, 48000, 2, 213333},
        {"aac/aac_lc_48k_stereo.aac", AAC_Generic, AAC_ADTS, 48000, 2, 213333},
        {"aac/aac_lc_44k1_51.aac", AAC_ADTS, AAC_ADTS, 44100, 6, 232199},
        {"aac/aac_lc_44k1_51_pce.aac", AAC_ADTS, AAC_ADTS, 44100, 6, 232199},
        {"aac/aac_lc_48k_stereo.latm", AAC_LATM, AAC_LATM, 48000, 2, 213333},
    };
    for (const Case& c : cases) {
        for (const bool declared : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (declared ? " declared " + std::to_string(c.declared) : " probed"));
            Manager b(declared ? c.declared : 0);
            ASSERT_EQ(b.Detect(Load(c.file)), kDetected);
            ASSERT_EQ(b.published.setups.size(), 1u);
            const init_struct& s = b.published.setups[0];
            EXPECT_EQ(s.media_type, c.media_type);
            EXPECT_EQ(s.sample_rate, c.rate);
            EXPECT_EQ(s.channels, c.channels);
            EXPECT_EQ(s.frame_duration, c.duration);
            EXPECT_EQ(s.bit_rate, 256000u);  // ffmpeg writes fullness 0x7FF: variable rate
        }
    }
}

// A constant-rate stream (fullness 0x100 in every frame): the bit rate is
// the mean frame size over the frame duration, 300 x 8 x 10^7 / 213,333.
TEST(AacDetection, ConstantRateGivesTheMeanFrameBitRate)
{
    auto frame = aac_test::EmptyFrame(3, 2, 300);
    frame[5] = static_cast<uint8_t>((frame[5] & 0xE0) | (0x100 >> 6));
    frame[6] = static_cast<uint8_t>(((0x100 & 0x3F) << 2) | (frame[6] & 3));
    Manager b(AAC_ADTS);
    ASSERT_EQ(b.Detect(aac_test::Repeat(frame, 8)), kDetected);
    ASSERT_EQ(b.published.setups.size(), 1u);
    EXPECT_EQ(b.published.setups[0].bit_rate, 300ull * 8 * 10000000 / 213333);
}

TEST(AacDetection, MpegAudioIsRefusedByBothAacProbes)
{
    for (const uint32_t type : {static_cast<uint32_t>(AAC_ADTS), static_cast<uint32_t>(AAC_LATM)}) {
        Manager b(type);
        EXPECT_EQ(b.Detect(Load("mpa/mp2_48k_stereo_192k.mp2")), kNotDetected) << type;
        EXPECT_FALSE(b.m->IsDetected());
    }
}
