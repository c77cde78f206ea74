/*
 * Groups HEVC NAL-unit events into access units. Notify finds the header type and calls the
 * matching handler, and the stage rules of the base class decide where a unit opens. Parameter
 * sets are kept by id, because a slice names only its PPS, which in turn names the SPS. OnSlice
 * keeps the first slice segment and the running picture order count, from which FillAccessUnit
 * later describes the unit.
 */
#include "api/consumers/event_consumer_hevc.h"

#include "spl/hevc/hevc_sps_rates.h"

using namespace SPL_HEVC;

namespace {

// slice_type to picture type: B, P, I; 4 (other) for values outside the
// standard's three.
uint8_t PictureType(uint32_t slice_type)
{
    switch (slice_type) {
    case 0: return 3;
    case 1: return 2;
    case 2: return 1;
    default: return 4;
    }
}

template <typename H>
const H* HeaderOf(SPL::BaseEvent* event)
{
    // Null both for an event of another type and for one without a header, so Notify can simply
    // try the types in turn.
    auto* e = dynamic_cast<SPL::BaseEventParser<H>*>(event);
    return e != nullptr ? e->GetHeader() : nullptr;
}

}  // namespace

CEventConsumerHEVC::CEventConsumerHEVC(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerNalStages(timestamps, chunks)
{
    slice_.Reset();
}

CEventConsumerHEVC::~CEventConsumerHEVC() = default;

void CEventConsumerHEVC::InitFromDescriptor(const HEVCHdrSPS& sps)
{
    // These rates are the starting point and not a change, so none is signalled.
    TakeSpsRates(sps, false);
}

void CEventConsumerHEVC::TakeSpsRates(const HEVCHdrSPS& sps, bool signal)
{
    // VUI values only from an SPS that carries a VUI; a zero timing value
    // leaves the duration as it was (unknown at first).
    if (NalHrdSchedule(sps) != nullptr)
        TakeBitRate(SaturateU32(NalHrdBitRate(sps)), signal);
    if (const double duration = VuiPictureDuration(sps, kTicksPerSecond); duration > 0.0)
        frame_duration_ = duration;
}

void CEventConsumerHEVC::Notify(SPL::StreamStateHelper* source)
{
    PassThrough(source);
    SPL::BaseEvent* event = source != nullptr ? source->GetEvent() : nullptr;
    if (event == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (const auto* slice = HeaderOf<HEVCHdrSlice>(event))
        OnSlice(*slice, position);
    else if (const auto* sei = HeaderOf<HEVCHdrSEI>(event))
        OnSEI(*sei, position);
    else if (const auto* pps = HeaderOf<HEVCHdrPPS>(event))
        OnPictureParameterSet(*pps, position);
    else if (const auto* sps = HeaderOf<HEVCHdrSPS>(event))
        OnSequenceParameterSet(*sps, position);
    else if (const auto* vps = HeaderOf<HEVCHdrVPS>(event))
        OnVideoParameterSet(*vps, position);
    else if (HeaderOf<HEVCHdrAUD>(event) != nullptr)
        OnDelimiterAt(position);
}

void CEventConsumerHEVC::OnVideoParameterSet(const HEVCHdrVPS& vps, int64_t position)
{
    OnVideoParameterSetAt(position);
    // A parameter set sent again under the same id replaces the stored one.
    vps_[vps.vps_video_parameter_set_id] = vps;
}

void CEventConsumerHEVC::OnSequenceParameterSet(const HEVCHdrSPS& sps, int64_t position)
{
    OpenForSequenceParameterSet(position);
    TakeSpsRates(sps, true);
    sps_[static_cast<uint16_t>(sps.sps_seq_parameter_set_id)] = sps;
    NoteSequenceParameterSet(position);
    // Follows TakeSpsRates because it needs the new duration: two reordered pictures of 540000
    // ticks give 1080000. A count of 0 leaves the delay as it was.
    if (sps.sps_max_num_reorder_pics != 0)
        reorder_delay_ = sps.sps_max_num_reorder_pics * frame_duration_;
}

void CEventConsumerHEVC::OnPictureParameterSet(const HEVCHdrPPS& pps, int64_t position)
{
    OnPictureParameterSetAt(position);
    pps_[static_cast<uint16_t>(pps.pps_pic_parameter_set_id)] = pps;
}

void CEventConsumerHEVC::OnSEI(const HEVCHdrSEI& sei, int64_t position)
{
    // A suffix SEI belongs to the picture before it.
    if (sei.nal_unit_type == kNalPrefixSei)
        OnSeiAt(position);
}

// Gives nullptr when either set is missing or not valid, so callers must test the result. The
// pointer refers to the stored SPS, whose content a later SPS of the same id overwrites.
const HEVCHdrSPS* CEventConsumerHEVC::SpsOfSlice(const HEVCHdrSlice& slice) const
{
    const auto pps = pps_.find(static_cast<uint16_t>(slice.slice_pic_parameter_set_id));
    if (pps == pps_.end() || !pps->second.IsValid())
        return nullptr;
    const auto sps = sps_.find(static_cast<uint16_t>(pps->second.pps_seq_parameter_set_id));
    if (sps == sps_.end() || !sps->second.IsValid())
        return nullptr;
    return &sps->second;
}

void CEventConsumerHEVC::OnSlice(const HEVCHdrSlice& slice, int64_t position)
{
    MarkSeqHeaderEnd(position);
    // Further segments of a picture belong to the unit already open and change nothing beyond the
    // header end.
    if (!slice.first_slice_segment_in_pic_flag)
        return;
    // One above the slice stage, so that a picture directly after another, with no NAL unit
    // between them, also falls under the bound. slice_ and poc_ are updated only afterwards, as
    // they still describe the previous picture until then.
    OpenBelow(kNalStageSlice + 1, position);
    slice_ = slice;
    picture_start_ = position;
    stage_ = kNalStageSlice;
    if (const HEVCHdrSPS* sps = SpsOfSlice(slice)) {
        // A coded value of 4 gives 1 << 8 = 256, the range after which the transmitted low bits
        // wrap. Without a known SPS the range is unknown and poc_ keeps its value.
        const uint32_t max_lsb = 1u << (sps->log2_max_pic_order_cnt_lsb_minus4 + 4);
        const bool idr_or_bla = slice.nal_unit_type >= kNalBlaWLp && slice.nal_unit_type <= kNalIdrNLp;
        poc_ = NextPictureOrderCount(poc_, slice.slice_pic_order_cnt_lsb, max_lsb, idr_or_bla);
    }
}

bool CEventConsumerHEVC::FillAccessUnit(au_struct& record)
{
    if (!slice_.IsValid())
        return true;
    record.type = PictureType(slice_.slice_type_value);
    record.nal_unit_type = slice_.nal_unit_type;
    // Narrower than the test in OnSlice: BLA pictures restart the count there but are not marked
    // here.
    record.random_access = slice_.nal_unit_type == kNalIdrWRadl || slice_.nal_unit_type == kNalIdrNLp ? 1 : 0;
    record.display_index = static_cast<int16_t>(poc_ & 0xFFFF);
    const HEVCHdrSPS* sps = SpsOfSlice(slice_);
    // An unknown SPS gives 0, the same as a stream not restricted to frames.
    record.progressive_frame = sps != nullptr && sps->profile_tier_level.general_frame_only_constraint_flag ? 1 : 0;
    return false;
}
