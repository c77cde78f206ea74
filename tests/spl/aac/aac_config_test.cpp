// AudioSpecificConfig, program config element and raw data block walk on
// hand-built bits.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_audio_specific_config.h"
#include "spl/aac/aac_program_config_element.h"
#include "spl/aac/aac_raw.h"
#include "spl/aac/aac_sbr.h"
#include "spl/aac/aac_sbr_codebooks.h"
#include "spl/aac/aac_builders.h"
#include "spl/bit_test_util.h"
#include "spl/framework/bitstream_reader.h"

namespace {

using spl_test::BitWriter;
using aac_test::EmptySce;
using aac_test::SbrBlock;

struct AscCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint64_t lengthBits;
    bool valid;
    unsigned objectType, rate, channels, sbr, ps;
};

// GASpecificConfig of a channelConfiguration other than 0: frameLengthFlag,
// dependsOnCoreCoder, extensionFlag, all 0.
BitWriter& Ga(BitWriter& w) { return w.Put(0, 3); }

std::vector<AscCase> AscCases()
{
    std::vector<AscCase> cases;
    {
        BitWriter w;
        w.Put(2, 5).Put(3, 4).Put(2, 4);
        Ga(w).Align();
        cases.push_back({"lc_48k_stereo", w.bytes(), 0, true, 2, 48000, 2, 0, 0});
    }
    {
        BitWriter w;  // implicit SBR: the rate stays the core rate
        w.Put(5, 5).Put(6, 4).Put(1, 4).Put(3, 4).Put(2, 5);
        Ga(w).Align();
        cases.push_back({"implicit_sbr", w.bytes(), 0, true, 2, 24000, 1, 1, 0});
    }
    {
        BitWriter w;
        w.Put(29, 5).Put(6, 4).Put(1, 4).Put(3, 4).Put(2, 5);
        Ga(w).Align();
        cases.push_back({"implicit_ps", w.bytes(), 0, true, 2, 24000, 1, 1, 1});
    }
    for (unsigned aot : {31u, 8u, 0u}) {
        BitWriter w;
        w.Put(aot, 5).Put(3, 4).Put(2, 4);
        Ga(w).Align();
        cases.push_back({"refused_type", w.bytes(), 0, false, aot, 0, 0, 0, 0});
    }
    for (unsigned cfg : {7u, 11u}) {
        BitWriter w;
        w.Put(2, 5).Put(3, 4).Put(cfg, 4);
        Ga(w).Align();
        cases.push_back({"eight_channels", w.bytes(), 0, true, 2, 48000, 8, 0, 0});
    }
    {
        // channelConfiguration 0 with a PCE: front SCE + CPE, back CPE, LFE.
        BitWriter w;
        w.Put(2, 5).Put(3, 4).Put(0, 4);
        w.Put(0, 3);  // GA flags
        w.Put(0, 4).Put(1, 2).Put(3, 4).Put(2, 4).Put(0, 4).Put(1, 4).Put(1, 2).Put(0, 3).Put(0, 4);
        w.Put(0, 3);  // no mixdowns
        w.Put(0, 5).Put(0x11, 5);  // front SCE 0, front CPE 1
        w.Put(0x12, 5);            // back CPE 2
        w.Put(0, 4);               // LFE 0
        w.Align().Put(0, 8);       // comment_field_bytes
        cases.push_back({"pce_51", w.bytes(), 0, true, 2, 48000, 6, 0, 0});
    }
    {
        // Explicit signalling: 0x2B7, type 5, SBR 1, 48 kHz, 0x548, PS 1.
        BitWriter w;
        w.Put(2, 5).Put(6, 4).Put(1, 4);
        Ga(w);
        w.Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(3, 4).Put(0x548, 11).Put(1, 1);
        const std::uint64_t bits = 5 + 4 + 4 + 3 + 11 + 5 + 1 + 4 + 11 + 1;
        w.Align();
        cases.push_back({"explicit_sbr_ps", w.bytes(), bits, true, 2, 48000, 1, 1, 1});
    }
    // Sample rate 0: reserved indices 13 and 14, an explicit 0.
    for (unsigned index : {13u, 14u}) {
        BitWriter w;
        w.Put(2, 5).Put(index, 4).Put(2, 4);
        Ga(w).Align();
        cases.push_back({"reserved_rate", w.bytes(), 0, false, 2, 0, 2, 0, 0});
    }
    {
        BitWriter w;
        w.Put(2, 5).Put(15, 4).Put(0, 24).Put(2, 4);
        Ga(w).Align();
        cases.push_back({"explicit_rate_0", w.bytes(), 0, false, 2, 0, 2, 0, 0});
    }
    return cases;
}

