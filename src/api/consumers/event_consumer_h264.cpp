/*
 * Groups H.264 NAL-unit events into access units. Notify sends each event to a handler, which
 * collects facts in the current record and moves stage_; StartRecord opens the next record and
 * notes where it begins. When OnSlice meets a new frame, or FlushAt the end of the input,
 * ApplyRecord copies the finished record's facts to the video base, and EmitAccessUnit then
 * publishes the unit. Changes of bit rate or timing mostly wait in a record until then, so that
 * they do not touch the unit before it.
 */
#include "api/consumers/event_consumer_h264.h"

#include <cstring>

using namespace SPL_H264;

namespace {

// Stands for a cpb_removal_delay not received yet, the starting value of both delay fields; the
// first picture timing therefore yields no difference.
constexpr uint32_t kNoDelay = 0xFFFFFFFFu;

// slice_type to picture type; 0 for slice types outside the table.
uint8_t PictureType(uint32_t slice_type)
{
    // The results are 1 for I, 2 for P and 3 for B. Values from 5 up are the forms that promise
    // one type for the whole picture, so 2 and 7 both give 1.
    switch (slice_type) {
    case 0: case 5: case 8: return 2;
    case 1: case 6: return 3;
    case 2: case 7: case 9: return 1;
    default: return 0;
    }
}

bool HasTiming(const H264HdrSeqParSet& sps)
{
    // The timing flag is part of the VUI, so it counts only when the SPS carries one.
    return sps.vui_parameters_present_flag != 0 && sps.timing_info_present_flag != 0;
}

double SpsFrameDuration(const H264HdrSeqParSet& sps)
{
    return H264TimingDuration(sps.time_scale, sps.num_units_in_tick, 2.0);
}

uint32_t InitialDelayTicks(const H264HdrSEI& sei)
{
    // The NAL schedule is preferred, and the VCL one serves when there is no NAL schedule. A delay
    // of 45000 becomes 13500000 ticks, half a second. The product is formed in 64 bits and capped,
    // since delays above 14316557 would not fit in 32 bits.
    const H264BufferingPeriod& bp = sei.buffering_period;
    const uint64_t delay = bp.nal_cpb_count > 0 ? bp.nal_initial_cpb_removal_delay[0]
                                                : bp.vcl_initial_cpb_removal_delay[0];
    const uint64_t ticks = delay * 300;  // 90 kHz to 27 MHz
    return ticks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ticks);
}

}  // namespace

double H264TimingDuration(uint32_t time_scale, uint32_t num_units_in_tick, double ticks_per_frame)
{
    if (time_scale == 0 || num_units_in_tick == 0)
        return 0.0;
    // For 1001 / 60000 and two ticks per frame this gives 900900, the length of a frame at 29.97
    // Hz.
    return kTicksPerSecond * num_units_in_tick / time_scale * ticks_per_frame;
}

uint32_t H264NalHrdBitRate(const H264HdrSeqParSet& sps)
{
    // Widened before the addition so that the largest 32-bit value does not wrap to 0. Comparing
    // against the shifted limit finds an overflow before the shift is made: 15624 with scale 0
    // gives 15625 << 6 = 1000000.
    const uint64_t value = static_cast<uint64_t>(sps.nal_hrd.bit_rate_value_minus1[0]) + 1;
    const uint32_t shift = 6 + sps.nal_hrd.bit_rate_scale;
    if (shift >= 32 || value > (uint64_t{UINT32_MAX} >> shift))
        return UINT32_MAX;
    return static_cast<uint32_t>(value << shift);
}

CEventConsumerH264::CEventConsumerH264(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, true, true)
{
    // Zero lies below all stage codes, so the first parameter set or SEI opens a record. OnSlice
    // tests record_count_ instead, for streams that begin with a slice.
    stage_ = 0;
    sps_.Reset();
    subset_sps_.Reset();
    pps_.Reset();
    sei_.Reset();
    slice_.Reset();
    end_of_seq_.Reset();
}

CEventConsumerH264::~CEventConsumerH264() = default;

