// The ten SBR Huffman codebooks checked against an independent decoder.
// HE-AAC frames (LC core at 24 kHz, SBR at 48 kHz signalled by the fill
// element alone) carry one codeword under test in their SBR data; Debian's
// ffmpeg decodes them as a black box and two of its messages are read:
//
// - "Expected to read N SBR bytes actually read M" whenever the SBR data it
//   read runs past the fill element's byte count (the frames' counts are
//   3 bytes short, so it always does). The frames are laid out so that the
//   codeword under test, taken as d bits long, leaves the SBR data ending
//   on a byte boundary; every field behind it has a fixed width or is a
//   flag written as 0, so a decoder that reads a longer codeword reads
//   further and reports more bytes. Asking this of
//   every prefix, one depth at a time, walks the decoder's code tree: the
//   codewords it yields must be exactly those of our listing.
// - "env_facs_q V is invalid" / "noise_facs_q V is invalid", printed when a
//   decoded envelope or noise floor value leaves its range. With the base
//   value (the previous frame's, or the start value of a frequency-coded
//   set) at one end of the range, the printed value gives the codeword's
//   delta, which must be our listing's index minus its offset. The second
//   channel of a coupled pair shows its values doubled.
//
// A noise value out of range stops the SBR data right behind the codeword,
// so for noise books the walk also sends a frame aligned at that stop.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_builders.h"
#include "spl/aac/aac_decoder_oracle.h"
#include "spl/aac/aac_sbr_codebooks.h"

namespace {

using SPL_AAC::HuffmanCode;
using aac_oracle::BitString;
using Bits = std::string;  // '0' and '1' in writing order

void PutBits(BitString& w, const Bits& bits)
{
    for (char b : bits)
        w.Put(b == '1', 1);
}

Bits BitsOf(std::uint32_t value, unsigned count)
{
    Bits out;
    for (unsigned i = count; i-- > 0;)
        out += ((value >> i) & 1) ? '1' : '0';
    return out;
}

Bits BitsOf(const HuffmanCode& c)
{
    return BitsOf(c.code, c.length);
}

// Header: start 9, stop 0 at 48 kHz gives k0 17 and k2 21; linear bands
// without alter scale give 4 master bands. bs_xover_band 3 leaves one high
// band (NHigh 1, NLow 1), 2 leaves two (NHigh 2, NLow 1). Noise bands 0: NQ 1.
void PutHeader(BitString& w, unsigned amp, unsigned xover, bool extra2)
{
    w.Put(1, 1).Put(amp, 1).Put(9, 4).Put(0, 4).Put(xover, 3).Put(0, 2);
    w.Put(1, 1).Put(extra2, 1);
    w.Put(0, 2).Put(0, 1).Put(0, 2);  // freq_scale 0, alter 0, noise_bands 0
    if (extra2)
        w.Put(0, 6);
}

// One channel's SBR data of a two-envelope frame.
struct Channel {
    unsigned dfEnv[2] = {0, 0};
    unsigned dfNoise[2] = {0, 0};
    Bits envelope[2];
    Bits noise[2];
};

// A two-envelope frame (FIXFIX, or VARFIX with one relative border, which
// is 5 bits longer), harmonics and extended data flags 0, NQ 1.
BitString Payload(bool pair, unsigned xover, unsigned amp, bool varfix, unsigned freqRes,
                  const std::vector<Channel>& channels, bool extra2, bool dataExtra = false)
{
    BitString w;
    PutHeader(w, amp, xover, extra2);
    w.Put(dataExtra, 1);  // bs_data_extra and its reserved bits
    if (dataExtra)
        w.Put(0, pair ? 8 : 4);
    if (pair)
        w.Put(1, 1);  // bs_coupling
    if (!varfix)
        w.Put(0, 2).Put(1, 2).Put(freqRes, 1);
    else
        w.Put(2, 2).Put(0, 2).Put(1, 2).Put(0, 2).Put(0, 2).Put(freqRes, 1).Put(freqRes, 1);
    for (const Channel& c : channels) {
        w.Put(c.dfEnv[0], 1).Put(c.dfEnv[1], 1);
        w.Put(c.dfNoise[0], 1).Put(c.dfNoise[1], 1);
    }
    w.Put(0, 2);  // invf of the one noise band
    for (const Channel& c : channels) {
        PutBits(w, c.envelope[0] + c.envelope[1]);
        PutBits(w, c.noise[0] + c.noise[1]);
    }
    w.Put(0, pair ? 3 : 2);
    return w;
}

// A raw data block of an empty SCE (or CPE) and a fill element whose count
// is `shortfall` bytes short of the SBR data, then END.
std::vector<std::uint8_t> Frame(const BitString& sbr, bool pair, unsigned shortfall)
{
    const std::size_t bits = 4 + sbr.size();
    const unsigned bytes = static_cast<unsigned>((bits + 7) / 8);
    BitString w;
    const unsigned channels = pair ? 2 : 1;
    w.Put(pair ? 1 : 0, 3).Put(0, 4);
    if (pair)
        w.Put(0, 1);  // no common window
    for (unsigned ch = 0; ch < channels; ++ch)
        w.Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 1).Put(0, 6).Put(0, 1).Put(0, 3);
    aac_test::PutSbrFillStart(w, bytes - shortfall);
    w.Append(sbr).Put(0, static_cast<unsigned>(8 * bytes - bits));
    w.Put(7, 3);
    return aac_test::AdtsFrame(w.Bytes(), 6, channels);  // 24 kHz core
}

