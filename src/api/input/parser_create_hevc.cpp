// The HEVC creator of the parser manager: the stream is set up "as H.264",
// with tier and bit depth, from the SPS with the lowest id that detection
// stored.
#include <algorithm>

#include "api/consumers/event_consumer_hevc.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/hevc/hevc_geometry.h"
#include "spl/hevc/hevc_sps_rates.h"
#include "spl/hevc/hevc_stream.h"

namespace {

constexpr uint64_t kHundredNsPerSecond = 10000000;

}  // namespace

bool CParserManager::CreateHEVC(const uint8_t* data, uint64_t length)
{
    hevc_.Reset();
    // Mode 0: a last unit that the window may cut is not looked at.
    if (!hevc_.Detect(data, length, 0) || hevc_.sps_store.empty())
        return true;
    // The SPS with the lowest id.
    const SPL_HEVC::HEVCHdrSPS& s = hevc_.sps_store.begin()->second.header;
    const SPL_HEVC::HEVCProfileTierLevel& ptl = s.profile_tier_level;
    info_.media_type = HEVC;
    info_.profile = ptl.general_profile_idc;
    info_.level = ptl.general_level_idc;
    info_.codec_flags[0] = ptl.general_tier_flag;
    info_.codec_flags[1] = ptl.general_progressive_source_flag;
    info_.codec_flags[2] = ptl.general_interlaced_source_flag;
    info_.codec_flags[3] = ptl.general_non_packed_constraint_flag;
    info_.codec_flags[4] = ptl.general_frame_only_constraint_flag;
    info_.progressive = ptl.general_frame_only_constraint_flag;
    info_.chroma_format = s.chroma_format_idc;
    info_.bit_depth = s.bit_depth_luma_minus8 + 8;

    // Every value of the VUI only from an SPS that carries one: the stored
    // header keeps the VUI fields of an earlier SPS otherwise.
    if (SPL_HEVC::NalHrdSchedule(s) != nullptr) {
        const uint64_t bit_rate = SPL_HEVC::NalHrdBitRate(s);
        if (bit_rate >= 1024) {
            info_.bit_rate = bit_rate;
            info_.byte_rate = bit_rate / 8;
            info_.byte_rate_valid = 1;
        }
        info_.buffer_size = SPL_HEVC::NalHrdCpbBytes(s);
        info_.buffer_size_valid = 1;
    }
    // Constant bit rate when every schedule of the sub-layer is.
    if (s.vui_parameters_present_flag && s.vui_hrd_parameters_present_flag) {
        const SPL_HEVC::HEVCHrdParameters& hrd = s.hrd_parameters;
        const SPL_HEVC::HEVCHrdSubLayer& layer = hrd.sub_layers[std::min<unsigned>(
            s.sps_max_sub_layers_minus1, SPL_HEVC::HEVCHrdParameters::kMaxSubLayers - 1)];
        const uint32_t count = std::min<uint32_t>(layer.cpb_cnt_minus1 + 1, SPL_HEVC::HEVCHrdSubLayer::kMaxCpbs);
        bool cbr = hrd.nal_hrd_parameters_present_flag || hrd.vcl_hrd_parameters_present_flag;
        for (uint32_t i = 0; i < count; ++i) {
            cbr = cbr && (!hrd.nal_hrd_parameters_present_flag || layer.nal[i].cbr_flag != 0) &&
                  (!hrd.vcl_hrd_parameters_present_flag || layer.vcl[i].cbr_flag != 0);
        }
        info_.constant_bit_rate = cbr ? 1 : 0;
    }
    // A tick of the VUI timing counts one picture (a field with
    // field_seq_flag), not half of one as in H.264.
    if (SPL_HEVC::HasVuiTiming(s)) {
        info_.frame_duration = static_cast<int64_t>(kHundredNsPerSecond * s.vui_num_units_in_tick *
                                                    (s.field_seq_flag ? 2u : 1u) / s.vui_time_scale);
        info_.frame_duration_valid = 1;
    }
    const SPL_HEVC::CropRect crop = SPL_HEVC::ComputeCropRect(s);
    info_.width = crop.right - crop.left;
    info_.height = crop.bottom - crop.top;
    if (s.vui_parameters_present_flag && s.video_signal_type_present_flag) {
        if (s.colour_description_present_flag) {
            info_.transfer_characteristics = s.transfer_characteristics;
            info_.colour_primaries = s.colour_primaries;
            info_.matrix_coefficients = s.matrix_coeffs;
        }
        FillVideoRange(info_, s.video_full_range_flag != 0, s.bit_depth_luma_minus8);
    }
    FillSampleAspect(info_, SPL_HEVC::GetSampleAspectRatio(s));
    return BuildWith<SPL_HEVC::HEVCParserProcessor, CEventConsumerHEVC>(&hevc_, [&](CEventConsumerHEVC& consumer) {
        consumer.InitFromDescriptor(s);
        return false;
    });
}
