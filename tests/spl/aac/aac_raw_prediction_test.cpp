// Prediction data in ics_info (Main profile prediction, long term
// prediction) in hand-built frames: ffmpeg decodes each frame to the
// values its bands carry, which shows the frame is laid out as the decoder
// reads it, and the walk then reaches END in the frame's last byte.
// ffmpeg's encoder writes Main prediction (the Main fixture carries it) but
// no long term prediction data, hence these frames.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_decoder_oracle.h"
#include "spl/aac/aac_raw.h"
#include "spl/aac/aac_spectrum_codebook_1.h"
#include "spl/framework/bitstream_reader.h"

namespace {

using namespace aac_oracle;

struct PredictionCase {
    const char* name;
    unsigned profile;  // ADTS profile: 0 Main, 3 LTP
    Prediction prediction;
    unsigned channels;  // 1: SCE; 2: CPE with a common window
    unsigned maxSfb;    // above 40 the prediction bits stop at 40 bands
};

// Band 0 of codebook 1 carries one quadruple per channel, the other bands
// are zero bands.
const std::vector<int> kValues[2] = {{1, 0, -1, 0}, {0, 1, 0, 0}};

BitString Quadruple(const std::vector<int>& v)
{
    const auto& c = SPL_AAC::kSpectrumCodebook1[(v[0] + 1) * 27 + (v[1] + 1) * 9 + (v[2] + 1) * 3 +
                                                (v[3] + 1)];
    BitString b;
    b.Put(c.code, c.length);
    return b;
}

std::vector<std::uint8_t> PredictionBlock(const PredictionCase& c)
{
    std::vector<Band> bands(c.maxSfb, Band{});
    bands[0] = Band{1};
    BitString w;
    if (c.channels == 1) {
        w.Put(0, 3).Put(0, 4);
        PutChannelStream(w, 200, bands, Quadruple(kValues[0]), true, c.prediction);
    } else {
        w.Put(1, 3).Put(0, 4).Put(1, 1);  // CPE, tag 0, common_window
        PutIcsInfo(w, c.maxSfb, c.prediction, 2);
        w.Put(0, 2);  // no M/S
        for (unsigned ch = 0; ch < 2; ++ch)
            PutChannelStream(w, 200, bands, Quadruple(kValues[ch]), false);
    }
    w.Put(7, 3);
    return w.Bytes();
}

std::vector<std::uint8_t> SilentPair()
{
    BitString w;
    w.Put(1, 3).Put(0, 4).Put(0, 1);
    PutChannelStream(w, 100, {}, {}, true);
    PutChannelStream(w, 100, {}, {}, true);
    w.Put(7, 3);
    return w.Bytes();
}

class AacRawPrediction : public ::testing::TestWithParam<PredictionCase> {};

TEST_P(AacRawPrediction, FfmpegDecodesTheFrameAndTheWalkEndsInItsLastByte)
{
    const PredictionCase& c = GetParam();
    const auto block = PredictionBlock(c);

    SPL_AAC::AACRaw raw;
    SPL::BitstreamReader reader;
    reader.Init(block.data(), block.size());
    EXPECT_TRUE(raw.Parse(reader, c.profile, 3));
    EXPECT_EQ((reader.GetBitPosition() + 7) / 8, block.size());
    EXPECT_EQ(raw.predictor_data_seen, c.prediction == Prediction::Main);
    EXPECT_EQ(raw.ltp_data_seen, c.prediction == Prediction::LongTerm);

    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto silent = c.channels == 1 ? SilentBlock() : SilentPair();
    std::string log;
    const auto pcm = Decode(Stream({block}, silent, c.profile, c.channels), &log);
    ASSERT_EQ(pcm.size(), 3 * kHop * c.channels) << log;
    const Projector<4> project;
    for (unsigned ch = 0; ch < c.channels; ++ch) {
        std::vector<float> channel;
        for (std::size_t i = ch; i < pcm.size(); i += c.channels)
            channel.push_back(pcm[i]);
        const auto p = project(channel, FrameStart(0));
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_NEAR(p[k], kValues[ch][k], 1e-3) << "channel " << ch << " line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AacRawPrediction,
    ::testing::Values(PredictionCase{"MainSce", 0, Prediction::Main, 1, 3},
                      PredictionCase{"MainSce45Bands", 0, Prediction::Main, 1, 45},
                      PredictionCase{"MainPair45Bands", 0, Prediction::Main, 2, 45},
                      PredictionCase{"LtpSce", 3, Prediction::LongTerm, 1, 3},
                      PredictionCase{"LtpSce45Bands", 3, Prediction::LongTerm, 1, 45},
                      PredictionCase{"LtpPair45Bands", 3, Prediction::LongTerm, 2, 45}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
