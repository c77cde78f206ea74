// Base of every video event consumer: pictures arrive in decoding order, are
// collected per anchor (an I or P picture and the B pictures after it), get
// their presentation times completed in presentation order and their
// decoding times derived, and are published in decoding order. A start-up
// phase collects the first pictures, measures the reorder delay and starts
// the decoding-time clock. Pictures are held back until the stream set-up has
// been published.
#pragma once

#include <cstdint>
#include <vector>

#include "api/consumers/event_consumer_base.h"

class CEventConsumerVideo : public CEventConsumerBase {
public:
    CEventConsumerVideo(TimestampRing* timestamps, ChunkRing* chunks, bool order_by_display_index,
                        bool accumulate_dts);
    ~CEventConsumerVideo() override;

    bool FlushAt(int64_t position) override;
    bool CompleteTimestamp(au_struct& record) override;
    bool SignalEndOfStream() override;
    bool EmitAccessUnit(int64_t end) override;

    // Slot 9: completes the time stamps of the pictures and publishes them.
    virtual bool EmitBatch(std::vector<au_struct>& array);
    // Slot 10: display duration of one picture in 27 MHz ticks.
    virtual double GetFrameDuration(const au_struct& record);
    // The duration of one access unit (the base's value).
    using CEventConsumerBase::GetFrameDuration;

    uint32_t GetInitialDelay() const { return initial_delay_; }
    double GetReorderDelay() const { return reorder_delay_; }
    bool IsSteady() const { return steady_ != 0; }

protected:
    // Walkers over an array in presentation order: the next index, or -1.
    int NextByDisplayIndex(const std::vector<au_struct>& array, int32_t previous_key) const;
    int NextBFrame(const std::vector<au_struct>& array, int previous_index) const;
    // Visits the array's records in presentation order.
    template <typename Fn>
    void ForEachPresented(std::vector<au_struct>& array, int start_index, Fn&& fn);

    void CollectInitialPictures(const au_struct& record);
    void DeriveDecodeTime(au_struct& record);
    void AccumulateDecodeTimes(std::vector<au_struct>& array);
    int FindFirstPresented(std::vector<au_struct>& array);
    void PrepareInitialTiming();
    // What EmitAccessUnit does with a finished record: steps 9 and 10.
    void QueuePicture(const au_struct& record, int64_t end);

    uint32_t initial_delay_ = 0;
    int64_t picture_start_ = 0;
    int64_t seq_header_start_ = 0;
    int64_t seq_header_end_ = 0;
    int64_t last_anchor_pts_ = -1;
    double dts_clock_ = 0.0;
    double last_duration_ = 0.0;
    double reorder_delay_ = -1.0;
    double dts_offset_;
    uint8_t seq_header_seen_ = 0;
    uint8_t pps_seen_ = 0;
    uint8_t gop_seen_ = 0;
    uint8_t closed_gop_ = 0;
    uint8_t reference_found_ = 0;
    uint8_t steady_ = 0;
    uint8_t end_of_sequence_ = 0;
    uint32_t stage_ = 100;
    int64_t boundary_position_ = -1;
    uint8_t accumulate_dts_;
    uint8_t order_by_display_index_;
    uint8_t dts_equals_pts_ = 0;
    std::vector<au_struct> batch_;
    std::vector<au_struct> leading_;
};
