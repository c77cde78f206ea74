/*
 * Decodes an AAC decoder configuration bit by bit into object type, rates, channel count and
 * SBR/PS flags. AACAudioSpecificConfig::Parse reads the common head, hands the same reader to a
 * local AACGASpecificConfig for the general audio part, then looks for a trailing extension if the
 * length is known. The reader's bit position is the state they share, so fields whose values are
 * dropped must still be read. A failed parse ends as needing more data or as invalid, and may
 * leave its fields partly filled.
 */
#include "spl/aac/aac_audio_specific_config.h"

#include "spl/aac/aac_program_config_element.h"
#include "spl/aac/aac_sampling_frequency.h"

namespace SPL_AAC {

namespace {

// samplingFrequencyIndex, and the explicit 24-bit rate behind index 15.
std::uint32_t ReadSamplingFrequency(SPL::BitstreamReader& reader)
{
    const unsigned index = reader.ReadBits(4);
    if (index == 15)
        return reader.ReadBits(24);
    return SamplingFrequencyOf(index);
}

bool IsGeneralAudioType(unsigned type)
{
    return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7;
}

}  // namespace

// Gets a channel count only from a program config element, present when channelConfiguration is 0;
// otherwise channels stays 0 and the caller keeps its own count. Overruns are tested once, after
// the last read.
bool AACGASpecificConfig::Parse(SPL::BitstreamReader& reader, std::uint8_t channelConfiguration,
                                std::uint8_t audioObjectType, std::uint32_t alignmentBase)
{
    Reset();
    channels = 0;
    reader.ReadBits(1);  // frameLengthFlag
    if (reader.ReadBits(1))  // dependsOnCoreCoder
        reader.ReadBits(14);  // coreCoderDelay
    const bool extensionFlag = reader.ReadBits(1) != 0;
    if (channelConfiguration == 0) {
        AACProgramConfigElement pce;
        pce.Parse(reader, alignmentBase);
        channels = pce.ChannelCount();
    }
    if (audioObjectType == 6 || audioObjectType == 20)
        reader.ReadBits(3);  // layerNr
    if (extensionFlag) {
        if (audioObjectType == 22) {
            reader.ReadBits(5);   // numOfSubFrame
            reader.ReadBits(11);  // layer_length
        }
        if (audioObjectType == 17 || audioObjectType == 19 || audioObjectType == 20 ||
            audioObjectType == 23)
            reader.ReadBits(3);  // the three resilience flags
        reader.ReadBits(1);      // extensionFlag3
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

bool AACAudioSpecificConfig::Parse(SPL::BitstreamReader& reader, std::uint64_t lengthBits)
{
    Reset();
    const std::uint64_t start = reader.GetBitPosition();
    audioObjectType = static_cast<std::uint8_t>(reader.ReadBits(5));
    sample_rate = ReadSamplingFrequency(reader);
    channelConfiguration = static_cast<std::uint8_t>(reader.ReadBits(4));
    // Configuration 7 means 8 channels (7.1), hence the break in the mapping; 0 stays 0 until the
    // program config element supplies the count.
    channels = channelConfiguration < 7 ? channelConfiguration : 8;
    sbrPresentFlag = 0;
    psPresentFlag = 0;
    extensionAudioObjectType = 0;
    std::uint32_t extensionRate = 0;
    if (audioObjectType == 5 || audioObjectType == 29) {
        extensionAudioObjectType = 5;
        sbrPresentFlag = 1;
        psPresentFlag = audioObjectType == 29 ? 1 : 0;
        // The implicit extension's rate is not kept: the stream is described
        // by its core rate.
        extensionRate = ReadSamplingFrequency(reader);
        audioObjectType = static_cast<std::uint8_t>(reader.ReadBits(5));
    }
    // Other object types carry a different specific config, so the bits from here on could not be
    // interpreted.
    if (!IsGeneralAudioType(audioObjectType)) {
        SetStatusInvalid(true);
        return false;
    }
    AACGASpecificConfig ga;
    // A program config element aligns relative to the start of this configuration, which inside
    // LATM may be any bit; a start at bit 13 passes 5.
    if (!ga.Parse(reader, channelConfiguration, audioObjectType,
                  static_cast<std::uint32_t>(start % 8))) {
        if (ga.NeedsMoreData())
            SetStatusNeedMoreData();
        else
            SetStatusInvalid(true);
        return false;
    }
    if (channelConfiguration == 0)
        channels = ga.channels;
    // Must come before the extension search, which may overwrite sample_rate: a 24000 Hz core with
    // an explicit 48000 Hz SBR rate ends as core 24000, output 48000.
    core_sample_rate = sample_rate;

    // 16 bits are the 11-bit sync plus the 5-bit type. The subtraction is unsigned and wraps if
    // more than lengthBits was read; the last condition rejects that case.
    if (extensionAudioObjectType != 5 && lengthBits != 0 &&
        lengthBits - (reader.GetBitPosition() - start) >= 16 &&
        reader.GetBitPosition() - start <= lengthBits) {
        if (reader.ReadBits(11) == 0x2B7) {
            extensionAudioObjectType = static_cast<std::uint8_t>(reader.ReadBits(5));
            if (extensionAudioObjectType == 5) {
                sbrPresentFlag = static_cast<std::uint8_t>(reader.ReadBits(1));
                if (sbrPresentFlag) {
                    // Explicit signalling: the configuration's rate becomes
                    // the SBR output rate; the core keeps its own.
                    extensionRate = ReadSamplingFrequency(reader);
                    sample_rate = extensionRate;
                    // The PS sync is looked for within the configuration's
                    // length only, not in the bits that follow it.
                    const std::uint64_t used = reader.GetBitPosition() - start;
                    if (used <= lengthBits && lengthBits - used >= 12 &&
                        reader.ReadBits(11) == 0x548)
                        psPresentFlag = static_cast<std::uint8_t>(reader.ReadBits(1));
                }
            }
        }
    }
    // Leaves the reader at the configuration's end whatever the search consumed, including a sync
    // that did not match. With 40 bits, an AAC-LC head of 16 and an SBR extension of 21 leave 3,
    // too few for the PS test, and these are skipped here.
    if (lengthBits != 0) {
        const std::uint64_t end = start + lengthBits;
        const std::uint64_t at = reader.GetBitPosition();
        if (end > at)
            reader.SkipBits(end - at);
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    // A rate of 0 (reserved index, or an explicit 0) would later divide by
    // zero in frame durations: such a configuration is refused.
    if (sample_rate == 0 || core_sample_rate == 0 || (sbrPresentFlag && extensionRate == 0)) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    return true;
}

}  // namespace SPL_AAC