// A one-envelope frame (FIXFIX, so 1.5 dB) whose values are the bases of
// the next frame's time deltas: envelope `env` (7 bits), noise `noise`, and
// for a pair balance `env1` (6 bits) and `noise1`. With `count1` its fill
// count is 1, so it always reports "Expected to read 1": it ends each
// frame's group of messages.
std::vector<std::uint8_t> BaseFrame(bool pair, unsigned xover, unsigned env, unsigned noise,
                                    unsigned env1, unsigned noise1, bool count1 = true)
{
    BitString w;
    PutHeader(w, 1, xover, false);
    w.Put(0, 1);
    if (pair)
        w.Put(1, 1);
    w.Put(0, 2).Put(0, 2).Put(0, 1);
    w.Put(0, pair ? 4 : 2).Put(0, 2);
    w.Put(env, 7).Put(noise, 5);
    if (pair)
        w.Put(env1, 6).Put(noise1, 5);
    w.Put(0, pair ? 3 : 2);
    const unsigned bytes = static_cast<unsigned>((4 + w.size() + 7) / 8);
    return Frame(w, pair, count1 ? bytes - 1 : 0);
}

// The messages ffmpeg gives for each test frame; each test frame follows
// its base frame.
struct Probe {
    std::vector<std::uint8_t> base;
    std::vector<std::uint8_t> frame;
};

struct Result {
    int read = -1;     // M of "actually read M", -1 without one
    int invalid = -1;  // V of "..._facs_q V is invalid", -1 without one
};

std::vector<Result> Run(const std::vector<Probe>& probes, bool pair)
{
    std::vector<std::uint8_t> stream;
    const auto good = BaseFrame(pair, 3, 40, 10, 12, 12, false);
    for (int i = 0; i < 4; ++i)
        stream.insert(stream.end(), good.begin(), good.end());
    for (const Probe& p : probes) {
        stream.insert(stream.end(), p.base.begin(), p.base.end());
        stream.insert(stream.end(), p.frame.begin(), p.frame.end());
    }
    const auto last = BaseFrame(pair, 3, 40, 10, 12, 12);
    stream.insert(stream.end(), last.begin(), last.end());
    std::string log;
    aac_oracle::Decode(stream, &log, "repeat+info");
    const std::size_t from = log.find("Stream mapping:");
    std::vector<Result> out;
    if (from == std::string::npos)
        return out;
    bool started = false;
    Result current;
    std::size_t at = from;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        int expected = 0, read = 0, value = 0;
        const std::size_t r = line.find("Expected to read ");
        const std::size_t q = line.find("_facs_q ");
        if (r != std::string::npos &&
            std::sscanf(line.c_str() + r, "Expected to read %d SBR bytes actually read %d",
                        &expected, &read) == 2) {
            if (expected == 1) {  // a base frame closes the group before it
                if (started)
                    out.push_back(current);
                started = true;
                current = Result{};
            } else {
                current.read = current.read < 0 ? read : -2;  // -2: more than one
            }
        } else if (q != std::string::npos && current.invalid < 0 &&
                   std::sscanf(line.c_str() + q, "_facs_q %d is invalid", &value) == 1) {
            current.invalid = value;
        }
    }
    return out;
}

