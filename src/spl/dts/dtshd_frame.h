#pragma once

#include <cstdint>

#include "spl/dts/dts_hdr.h"
#include "spl/framework/base_header.h"

namespace SPL_DTS {

// One asset of an extension substream.
struct DTSHDAssetDescriptor {
    std::uint16_t nuAssetDescriptFsize = 0;
    std::uint8_t nuAssetIndex = 0;
    std::uint8_t bAssetTypeDescrPresent = 0;
    std::uint8_t nuAssetTypeDescriptor = 0;
    std::uint8_t bLanguageDescrPresent = 0;
    std::uint32_t LanguageDescriptor = 0;
    std::uint8_t bInfoTextPresent = 0;
    std::uint16_t nuInfoTextByteSize = 0;
    std::uint8_t nuBitResolution = 0;
    std::uint32_t nuMaxSampleRate = 0;
    std::uint16_t nuTotalNumChs = 0;
    std::uint8_t bEmbeddedStereoFlag = 0;
    std::uint8_t bEmbeddedSixChFlag = 0;
    std::uint16_t nuSpkrActivityMask = 0;
    std::uint8_t nuRepresentationType = 4;
    std::uint8_t nuCodingMode = 0;  // 0 core and extensions, 1 lossless, 2 low bit rate, 3 auxiliary
    std::uint16_t nuCoreExtensionMask = 0;
};

// The header of one DTS-HD extension substream with its asset descriptors
// and, for a low-bit-rate asset, the LBR decoder-init header.
class DTSHDSubStreamHeader : public SPL::BaseHeaderSimple {
public:
    void Reset() override;
    bool Parse(const std::uint8_t* data, std::uint64_t length);

    static constexpr std::uint32_t kSync = 0x64582025;
    static constexpr std::uint32_t kLbrSync = 0x0A801921;

    std::uint8_t nExtSSIndex = 0;
    std::uint32_t nuExtSSHeaderSize = 0;
    std::uint32_t nuExtSSFsize = 0;
    std::uint16_t reference_clock = 0;
    std::uint8_t nuExSSFrameDurationCode = 0;
    std::uint8_t nuNumAudioPresnt = 0;
    std::uint8_t nuNumAssets = 0;
    std::uint8_t bStaticFieldsPresent = 0;
    std::uint8_t bMixMetadataEnbl = 0;
    std::uint32_t nuNumMixOutConfigs = 0;
    std::uint32_t mix_out_channels[4] = {};
    std::uint32_t asset_sizes[8] = {};
    DTSHDAssetDescriptor assets[8];
    std::uint8_t lbr_present = 0;
    std::uint8_t lbr_format_info = 0;
    std::uint8_t lbr_sample_rate_code = 0;
    std::uint16_t lbr_speaker_mask = 0;
    std::uint16_t lbr_version = 0;
    std::uint8_t lbr_compressed_flags = 0;
    std::uint8_t lbr_bit_rate_msb = 0;
    std::uint16_t lbr_original_bit_rate = 0;
    std::uint16_t lbr_scaled_bit_rate = 0;
};

// Channels of a speaker mask: pair positions count two.
std::uint32_t SpeakerMaskChannels(std::uint32_t mask);

// CRC-16 (polynomial 0x1021, initial value 0xFFFF) over the bytes.
std::uint16_t Crc16(const std::uint8_t* data, std::uint64_t length);

// One DTS-HD frame: an optional core frame and up to four extension
// substreams, in the slots of their substream index.
class DTSHDFrame : public SPL::BaseHeaderSimple {
public:
    void Reset() override;
    bool Parse(const std::uint8_t* data, std::uint64_t length);

    std::uint32_t GetFrameSize() const;
    const DTSHDSubStreamHeader& GetFirstSubStream() const;
    std::uint64_t GetFrameDuration() const;
    std::uint32_t GetSampleRate() const;

    DTSHdr core;
    DTSHDSubStreamHeader substreams[4];
    std::uint8_t trailing = 0;  // unrecognised bytes followed a core or substream
};

// True when the 8 bytes name a DTS-HD file chunk.
bool IsDTSHDChunkName(const std::uint8_t* p);

}  // namespace SPL_DTS
