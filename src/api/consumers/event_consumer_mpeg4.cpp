/*
 * Splits an MPEG-4 visual stream into units of one VOP with the headers in front of it. Each
 * header class leaves a stage code, and a header opens a new unit when the stage shows that the
 * current one already has its VOP. The consumer also tracks the byte range of the sequence
 * headers, reports bit-rate changes between layers and works out the frame duration. Headers are
 * stored after the old unit is closed, so that unit is described by its own headers.
 */
#include "api/consumers/event_consumer_mpeg4.h"

#include "api/consumers/consumer_events.h"

using namespace SPL_MPEG4;

namespace {

// Codes of the last header class handled, deciding where units start.
constexpr uint32_t kStageSequence = 60;
constexpr uint32_t kStageGov = 50;
// Codes fall within a unit: sequence, object, layer, GOV, VOP gives 60, 60, 60, 50, 30. Any header
// or VOP that follows a stage of 30 starts the next unit.
constexpr uint32_t kStagePlane = 30;

// The layer's VBV bit rate in bit/s, or 0 when it carries none.
uint64_t LayerBitRate(const MPEG4HdrVidObjLayer& vol)
{
    if (!vol.vol_control_parameters || !vol.vbv_parameters)
        return 0;
    // The rate is a 30-bit value in units of 400 bit/s whose low 15 bits are the latter half:
    // halves 0 and 2500 give 1,000,000 bit/s. The product can exceed 32 bits, hence the 64-bit
    // arithmetic.
    return ((uint64_t{vol.first_half_bit_rate} << 15) + vol.latter_half_bit_rate) * 400;
}

}  // namespace