// Where a codeword under test sits: the variants of its frame (which differ
// in the number of bits in front of it), the bits behind it, and the base
// frame that goes before it.
struct Context {
    bool pair = false;
    unsigned tail = 0;   // bits behind the codeword when the value is in range
    bool noise = false;  // an out-of-range value stops right behind the codeword
    std::vector<std::function<BitString(const Bits&)>> variants;
    std::vector<std::size_t> emptySizes;  // each variant's size without the codeword
    std::function<std::vector<std::uint8_t>()> base;

    Context& Measured()
    {
        for (const auto& v : variants)
            emptySizes.push_back(v("").size());
        return *this;
    }
};

// The frame whose SBR data (with the 4 bits of extension_type), cut
// `behind` bits after the codeword, ends on a byte boundary, or none.
// *expected is the number of bytes read then.
std::vector<std::uint8_t> Aligned(const Context& ctx, const Bits& code, unsigned behind,
                                  int* expected)
{
    for (std::size_t i = 0; i < ctx.variants.size(); ++i) {
        const std::size_t stop = 4 + ctx.emptySizes[i] + code.size() - ctx.tail + behind;
        if (stop % 8 == 0) {
            *expected = static_cast<int>(stop / 8);
            return Frame(ctx.variants[i](code), ctx.pair, 3);
        }
    }
    return {};
}

// The decoder's codewords of several books (all single channel or all
// pairs), found one depth at a time with one ffmpeg run per depth: a prefix
// is a leaf when its frame read exactly up to the end it would have as a
// codeword. A frame counts when its value was in range (plain frame) or,
// for noise books, out of range (stop frame).
std::map<std::string, std::vector<Bits>> WalkDecoderTrees(
    std::vector<std::pair<std::string, Context>> books)
{
    for (auto& [name, ctx] : books)
        ctx.Measured();
    std::map<std::string, std::vector<Bits>> leaves;
    std::map<std::string, std::vector<Bits>> inner;
    for (const auto& [name, ctx] : books)
        inner[name] = {""};
    for (unsigned depth = 1; depth <= 24; ++depth) {
        struct Asked {
            const std::string* book;
            Bits prefix;
            bool stop;
            int expected;
        };
        std::vector<Asked> asked;
        std::vector<Probe> probes;
        for (const auto& [name, ctx] : books)
            for (const Bits& p : inner[name])
                for (char b : {'0', '1'})
                    for (bool stop : {false, true}) {
                        if (stop && !ctx.noise)
                            continue;
                        Asked a{&name, p + b, stop, 0};
                        auto f = Aligned(ctx, a.prefix, stop ? 0 : ctx.tail, &a.expected);
                        if (f.empty()) {
                            ADD_FAILURE() << name << ": no frame variant for " << a.prefix;
                            return {};
                        }
                        probes.push_back({ctx.base(), f});
                        asked.push_back(a);
                    }
        if (probes.empty())
            break;
        const auto results = Run(probes, books.front().second.pair);
        if (results.size() != probes.size()) {
            ADD_FAILURE() << results.size() << " answers for " << probes.size()
                          << " frames at depth " << depth;
            return {};
        }
        std::map<std::string, std::map<Bits, bool>> leaf;
        for (std::size_t k = 0; k < asked.size(); ++k) {
            const Result& r = results[k];
            bool& isLeaf = leaf[*asked[k].book][asked[k].prefix];
            if ((r.invalid >= 0) != asked[k].stop || r.read < 0)
                continue;
            EXPECT_GE(r.read, asked[k].expected) << *asked[k].book << " prefix " << asked[k].prefix;
            isLeaf = isLeaf || r.read == asked[k].expected;
        }
        for (auto& [name, prefixes] : inner)
            prefixes.clear();
        for (const auto& [name, prefixes] : leaf)
            for (const auto& [prefix, isLeaf] : prefixes)
                (isLeaf ? leaves[name] : inner[name]).push_back(prefix);
    }
    for (const auto& [name, prefixes] : inner)
        EXPECT_TRUE(prefixes.empty()) << name << ": codewords longer than 24 bits";
    for (auto& [name, codes] : leaves)
        std::sort(codes.begin(), codes.end());
    return leaves;
}