TEST(AacAudioSpecificConfig, CasesFromTheirBits)
{
    for (const auto& c : AscCases()) {
        SPL::BitstreamReader reader;
        reader.Init(c.bytes.data(), c.bytes.size());
        SPL_AAC::AACAudioSpecificConfig asc;
        EXPECT_EQ(asc.Parse(reader, c.lengthBits), c.valid) << c.name;
        EXPECT_EQ(asc.IsValid(), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_TRUE(asc.IsInvalid()) << c.name;
            continue;
        }
        EXPECT_EQ(asc.audioObjectType, c.objectType) << c.name;
        EXPECT_EQ(asc.sample_rate, c.rate) << c.name;
        EXPECT_EQ(asc.channels, c.channels) << c.name;
        EXPECT_EQ(asc.sbrPresentFlag, c.sbr) << c.name;
        EXPECT_EQ(asc.psPresentFlag, c.ps) << c.name;
    }
}

TEST(AacAudioSpecificConfig, ExplicitSbrKeepsTheCoreRateBesideTheOutputRate)
{
    const auto cases = AscCases();
    const auto& c = cases[cases.size() - 4];
    ASSERT_STREQ(c.name, "explicit_sbr_ps");
    SPL::BitstreamReader reader;
    reader.Init(c.bytes.data(), c.bytes.size());
    SPL_AAC::AACAudioSpecificConfig asc;
    ASSERT_TRUE(asc.Parse(reader, c.lengthBits));
    EXPECT_EQ(asc.sample_rate, 48000u);
    EXPECT_EQ(asc.core_sample_rate, 24000u);
}

TEST(AacAudioSpecificConfig, TruncatedNeedsMoreData)
{
    const std::uint8_t bytes[] = {0x11};
    SPL::BitstreamReader reader;
    reader.Init(bytes, sizeof bytes);
    SPL_AAC::AACAudioSpecificConfig asc;
    EXPECT_FALSE(asc.Parse(reader, 0));
    EXPECT_TRUE(asc.NeedsMoreData());
}

TEST(AacProgramConfigElement, CommentCrossingTheEndStaysValid)
{
    BitWriter w;
    w.Put(0, 4).Put(1, 2).Put(3, 4).Put(1, 4).Put(0, 4).Put(0, 4).Put(0, 2).Put(0, 3).Put(0, 4);
    w.Put(0, 3).Put(1, 1).Put(0, 4);  // one front CPE
    w.Align().Put(40, 8).Put(0x41, 8);  // a 40-byte comment, one byte present
    SPL::BitstreamReader reader;
    reader.Init(w.bytes().data(), w.bytes().size());
    SPL_AAC::AACProgramConfigElement pce;
    EXPECT_TRUE(pce.Parse(reader, 0));
    EXPECT_TRUE(pce.IsValid());
    EXPECT_EQ(pce.ChannelCount(), 2);
    EXPECT_EQ(pce.comment_field_bytes, 40);
}

bool Walk(const std::vector<std::uint8_t>& bytes, SPL_AAC::AACRaw& raw, std::uint64_t bits = 0)
{
    SPL::BitstreamReader reader;
    reader.Init(bytes.data(), bytes.size());
    if (bits)
        reader.SkipBits(8 * bytes.size() - bits);
    return raw.Parse(reader, 1, 6);  // LC at 24 kHz: SBR at 48 kHz
}

