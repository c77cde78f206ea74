#pragma once

// Reads what an independent AAC decoder makes of hand-built frames: AAC
// frames at 48 kHz with long windows and a few coded bands are decoded by
// Debian's ffmpeg, and the dequantised spectral values of each frame are
// recovered from the PCM by projecting it onto the frame's synthesis basis
// (IMDCT of 2048 points, sine window, ISO/IEC 14496-3 subclause 4.6.11).
// Between two coded frames stands a silent one, so the 2048 samples of a
// coded frame hold nothing else.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "spl/bit_test_util.h"

namespace aac_oracle {

using spl_test::BitWriter;

constexpr unsigned kLongWindow = 2048;
constexpr unsigned kHop = kLongWindow / 2;

// Bits in writing order, for blocks whose pieces are built apart.
class BitString {
public:
    BitString& Put(std::uint64_t value, unsigned count)
    {
        for (unsigned i = count; i-- > 0;)
            m_bits.push_back(static_cast<std::uint8_t>((value >> i) & 1));
        return *this;
    }
    BitString& Append(const BitString& other)
    {
        m_bits.insert(m_bits.end(), other.m_bits.begin(), other.m_bits.end());
        return *this;
    }
    std::size_t size() const { return m_bits.size(); }
    // The bits packed most significant first, the last byte padded with
    // `pad` bits.
    std::vector<std::uint8_t> Bytes(unsigned pad = 0) const
    {
        BitWriter w;
        for (std::uint8_t b : m_bits)
            w.Put(b, 1);
        if (m_bits.size() % 8)
            w.Put(pad ? 0xFF : 0, 8 - m_bits.size() % 8);
        return w.bytes();
    }

private:
    std::vector<std::uint8_t> m_bits;
};

// One coded band: its spectral codebook and the scale factor codeword that
// precedes it (length and bits).
struct Band {
    unsigned codebook = 0;  // 0: zero band, nothing coded
    unsigned sfLength = 1;  // the one-bit codeword 0: a difference of 0
    std::uint32_t sfCode = 0;
};

// Prediction data of ics_info for long windows: Main profile prediction
// (predictor_reset with a group number, one prediction_used bit per band
// below min(max_sfb, PRED_SFB_MAX)) or long term prediction (ltp_lag,
// ltp_coef, one ltp_long_used bit per band below min(max_sfb, 40)), for
// each channel of a common-window pair.
enum class Prediction { None, Main, LongTerm };

inline void PutIcsInfo(BitString& w, unsigned maxSfb, Prediction prediction, unsigned channels)
{
    w.Put(0, 1).Put(0, 2).Put(0, 1);  // reserved, ONLY_LONG, sine window
    w.Put(maxSfb, 6).Put(prediction != Prediction::None, 1);
    if (prediction == Prediction::Main) {
        w.Put(1, 1).Put(5, 5);  // predictor_reset, group 5
        for (unsigned sfb = 0; sfb < std::min(maxSfb, 40u); ++sfb)  // PRED_SFB_MAX at 48 kHz
            w.Put(sfb % 3 == 0, 1);
    } else if (prediction == Prediction::LongTerm) {
        for (unsigned ch = 0; ch < channels; ++ch) {
            w.Put(1, 1).Put(1000 + ch, 11).Put(3, 3);  // ltp_data_present, lag, coef
            for (unsigned sfb = 0; sfb < std::min(maxSfb, 40u); ++sfb)
                w.Put(sfb % 2, 1);
        }
    }
}

// individual_channel_stream: global_gain, ics_info unless the pair shares
// one, one section per band (max_sfb = bands.size()), the scale factors, no
// pulse, TNS or gain control data, then the spectral bits.
inline void PutChannelStream(BitString& w, unsigned globalGain, const std::vector<Band>& bands,
                             const BitString& spectral, bool withIcsInfo,
                             Prediction prediction = Prediction::None)
{
    w.Put(globalGain, 8);
    if (withIcsInfo)
        PutIcsInfo(w, static_cast<unsigned>(bands.size()), prediction, 1);
    for (const Band& b : bands)
        w.Put(b.codebook, 4).Put(1, 5);  // one band per section
    for (const Band& b : bands)
        if (b.codebook != 0)
            w.Put(b.sfCode, b.sfLength);
    w.Put(0, 1).Put(0, 1).Put(0, 1);  // pulse, TNS, gain control
    w.Append(spectral);
}

// A raw data block of one SCE, its spectral bits followed by ones: sign bits
// (negative) for whatever non-zero values the decoder finds in the last
// codeword, then END, then one bits up to the byte boundary.
inline std::vector<std::uint8_t> SceBlock(unsigned globalGain, const std::vector<Band>& bands,
                                          const BitString& spectral, unsigned trailingOnes = 7)
{
    BitString w;
    w.Put(0, 3).Put(0, 4);  // SCE, tag 0
    PutChannelStream(w, globalGain, bands, spectral, true);
    w.Put((1u << trailingOnes) - 1, trailingOnes);  // up to 4 sign bits, then END
    return w.Bytes(1);
}

// An SCE with nothing coded, then END.
inline std::vector<std::uint8_t> SilentBlock()
{
    BitString w;
    w.Put(0, 3).Put(0, 4);
    PutChannelStream(w, 100, {}, {}, true);
    w.Put(7, 3);
    return w.Bytes();
}

// ADTS around a raw data block: MPEG-4, no CRC, 48 kHz; the profile is the
// object type - 1 (0 Main, 1 LC, 3 LTP).
inline void AppendAdts(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& block,
                       unsigned profile = 1, unsigned channelConfiguration = 1)
{
    BitWriter w;
    const std::size_t total = block.size() + 7;
    w.Put(0xFFF1, 16).Put(profile, 2).Put(3, 4).Put(0, 1).Put(channelConfiguration, 3).Put(0, 4);
    w.Put(total, 13).Put(0x7FF, 11).Put(0, 2);
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    out.insert(out.end(), block.begin(), block.end());
}

// A stream of a silent frame, then each block followed by a silent frame:
// (1 + 2 x blocks) x 1024 samples once decoded.
inline std::vector<std::uint8_t> Stream(const std::vector<std::vector<std::uint8_t>>& blocks,
                                        const std::vector<std::uint8_t>& silent = SilentBlock(),
                                        unsigned profile = 1, unsigned channelConfiguration = 1)
{
    std::vector<std::uint8_t> out;
    AppendAdts(out, silent, profile, channelConfiguration);
    for (const auto& b : blocks) {
        AppendAdts(out, b, profile, channelConfiguration);
        AppendAdts(out, silent, profile, channelConfiguration);
    }
    return out;
}

inline bool HaveFfmpeg()
{
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// Decodes an ADTS stream with ffmpeg to 32-bit float samples (its messages
// at `level` into *log). Behind END the decoder takes non-zero bytes left in
// the frame for a further block and may complain about them; a frame that
// fails itself puts out no samples, so callers check the sample count.
inline std::vector<float> Decode(const std::vector<std::uint8_t>& adts, std::string* log,
                                 const std::string& level = "error")
{
    char dir[] = "/tmp/qd_aac_oracle_XXXXXX";
    if (!mkdtemp(dir))
        return {};
    const std::string in = std::string(dir) + "/in.aac";
    const std::string out = std::string(dir) + "/out.raw";
    const std::string err = std::string(dir) + "/err.txt";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(adts.data()), static_cast<std::streamsize>(adts.size()));
    }
    const std::string cmd = "ffmpeg -nostdin -v " + level + " -f aac -i " + in +
                            " -f f32le -c:a pcm_f32le -y " + out + " 2>" + err;
    const int rc = std::system(cmd.c_str());
    std::vector<float> samples;
    {
        std::ifstream e(err);
        std::string text((std::istreambuf_iterator<char>(e)), {});
        if (log)
            *log = text;
        std::ifstream f(out, std::ios::binary);
        std::vector<char> raw((std::istreambuf_iterator<char>(f)), {});
        samples.resize(raw.size() / 4);
        if (!samples.empty())
            std::memcpy(samples.data(), raw.data(), samples.size() * 4);
        if (rc != 0)
            samples.clear();
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(dir);
    return samples;
}

// Projects 2048 samples onto the synthesis functions of spectral lines 0
// to L-1 (windowed cosines, orthogonal over the window up to a small leakage
// that the normal equations absorb). At global_gain 200 and a scale factor
// difference of 0 a line of quantised value q comes out as sign(q) |q|^(4/3).
template <std::size_t L>
class Projector {
public:
    Projector()
    {
        constexpr double kPi = 3.14159265358979323846;
        constexpr double n0 = (kLongWindow / 2.0 + 1.0) / 2.0;
        for (std::size_t k = 0; k < L; ++k)
            for (unsigned n = 0; n < kLongWindow; ++n)
                m_basis[k][n] = std::sin(kPi * (n + 0.5) / kLongWindow) *
                                std::cos(2.0 * kPi / kLongWindow * (n + n0) * (k + 0.5));
        for (std::size_t a = 0; a < L; ++a)
            for (std::size_t b = 0; b < L; ++b)
                for (unsigned n = 0; n < kLongWindow; ++n)
                    m_gram[a][b] += m_basis[a][n] * m_basis[b][n];
    }