std::vector<Bits> Shortest(std::vector<Bits> codes, std::size_t n)
{
    std::stable_sort(codes.begin(), codes.end(),
                     [](const Bits& a, const Bits& b) { return a.size() < b.size(); });
    codes.resize(std::min(n, codes.size()));
    return codes;
}

unsigned StartBits(unsigned amp, bool balance)
{
    return balance ? (amp ? 5 : 6) : (amp ? 6 : 7);
}

Channel Flat(unsigned startBits, unsigned value, unsigned noise)
{
    Channel c;
    c.envelope[0] = c.envelope[1] = BitsOf(value, startBits);
    c.noise[0] = c.noise[1] = BitsOf(noise, 5);
    return c;
}

template <typename F>
void ForGrids(F&& make)
{
    for (bool varfix : {false, true})
        for (bool extra2 : {false, true})
            make(varfix, extra2);
}

// Single channel, one high band: envelope 0 or noise floor 0 coded in time
// from the base frame's value.
Context SingleTime(unsigned amp, bool noise, int base)
{
    const unsigned sb = StartBits(amp, false);
    Context ctx;
    ctx.tail = noise ? 5 + 2 : sb + 10 + 2;
    ctx.noise = noise;
    ForGrids([&](bool varfix, bool extra2) {
        for (bool dataExtra : {false, true})
            ctx.variants.push_back([=](const Bits& code) {
                Channel c = Flat(sb, 20, 3);
                (noise ? c.dfNoise[0] : c.dfEnv[0]) = 1;
                (noise ? c.noise[0] : c.envelope[0]) = code;
                return Payload(false, 3, amp, varfix, 0, {c}, extra2, dataExtra);
            });
    });
    ctx.base = [=]() { return BaseFrame(false, 3, noise ? 40 : base, noise ? base : 10, 12, 12); };
    return ctx;
}

// Coupled pair, one high band: the second channel's envelope 0 or noise
// floor 0 coded in time. The first channel's envelope 0, coded in time with
// a codeword of each length of `shift`, moves the codeword under test.
Context PairTime(unsigned amp, bool noise, int base, std::vector<Bits> shift)
{
    const unsigned sb = StartBits(amp, false), sbb = StartBits(amp, true);
    Context ctx;
    ctx.pair = true;
    ctx.tail = noise ? 5 + 3 : sbb + 10 + 3;
    ctx.noise = noise;
    std::map<std::size_t, Bits> byLength;  // one shifter per length modulo 8
    for (const Bits& s : shift)
        byLength.emplace(s.size() % 8, s);
    std::vector<Bits> shifters = {""};
    for (const auto& [length, s] : byLength)
        shifters.push_back(s);
    ForGrids([&](bool varfix, bool extra2) {
        for (const Bits& s : shifters)
            ctx.variants.push_back([=](const Bits& code) {
                Channel c0 = Flat(sb, 20, 3);
                if (!s.empty()) {
                    c0.dfEnv[0] = 1;
                    c0.envelope[0] = s;
                }
                Channel c1 = Flat(sbb, 12, 12);
                (noise ? c1.dfNoise[0] : c1.dfEnv[0]) = 1;
                (noise ? c1.noise[0] : c1.envelope[0]) = code;
                return Payload(true, 3, amp, varfix, 0, {c0, c1}, extra2);
            });
    });
    ctx.base = [=]() { return BaseFrame(true, 3, 64, 10, noise ? 12 : base, noise ? base : 12); };
    return ctx;
}

