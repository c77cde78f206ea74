// The VVC creator of the parser manager: the stream is set up as HEVC is,
// from the SPS with the lowest id that detection stored, with profile, tier
// and level from the first VPS's first profile record when there is a VPS.
#include <cstdint>
#include <limits>

#include "api/consumers/event_consumer_vvc.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/vvc/vvc_stream.h"

namespace {

constexpr double kHundredNsPerSecond = 10000000.0;

}  // namespace

bool CParserManager::CreateVVC(const uint8_t* data, uint64_t length)
{
    vvc_.Reset();
    // The length is narrowed by clamping, not by a plain cast: a window of 0x100000010 bytes would
    // otherwise be searched as one of 16.
    const uint32_t window =
        length > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(length);
    if (!vvc_.Detect(data, window, true) || vvc_.sps_records.empty())
        return true;
    const SPL_VVC::VVCHdrSPS& s = vvc_.sps_records.begin()->second.header;
    const SPL_VVC::ProfileTierLevel* ptl = &s.profile_tier_level;
    // A VPS can be stored with an empty profile list, so both are checked before index 0 is read;
    // otherwise ptl stays on the SPS's own record.
    if (!vvc_.vps_records.empty() && !vvc_.vps_records.begin()->second.header.profile_tier_level.empty())
        ptl = &vvc_.vps_records.begin()->second.header.profile_tier_level[0];
    info_.media_type = VVC;
    info_.profile = ptl->general_profile_idc;
    info_.level = ptl->general_level_idc;
    info_.codec_flags[0] = ptl->general_tier_flag;
    info_.chroma_format = s.sps_chroma_format_idc;
    info_.bit_depth = s.BitDepth();
    // The maximum size less the conformance window, in chroma sample units.
    const uint32_t sub_width = (s.sps_chroma_format_idc == 1 || s.sps_chroma_format_idc == 2) ? 2 : 1;
    const uint32_t sub_height = s.sps_chroma_format_idc == 1 ? 2 : 1;
    // A 4:2:0 picture coded as 1920x1088 with a bottom offset of 4 loses 2 * 4 = 8 lines and comes
    // out as 1080. The sums are 64-bit so that large offsets cannot wrap.
    const uint64_t crop_w = uint64_t{sub_width} * (uint64_t{s.sps_conf_win_left_offset} + s.sps_conf_win_right_offset);
    const uint64_t crop_h = uint64_t{sub_height} * (uint64_t{s.sps_conf_win_top_offset} + s.sps_conf_win_bottom_offset);
    // A crop as large as the picture or larger gives 0 instead of an unsigned wrap-around to a
    // huge size.
    info_.width = crop_w < s.sps_pic_width_max_in_luma_samples
                      ? static_cast<uint32_t>(s.sps_pic_width_max_in_luma_samples - crop_w)
                      : 0;
    info_.height = crop_h < s.sps_pic_height_max_in_luma_samples
                       ? static_cast<uint32_t>(s.sps_pic_height_max_in_luma_samples - crop_h)
                       : 0;
    if (s.sps_vui_parameters_present_flag) {
        if (s.vui_colour_description_present_flag) {
            info_.transfer_characteristics = s.vui_transfer_characteristics;
            info_.colour_primaries = s.vui_colour_primaries;
            info_.matrix_coefficients = s.vui_matrix_coeffs;
        }
        FillVideoRange(info_, s.vui_full_range_flag != 0, s.sps_bitdepth_minus8);
        info_.progressive = s.vui_progressive_source_flag;
    }
    if (s.sps_timing_hrd_params_present_flag &&
        s.general_timing_hrd_parameters.general_nal_hrd_params_present_flag) {
        const uint64_t bit_rate = CEventConsumerVVC::SpsBitRate(s);
        // A smaller rate leaves byte_rate_valid at 0, so the rate counts as unknown.
        if (bit_rate >= 1024) {
            info_.bit_rate = bit_rate;
            info_.byte_rate = bit_rate / 8;
            info_.byte_rate_valid = 1;
        }
    }
    // The cast drops the fraction of a 100 ns unit.
    if (const double duration = CEventConsumerVVC::SpsPictureDuration(s, kHundredNsPerSecond); duration > 0.0) {
        info_.frame_duration = static_cast<int64_t>(duration);
        info_.frame_duration_valid = 1;
    }
    // s refers into the member vvc_, so it stays good while the callback runs as long as vvc_ is
    // not reset.
    return BuildWith<SPL_VVC::VVCParserProcessor, CEventConsumerVVC>(&vvc_, [&](CEventConsumerVVC& consumer) {
        consumer.InitFromDescriptor(s, false);
        return false;
    });
}