CEventConsumerMPEG4::CEventConsumerMPEG4(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

double CEventConsumerMPEG4::FixedRateDuration(const MPEG4HdrVidObjLayer& vol)
{
    if (!vol.IsValid() || !vol.fixed_vop_rate || vol.fixed_vop_time_increment == 0 ||
        vol.vop_time_increment_resolution == 0)
        return 0.0;
    // An increment of 1001 at a resolution of 30000 gives 900,900 ticks.
    return kTicksPerSecond * vol.fixed_vop_time_increment / vol.vop_time_increment_resolution;
}

void CEventConsumerMPEG4::InitFromDescriptor(const MPEG4HdrVisObjSeqStart& vos, const MPEG4HdrVidObjLayer& vol)
{
    // Stored headers let GOVs and VOPs be accepted before the stream repeats its own headers, and
    // the layer becomes the baseline for the first bit-rate comparison.
    vos_ = vos;
    vol_ = vol;
    const double duration = FixedRateDuration(vol);
    if (duration > 0.0)
        frame_duration_ = duration;
}

void CEventConsumerMPEG4::Open(int64_t position)
{
    pending_ = 1;
    EmitAccessUnit(position);
}

void CEventConsumerMPEG4::NoteSequenceHeader(int64_t position)
{
    seq_header_start_ = position;
    // Zero marks the range as still open; the next accepted GOV or VOP fills in the end.
    seq_header_end_ = 0;
    seq_header_seen_ = 1;
}

void CEventConsumerMPEG4::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    if (event == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (const auto* vos = EventHeader<MPEG4HdrVisObjSeqStart>(event)) {
        if (stage_ < kStageSequence)
            Open(position);
        vos_ = *vos;
        NoteSequenceHeader(position);
        stage_ = kStageSequence;
    } else if (const auto* vo = EventHeader<MPEG4HdrVidObj>(event)) {
        // After a sequence header the stage is 60, so the object joins that unit and the header
        // range keeps its earlier start.
        if (stage_ < kStageGov) {
            Open(position);
            NoteSequenceHeader(position);
        }
        vo_ = *vo;
        stage_ = kStageSequence;
    } else if (const auto* vol = EventHeader<MPEG4HdrVidObjLayer>(event)) {
        OnLayer(*vol, position);
    } else if (const auto* gov = EventHeader<MPEG4HdrGOV>(event)) {
        // Without a sequence header or layer, GOVs and VOPs are dropped, and no unit is opened for
        // them.
        if (!vos_.IsValid() && !vol_.IsValid())
            return;
        if (seq_header_end_ == 0)
            seq_header_end_ = position;
        if (stage_ < kStageGov)
            Open(position);
        gop_seen_ = 1;
        gov_ = *gov;
        stage_ = kStageGov;
    } else if (const auto* vop = EventHeader<MPEG4HdrVidObjPlane>(event)) {
        OnPlane(*vop, position);
    }
}

void CEventConsumerMPEG4::OnLayer(const MPEG4HdrVidObjLayer& vol, int64_t position)
{
    if (stage_ < kStageGov) {
        Open(position);
        NoteSequenceHeader(position);
    }
    if (vol_.IsValid()) {
        const uint64_t before = LayerBitRate(vol_);
        const uint64_t now = LayerBitRate(vol);
        // A layer without VBV parameters gives 0, which means unknown and not a change. Rates too
        // large for the 32-bit signal are clamped.
        if (before != 0 && now != 0 && before != now)
            SignalBitrateChange(static_cast<uint32_t>(now > 0xFFFFFFFFu ? 0xFFFFFFFFu : now));
    }
    vol_ = vol;
    stage_ = kStageSequence;
    const double duration = FixedRateDuration(vol);
    // A layer without a fixed rate leaves the known duration in place.
    if (duration > 0.0)
        frame_duration_ = duration;
}

void CEventConsumerMPEG4::OnPlane(const MPEG4HdrVidObjPlane& vop, int64_t position)
{
    if (!vos_.IsValid() && !vol_.IsValid())
        return;
    if (seq_header_end_ == 0)
        seq_header_end_ = position;
    // Equality counts here, because two VOPs in a row are two units; after a GOV or sequence
    // header the VOP joins the open unit.
    if (stage_ <= kStagePlane)
        Open(position);
    // Must follow Open, since FillAccessUnit takes the picture type of the closing unit from vop_.
    vop_ = vop;
    // Without a fixed rate the duration comes from the VOP time increments:
    // the first positive increment is kept; at the next one the frame period
    // is the smaller positive value of that increment and its step from the
    // kept one (a stream of I and P VOPs counts 1, 2, 3 ...; B VOPs come
    // before the P VOP they follow in display order).
    if (frame_duration_ == 0.0 && vol_.IsValid() && vol_.vop_time_increment_resolution != 0 &&
        vop.vop_time_increment > 0) {
        const int64_t increment = vop.vop_time_increment;
        if (first_vop_time_increment_ < 0) {
            first_vop_time_increment_ = static_cast<int32_t>(increment);
        } else {
            // At resolution 25, increments 1 then 2 give a step of 1. With two B VOPs the order is
            // 3 then 1: the step is negative, so the increment 1 is used. Both give 1,080,000
            // ticks.
            int64_t ticks = increment;
            const int64_t step = increment - first_vop_time_increment_;
            if (step > 0 && step < ticks)
                ticks = step;
            frame_duration_ = kTicksPerSecond * static_cast<double>(ticks) / vol_.vop_time_increment_resolution;
        }
    }
    picture_start_ = position;
    stage_ = kStagePlane;
}

bool CEventConsumerMPEG4::FillAccessUnit(au_struct& record)
{
    if (!vop_.IsValid())
        return true;
    switch (vop_.vop_coding_type) {
    case MPEG4HdrVidObjPlane::kTypeI:
        record.type = 1;
        break;
    case MPEG4HdrVidObjPlane::kTypeP:
        record.type = 2;
        break;
    case MPEG4HdrVidObjPlane::kTypeB:
        record.type = 3;
        break;
    default:
        record.type = 0;
        break;
    }
    if (vol_.IsValid() && !vol_.interlaced)
        record.progressive_frame = 1;
    return false;
}