// Two high bands at high frequency resolution: the last envelope is coded
// in frequency from a start value `start`, and its one codeword is the one
// under test. Envelope 0, coded in time with two codewords of `shift` (and
// of `shiftBalance` for a pair's second channel), moves it.
Context Frequency(unsigned amp, bool balance, int start, std::vector<Bits> shift,
                  std::vector<Bits> shiftBalance)
{
    const unsigned sb = StartBits(amp, false), sbb = StartBits(amp, true);
    Context ctx;
    ctx.pair = balance;
    ctx.tail = 10 + (balance ? 3 : 2);
    shift = Shortest(shift, 10);
    shiftBalance = Shortest(shiftBalance, 10);
    ForGrids([&](bool varfix, bool extra2) {
        std::set<std::size_t> lengths;  // one pair per total length modulo 8
        for (std::size_t a = 0; a < shift.size(); ++a)
            for (std::size_t b = 0; b < shift.size(); ++b) {
                const std::size_t total =
                    balance ? 2 * (shift[a].size() + shift[b].size()) + shiftBalance[a].size() +
                                  shiftBalance[b].size()
                            : shift[a].size() + shift[b].size();
                if (!lengths.insert(total % 8).second)
                    continue;
                Channel c0 = Flat(sb, 20, 3);
                c0.dfEnv[0] = 1;
                if (!balance) {
                    c0.envelope[0] = shift[a] + shift[b];
                    ctx.variants.push_back([=](const Bits& code) {
                        Channel c = c0;
                        c.envelope[1] = BitsOf(start, sb) + code;
                        return Payload(false, 2, amp, varfix, 1, {c}, extra2);
                    });
                    continue;
                }
                c0.dfEnv[1] = 1;
                c0.envelope[0] = shift[a] + shift[a];
                c0.envelope[1] = shift[b] + shift[b];
                Channel c1 = Flat(sbb, 12, 12);
                c1.dfEnv[0] = 1;
                c1.envelope[0] = shiftBalance[a] + shiftBalance[b];
                ctx.variants.push_back([=](const Bits& code) {
                    Channel c = c1;
                    c.envelope[1] = BitsOf(start, sbb) + code;
                    return Payload(true, 2, amp, varfix, 1, {c0, c}, extra2);
                });
            }
    });
    ctx.base = [=]() { return BaseFrame(balance, 2, 64, 10, 32, 12); };
    return ctx;
}

// Noise floors coded in frequency, which take f_huffman_env_3_0dB (or its
// balance book for a pair's second channel): start 6, stop 0, linear bands,
// noise bands 3 and no crossover give k0 14, kx 14, k2 21, NQ 2, NLow 3. The
// second noise band's codeword is the one under test, behind start value
// `start`; the envelopes hold the delta-0 codeword `zero` of the 1.5 dB
// frequency books (the grid is FIXFIX with one envelope).
std::vector<std::uint8_t> NoiseFrequencyFrame(bool pair, int start, const Bits& code,
                                              const Bits& zero, const Bits& zeroBalance)
{
    BitString w;
    w.Put(1, 1).Put(1, 1).Put(6, 4).Put(0, 4).Put(0, 3).Put(0, 2).Put(1, 1).Put(0, 1);
    w.Put(0, 2).Put(0, 1).Put(3, 2);
    w.Put(0, 1);
    if (pair)
        w.Put(1, 1);
    w.Put(0, 2).Put(0, 2).Put(0, 1);
    w.Put(0, pair ? 4 : 2).Put(0, 4);
    w.Put(64, 7);
    PutBits(w, zero + zero);
    if (pair) {
        w.Put(10, 5);
        PutBits(w, BitsOf(SPL_AAC::kSbrFHuffmanEnv30dB[31]));
        w.Put(32, 6);
        PutBits(w, zeroBalance + zeroBalance);
    }
    w.Put(start, 5);
    PutBits(w, code);
    w.Put(0, pair ? 3 : 2);
    return Frame(w, pair, 0);
}

struct Book {
    const char* name;
    const HuffmanCode* codes;
    std::size_t size;
    int scale;  // printed units per delta step
    int high;   // base that puts every non-negative delta out of range
    bool noiseRange;  // values 0 to 30, else 0 to 127 (in printed units)
};

// The printed value for a base and delta, or -1 when it is in range.
int Printed(const Book& b, int base, int delta)
{
    const int v = b.scale * (base + delta);
    const int highest = b.noiseRange ? 30 : 127;
    return v < 0 || v > highest ? (v & 255) : -1;
}

