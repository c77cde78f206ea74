/*
 * Parses an ADTS header into its raw fields and derives sample rate, channel count and frame
 * duration from them. In full mode Parse also hands the rest of the frame to raw, whose findings
 * supply the SBR and PS flags and the channel count that the header may leave open. DiffersFrom
 * and UpdateFromNext then work on two parsed headers, the first to detect a format change, the
 * second to gather what one frame alone cannot tell.
 */
#include "spl/aac/aac_hdr.h"

#include "spl/aac/aac_sampling_frequency.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

bool AACHdr::Parse(const std::uint8_t* data, std::uint64_t length, bool full)
{
    SPL::BaseHeaderSimple::Reset();
    if (length < kHeaderLength) {
        SetStatusNeedMoreData();
        return false;
    }
    if (data[0] != 0xFF || (data[1] & 0xF0) != 0xF0) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader;
    reader.Init(data, length);
    reader.SkipBits(12);  // syncword
    ID = reader.ReadBits(1);
    layer = static_cast<std::uint8_t>(reader.ReadBits(2));
    if (layer != 0) {
        SetStatusInvalid(true);
        return false;
    }
    protection_absent = static_cast<std::uint8_t>(reader.ReadBits(1));
    profile = reader.ReadBits(2);
    sampling_frequency_index = static_cast<std::uint8_t>(reader.ReadBits(4));
    sample_rate = static_cast<std::int32_t>(SamplingFrequencyOf(sampling_frequency_index));
    // A reserved index gives rate 0; stopping here also keeps the frame_duration division below
    // from dividing by zero.
    if (sample_rate == 0) {
        SetStatusInvalid(true);
        return false;
    }
    private_bit = static_cast<std::uint8_t>(reader.ReadBits(1));
    channel_configuration = static_cast<std::uint8_t>(reader.ReadBits(3));
    original_copy = static_cast<std::uint8_t>(reader.ReadBits(1));
    home = static_cast<std::uint8_t>(reader.ReadBits(1));
    copyright_identification_bit = static_cast<std::uint8_t>(reader.ReadBits(1));
    copyright_identification_start = static_cast<std::uint8_t>(reader.ReadBits(1));
    aac_frame_length = static_cast<std::uint16_t>(reader.ReadBits(13));
    adts_buffer_fullness = static_cast<std::uint16_t>(reader.ReadBits(11));
    number_of_raw_data_blocks_in_frame = static_cast<std::uint8_t>(reader.ReadBits(2));
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    if (aac_frame_length == 0) {
        SetStatusInvalid(true);
        return false;
    }
    if (!protection_absent) {
        // adts_header_error_check: with several blocks their positions come
        // first (16 bits each past the first), then the CRC.
        reader.SkipBits(16u * number_of_raw_data_blocks_in_frame);
        reader.SkipBits(16);
    }

    // Stays 0 without the walk, so a header with channel_configuration 0 then ends valid with
    // channels 0.
    std::uint8_t pceChannels = 0;
    if (full) {
        if (length < aac_frame_length) {
            SetStatusNeedMoreData();
            return false;
        }
        // The walk reads this frame only.
        const std::uint64_t at = reader.GetBitPosition();
        // aac_frame_length counts the header too. With a CRC and one block the header takes 9
        // bytes, so a frame length of 9 leaves no block to read and is invalid.
        if (at / 8 >= aac_frame_length) {
            SetStatusInvalid(true);
            return false;
        }
        SPL::BitstreamReader block;
        block.Init(data + at / 8, aac_frame_length - at / 8);
        // The whole frame is at hand by now, so a failed walk means bad data, not missing data.
        if (!raw.Parse(block, profile, sampling_frequency_index)) {
            SetStatusInvalid(true);
            return false;
        }
        sbr_present = raw.sbr_present;
        ps_present = raw.ps_present;
        if (raw.program_config_element.IsValid())
            pceChannels = raw.program_config_element.ChannelCount();
    }

    if (channel_configuration == 0)
        channels = pceChannels;
    else
        channels = channel_configuration < 7 ? channel_configuration : 8;
    // An AAC frame may use at most 6144 bits, or 768 bytes, per channel: 1536 bytes for stereo. An
    // unknown channel count gives no bound, so the test is skipped.
    if (channels != 0 && aac_frame_length > 768u * channels) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    // 1024 samples in 100 ns units, divided before the multiplication: at 48000 Hz one block gives
    // 213333 and two give 426666.
    frame_duration = (10240000000ull / static_cast<std::uint64_t>(sample_rate)) *
                     (number_of_raw_data_blocks_in_frame + 1u);
    return true;
}

bool AACHdr::DiffersFrom(const AACHdr& other) const
{
    return !IsValid() || !other.IsValid() || sample_rate != other.sample_rate ||
           channels != other.channels;
}

// Expects next to be the frame directly after this one, since the mean rests on the change in
// buffer fullness between the two.
void AACHdr::UpdateFromNext(const AACHdr& next)
{
    if (next.sbr_present)
        sbr_present = 1;
    if (next.ps_present)
        ps_present = 1;
    if (mean_frame_size == 0 && adts_buffer_fullness != kVariableRateFullness) {
        // Fullness counts 32-bit words per channel, hence 4 bytes times channels. What the buffer
        // gained is what the next frame left unused: stereo, 400 bytes and fullness 100 to 110
        // give 400 + 8 * 10 = 480. A negative mean is stored as 0, which lets a later call try
        // again.
        const std::int32_t mean =
            static_cast<std::int32_t>(next.aac_frame_length) +
            4 * static_cast<std::int32_t>(channels) *
                (static_cast<std::int32_t>(next.adts_buffer_fullness) -
                 static_cast<std::int32_t>(adts_buffer_fullness));
        mean_frame_size = static_cast<std::uint16_t>(mean < 0 ? 0 : mean);
    }
}

}  // namespace SPL_AAC
