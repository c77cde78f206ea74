/*
 * Tracks the current picture of a VVC stream from its parser events and fills the access-unit
 * record from that picture's first slice. Notify picks a handler by header type; the handlers pass
 * the position to the stage functions of the base class, and those for parameter sets also store
 * the set under its id. OnSlice follows the ids from slice to PPS to SPS to update the picture
 * order count. slice_ and poc_ carry the result to FillAccessUnit, so parameter sets have to
 * arrive before the slices that use them.
 */
#include "api/consumers/event_consumer_vvc.h"

#include <limits>

using namespace SPL_VVC;

namespace {

// Null means either another header type or an event without a header; in both cases Notify goes on
// to the next type.
template <typename H>
const H* HeaderOf(SPL::BaseEvent* event)
{
    auto* e = dynamic_cast<SPL::BaseEventParser<H>*>(event);
    return e != nullptr ? e->GetHeader() : nullptr;
}

// The sub-layer whose HRD values the SPS carries first: 0 when every
// sub-layer has its own, else only the highest has them.
unsigned RateSubLayer(const VVCHdrSPS& sps)
{
    const unsigned s = sps.sps_sublayer_cpb_params_present_flag ? 0u : sps.sps_max_sublayers_minus1;
    // The clamp keeps an out-of-range sub-layer count from the stream inside the per-sub-layer
    // arrays.
    return s < kMaxSubLayers ? s : kMaxSubLayers - 1;
}

}  // namespace