// Checks that the decoder gives every codeword of the book the delta its
// index stands for: base 0 for negative deltas, `high` for the others. An
// envelope codeword of delta 0 stays in range and shows nothing; that it is
// 0 follows from every other delta being where it should.
void ExpectValues(const Book& b, const std::function<std::vector<std::uint8_t>(int base)>& baseFrame,
                  const std::function<std::vector<std::uint8_t>(int base, const Bits&)>& frame,
                  bool pair)
{
    std::vector<Probe> probes;
    std::vector<int> want;
    const int offset = static_cast<int>(b.size / 2);
    for (std::size_t i = 0; i < b.size; ++i) {
        const int delta = static_cast<int>(i) - offset;
        const int base = delta < 0 ? 0 : b.high;
        probes.push_back({baseFrame(base), frame(base, BitsOf(b.codes[i]))});
        want.push_back(Printed(b, base, delta));
    }
    const auto results = Run(probes, pair);
    ASSERT_EQ(results.size(), probes.size()) << b.name;
    for (std::size_t i = 0; i < b.size; ++i)
        EXPECT_EQ(results[i].invalid, want[i]) << b.name << " index " << i;
}

template <std::size_t N>
std::vector<Bits> Listing(const HuffmanCode (&codes)[N])
{
    std::vector<Bits> out;
    for (const HuffmanCode& c : codes)
        out.push_back(BitsOf(c));
    std::sort(out.begin(), out.end());
    return out;
}

template <std::size_t N>
Book BookOf(const char* name, const HuffmanCode (&codes)[N], int scale, int high, bool noise)
{
    return {name, codes, N, scale, high, noise};
}

}  // namespace

