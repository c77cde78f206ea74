#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

// GASpecificConfig of ISO/IEC 14496-3 subclause 4.4.1, read inside an
// AudioSpecificConfig; it yields a channel count only when a program config
// element follows (channelConfiguration 0).
class AACGASpecificConfig : public SPL::BaseHeaderSimple {
public:
    bool Parse(SPL::BitstreamReader& reader, std::uint8_t channelConfiguration,
               std::uint8_t audioObjectType, std::uint32_t alignmentBase);

    std::uint8_t channels = 0;
};

// AudioSpecificConfig of ISO/IEC 14496-3 subclause 1.6.2.1 (general audio
// object types), with the implicit and explicit SBR and PS signalling.
class AACAudioSpecificConfig : public SPL::BaseHeaderSimple {
public:
    AACAudioSpecificConfig() = default;
    AACAudioSpecificConfig(const AACAudioSpecificConfig&) = default;
    AACAudioSpecificConfig& operator=(const AACAudioSpecificConfig&) = default;
    ~AACAudioSpecificConfig() override = default;

    // lengthBits 0: length unknown, no explicit extension search and no skip
    // to the configuration's end. A configuration whose sample rate (or
    // explicit SBR rate) is 0 is invalid.
    bool Parse(SPL::BitstreamReader& reader, std::uint64_t lengthBits);

    std::uint8_t audioObjectType = 0;           // the core object type
    std::uint8_t extensionAudioObjectType = 0;  // 5 with SBR signalled
    // The output rate: the core rate, or the SBR rate of an explicit
    // extension.
    std::uint32_t sample_rate = 0;
    // The rate the core decoder runs at; access units hold 1024 samples of it.
    std::uint32_t core_sample_rate = 0;
    std::uint8_t channelConfiguration = 0;
    std::uint8_t channels = 0;
    std::uint8_t sbrPresentFlag = 0;
    std::uint8_t psPresentFlag = 0;
};

}  // namespace SPL_AAC