    std::array<double, L> operator()(const std::vector<float>& pcm, std::size_t start) const
    {
        double m[L][L + 1] = {};
        for (std::size_t a = 0; a < L; ++a) {
            for (std::size_t b = 0; b < L; ++b)
                m[a][b] = m_gram[a][b];
            for (unsigned n = 0; n < kLongWindow; ++n)
                m[a][L] += m_basis[a][n] * (start + n < pcm.size() ? pcm[start + n] : 0.0f);
        }
        for (std::size_t p = 0; p < L; ++p)  // Gauss-Jordan; the matrix is near diagonal
            for (std::size_t r = 0; r < L; ++r) {
                if (r == p)
                    continue;
                const double f = m[r][p] / m[p][p];
                for (std::size_t c = p; c <= L; ++c)
                    m[r][c] -= f * m[p][c];
            }
        std::array<double, L> out{};
        for (std::size_t k = 0; k < L; ++k)
            out[k] = m[k][L] / m[k][k];
        return out;
    }

private:
    std::array<std::array<double, kLongWindow>, L> m_basis{};
    double m_gram[L][L] = {};
};

// The coded frame i of a Stream() starts at this sample of the output: the
// decoder puts out 1024 samples per frame, the first half of frame f's
// window overlapping frame f - 1's second half.
inline std::size_t FrameStart(std::size_t i)
{
    return (1 + 2 * i) * kHop;
}

}  // namespace aac_oracle