CEventConsumerVVC::CEventConsumerVVC(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerNalStages(timestamps, chunks)
{
    slice_.Reset();
}

CEventConsumerVVC::~CEventConsumerVVC() = default;

// The rate is (bit_rate_value_minus1 + 1) << (6 + bit_rate_scale), from the first CPB entry. A
// coded value of 15624 with scale 0 gives 15625 x 64 = 1,000,000 bits per second. Without NAL HRD
// parameters the result is 0.
uint32_t CEventConsumerVVC::SpsBitRate(const VVCHdrSPS& sps)
{
    if (!sps.sps_timing_hrd_params_present_flag ||
        !sps.general_timing_hrd_parameters.general_nal_hrd_params_present_flag)
        return 0;
    const GeneralTimingHrdParameters& g = sps.general_timing_hrd_parameters;
    const uint64_t value =
        uint64_t(sps.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[RateSubLayer(sps)].bit_rate_value_minus1[0]) +
        1;
    const unsigned shift = 6u + (g.bit_rate_scale & 15u);
    const uint64_t rate = value << shift;  // at most 2^32 x 2^21
    return rate > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(rate);
}

// The picture lasts its elemental duration in clock ticks of num_units_in_tick / time_scale
// seconds, or one tick when the rate is not fixed. With 1001 / 60000 and 27,000,000 ticks per
// second, one tick is 450,450; a coded elemental duration of 1 means two ticks, 900,900.
double CEventConsumerVVC::SpsPictureDuration(const VVCHdrSPS& sps, double ticksPerSecond)
{
    if (!sps.sps_timing_hrd_params_present_flag)
        return 0.0;
    const GeneralTimingHrdParameters& g = sps.general_timing_hrd_parameters;
    if (g.num_units_in_tick == 0 || g.time_scale == 0)
        return 0.0;
    const unsigned s = RateSubLayer(sps);
    const OlsTimingHrdParameters& ols = sps.ols_timing_hrd_parameters;
    const double elemental =
        ols.fixed_pic_rate_within_cvs_flag[s] ? double(ols.elemental_duration_in_tc_minus1[s]) + 1.0 : 1.0;
    return elemental * double(g.num_units_in_tick) * ticksPerSecond / double(g.time_scale);
}

void CEventConsumerVVC::InitFromDescriptor(const VVCHdrSPS& sps, bool signal)
{
    TakeSpsRates(sps, signal);
}

void CEventConsumerVVC::TakeSpsRates(const VVCHdrSPS& sps, bool signal)
{
    // SpsBitRate answers 0 for an SPS without NAL HRD parameters; the test keeps that 0 from
    // replacing a known rate.
    if (sps.sps_timing_hrd_params_present_flag &&
        sps.general_timing_hrd_parameters.general_nal_hrd_params_present_flag)
        TakeBitRate(SpsBitRate(sps), signal);
    // Likewise an unknown duration leaves the previous frame_duration_ in place.
    if (const double duration = SpsPictureDuration(sps, kTicksPerSecond); duration > 0.0)
        frame_duration_ = duration;
}

void CEventConsumerVVC::Notify(SPL::StreamStateHelper* source)
{
    // Runs before the null check and the dispatch, so events that no handler here takes are passed
    // on too.
    PassThrough(source);
    SPL::BaseEvent* event = source != nullptr ? source->GetEvent() : nullptr;
    if (event == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (const auto* slice = HeaderOf<VVCHdrSlice>(event))
        OnSlice(*slice, position);
    else if (const auto* sei = HeaderOf<VVCHdrSEI>(event))
        OnSEI(*sei, position);
    else if (HeaderOf<VVCHdrPicture>(event) != nullptr)
        OnPictureHeader(position);
    else if (const auto* pps = HeaderOf<VVCHdrPPS>(event))
        OnPictureParameterSet(*pps, position);
    else if (const auto* sps = HeaderOf<VVCHdrSPS>(event))
        OnSequenceParameterSet(*sps, position);
    else if (const auto* vps = HeaderOf<VVCHdrVPS>(event))
        OnVideoParameterSet(*vps, position);
    else if (HeaderOf<VVCHdrAUD>(event) != nullptr)
        OnDelimiterAt(position);
}

void CEventConsumerVVC::OnVideoParameterSet(const VVCHdrVPS& vps, int64_t position)
{
    OnVideoParameterSetAt(position);
    vps_[vps.vps_video_parameter_set_id] = vps;
}

void CEventConsumerVVC::OnSequenceParameterSet(const VVCHdrSPS& sps, int64_t position)
{
    OpenForSequenceParameterSet(position);
    TakeSpsRates(sps, true);
    sps_[sps.sps_seq_parameter_set_id] = sps;
    NoteSequenceParameterSet(position);
}

void CEventConsumerVVC::OnPictureParameterSet(const VVCHdrPPS& pps, int64_t position)
{
    OnPictureParameterSetAt(position);
    pps_[pps.pps_pic_parameter_set_id] = pps;
}

void CEventConsumerVVC::OnSEI(const VVCHdrSEI& sei, int64_t position)
{
    // A suffix SEI belongs to the picture before it.
    if (sei.nal_unit_type == kNalPrefixSei)
        OnSeiAt(position);
}

void CEventConsumerVVC::OnPictureHeader(int64_t position)
{
    // A picture header leads its picture's slices, as a prefix SEI does.
    OnSeiAt(position);
}

void CEventConsumerVVC::OnSlice(const VVCHdrSlice& slice, int64_t position)
{
    MarkSeqHeaderEnd(position);
    // Has to be read before stage_ is set to the slice stage below.
    bool first = stage_ != kNalStageSlice;  // a unit since the last slice opened this picture
    if (!first && slice.sh_picture_header_in_slice_header_flag) {
        // Right behind another picture's slices: its own picture header
        // starts a new picture.
        OpenAt(position);
        first = true;
    }
    stage_ = kNalStageSlice;
    // Later slices of the same picture stop here, so the order count advances once per picture.
    if (!first)
        return;
    // Stored before the parameter sets are looked up: when the PPS or SPS is missing, the picture
    // still has its slice and start, and poc_ keeps its previous value.
    slice_ = slice;
    picture_start_ = position;
    const auto pps = pps_.find(slice.picture_header.ph_pic_parameter_set_id);
    if (pps == pps_.end() || !pps->second.IsValid())
        return;
    const auto sps = sps_.find(pps->second.pps_seq_parameter_set_id);
    if (sps == sps_.end() || !sps->second.IsValid())
        return;
    // The LSB field has log2_minus4 + 4 bits: a coded 4 gives a modulus of 256.
    const uint32_t max_lsb = 1u << (sps->second.sps_log2_max_pic_order_cnt_lsb_minus4 + 4);
    poc_ = NextPictureOrderCount(poc_, slice.picture_header.ph_pic_order_cnt_lsb, max_lsb, false);
}

bool CEventConsumerVVC::FillAccessUnit(au_struct& record)
{
    if (!slice_.IsValid())
        return true;
    // Slice types are coded B = 0, P = 1, I = 2, while the record counts I = 1, P = 2, B = 3.
    // Another value returns before the record is touched.
    switch (slice_.sh_slice_type) {
    case 0: record.type = 3; break;
    case 1: record.type = 2; break;
    case 2: record.type = 1; break;
    default: return true;
    }
    record.nal_unit_type = slice_.nal_unit_type;
    record.random_access = slice_.nal_unit_type == kNalIdrWRadl || slice_.nal_unit_type == kNalIdrNLp ? 1 : 0;
    // Keeps the low 16 bits as a signed number: -2 stays -2, while 40000 becomes -25536.
    record.display_index = static_cast<int16_t>(poc_ & 0xFFFF);
    return false;
}
