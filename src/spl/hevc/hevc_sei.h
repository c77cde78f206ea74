#pragma once

#include <cstdint>
#include <vector>

#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_sps.h"

namespace SPL_HEVC {

// buffering_period() of the last buffering-period message parsed.
struct HEVCBufferingPeriod {
    static constexpr unsigned kMaxCpbs = 32;

    std::uint32_t bp_seq_parameter_set_id = 0;
    std::uint8_t irap_cpb_params_present_flag = 0;
    std::uint32_t cpb_delay_offset = 0;
    std::uint32_t dpb_delay_offset = 0;
    std::uint8_t concatenation_flag = 0;
    std::uint32_t au_cpb_removal_delay_delta_minus1 = 0;
    std::uint32_t nal_initial_cpb_removal_delay[kMaxCpbs] = {};
    std::uint32_t nal_initial_cpb_removal_offset[kMaxCpbs] = {};
    std::uint32_t nal_initial_alt_cpb_removal_delay[kMaxCpbs] = {};
    std::uint32_t nal_initial_alt_cpb_removal_offset[kMaxCpbs] = {};
    std::uint32_t vcl_initial_cpb_removal_delay[kMaxCpbs] = {};
    std::uint32_t vcl_initial_cpb_removal_offset[kMaxCpbs] = {};
    std::uint32_t vcl_initial_alt_cpb_removal_delay[kMaxCpbs] = {};
    std::uint32_t vcl_initial_alt_cpb_removal_offset[kMaxCpbs] = {};
};

// pic_timing() of the last picture-timing message parsed.
struct PicTimingInfo {
    std::uint8_t pic_struct = 0;
    std::uint8_t source_scan_type = 0;
    std::uint8_t duplicate_flag = 0;
    std::uint32_t au_cpb_removal_delay_minus1 = 0;
    std::uint32_t pic_dpb_output_delay = 0;
    std::uint32_t pic_dpb_output_du_delay = 0;
    std::uint32_t num_decoding_units_minus1 = 0;
    std::uint8_t du_common_cpb_removal_delay_flag = 0;
    std::uint32_t du_common_cpb_removal_delay_increment_minus1 = 0;
    std::vector<std::uint32_t> num_nalus_in_du_minus1;
    std::vector<std::uint32_t> du_cpb_removal_delay_increment_minus1;
};

// SEI unit, NAL unit type 39 (prefix) or 40 (suffix): the list of its
// message types, with buffering-period and picture-timing messages read
// against the sequence parameter sets they name. Units are parsed only
// through ParseUnit / ParseMessages, which have the SPS store.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrSEI : public THEVCHdrNU<Reader> {
public:
    // Clears the NAL fields, the payload-type list and the payload size;
    // the two timing records stay.
    void Reset() override;
    // Without the SPS store a unit cannot be read: invalid and skip.
    bool ParseBytes(const std::uint8_t* data, std::uint64_t length) override;
    bool Parse(Reader& reader) override;

    // Start code, NAL unit header of type 39 or 40, then the messages.
    bool ParseUnit(const std::uint8_t* data, std::uint64_t length, const THEVCSpsStore<Reader>& sps);
    // The messages, from the byte after the NAL unit header.
    bool ParseMessages(Reader& reader, const THEVCSpsStore<Reader>& sps);

    std::vector<std::uint32_t> payload_types;
    std::uint32_t payload_size = 0;  // of the last message
    HEVCBufferingPeriod buffering_period;
    PicTimingInfo pic_timing;

private:
    bool ParseBufferingPeriod(Reader& reader, const THEVCSpsStore<Reader>& sps);
    bool ParsePicTiming(Reader& reader, const THEVCSpsStore<Reader>& sps);
};

extern template class THEVCHdrSEI<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
