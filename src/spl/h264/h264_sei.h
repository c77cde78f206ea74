#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/base_header.h"
#include "spl/h264/h264_sps.h"

namespace SPL {
class BitstreamReader;
}

namespace SPL_H264 {

struct H264ClockTimestamp {
    std::uint8_t clock_timestamp_flag = 0;
    std::uint8_t ct_type = 0;
    std::uint8_t nuit_field_based_flag = 0;
    std::uint8_t counting_type = 0;
    std::uint8_t full_timestamp_flag = 0;
    std::uint8_t discontinuity_flag = 0;
    std::uint8_t cnt_dropped_flag = 0;
    std::uint8_t n_frames = 0;
    std::uint8_t seconds_flag = 0;
    std::uint8_t seconds_value = 0;
    std::uint8_t minutes_flag = 0;
    std::uint8_t minutes_value = 0;
    std::uint8_t hours_flag = 0;
    std::uint8_t hours_value = 0;
    // The raw time_offset_length bits, not sign-extended.
    std::uint32_t time_offset = 0;
};

struct H264PicTiming {
    std::uint8_t present = 0;
    std::uint32_t cpb_removal_delay = 0;
    std::uint32_t dpb_output_delay = 0;
    // 0xFFFFFFFF after Reset, 0 when the message carries no pic_struct.
    std::uint32_t pic_struct = 0xFFFFFFFFu;
    std::int32_t num_clock_ts = 0;
    // Frame periods the picture is displayed for; 1.0 without pic_struct,
    // 0.0 after Reset.
    float frame_count_factor = 0.0f;
    H264ClockTimestamp clock_ts[3];
};

struct H264BufferingPeriod {
    static constexpr unsigned kMaxSchedules = 32;

    std::uint8_t present = 0;
    std::uint32_t seq_parameter_set_id = 0;
    std::uint32_t nal_cpb_count = 0;
    std::uint32_t nal_initial_cpb_removal_delay[kMaxSchedules] = {};
    std::uint32_t nal_initial_cpb_removal_delay_offset[kMaxSchedules] = {};
    std::uint32_t vcl_cpb_count = 0;
    std::uint32_t vcl_initial_cpb_removal_delay[kMaxSchedules] = {};
    std::uint32_t vcl_initial_cpb_removal_delay_offset[kMaxSchedules] = {};
};

struct H264RecoveryPoint {
    std::uint8_t present = 0;
    std::uint32_t recovery_frame_cnt = 0;
    std::uint8_t exact_match_flag = 0;
    std::uint8_t broken_link_flag = 0;
    std::uint8_t changing_slice_group_idc = 0;
};

// User data unregistered message that carries a UMID.
struct H264UmidUserData {
    std::uint8_t present = 0;
    std::uint8_t data[35] = {};
};

// One SEI NAL unit (type 6): the payload type of every message, and the
// buffering period, picture timing, UMID user data and recovery point
// messages decoded.
class H264HdrSEI : public SPL::BaseHeaderSimple {
public:
    H264HdrSEI() = default;
    H264HdrSEI(const H264HdrSEI&) = default;
    H264HdrSEI& operator=(const H264HdrSEI&) = default;
    ~H264HdrSEI() override { H264HdrSEI::Reset(); }

    // Clears the four records and the payload-type list, then the status.
    void Reset() override;
    // The unit begins with its start code; the SPS gives the HRD and VUI
    // values the payloads need.
    bool Parse(const std::uint8_t* unit, std::uint64_t size, const H264HdrSeqParSet& sps);
    bool HasPayloadType(std::uint32_t type) const;

    std::uint8_t start_code_length = 0;
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;
    H264PicTiming pic_timing;
    H264BufferingPeriod buffering_period;
    H264RecoveryPoint recovery_point;
    H264UmidUserData umid;
    std::vector<std::uint32_t> payload_types;

private:
    void DecodeBufferingPeriod(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps);
    void DecodePicTiming(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps);
    void DecodeUserDataUnregistered(SPL::BitstreamReader& reader, std::uint64_t payloadSize);
    void DecodeRecoveryPoint(SPL::BitstreamReader& reader);
};

}  // namespace SPL_H264