TEST(AacRawWalk, ElementLoopEdges)
{
    SPL_AAC::AACRaw raw;
    // 3 bits or fewer: valid, nothing read.
    EXPECT_TRUE(Walk({0xFF}, raw, 3));
    EXPECT_TRUE(raw.IsValid());
    // END-less: an element, then fewer than 4 bits.
    {
        BitWriter w;
        EmptySce(w);
        w.Align();
        EXPECT_TRUE(Walk(w.bytes(), raw));
    }
    // A coupling channel element is invalid.
    EXPECT_FALSE(Walk(BitWriter().Put(2, 3).Put(0, 13).bytes(), raw));
    EXPECT_TRUE(raw.IsInvalid());
    // Fill with count 15 and esc_count 200: 214 bytes passed over.
    {
        BitWriter w;
        EmptySce(w);
        w.Put(6, 3).Put(15, 4).Put(200, 8).Put(13, 4);
        for (int i = 0; i < 213; ++i)
            w.Put(0xAA, 8);
        w.Put(0, 4).Put(7, 3).Align();
        EXPECT_TRUE(Walk(w.bytes(), raw));
        EXPECT_FALSE(raw.sbr_present);
    }
}

TEST(AacRawWalk, SbrFillBehindASingleChannelFindsParametricStereo)
{
    SPL_AAC::AACRaw raw;
    ASSERT_TRUE(Walk(SbrBlock(0), raw));
    EXPECT_TRUE(raw.sbr_present);
    EXPECT_TRUE(raw.ps_present);
    EXPECT_TRUE(raw.GetSbrState().headerValid);
}

TEST(AacRawWalk, SbrFillAfterLfeOrFirstIsPassedOver)
{
    for (unsigned lead : {3u, 7u}) {
        SPL_AAC::AACRaw raw;
        ASSERT_TRUE(Walk(SbrBlock(lead), raw)) << lead;
        EXPECT_FALSE(raw.sbr_present) << lead;
        EXPECT_FALSE(raw.ps_present) << lead;
    }
}

TEST(AacRawWalk, GridsOfMoreThanFiveEnvelopesStopTheSbrData)
{
    // FIXFIX with 8 envelopes and VARVAR with 7 would overrun the five
    // envelope slots per channel: the SBR data stops, PS stays unfound.
    for (unsigned frameClass : {0u, 3u}) {
        SPL_AAC::AACRaw raw;
        ASSERT_TRUE(Walk(SbrBlock(0, 3, frameClass), raw)) << frameClass;
        EXPECT_TRUE(raw.sbr_present) << frameClass;
        EXPECT_FALSE(raw.ps_present) << frameClass;
    }
}

TEST(AacSbrPayload, CoupledPairReadsTheBalanceCodebooksForItsSecondChannel)
{
    // A channel pair with coupling: channel 1's envelope and noise codewords
    // are balance codewords ("10" is delta +1 in t_huffman_env_bal_3_0dB and
    // delta -1 in t_huffman_noise_bal_3_0dB; both are 13 bits or more in the
    // level books). Read with the wrong books the PS extension is missed.
    BitWriter b;
    b.Put(0, 4).Put(1, 1);                          // pad, bs_header_flag
    b.Put(1, 1).Put(5, 4).Put(14, 4).Put(0, 3);     // amp_res 1 (3.0 dB)
    b.Put(0, 2).Put(1, 1).Put(0, 1).Put(2, 2).Put(1, 1).Put(0, 2);
    b.Put(0, 1).Put(1, 1);                          // bs_data_extra, bs_coupling
    b.Put(0, 2).Put(1, 2).Put(0, 1);                // FIXFIX, 2 envelopes
    b.Put(3, 2).Put(3, 2);                          // dtdf(0): time, time
    b.Put(3, 2).Put(3, 2);                          // dtdf(1)
    b.Put(0, 2);                                    // invf
    b.Put(0, 10);                                   // envelope(0): 10 x "0"
    b.Put(0, 2);                                    // noise(0): 2 x "0"
    for (int i = 0; i < 10; ++i)
        b.Put(2, 2);                                // envelope(1): balance "10"
    b.Put(2, 2).Put(2, 2);                          // noise(1): balance "10"
    b.Put(0, 2);                                    // no harmonics
    b.Put(1, 1).Put(1, 4).Put(2, 2).Put(0, 6);      // extended data: PS
    b.Align();
    SPL_AAC::AACSbrState state;
    SPL_AAC::AACSbrPayload payload;
    payload.elementKind = 1;
    payload.byteCount = static_cast<std::uint32_t>(b.bytes().size());
    payload.bytes = b.bytes().data();
    EXPECT_TRUE(SPL_AAC::ParseSbrPayload(state, payload, 48000));
    EXPECT_TRUE(state.headerValid);
    EXPECT_EQ(state.bs_num_env[1], 2);
    EXPECT_TRUE(state.psFound);
}

