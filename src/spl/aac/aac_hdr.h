#pragma once

#include <cstdint>

#include "spl/aac/aac_raw.h"
#include "spl/framework/base_header.h"

namespace SPL_AAC {

// One ADTS frame header (adts_fixed_header and adts_variable_header of
// ISO/IEC 13818-7 and ISO/IEC 14496-3 subclause 1.A.2) with the derived
// sample rate, channel count and frame duration; in full mode also what the
// walk of the frame's first raw data block finds (PCE, SBR, PS).
class AACHdr : public SPL::BaseHeaderSimple {
public:
    AACHdr() = default;
    AACHdr(const AACHdr&) = default;
    AACHdr& operator=(const AACHdr&) = default;
    ~AACHdr() override = default;

    static constexpr std::uint64_t kHeaderLength = 7;
    static constexpr std::uint16_t kVariableRateFullness = 0x7FF;

    // full: walk the first raw data block too (needs the whole frame).
    bool Parse(const std::uint8_t* data, std::uint64_t length, bool full);

    // Either not valid, or a different sample rate or channel count.
    bool DiffersFrom(const AACHdr& other) const;
    // Folds the next frame's header into this one: SBR and PS accumulate,
    // the mean frame size is derived once from the buffer fullness.
    void UpdateFromNext(const AACHdr& next);

    std::uint32_t ID = 0;
    std::uint8_t layer = 0;
    std::uint8_t protection_absent = 0;
    std::uint32_t profile = 0;
    std::uint8_t sampling_frequency_index = 0;
    std::uint8_t private_bit = 0;
    std::uint8_t channel_configuration = 0;
    std::uint8_t original_copy = 0;
    std::uint8_t home = 0;
    std::uint8_t copyright_identification_bit = 0;
    std::uint8_t copyright_identification_start = 0;
    std::uint16_t aac_frame_length = 0;
    std::uint16_t mean_frame_size = 0;
    std::uint16_t adts_buffer_fullness = 0;
    std::uint8_t number_of_raw_data_blocks_in_frame = 0;
    std::int32_t sample_rate = 0;
    std::uint8_t channels = 0;
    std::uint64_t frame_duration = 0;  // 100 ns units
    std::uint8_t sbr_present = 0;
    std::uint8_t ps_present = 0;
    AACRaw raw;
};

}  // namespace SPL_AAC
