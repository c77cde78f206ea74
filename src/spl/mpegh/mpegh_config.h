// The MHAS configuration packet: mpegh3daConfig() read as far as a stream's
// description needs (profile and level, sampling frequency, frame length,
// loudspeaker layouts, signal groups, the first element and the compatible
// profile-level sets). The other element configurations are read only to
// stay in step.
#pragma once

#include <cstdint>
#include <vector>

#include "spl/mpegh/mhas_packet.h"

namespace SPL_MPEGH {

struct MPEGHSpeakerDescription {
    std::uint32_t isCICPspeakerIdx = 0;
    std::uint32_t CICPspeakerIdx = 0;
    std::uint8_t ElevationClass = 0;
    std::uint8_t ElevationAngleIdx = 0;
    std::uint32_t ElevationDirection = 0;
    std::uint32_t AzimuthAngleIdx = 0;
    std::uint32_t AzimuthDirection = 0;
    std::uint8_t isLFE = 0;
    std::uint8_t median_plane = 0;  // the speaker sits at azimuth 0 or 180

    bool operator==(const MPEGHSpeakerDescription& other) const;
    // The speaker on the other side of the median plane.
    MPEGHSpeakerDescription Mirrored() const;
};

struct MPEGHSpeakerConfig {
    std::uint8_t speakerLayoutType = 0;
    std::uint8_t CICPspeakerLayoutIdx = 0;
    std::uint32_t numSpeakers = 0;
    std::vector<std::uint8_t> CICPspeakerIdx;  // layout type 1
    std::uint32_t angularPrecision = 0;        // layout type 2
    std::vector<MPEGHSpeakerDescription> speakers;

    void Parse(SPL::ThrowingBitstreamReader& reader);
    bool operator==(const MPEGHSpeakerConfig& other) const;
};

struct MPEGHSignalGroup {
    std::uint32_t SignalGroupType = 0;  // 0 channels, 1 objects, 2 SAOC, 3 HOA
    std::uint32_t bsNumberOfSignals = 0;  // the count minus 1
    std::uint8_t differsFromReferenceLayout = 0;
    std::uint8_t saocDmxLayoutPresent = 0;
    MPEGHSpeakerConfig layout;
};

struct MPEGHExtElementConfig {
    std::uint32_t usacExtElementType = 0;
    std::uint32_t usacExtElementConfigLength = 0;
    std::uint8_t usacExtElementDefaultLengthPresent = 0;
    std::uint32_t usacExtElementDefaultLength = 0;
    std::uint8_t usacExtElementPayloadFrag = 0;

    void Parse(SPL::ThrowingBitstreamReader& reader);
};

struct MPEGHConfigExtension {
    std::uint8_t numConfigExtensions = 0;
    std::vector<std::uint8_t> compatible_sets;  // compatible profile-level indications
};

class MPEGHHdr3daConfig : public MPEGHAudioStreamPacket {
public:
    void Reset() override { *this = MPEGHHdr3daConfig(); }
    void ParsePayload(SPL::ThrowingBitstreamReader& reader) override;
    // Same validity and, when valid, the same description of the stream.
    bool IsEqual(const MPEGHHdr3daConfig& other) const;
    // numAudioChannels + numAudioObjects + numSAOCTransportChannels + numHOATransportChannels.
    std::uint32_t GetSignalCount() const;

    std::uint32_t mpegh3daProfileLevelIndication = 0;
    std::uint8_t usacSamplingFrequencyIndex = 0;
    std::uint32_t sampling_frequency = 0;
    std::uint8_t coreSbrFrameLengthIndex = 0;
    std::uint16_t output_frame_length = 0;
    std::uint8_t receiverDelayCompensation = 0;
    std::uint8_t usacConfigExtensionPresent = 0;
    MPEGHSpeakerConfig referenceLayout;
    std::uint8_t numAudioChannels = 0;
    std::uint8_t numAudioObjects = 0;
    std::uint8_t numSAOCTransportChannels = 0;
    std::uint8_t numHOATransportChannels = 0;
    std::vector<MPEGHSignalGroup> signal_groups;
    std::uint32_t first_element_type = 0;
    MPEGHExtElementConfig first_ext;
    MPEGHConfigExtension config_extension;

private:
    void ParseFrameworkConfig(SPL::ThrowingBitstreamReader& reader);
    void ParseDecoderConfig(SPL::ThrowingBitstreamReader& reader);
    void ParseConfigExtension(SPL::ThrowingBitstreamReader& reader);
};

}  // namespace SPL_MPEGH
