// The H.264 event consumer: turns the NAL-unit events of the H.264 stream
// into access units (AVC, AVC-Intra and the base view of MVC).
//
// H.264 has no single start code per picture, so the consumer keeps up to
// three small records, each collecting what one access unit-to-be has shown
// so far, and a stage code per NAL class: within one access unit the codes of
// successive NAL units never rise, so a NAL unit whose code is higher than
// the current stage starts a new record. The first slice of a new frame
// publishes the first record that holds a picture, ending it where the
// latest record began.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sei.h"
#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"
#include "spl/h264/h264_state_slices.h"
#include "spl/h264/h264_stream_descriptor.h"

// What one access unit has shown so far.
struct h264_au_record {
    uint8_t valid;                 // a slice of this unit has been seen
    uint8_t type;                  // picture type of the first slice
    uint8_t progressive_frame;
    uint8_t repeat_first_field;
    uint8_t top_field_first;
    uint8_t field_picture;
    uint8_t nal_ref_idc;
    uint8_t nal_unit_type;
    uint32_t poc;
    uint32_t field_order_count;
    uint8_t sps_present;
    uint8_t pps_present;
    int64_t sps_position;
    int64_t first_position;        // first NAL unit after the SPS; 0 until seen
    int64_t picture_position;      // the first slice
    uint8_t bitrate_changed;
    uint32_t bit_rate;
    uint8_t frame_duration_changed;
    double frame_duration;         // 27 MHz ticks
    uint8_t second_field_present;
    uint8_t second_field_type;
    uint64_t second_field_position;
    int64_t second_field_duration;
    uint8_t end_of_sequence;
};

// Stage codes of the NAL classes.
enum H264Stage : uint32_t {
    kH264StageSlice = 10,
    kH264StagePrefix = 11,
    kH264StageSei = 20,
    kH264StagePps = 30,
    kH264StageSps = 60,
    kH264StageDelimiter = 70,
    kH264StageEndOfSequence = 90,
};

// Duration in 27 MHz ticks of ticks_per_frame clock ticks of an SPS timing
// (one tick lasts num_units_in_tick / time_scale seconds; a frame of the SPS
// timing is two ticks, a step of cpb_removal_delay is delta ticks). 0, that
// is "unknown", when either timing value is 0.
double H264TimingDuration(uint32_t time_scale, uint32_t num_units_in_tick, double ticks_per_frame);

// Bit rate of the first NAL HRD schedule: (bit_rate_value_minus1 + 1) x
// 2^(6 + bit_rate_scale), saturated to 32 bits.
uint32_t H264NalHrdBitRate(const SPL_H264::H264HdrSeqParSet& sps);

class CEventConsumerH264 : public CEventConsumerVideo {
public:
    CEventConsumerH264(TimestampRing* timestamps, ChunkRing* chunks);
    ~CEventConsumerH264() override;

    // Takes the parameter sets and SEI of the detection result.
    void InitFromDescriptor(const SPL_H264::H264StreamDescriptor& descriptor);

    void Notify(SPL::StreamStateHelper* source) override;
    bool FlushAt(int64_t position) override;
    bool FillAccessUnit(au_struct& record) override;
    double GetFrameDuration(const au_struct& record) override;
    using CEventConsumerVideo::GetFrameDuration;

    // Slots 11 to 15.
    virtual void OnSequenceParameterSet(SPL::BaseEventParser<SPL_H264::H264HdrSeqParSet>* event);
    virtual void OnPictureParameterSet(SPL::BaseEventParser<SPL_H264::H264HdrPictParSet>* event);
    virtual void OnSEI(SPL::BaseEventParser<SPL_H264::H264HdrSEI>* event);
    virtual void OnSlice(SPL::BaseEventParser<SPL_H264::H264HdrSlice>* event);
    virtual void OnAccessUnitDelimiter(SPL::BaseEventParser<SPL_H264::H264HdrAccessUD>* event);

    const SPL_H264::H264HdrSeqParSet& GetStoredSps() const { return sps_; }
    const SPL_H264::H264HdrSubSetSeqParSet& GetStoredSubsetSps() const { return subset_sps_; }

protected:
    void OnEndOfSequence(SPL::BaseEventParser<SPL_H264::H264HdrEndOfSeq>* event);
    void OnPrefix(SPL::BaseEventParser<SPL_H264::H264HdrPrefix>* event);
    void StartRecord(int64_t position, uint32_t code);
    h264_au_record& Current() { return records_[record_count_ - 1]; }
    // Index of the first record that holds a picture, or -1.
    int FirstValidRecord() const;
    // Hands the record's facts to the video base before it is emitted.
    void ApplyRecord(int index);

    SPL_H264::H264HdrSEI sei_;
    SPL_H264::H264HdrSlice slice_;
    SPL_H264::H264HdrEndOfSeq end_of_seq_;
    SPL_H264::H264HdrSeqParSet sps_;
    SPL_H264::H264HdrSubSetSeqParSet subset_sps_;
    SPL_H264::H264HdrPictParSet pps_;
    SPL_H264::H264StateSlices slice_state_;
    uint32_t slice_count_ = 0;
    uint32_t prev_cpb_removal_delay_ = 0xFFFFFFFFu;
    uint32_t cur_cpb_removal_delay_ = 0xFFFFFFFFu;
    uint32_t saved_time_scale_ = 0;
    uint32_t saved_num_units_in_tick_ = 0;
    uint32_t emit_index_ = 0;
    uint8_t record_count_ = 0;
    h264_au_record records_[3] = {};
    // The low-delay variant's rules (below).
    bool low_delay_ = false;
};

// The low-delay variant, chosen by the parser manager's low-delay switch:
// no pass-through events and no prefix units, no view-id test and no second
// fields, picture types outside the slice-type table give 4, the picture
// order key is frame_num (order type 2) or pic_order_cnt_lsb / 2, every NAL
// HRD bit-rate difference is a change, and records do not carry the end of
// sequence.
class CEventConsumerH264_LD : public CEventConsumerH264 {
public:
    CEventConsumerH264_LD(TimestampRing* timestamps, ChunkRing* chunks)
        : CEventConsumerH264(timestamps, chunks)
    {
        low_delay_ = true;
    }
};
