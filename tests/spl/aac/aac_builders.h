#pragma once

// Hand-built AAC raw data blocks and ADTS frames shared by the AAC tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "spl/bit_test_util.h"

namespace aac_test {

using spl_test::BitWriter;

// An SCE with max_sfb 0 (nothing coded): id, tag, global_gain, ics_info,
// no sections, no pulse, TNS or gain control data.
inline BitWriter& EmptySce(BitWriter& w)
{
    w.Put(0, 3).Put(0, 4).Put(100, 8);
    w.Put(0, 1).Put(0, 2).Put(0, 1).Put(0, 6).Put(0, 1);  // long window, max_sfb 0
    return w.Put(0, 3);
}

// The start of a fill element of `count` bytes that holds SBR data: id,
// count (with esc_count from 15 on) and extension_type EXT_SBR_DATA. Works
// with any bit writer that has Put(value, bits).
template <typename Writer>
void PutSbrFillStart(Writer& w, unsigned count)
{
    w.Put(6, 3);
    if (count >= 15)
        w.Put(15, 4).Put(count - 14, 8);
    else
        w.Put(count, 4);
    w.Put(13, 4);
}

// An SBR fill element behind the given element: a header (start 5, stop 14
// at an SBR rate of 48 kHz: k0 13, k2 26, noise bands 0 so NQ is 1), a FIXFIX grid of one envelope coded
// in time with t_huffman_env_1_5dB, a noise floor coded in frequency (its
// single band is the 5-bit start value), and extended data holding a
// parametric-stereo extension (id 2).
inline std::vector<std::uint8_t> SbrBlock(unsigned leadingId, unsigned envelopesCode = 0,
                                   unsigned frameClass = 0)
{
    BitWriter body;
    body.Put(0, 4);                                 // the 4 bits behind extension_type
    body.Put(1, 1);                                 // bs_header_flag
    body.Put(1, 1).Put(5, 4).Put(14, 4).Put(0, 3);  // amp_res, start, stop, xover
    body.Put(0, 2).Put(1, 1).Put(0, 1);             // reserved, extra_1, extra_2
    body.Put(2, 2).Put(1, 1).Put(0, 2);             // freq_scale 2, alter, noise_bands 0
    body.Put(0, 1);                                 // bs_data_extra
    if (frameClass == 0) {
        body.Put(0, 2).Put(envelopesCode, 2).Put(0, 1);  // FIXFIX, freq_res 0
    } else {
        body.Put(3, 2).Put(0, 2).Put(0, 2).Put(3, 2).Put(3, 2);  // VARVAR, 7 envelopes
        body.Put(0, 12).Put(0, 3).Put(0, 7);
    }
    body.Put(1, 1).Put(0, 1);  // df_env: time; df_noise: frequency
    body.Put(0, 2);            // invf of the one noise band
    // NLow (5 of the 10 high bands) codewords of delta 0 (index 60, "00" in
    // t_huffman_env_1_5dB).
    for (int i = 0; i < 5; ++i)
        body.Put(0, 2);
    body.Put(0, 5);            // noise start value
    body.Put(0, 1);            // no harmonics
    body.Put(1, 1).Put(1, 4).Put(2, 2).Put(0, 6);  // extended data: 1 byte, PS
    body.Align();
    const auto& payload = body.bytes();

    BitWriter w;
    if (leadingId == 0)
        EmptySce(w);
    else if (leadingId == 3)
        EmptySce(w);
    PutSbrFillStart(w, static_cast<unsigned>(payload.size()));
    w.Put(payload[0] & 15, 4);
    for (std::size_t i = 1; i < payload.size(); ++i)
        w.Put(payload[i], 8);
    w.Put(7, 3).Align();
    auto bytes = w.bytes();
    if (leadingId == 3)
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0x1F) | (3u << 5));  // SCE -> LFE
    return bytes;
}

// An ADTS frame (no CRC, one raw data block) around a raw data block, padded
// with zero bytes to `length` when that is longer.
inline std::vector<std::uint8_t> AdtsFrame(const std::vector<std::uint8_t>& block, unsigned index,
                                           unsigned chcfg, std::size_t length = 0,
                                           unsigned profile = 1)
{
    const std::size_t total = std::max(length, block.size() + 7);
    BitWriter w;
    w.Put(0xFFF1, 16).Put(profile, 2).Put(index, 4).Put(0, 1).Put(chcfg, 3).Put(0, 4);
    w.Put(total, 13).Put(0x7FF, 11).Put(0, 2);
    auto out = w.bytes();
    out.insert(out.end(), block.begin(), block.end());
    out.resize(total, 0);
    return out;
}

// A frame whose raw data block is END alone.
inline std::vector<std::uint8_t> EmptyFrame(unsigned index, unsigned chcfg, std::size_t length)
{
    return AdtsFrame({0xE0}, index, chcfg, length);
}

inline std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& unit, std::size_t times)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

}  // namespace aac_test
