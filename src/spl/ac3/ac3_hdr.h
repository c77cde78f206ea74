#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL_AC3 {

// The sync information and bit stream information of one AC-3 frame (bsid
// up to 10) or one E-AC-3 substream frame (bsid 11 to 16), in either order
// of the bytes of its 16-bit words, with the derived sample rate, channel
// count, frame size, bit rate and frame duration.
class AC3Hdr : public SPL::BaseHeaderSimple {
public:
    AC3Hdr() = default;
    AC3Hdr(const AC3Hdr&) = default;
    AC3Hdr& operator=(const AC3Hdr&) = default;
    ~AC3Hdr() override = default;

    void Reset() override;
    bool Parse(const std::uint8_t* data, std::uint64_t length);

    bool IsEAC3() const { return bsid >= 11 && bsid <= 16; }
    bool IsDependentSubstream() const { return strmtyp == 1; }
    // Both valid, and the same sample rate, byte order, channels, bsmod,
    // acmod, dsurmod and bsid.
    bool HasSameFormat(const AC3Hdr& other) const;
    // The same sample rate and byte order (validity not tested).
    bool HasSameRateAndOrder(const AC3Hdr& other) const;

    // E-AC-3 syntax
    std::uint8_t substreamid = 0;
    std::uint8_t strmtyp = 0;  // 0 independent, 1 dependent, 2 independent converted from AC-3
    std::uint8_t fscod2 = 0;
    std::uint8_t numblkscod = 0;
    std::uint8_t dialnorm2 = 0;
    std::uint8_t compr2e = 0;
    std::uint8_t compr2 = 0;
    std::uint8_t chanmape = 0;
    std::uint16_t chanmap = 0;  // first bit in the stream is the most significant
    std::uint8_t mixmdate = 0;
    std::uint8_t pgmscle = 0;
    std::uint8_t extpgmscle = 0;
    std::uint8_t mixdef = 0;
    std::uint8_t paninfoe = 0;
    std::uint8_t infomdate = 0;
    // 1 when the sync word arrives as 0B 77, 0 when the words are byte-swapped.
    std::uint8_t normal_byte_order = 0;
    // AC-3 syntax
    std::uint16_t crc1 = 0;
    std::uint8_t fscod = 0;
    std::uint8_t frmsizecod = 0;
    // derived
    std::uint16_t sample_rate = 0;      // Hz
    std::uint8_t channels = 0;          // full-bandwidth channels plus LFE
    std::uint16_t frame_size = 0;       // bytes
    std::uint32_t bit_rate = 0;         // bit/s
    std::uint64_t frame_duration = 0;   // 100 ns units
    // shared syntax
    std::uint8_t bsid = 0;
    std::uint8_t bsmod = 0;
    std::uint8_t acmod = 0;
    std::uint8_t cmixlev = 0;
    std::uint8_t surmixlev = 0;
    std::uint8_t dsurmod = 0;
    std::uint8_t lfeon = 0;
    std::uint8_t dialnorm = 0;
    std::uint8_t compre = 0;
    std::uint8_t compr = 0;
    std::uint8_t langcode = 0;
    std::uint8_t langcod = 0;

    // The longest E-AC-3 bsi (mixing metadata of up to 33 bytes included)
    // fits well within this many bytes; a byte-swapped frame is unswapped
    // this far before its header is read.
    static constexpr std::uint64_t kSwapLength = 128;
};

}  // namespace SPL_AC3