// Seeds the state before the first event. With a valid sps_ in place, slices are accepted before
// an SPS arrives in the stream, and the first SPS that does arrive is compared with this one
// rather than taken as new.
void CEventConsumerH264::InitFromDescriptor(const H264StreamDescriptor& descriptor)
{
    sps_ = descriptor.sps;
    subset_sps_ = descriptor.subset_sps;
    sei_ = descriptor.sei;
    if (sei_.HasPayloadType(0) && sei_.buffering_period.present != 0)
        initial_delay_ = InitialDelayTicks(sei_);
    if (sps_.IsValid() && HasTiming(sps_))
        frame_duration_ = SpsFrameDuration(sps_);
}

void CEventConsumerH264::Notify(SPL::StreamStateHelper* source)
{
    if (!low_delay_)
        PassThrough(source);
    SPL::BaseEvent* event = source != nullptr ? source->GetEvent() : nullptr;
    if (event == nullptr)
        return;
    // The handlers for parameter sets, SEI and slices dereference the header, so a null one is
    // stopped here. Delimiters and prefix units need only the position, and OnEndOfSequence makes
    // its own test.
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSeqParSet>*>(event)) {
        if (e->GetHeader() != nullptr)
            OnSequenceParameterSet(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(event)) {
        if (e->GetHeader() != nullptr)
            OnPictureParameterSet(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSEI>*>(event)) {
        if (e->GetHeader() != nullptr)
            OnSEI(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(event)) {
        if (e->GetHeader() != nullptr)
            OnSlice(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrAccessUD>*>(event)) {
        OnAccessUnitDelimiter(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPrefix>*>(event)) {
        if (!low_delay_)
            OnPrefix(e);
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrEndOfSeq>*>(event)) {
        OnEndOfSequence(e);
    }
}

void CEventConsumerH264::StartRecord(int64_t position, uint32_t code)
{
    ++record_count_;
    boundary_position_ = position;
    // OnSlice can open a record after AddSlice and still reads the picture order count afterwards,
    // so a record opened by a slice must leave slice_state_ alone.
    if (code != kH264StageSlice)
        slice_state_.ResetSlice();
    // The array holds three records, so a fourth needs room before Current() may index it. A third
    // record without a picture is simply cleared and reused.
    if (record_count_ == 4) {
        if (records_[2].valid != 0) {
            // An empty middle record is dropped in favour of the third, which keeps the picture in
            // record 0 first in line. Otherwise all move down by one and record 0 is lost.
            if (records_[0].valid != 0 && records_[1].valid == 0) {
                records_[1] = records_[2];
            } else {
                records_[0] = records_[1];
                records_[1] = records_[2];
            }
        }
        record_count_ = 3;
        records_[2] = h264_au_record{};
    }
}

// Records that saw only parameter sets, SEI or delimiters hold no picture and are passed over.
int CEventConsumerH264::FirstValidRecord() const
{
    for (int i = 0; i < record_count_; ++i) {
        if (records_[i].valid != 0)
            return i;
    }
    return -1;
}

// Must run before EmitAccessUnit: it selects the record that FillAccessUnit reads and sets the
// duration and header positions of the unit. Calling it earlier would apply a new SPS to the
// picture before it.
void CEventConsumerH264::ApplyRecord(int index)
{
    const h264_au_record& r = records_[index];
    pending_ = 1;
    emit_index_ = static_cast<uint32_t>(index);
    if (r.bitrate_changed != 0)
        SignalBitrateChange(r.bit_rate);
    if (r.frame_duration_changed != 0)
        frame_duration_ = r.frame_duration;
    seq_header_seen_ = r.sps_present;
    seq_header_start_ = r.sps_position;
    seq_header_end_ = r.first_position;
    picture_start_ = r.picture_position;
    if (!low_delay_)
        end_of_sequence_ = r.end_of_sequence;
    pps_seen_ = r.pps_present;
}

// Opens a record whatever the stage, since a delimiter can only stand at the start of an access
// unit.
void CEventConsumerH264::OnAccessUnitDelimiter(SPL::BaseEventParser<H264HdrAccessUD>* event)
{
    StartRecord(static_cast<int64_t>(event->GetPosition()), kH264StageDelimiter);
    stage_ = kH264StageDelimiter;
}

void CEventConsumerH264::OnPrefix(SPL::BaseEventParser<H264HdrPrefix>* event)
{
    // After a slice, the prefix unit begins the next record; after a parameter set or SEI it joins
    // the record already open. Leaving stage_ above the slice code tells OnSlice that the boundary
    // is already known.
    if (stage_ <= kH264StageSlice)
        StartRecord(static_cast<int64_t>(event->GetPosition()), kH264StagePrefix);
    stage_ = kH264StagePrefix;
}

void CEventConsumerH264::OnEndOfSequence(SPL::BaseEventParser<H264HdrEndOfSeq>* event)
{
    if (event->GetHeader() != nullptr)
        end_of_seq_ = *event->GetHeader();
    // An end of sequence before any record has nothing to mark.
    if (record_count_ > 0)
        Current().end_of_sequence = 1;
    // The mark went to the record that ends here. Stage 90 is the highest, so parameter sets, SEI
    // and slices that follow join the new record, while a delimiter still opens its own.
    StartRecord(static_cast<int64_t>(event->GetPosition()), kH264StageEndOfSequence);
    stage_ = kH264StageEndOfSequence;
}

void CEventConsumerH264::OnPictureParameterSet(SPL::BaseEventParser<H264HdrPictParSet>* event)
{
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    // Several PPS in a row share a record because the stage is then equal, not lower. A PPS after
    // an SEI or a slice starts a new one.
    if (stage_ < kH264StagePps)
        StartRecord(position, kH264StagePps);
    pps_ = *event->GetHeader();
    h264_au_record& r = Current();
    if (r.first_position == 0)
        r.first_position = position;
    r.pps_present = 1;
    stage_ = kH264StagePps;
}

void CEventConsumerH264::OnSEI(SPL::BaseEventParser<H264HdrSEI>* event)
{
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    if (stage_ < kH264StageSei)
        StartRecord(position, kH264StageSei);
    h264_au_record& r = Current();
    if (r.first_position == 0)
        r.first_position = position;
    sei_ = *event->GetHeader();
    if (sei_.HasPayloadType(0) && sei_.buffering_period.present != 0)
        initial_delay_ = InitialDelayTicks(sei_);
    if (sei_.HasPayloadType(1) && sei_.pic_timing.present != 0) {
        // The delays shift on each picture timing SEI, even while no SPS is known, so that the
        // difference always spans two successive messages.
        prev_cpb_removal_delay_ = cur_cpb_removal_delay_;
        cur_cpb_removal_delay_ = sei_.pic_timing.cpb_removal_delay;
        if (sps_.IsValid()) {
            const int32_t delta = static_cast<int32_t>(cur_cpb_removal_delay_ - prev_cpb_removal_delay_);
            // Without a fixed frame rate, the step between two removal delays measures the frame:
            // delays 4 and 6 give two clock ticks. Zero or negative steps, as after a restart of
            // the count, are ignored.
            if (sps_.fixed_frame_rate_flag == 0 && prev_cpb_removal_delay_ != kNoDelay &&
                cur_cpb_removal_delay_ != kNoDelay && delta > 0) {
                const double duration = H264TimingDuration(sps_.time_scale, sps_.num_units_in_tick, delta);
                if (saved_time_scale_ > 0 && saved_num_units_in_tick_ > 0) {
                    // Later measurements count only when the SPS timing differs from the saved
                    // pair, and then wait in the record for their own unit.
                    if (sps_.time_scale != saved_time_scale_ || sps_.num_units_in_tick != saved_num_units_in_tick_) {
                        if (duration > 0.0) {
                            r.frame_duration = duration;
                            r.frame_duration_changed = 1;
                        }
                        saved_time_scale_ = sps_.time_scale;
                        saved_num_units_in_tick_ = sps_.num_units_in_tick;
                    }
                } else {
                    // The first measurement has no saved pair to compare with and takes effect at
                    // once.
                    saved_time_scale_ = sps_.time_scale;
                    saved_num_units_in_tick_ = sps_.num_units_in_tick;
                    if (duration > 0.0)
                        frame_duration_ = duration;
                }
            }
            // Cleared first, because a record may receive more than one SEI. The flags are chosen
            // to suit GetFrameDuration: 5 and 6 lead to 1.5 frames, 7 to two and 8 to three.
            if (sps_.pic_struct_present_flag != 0) {
                r.progressive_frame = 0;
                r.repeat_first_field = 0;
                r.top_field_first = 0;
                switch (sei_.pic_timing.pic_struct) {
                case 0: r.progressive_frame = 1; break;
                case 1: case 2: case 4: break;
                case 3: r.top_field_first = 1; break;
                case 5: r.top_field_first = 1; r.repeat_first_field = 1; break;
                case 6: r.repeat_first_field = 1; break;
                case 7: r.progressive_frame = 1; r.repeat_first_field = 1; break;
                case 8: r.progressive_frame = 1; r.top_field_first = 1; r.repeat_first_field = 1; break;
                default: break;
                }
            }
        }
    }
    stage_ = kH264StageSei;
}

void CEventConsumerH264::OnSequenceParameterSet(SPL::BaseEventParser<H264HdrSeqParSet>* event)
{
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    const H264HdrSeqParSet& sps = *event->GetHeader();
    if (stage_ < kH264StageSps)
        StartRecord(position, kH264StageSps);
    h264_au_record& r = Current();
    // Here a missing HRD counts as rate 0, so gaining or losing one is a change too; the rule
    // below needs an HRD in both SPS.
    if (sps_.IsValid() && low_delay_) {
        const uint32_t rate = sps.nal_hrd_parameters_present_flag != 0 ? H264NalHrdBitRate(sps) : 0;
        const uint32_t old_rate = sps_.nal_hrd_parameters_present_flag != 0 ? H264NalHrdBitRate(sps_) : 0;
        if (rate != old_rate) {
            r.bitrate_changed = 1;
            r.bit_rate = rate;
        }
    }
    if (sps_.IsValid()) {
        if (sps.nal_hrd_parameters_present_flag != 0 && !low_delay_) {
            const uint32_t rate = H264NalHrdBitRate(sps);
            if (sps_.nal_hrd_parameters_present_flag != 0) {
                const uint32_t old_rate = H264NalHrdBitRate(sps_);
                if (old_rate != 0 && old_rate != rate) {
                    r.bitrate_changed = 1;
                    r.bit_rate = rate;
                }
            }
        }
        if (HasTiming(sps) && HasTiming(sps_) &&
            (sps.time_scale != sps_.time_scale || sps.num_units_in_tick != sps_.num_units_in_tick)) {
            const double duration = SpsFrameDuration(sps);
            if (duration > 0.0) {
                r.frame_duration = duration;
                r.frame_duration_changed = 1;
            }
        }
    } else if (HasTiming(sps)) {
        const double duration = SpsFrameDuration(sps);
        if (duration > 0.0) {
            r.frame_duration = duration;
            r.frame_duration_changed = 1;
        }
    }
    // Stored only after the comparisons above, which need the previous SPS.
    sps_ = sps;
    r.sps_position = position;
    // Zero means not seen, so the next PPS, SEI or slice sets it and thereby marks the end of the
    // sequence header.
    r.first_position = 0;
    r.sps_present = 1;
    stage_ = kH264StageSps;
}

void CEventConsumerH264::OnSlice(SPL::BaseEventParser<H264HdrSlice>* event)
{
    const H264HdrSlice& slice = *event->GetHeader();
    // AddSlice interprets a slice with the help of its SPS, so slices are dropped until a valid
    // one is known.
    if (!sps_.IsValid() || (slice.view_id != 0xFFFF && !low_delay_))
        return;
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    // A stream that begins with a slice: the slice opens the first record.
    if (record_count_ == 0)
        StartRecord(position, kH264StageSlice);
    if (Current().first_position == 0)
        Current().first_position = position;
    slice_state_.AddSlice(slice, sps_);
    if (slice_count_ > 0) {
        // Take delimiters at 0 and 500 with slices at 10 and 510. The delimiter at 500 opened
        // record 1, so the slice at 510 opens none; record 0 is published ending at 500, and
        // record 1 becomes the new record 0.
        if (slice_state_.IsNewFrame()) {
            if (stage_ <= kH264StageSlice)
                StartRecord(position, kH264StageSlice);
            if (record_count_ > 0) {
                const int first = FirstValidRecord();
                if (first >= 0) {
                    ApplyRecord(first);
                    EmitAccessUnit(boundary_position_);
                }
                // Copied while record_count_ still names the latest record; lowering the count
                // first would make Current() the published one.
                records_[0] = Current();
                records_[1] = h264_au_record{};
                records_[2] = h264_au_record{};
                record_count_ = 1;
            }
            // Back to zero so that this slice is treated below as the first of its picture and
            // fills the record.
            slice_count_ = 0;
        } else if (slice_state_.IsNewPicture() && record_count_ > 1 && !low_delay_) {
            h264_au_record& first_field = records_[record_count_ - 2];
            first_field.second_field_present = 1;
            first_field.second_field_type = PictureType(slice.slice_type);
            first_field.second_field_position =
                static_cast<uint64_t>(stage_ <= kH264StageSlice ? position : boundary_position_);
            double half = frame_duration_ * 0.5;
            if (first_field.repeat_first_field != 0)
                half *= 2.0;
            first_field.second_field_duration = TruncateTicks(half);
        }
    }
    slice_ = slice;
    h264_au_record& r = Current();
    if (slice_count_ == 0) {
        if (const uint8_t type = PictureType(slice.slice_type); type != 0)
            r.type = type;
        else if (low_delay_)
            r.type = 4;
        r.nal_ref_idc = slice.nal_ref_idc;
        r.nal_unit_type = slice.nal_unit_type;
        r.field_picture = slice.field_pic_flag;
        // With pic_struct present, OnSEI has set these flags from the picture timing and they must
        // stay. Otherwise the slice's field flags have to serve.
        if (sps_.pic_struct_present_flag == 0) {
            if (slice.field_pic_flag == 0) {
                r.top_field_first = 1;
                if (sps_.frame_mbs_only_flag != 0)
                    r.progressive_frame = 1;
            } else {
                r.top_field_first = slice.bottom_field_flag == 0 ? 1 : 0;
            }
        }
        if (!low_delay_)
            r.poc = slice_state_.GetPOC();
        else if (sps_.pic_order_cnt_type == 2)
            r.poc = slice.frame_num;
        else
            r.poc = slice.pic_order_cnt_lsb / 2;
        // Halved as a signed number: a stored 0xFFFFFFFC is -4 and gives -2, not a huge count.
        r.field_order_count = static_cast<uint32_t>(static_cast<int32_t>(r.poc) / 2);
        r.picture_position = position;
    }
    // From here FirstValidRecord finds this record, and the low stage lets the next non-slice NAL
    // unit open another.
    r.valid = 1;
    ++slice_count_;
    stage_ = kH264StageSlice;
}

bool CEventConsumerH264::FillAccessUnit(au_struct& record)
{
    const h264_au_record& r = records_[emit_index_ < 3 ? emit_index_ : 0];
    record.type = r.type;
    record.progressive_frame = r.progressive_frame;
    record.top_field_first = r.top_field_first;
    record.repeat_first_field = r.repeat_first_field;
    record.field_picture = r.field_picture;
    record.nal_ref_idc = r.nal_ref_idc;
    record.nal_unit_type = r.nal_unit_type;
    // NAL unit type 5 is an IDR slice; recovery points of other kinds are not marked.
    record.random_access = r.nal_unit_type == 5 ? 1 : 0;
    // Keeps the low 16 bits as a signed value, so 0xFFFFFFFE is stored as -2.
    record.display_index = static_cast<int16_t>(r.poc & 0xFFFF);
    record.field_order_count = r.field_order_count;
    record.second_field_present = r.second_field_present;
    record.second_field_type = r.second_field_type;
    record.second_field_position = r.second_field_position;
    record.second_field_duration = r.second_field_duration;
    return false;
}

// A repeated field adds half a frame. For progressive frames the flag means whole repeats, with
// top_field_first telling three showings from two.
double CEventConsumerH264::GetFrameDuration(const au_struct& record)
{
    const double d = frame_duration_;
    if (record.repeat_first_field != 0) {
        if (record.progressive_frame != 0)
            return record.top_field_first != 0 ? 3.0 * d : 2.0 * d;
        return 1.5 * d;
    }
    return d;
}

// No later slice will close the open unit, so it takes all bytes up to position. A position equal
// to au_start_ means nothing is left to publish.
bool CEventConsumerH264::FlushAt(int64_t position)
{
    if (position != au_start_) {
        pending_ = 1;
        const int first = FirstValidRecord();
        if (first >= 0) {
            ApplyRecord(first);
            EmitAccessUnit(position);
        }
    }
    // A short input can end before steady_ is set. The units still held then get their initial
    // timing here, before they are sent out, leading ones first.
    if (steady_ == 0 && !batch_.empty())
        PrepareInitialTiming();
    EmitBatch(leading_);
    EmitBatch(batch_);
    return false;
}