TEST(AacSbrPayload, EveryEnvelopeBookReachesTheParametricStereoExtension)
{
    // Header as in SbrBlock (NHigh 10, NLow 5, NQ 1) with the given
    // amp_res; one FIXFIX envelope (which turns amp_res to 0) or two. Each
    // channel's envelopes hold codewords of delta +1 from the book the case
    // names, coded in time (one per band) or in frequency (a start value,
    // then one per further band); the noise floor is a start value. Only
    // when every codeword is read in full does the parse meet the PS
    // extension behind them.
    struct Case {
        const char* book;
        bool pair;
        unsigned amp, envelopesCode, df0, df1;
        const SPL_AAC::HuffmanCode* first;
        const SPL_AAC::HuffmanCode* second;  // balance book of a coupled pair
        unsigned startFirst, startSecond;
    };
    using namespace SPL_AAC;
    const Case cases[] = {
        {"f_huffman_env_1_5dB", false, 1, 0, 0, 0, &kSbrFHuffmanEnv15dB[61], nullptr, 7, 0},
        {"t_huffman_env_bal_1_5dB", true, 1, 0, 1, 1, &kSbrTHuffmanEnv15dB[61], &kSbrTHuffmanEnvBal15dB[25], 7, 6},
        {"f_huffman_env_bal_1_5dB", true, 1, 0, 0, 0, &kSbrFHuffmanEnv15dB[61], &kSbrFHuffmanEnvBal15dB[25], 7, 6},
        {"f_huffman_env_bal_3_0dB", true, 1, 1, 0, 0, &kSbrFHuffmanEnv30dB[32], &kSbrFHuffmanEnvBal30dB[13], 6, 5},
        {"t_huffman_env_bal_3_0dB", true, 1, 1, 1, 1, &kSbrTHuffmanEnv30dB[32], &kSbrTHuffmanEnvBal30dB[13], 6, 5},
    };
    for (const Case& c : cases) {
        const unsigned envelopes = 1u << c.envelopesCode;
        BitWriter b;
        b.Put(0, 4).Put(1, 1);
        b.Put(c.amp, 1).Put(5, 4).Put(14, 4).Put(0, 3);
        b.Put(0, 2).Put(1, 1).Put(0, 1).Put(2, 2).Put(1, 1).Put(0, 2);
        b.Put(0, 1);
        if (c.pair)
            b.Put(1, 1);  // bs_coupling
        b.Put(0, 2).Put(c.envelopesCode, 2).Put(0, 1);  // FIXFIX, freq_res 0
        const unsigned channels = c.pair ? 2 : 1;
        for (unsigned ch = 0; ch < channels; ++ch) {
            for (unsigned e = 0; e < envelopes; ++e)
                b.Put(ch == 0 ? c.df0 : c.df1, 1);
            b.Put(0, envelopes > 1 ? 2 : 1);  // noise floors in frequency
        }
        b.Put(0, 2);  // invf
        for (unsigned ch = 0; ch < channels; ++ch) {
            const HuffmanCode& code = ch == 0 ? *c.first : *c.second;
            const bool time = (ch == 0 ? c.df0 : c.df1) != 0;
            for (unsigned e = 0; e < envelopes; ++e) {
                if (!time)
                    b.Put(10, ch == 0 ? c.startFirst : c.startSecond);
                for (int band = time ? 0 : 1; band < 5; ++band)
                    b.Put(code.code, code.length);
            }
            for (unsigned n = 0; n < (envelopes > 1 ? 2u : 1u); ++n)
                b.Put(10, 5);
        }
        b.Put(0, channels);                         // no harmonics
        b.Put(1, 1).Put(1, 4).Put(2, 2).Put(0, 6);  // extended data: PS
        b.Align();
        SPL_AAC::AACSbrState state;
        SPL_AAC::AACSbrPayload payload;
        payload.elementKind = c.pair ? 1 : 0;
        payload.byteCount = static_cast<std::uint32_t>(b.bytes().size());
        payload.bytes = b.bytes().data();
        EXPECT_TRUE(SPL_AAC::ParseSbrPayload(state, payload, 48000)) << c.book;
        EXPECT_TRUE(state.psFound) << c.book;
    }
}