TEST(AacSbrCodebookDecoder, EveryListingIsTheDecodersCodeTree)
{
    if (!aac_oracle::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    using namespace SPL_AAC;

    // Two walks side by side, the single channel books and the pair books.
    // The codewords that move the codeword under test come from our
    // listings of the time books, which the same walks check.
    const std::vector<Bits> t15 = Listing(kSbrTHuffmanEnv15dB);
    const std::vector<Bits> t30 = Listing(kSbrTHuffmanEnv30dB);
    const std::vector<Bits> tb15 = Listing(kSbrTHuffmanEnvBal15dB);
    const std::vector<Bits> tb30 = Listing(kSbrTHuffmanEnvBal30dB);
    auto single = std::async(std::launch::async, [&] {
        return WalkDecoderTrees({
            {"t_huffman_env_1_5dB", SingleTime(0, false, 64)},
            {"t_huffman_env_3_0dB", SingleTime(1, false, 64)},
            {"t_huffman_noise_3_0dB", SingleTime(1, true, 0)},
            {"f_huffman_env_1_5dB", Frequency(0, false, 64, t15, {})},
            {"f_huffman_env_3_0dB", Frequency(1, false, 32, t30, {})},
        });
    });
    auto pairs = std::async(std::launch::async, [&] {
        return WalkDecoderTrees({
            {"t_huffman_env_bal_1_5dB", PairTime(0, false, 32, t15)},
            {"t_huffman_env_bal_3_0dB", PairTime(1, false, 32, t30)},
            {"t_huffman_noise_bal_3_0dB", PairTime(1, true, 12, t30)},
            {"f_huffman_env_bal_1_5dB", Frequency(0, true, 32, t15, tb15)},
            {"f_huffman_env_bal_3_0dB", Frequency(1, true, 16, t30, tb30)},
        });
    });
    auto tree = single.get();
    tree.merge(pairs.get());
    EXPECT_EQ(tree["t_huffman_env_1_5dB"], t15);
    EXPECT_EQ(tree["t_huffman_env_3_0dB"], t30);
    EXPECT_EQ(tree["t_huffman_noise_3_0dB"], Listing(kSbrTHuffmanNoise30dB));
    EXPECT_EQ(tree["f_huffman_env_1_5dB"], Listing(kSbrFHuffmanEnv15dB));
    EXPECT_EQ(tree["f_huffman_env_3_0dB"], Listing(kSbrFHuffmanEnv30dB));
    EXPECT_EQ(tree["t_huffman_env_bal_1_5dB"], tb15);
    EXPECT_EQ(tree["t_huffman_env_bal_3_0dB"], tb30);
    EXPECT_EQ(tree["t_huffman_noise_bal_3_0dB"], Listing(kSbrTHuffmanNoiseBal30dB));
    EXPECT_EQ(tree["f_huffman_env_bal_1_5dB"], Listing(kSbrFHuffmanEnvBal15dB));
    EXPECT_EQ(tree["f_huffman_env_bal_3_0dB"], Listing(kSbrFHuffmanEnvBal30dB));}

TEST(AacSbrCodebookDecoder, EveryCodewordGivesItsIndexsDeltaInTheDecoder)
{
    if (!aac_oracle::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    using namespace SPL_AAC;
    const std::vector<Bits> t15 = Listing(kSbrTHuffmanEnv15dB);
    const std::vector<Bits> tb15 = Listing(kSbrTHuffmanEnvBal15dB);

    // Time books: the base frame's value is the base.
    const auto timeValues = [](const Book& b, unsigned amp, bool pair, bool noise) {
        ExpectValues(
            b,
            [&](int base) {
                const Context ctx = pair ? PairTime(amp, noise, base, {}) : SingleTime(amp, noise, base);
                return ctx.base();
            },
            [&](int base, const Bits& code) {
                const Context ctx = pair ? PairTime(amp, noise, base, {}) : SingleTime(amp, noise, base);
                return Frame(ctx.variants.front()(code), pair, 0);
            },
            pair);
    };
    // 1.5 dB frequency books: the envelope's start value is the base.
    const auto frequencyValues = [&](const Book& b, bool balance) {
        ExpectValues(
            b, [&](int) { return BaseFrame(balance, 2, 64, 10, 32, 12); },
            [&](int base, const Bits& code) {
                const Context ctx = Frequency(0, balance, base, t15, tb15);
                return Frame(ctx.variants.front()(code), balance, 0);
            },
            balance);
    };
    // 3.0 dB frequency books, whose 5- and 6-bit start values cannot reach
    // the envelope range's top: read through the noise floors instead.
    const Bits zero = BitsOf(kSbrFHuffmanEnv15dB[60]);
    const Bits zeroBalance = BitsOf(kSbrFHuffmanEnvBal15dB[24]);
    const auto noiseValues = [&](const Book& b, bool pair) {
        ExpectValues(
            b, [&](int) { return BaseFrame(pair, 3, 40, 10, 12, 12); },
            [&](int base, const Bits& code) {
                return NoiseFrequencyFrame(pair, base, code, zero, zeroBalance);
            },
            pair);
    };
    // Single channel books beside pair books, each group in one thread.
    auto single = std::async(std::launch::async, [&] {
        timeValues(BookOf("t_huffman_env_1_5dB", kSbrTHuffmanEnv15dB, 1, 127, false), 0, false, false);
        timeValues(BookOf("t_huffman_env_3_0dB", kSbrTHuffmanEnv30dB, 1, 127, false), 1, false, false);
        timeValues(BookOf("t_huffman_noise_3_0dB", kSbrTHuffmanNoise30dB, 1, 31, true), 1, false, true);
        frequencyValues(BookOf("f_huffman_env_1_5dB", kSbrFHuffmanEnv15dB, 1, 127, false), false);
        noiseValues(BookOf("f_huffman_env_3_0dB", kSbrFHuffmanEnv30dB, 1, 31, true), false);
    });
    timeValues(BookOf("t_huffman_env_bal_1_5dB", kSbrTHuffmanEnvBal15dB, 2, 63, false), 0, true, false);
    timeValues(BookOf("t_huffman_env_bal_3_0dB", kSbrTHuffmanEnvBal30dB, 2, 63, false), 1, true, false);
    timeValues(BookOf("t_huffman_noise_bal_3_0dB", kSbrTHuffmanNoiseBal30dB, 2, 31, true), 1, true,
               true);
    frequencyValues(BookOf("f_huffman_env_bal_1_5dB", kSbrFHuffmanEnvBal15dB, 2, 63, false), true);
    noiseValues(BookOf("f_huffman_env_bal_3_0dB", kSbrFHuffmanEnvBal30dB, 2, 31, true), true);
    single.get();
}
