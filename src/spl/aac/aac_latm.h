#pragma once

#include <cstdint>
#include <map>

#include "spl/aac/aac_audio_specific_config.h"
#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

// LatmGetValue of ISO/IEC 14496-3 subclause 1.7.3: bytesForValue (2 bits),
// then that many bytes plus one, most significant first.
std::uint32_t LatmGetValue(SPL::BitstreamReader& reader);

// StreamMuxConfig of ISO/IEC 14496-3 subclause 1.7.3, Table 1.42.
class AACLATMStreamMuxConfig : public SPL::BaseHeaderSimple {
public:
    static constexpr int kMaxStreams = 256;

    bool Parse(SPL::BitstreamReader& reader);

    std::uint8_t audioMuxVersion = 0;
    std::uint8_t audioMuxVersionA = 0;
    std::uint8_t numSubFrames = 0;
    std::uint8_t numProgram = 0;
    std::uint8_t allStreamsSameTimeFraming = 0;
    std::uint8_t numStreams = 0;
    std::uint8_t numLayer[16] = {};
    std::uint8_t streamID[16][16] = {};
    std::uint16_t frameLengthType[kMaxStreams] = {};
    std::uint8_t latmBufferFullness[kMaxStreams] = {};
    std::uint16_t frameLength[kMaxStreams] = {};
    std::uint8_t progSIndx[kMaxStreams] = {};
    std::uint8_t laySIndx[kMaxStreams] = {};
    AACAudioSpecificConfig config[kMaxStreams];
};

// PayloadLengthInfo of ISO/IEC 14496-3 subclause 1.7.3, Table 1.44.
class AACPayloadLengthInfo : public SPL::BaseHeaderSimple {
public:
    // unitEndBits: the reader position at which the unit ends; a slot length
    // running past it is invalid.
    bool Parse(SPL::BitstreamReader& reader, const AACLATMStreamMuxConfig& config,
               std::uint64_t unitEndBits);

    std::uint16_t MuxSlotLengthBytes[256] = {};
    std::uint8_t MuxSlotLengthCoded[256] = {};
    std::uint8_t AuEndFlag[256] = {};
    std::uint8_t progCIndx[256] = {};
    std::uint8_t layCIndx[256] = {};

private:
    // False when the length runs past the data or the unit.
    bool ReadSlotLength(SPL::BitstreamReader& reader, std::uint8_t stream,
                        std::uint64_t unitEndBits);
};

// One LOAS AudioSyncStream unit (ISO/IEC 14496-3 subclause 1.7.2): sync word
// 0x2B7, audioMuxLengthBytes and the AudioMuxElement's StreamMuxConfig and
// PayloadLengthInfo of each subframe; the payloads are not read.
class LOASAudioSyncStreamHdr : public SPL::BaseHeaderSimple {
public:
    // A unit start must offer this many bytes.
    static constexpr std::uint64_t kMinimumLength = 16;

    bool Parse(const std::uint8_t* data, std::uint64_t length, bool full = false);

    // Either header or stream mux config not valid, or the first streams'
    // sample rate or channelConfiguration differ.
    bool DiffersFrom(const LOASAudioSyncStreamHdr& other) const;
    void UpdateFromNext(const LOASAudioSyncStreamHdr& next);

    // Core-rate samples in the unit: 1024 per subframe.
    std::uint32_t SamplesPerUnit() const { return 1024u * (config.numSubFrames + 1u); }

    std::uint16_t audioMuxLengthBytes = 0;
    AACLATMStreamMuxConfig config;
    std::map<std::uint8_t, AACPayloadLengthInfo> payloadLengthInfo;
    std::uint16_t frame_size = 0;
    std::uint16_t mean_frame_size = 0;
};

}  // namespace SPL_AAC
