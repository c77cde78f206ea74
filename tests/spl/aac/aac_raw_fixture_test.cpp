// Every frame of the ffmpeg fixtures walks through AACRaw to its END element
// and ends in the frame's last byte: a wrong codebook entry, band table or
// element syntax that any frame uses breaks this.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_raw.h"
#include "spl/audio/audio_test_util.h"
#include "spl/framework/bitstream_reader.h"

namespace {

// length covers the header as well, and blocks is the real count, one more than the coded field.
struct AdtsFrame {
    std::size_t offset;
    std::size_t headerLength;
    std::size_t length;
    unsigned profile;
    unsigned frequencyIndex;
    unsigned channelConfiguration;
    unsigned blocks;
};

// Splits an ADTS stream at its frame lengths (a test-side reading of the
// fixed and variable headers, ISO/IEC 14496-3 subclause 1.A.2.2).
std::vector<AdtsFrame> SplitAdts(const std::vector<std::uint8_t>& s)
{
    std::vector<AdtsFrame> frames;
    std::size_t at = 0;
    while (at + 7 <= s.size()) {
        // Since this function returns a value, it cannot use ASSERT, which needs a void function.
        // A bad sync is reported and the split goes on.
        EXPECT_EQ(s[at], 0xFF);
        // The mask leaves out the MPEG version bit and the CRC bit, so both may vary, while the
        // sync nibble and the zero layer bits must match.
        EXPECT_EQ(s[at + 1] & 0xF6, 0xF0);
        AdtsFrame f{};
        f.offset = at;
        const bool crcAbsent = s[at + 1] & 1;
        f.headerLength = crcAbsent ? 7 : 9;
        f.profile = s[at + 2] >> 6;
        f.frequencyIndex = (s[at + 2] >> 2) & 15;
        f.channelConfiguration = ((s[at + 2] & 1) << 2) | (s[at + 3] >> 6);
        // The 13 bits are spread as 2 + 8 + 3 over three bytes. For 300 these parts are 0, 37 and
        // 4: 37 x 8 + 4 = 300.
        f.length = ((s[at + 3] & 3u) << 11) | (s[at + 4] << 3) | (s[at + 5] >> 5);
        f.blocks = (s[at + 6] & 3) + 1;
        // Also keeps the loop from standing still on a length of 0. The check behind the loop then
        // reports the bytes that were left over.
        if (f.length < f.headerLength || at + f.length > s.size())
            break;
        frames.push_back(f);
        at += f.length;
    }
    EXPECT_EQ(at, s.size());
    return frames;
}

struct FixtureCase {
    const char* file;
    std::size_t frames;  // ffprobe -show_packets
    // The ADTS profile is the audio object type minus one: 0 is Main, 1 is LC and 3 is LTP.
    unsigned profile;
};

class AacRawFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(AacRawFixture, EveryFrameWalksToEndInItsLastByte)
{
    const auto stream =
        spl_test::ReadFile(std::string(QD_TEST_DATA_DIR) + "/aac/" + GetParam().file);
    ASSERT_FALSE(stream.empty());
    const auto frames = SplitAdts(stream);
    ASSERT_EQ(frames.size(), GetParam().frames);
    // One object parses the whole stream, so whatever a frame leaves behind in it must not disturb
    // the next.
    SPL_AAC::AACRaw raw;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        ASSERT_EQ(f.profile, GetParam().profile);
        // The loop parses one raw data block per frame, so a frame with more could not end in its
        // last byte.
        ASSERT_EQ(f.blocks, 1u);
        const std::uint8_t* block = stream.data() + f.offset + f.headerLength;
        const std::size_t bytes = f.length - f.headerLength;
        SPL::BitstreamReader reader;
        reader.Init(block, bytes);
        const bool parsed = raw.Parse(reader, f.profile, f.frequencyIndex);
        EXPECT_TRUE(parsed) << "frame " << i;
        EXPECT_TRUE(raw.IsValid()) << "frame " << i;
        EXPECT_FALSE(reader.HasError()) << "frame " << i;
        const std::uint64_t end = reader.GetBitPosition();
        // Rounds the end up to whole bytes: in a block of 10 bytes, bits 73 to 80 pass, while 72
        // would mean that the last byte was never reached.
        EXPECT_EQ((end + 7) / 8, bytes) << "frame " << i << " ends at bit " << end;
        // Only byte-alignment zero bits stand behind END.
        if (end % 8 != 0) {
            // With end % 8 = 3 the mask is 0x1F, the five bits behind END. At 0 the mask would
            // cover the entire last byte, which belongs to the frame's data, hence the condition
            // above.
            const unsigned tail = block[bytes - 1] & ((1u << (8 - end % 8)) - 1);
            EXPECT_EQ(tail, 0u) << "frame " << i;
        }
        EXPECT_FALSE(raw.sbr_present);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FfmpegAdts, AacRawFixture,
    ::testing::Values(FixtureCase{"aac_lc_48k_stereo.aac", 25, 1},
                      FixtureCase{"aac_lc_44k1_51.aac", 23, 1},
                      FixtureCase{"aac_lc_48k_clicks.aac", 25, 1},
                      FixtureCase{"aac_main_pred_48k_stereo.aac", 25, 0},
                      FixtureCase{"aac_ltp_48k_stereo.aac", 25, 3},
                      FixtureCase{"aac_lc_44k1_51_pce.aac", 23, 1}),
    [](const auto& info) {
        std::string name = info.param.file;
        // Cuts the file extension off, since a test name may not contain a dot.
        return name.substr(0, name.find('.'));
    });

// The walk helper of the content test: every frame of a fixture, or its
// first frame only; returns the first frame's channel_configuration.
unsigned WalkFixture(const char* file, SPL_AAC::AACRaw& raw, bool firstOnly)
{
    const auto stream = spl_test::ReadFile(std::string(QD_TEST_DATA_DIR) + "/aac/" + file);
    const auto frames = SplitAdts(stream);
    for (const auto& f : frames) {
        SPL::BitstreamReader reader;
        reader.Init(stream.data() + f.offset + f.headerLength, f.length - f.headerLength);
        // The result is not checked here; callers look at what the walk left in raw.
        raw.Parse(reader, f.profile, f.frequencyIndex);
        if (firstOnly)
            break;
    }
    // 99 cannot be a 3-bit channel_configuration, so an empty fixture never passes for a real
    // value.
    return frames.empty() ? 99 : frames.front().channelConfiguration;
}

TEST(AacRawFixtureContent, PceAndMainFixturesCarryWhatTheirOptionsAskFor)
{
    SPL_AAC::AACRaw pce;
    // Configuration 0 means that the channel layout comes from a program config element, so the
    // first frame has to carry one; 5.1 makes 6 channels.
    EXPECT_EQ(WalkFixture("aac_lc_44k1_51_pce.aac", pce, true), 0u);
    EXPECT_TRUE(pce.program_config_element.IsValid());
    EXPECT_EQ(pce.program_config_element.ChannelCount(), 6);

    SPL_AAC::AACRaw main;
    WalkFixture("aac_main_pred_48k_stereo.aac", main, false);
    EXPECT_TRUE(main.predictor_data_seen);
    SPL_AAC::AACRaw lc;
    WalkFixture("aac_lc_48k_stereo.aac", lc, false);
    // The counterpart to the Main fixture: without this, a flag that is simply set for any stream
    // would pass.
    EXPECT_FALSE(lc.predictor_data_seen);
    EXPECT_FALSE(lc.ltp_data_seen);
}

}  // namespace
