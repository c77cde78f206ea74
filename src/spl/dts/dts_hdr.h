#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL_DTS {

// The frame header of a DTS Coherent Acoustics core frame, in the 16-bit or
// the 14-bit big-endian packing, with the derived sample rate, bit rate,
// frame duration, channel count and bits per sample.
class DTSHdr : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* data, std::uint64_t length);
    // True when either header is not valid or their sample rates or FSIZE differ.
    bool DiffersFrom(const DTSHdr& other) const;
    std::uint32_t GetChannelCount() const;
    std::uint32_t GetBitsPerSample() const;
    // (NBLKS + 1) x 32 samples in 100 ns units, rounded.
    std::uint64_t GetFrameDuration() const;
    // Bytes the frame takes in the stream: FSIZE + 1, or for the 14-bit
    // packing the 16-bit words that carry those bytes 14 bits at a time.
    std::uint64_t GetStreamFrameSize() const;

    // The 14-bit big-endian form starts 1F FF E8 00 07 Fx.
    static bool Is14BitSync(const std::uint8_t* p)
    {
        return p[0] == 0x1F && p[1] == 0xFF && p[2] == 0xE8 && p[3] == 0x00 && p[4] == 0x07 && (p[5] & 0xFC) == 0xF0;
    }
    static bool Is16BitSync(const std::uint8_t* p) { return p[0] == 0x7F && p[1] == 0xFE && p[2] == 0x80 && p[3] == 0x01; }

    std::uint8_t FTYPE = 0;
    std::uint8_t SHORT = 0;
    std::uint8_t CPF = 0;
    std::uint8_t NBLKS = 0;
    std::uint16_t FSIZE = 0;
    std::uint8_t AMODE = 0;
    std::uint16_t sample_rate = 0;
    std::int32_t bit_rate = 0;
    std::uint8_t DYNF = 0;
    std::uint8_t TIMEF = 0;
    std::uint8_t AUXF = 0;
    std::uint8_t HDCD = 0;
    std::uint8_t EXT_AUDIO_ID = 0;
    std::uint8_t EXT_AUDIO = 0;
    std::uint8_t ASPF = 0;
    std::uint8_t LFF = 0;
    std::uint8_t HFLAG = 0;
    std::uint8_t FILTS = 0;
    std::uint8_t VERNUM = 0;
    std::uint8_t CHIST = 0;
    std::uint8_t PCMR = 0;
    std::uint8_t fourteen_bit = 0;  // 1 for the 14-bit packing
};

}  // namespace SPL_DTS
