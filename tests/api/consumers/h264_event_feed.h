// Hand-made H.264 NAL-unit events, handed to listeners as the H.264 stream
// hands them over.
#pragma once

#include <cstdint>

#include "spl/framework/stream_state.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sei.h"
#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"
#include "spl/h264/h264_stream.h"

namespace h264feed {

using namespace SPL_H264;

// The defaults describe 25 frames per second: 50 / 1 gives 50 ticks a second, two to a frame, so a
// frame lasts 27,000,000 / (50 x 0.5) = 1,080,000 ticks of 27 MHz.
struct SpsValues {
    uint32_t time_scale = 50;
    uint32_t num_units_in_tick = 1;
    uint8_t fixed_frame_rate = 1;
    uint8_t pic_struct_present = 0;
    uint8_t frame_mbs_only = 1;
};

inline H264HdrSeqParSet MakeSps(const SpsValues& v)
{
    H264HdrSeqParSet sps;
    sps.Reset();
    sps.pic_order_cnt_type = 0;
    // Gives pic_order_cnt_lsb 4 + 4 = 8 bits, so poc_lsb values wrap at 256.
    sps.log2_max_pic_order_cnt_lsb_minus4 = 4;
    sps.frame_mbs_only_flag = v.frame_mbs_only;
    sps.vui_parameters_present_flag = 1;
    sps.timing_info_present_flag = 1;
    sps.time_scale = v.time_scale;
    sps.num_units_in_tick = v.num_units_in_tick;
    sps.fixed_frame_rate_flag = v.fixed_frame_rate;
    sps.pic_struct_present_flag = v.pic_struct_present;
    sps.SetStatusValid();
    return sps;
}

// type has no default and must be 1 to 4, as Slice() uses it as a table index.
struct SliceValues {
    uint8_t type;  // picture type 1 I, 2 P, 3 B; 4 an SP slice
    uint32_t frame_num = 0;
    uint32_t poc_lsb = 0;
    uint8_t field = 0;
    uint8_t bottom = 0;
    uint32_t pps_id = 0;
    uint16_t view_id = 0xFFFF;  // a type 20 slice of that view otherwise
};

// Hands events to the consumer as the H.264 stream does.
class EventFeed {
public:
    explicit EventFeed(SPL::BaseNotify& listener) { source_.Subscribe(&listener); }

    void Sps(uint64_t position, const H264HdrSeqParSet& sps)
    {
        // The event points at the member copy, which lasts until the next Sps() call; the other
        // headers are locals that end with their call. The caller's status is kept, as MakeSps has
        // already set it valid.
        sps_ = sps;
        Send(H264_SequenceParameterSet, position, sps_);
    }
    void SubsetSps(uint64_t position, uint32_t id)
    {
        H264HdrSubSetSeqParSet subset;
        subset.Reset();
        subset.seq_parameter_set_id = id;
        subset.SetStatusValid();
        // Sent under the same state as an ordinary SPS, so only the header's type tells the two
        // apart.
        Send(H264_SequenceParameterSet, position, subset);
    }
    void Pps(uint64_t position, uint32_t id = 0, uint32_t sps_id = 0)
    {
        H264HdrPictParSet pps;
        pps.SPL::BaseHeaderSimple::Reset();
        pps.pic_parameter_set_id = id;
        pps.seq_parameter_set_id = sps_id;
        pps.SetStatusValid();
        Send(H264_PictureParameterSet, position, pps);
    }
    // pic_struct < 0: no picture timing message.
    void Sei(uint64_t position, int pic_struct = -1, int64_t cpb_removal_delay = -1)
    {
        H264HdrSEI sei;
        sei.Reset();
        // One non-negative argument is enough for a message, and the other value is then sent as
        // 0: Sei(80, -1, 2) carries delay 2 and pic_struct 0.
        if (pic_struct >= 0 || cpb_removal_delay >= 0) {
            sei.payload_types.push_back(1);
            sei.pic_timing.present = 1;
            sei.pic_timing.pic_struct = pic_struct >= 0 ? static_cast<uint32_t>(pic_struct) : 0;
            sei.pic_timing.cpb_removal_delay = cpb_removal_delay >= 0 ? static_cast<uint32_t>(cpb_removal_delay) : 0;
        }
        sei.SetStatusValid();
        Send(H264_Sei, position, sei);
    }
    void Aud(uint64_t position)
    {
        H264HdrAccessUD aud;
        aud.SetStatusValid();
        Send(H264_AccessUnitDelimiter, position, aud);
    }
    void Prefix(uint64_t position, uint16_t view)
    {
        H264HdrPrefix prefix;
        prefix.view_id = view;
        prefix.SetStatusValid();
        Send(H264_Prefix, position, prefix);
    }
    void Slice(uint64_t position, const SliceValues& v)
    {
        static const uint8_t kSliceType[] = {0, 7, 5, 6, 3};  // 4: an SP slice
        H264HdrSlice slice;
        slice.Reset();
        slice.slice_type = kSliceType[v.type];
        slice.nal_unit_type = v.type == 1 && !(v.field && v.bottom) ? 5 : 1;
        // B slices alone are marked as not used for reference.
        slice.nal_ref_idc = v.type == 3 ? 0 : 1;
        slice.frame_num = v.frame_num;
        slice.pic_order_cnt_lsb = v.poc_lsb;
        slice.field_pic_flag = v.field;
        slice.bottom_field_flag = v.bottom;
        slice.pic_parameter_set_id = v.pps_id;
        if (v.view_id != 0xFFFF) {
            slice.nal_unit_type = 20;
            slice.view_id = v.view_id;
        }
        slice.SetStatusValid();
        Send(H264_Slice, position, slice);
    }

private:
    // The event lives on the stack and holds the header's address, so both are good only during
    // the NotifyEvent call. State and header type are passed separately, and each caller must pair
    // them correctly.
    template <typename H>
    void Send(E_H264StreamState state, uint64_t position, H& header)
    {
        SPL::BaseEventParser<H> event;
        event.Fill(position, nullptr, 0, &header);
        source_.NotifyEvent(state, &event);
    }

    SPL::StreamState<E_H264StreamState> source_;
    H264HdrSeqParSet sps_;
};

}  // namespace h264feed