TEST(AacSbrPayload, WithoutHeaderNothingIsRead)
{
    // Header flag 0 in a frame with no header: PS stays as it was, even with
    // bits that would read as a PS extension.
    const std::uint8_t bytes[] = {0x00, 0x7F, 0xFF, 0xFF};
    SPL_AAC::AACSbrState state;
    SPL_AAC::AACSbrPayload payload;
    payload.byteCount = sizeof bytes;
    payload.bytes = bytes;
    EXPECT_TRUE(SPL_AAC::ParseSbrPayload(state, payload, 48000));
    EXPECT_FALSE(state.headerValid);
    EXPECT_FALSE(state.psFound);
}

SPL_AAC::AACSbrState Header(int start, int stop, int freqScale, int alter, int noiseBands)
{
    SPL_AAC::AACSbrState s;
    s.bs_start_freq = static_cast<std::uint8_t>(start);
    s.bs_stop_freq = static_cast<std::uint8_t>(stop);
    s.bs_freq_scale = static_cast<std::uint8_t>(freqScale);
    s.bs_alter_scale = static_cast<std::uint8_t>(alter);
    s.bs_noise_bands = static_cast<std::uint8_t>(noiseBands);
    return s;
}

TEST(AacSbrBands, DerivationCases)
{
    SPL_AAC::AACSbrBands b;
    // bs_start_freq 11 at 48 kHz is k0 20; stop 14 doubles it.
    ASSERT_TRUE(SPL_AAC::DeriveSbrBands(Header(11, 14, 2, 1, 2), 48000, b));
    EXPECT_EQ(b.k0, 20);
    EXPECT_EQ(b.k2, 40);
    // noise_bands 0: one noise band.
    ASSERT_TRUE(SPL_AAC::DeriveSbrBands(Header(11, 14, 2, 1, 0), 48000, b));
    EXPECT_EQ(b.NQ, 1);
    // 44.1 kHz: k0 32 (start 15) with stop 15 gives 64 - 32 = 32 (accepted);
    // k0 28 (start 14) with stop 15 gives 64 - 28 = 36: refused.
    EXPECT_FALSE(SPL_AAC::DeriveSbrBands(Header(14, 15, 2, 1, 2), 44100, b));
    // Linear, no alternation: k0 10 (start 5 at 96 kHz) to k2 31 (stopMin
    // 13 plus the seven narrowest stop widths 2, 2, 2, 2, 3, 3, 4) is 20
    // bands of width 1 with the last widened to 2.
    ASSERT_TRUE(SPL_AAC::DeriveSbrBands(Header(5, 7, 0, 0, 2), 96000, b));
    EXPECT_EQ(b.k0, 10);
    EXPECT_EQ(b.k2, 31);
    ASSERT_EQ(b.masterBands, 20);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(b.master[i + 1] - b.master[i], 1) << i;
    EXPECT_EQ(b.master[20] - b.master[19], 2);
    EXPECT_EQ(b.NQ, 3);
    // A rate outside the nine SBR rates.
    EXPECT_FALSE(SPL_AAC::DeriveSbrBands(Header(5, 14, 2, 1, 2), 47000, b));
}

}  // namespace
