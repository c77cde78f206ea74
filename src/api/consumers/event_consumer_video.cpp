/*
 * Carries finished pictures from EmitAccessUnit through QueuePicture into batch_ and publishes the
 * batch when the next anchor or a flush arrives. Until steady_ is set, CollectInitialPictures
 * gathers the start of the stream in leading_ and batch_, and PrepareInitialTiming gives the first
 * presented picture a time and measures the reorder delay. EmitBatch fills in pts in presentation
 * order, because a missing pts builds on the one before, then publishes in array order, which is
 * decoding order. Times are 27 MHz ticks, and a negative pts means unknown.
 */
#include "api/consumers/event_consumer_video.h"

#include <cmath>
#include <limits>

namespace {

bool IsAnchor(const au_struct& record)
{
    return record.type == 1 || record.type == 2;
}

// Key below every display index: the start of a display-order walk.
constexpr int32_t kBeforeFirstKey = std::numeric_limits<int16_t>::min() - 1;
// Decoding-time fallbacks when no frame duration is known.
constexpr double kThreeFramesFallback = 3240000.0;
constexpr double kOneFrameFallback = 1080000.0;
// Anchors whose pts moves further than this from the previous anchor restart
// the decoding time.
constexpr double kMaxAnchorJump = 27000000.0;

}  // namespace

// NaN in dts_offset_ means that no distance between presentation and decoding clock has been
// measured yet; AccumulateDecodeTimes tests for it.
CEventConsumerVideo::CEventConsumerVideo(TimestampRing* timestamps, ChunkRing* chunks,
                                         bool order_by_display_index, bool accumulate_dts)
    : CEventConsumerBase(timestamps, chunks), dts_offset_(std::numeric_limits<double>::quiet_NaN()),
      accumulate_dts_(accumulate_dts ? 1 : 0), order_by_display_index_(order_by_display_index ? 1 : 0)
{
}

CEventConsumerVideo::~CEventConsumerVideo() = default;

double CEventConsumerVideo::GetFrameDuration(const au_struct&)
{
    return frame_duration_;
}

// Scans for the lowest index above previous_key, so the array itself stays in decoding order:
// indexes 0, 4, 2 are walked as 0, 2, 4.
int CEventConsumerVideo::NextByDisplayIndex(const std::vector<au_struct>& array, int32_t previous_key) const
{
    int best = -1;
    for (size_t i = 0; i < array.size(); ++i) {
        const int32_t key = array[i].display_index;
        if (key > previous_key && (best < 0 || key < array[best].display_index))
            best = static_cast<int>(i);
    }
    return best;
}

// In a batch headed by an anchor the B pictures are presented first and the anchor last: P B B is
// walked as indexes 1, 2, 0. Index 0 therefore ends the walk.
int CEventConsumerVideo::NextBFrame(const std::vector<au_struct>& array, int previous_index) const
{
    if (previous_index == 0 || array.empty())
        return -1;
    for (size_t i = static_cast<size_t>(previous_index + 1); i < array.size(); ++i) {
        if (array[i].type == 3)
            return static_cast<int>(i);
    }
    return array[0].type == 3 ? -1 : 0;
}

// The record at start_index is not visited; -1 walks from the beginning. fn cannot stop the walk.
template <typename Fn>
void CEventConsumerVideo::ForEachPresented(std::vector<au_struct>& array, int start_index, Fn&& fn)
{
    if (order_by_display_index_ != 0) {
        int32_t key = start_index < 0 ? kBeforeFirstKey : array[start_index].display_index;
        for (int i = NextByDisplayIndex(array, key); i >= 0; i = NextByDisplayIndex(array, key)) {
            key = array[i].display_index;
            fn(array[i]);
        }
    } else {
        for (int i = NextBFrame(array, start_index); i >= 0; i = NextBFrame(array, i))
            fn(array[i]);
    }
}

// Must run in presentation order, since last_pts_ and last_duration_ carry over between calls.
// Returns true, with pts still unset, when no frame duration is known.
bool CEventConsumerVideo::CompleteTimestamp(au_struct& record)
{
    if (record.pts >= 0) {
        last_pts_ = static_cast<double>(record.pts);
    } else {
        if (frame_duration_ == 0.0)
            return true;
        double d = last_duration_;
        if (d == 0.0)
            last_duration_ = d = frame_duration_;
        // A last pts of 2700000 with a repeated field (1620000) gives 4320000. The sum stays a
        // double, so fractions cut from record.pts do not add up.
        const double pts = last_pts_ < 0.0 ? 0.0 : last_pts_ + d;
        last_pts_ = pts;
        record.pts = TruncateTicks(pts);
    }
    last_duration_ = GetFrameDuration(record);
    return false;
}

// An anchor is decoded when the anchor before it is presented: with anchors at 3240000 and
// 6480000, the second gets dts 3240000. Other pictures are presented as soon as they are decoded.
void CEventConsumerVideo::DeriveDecodeTime(au_struct& record)
{
    if (dts_equals_pts_ != 0 || !IsAnchor(record)) {
        record.dts = record.pts;
        return;
    }
    const double pts = static_cast<double>(record.pts);
    double dts;
    if (last_anchor_pts_ != -1) {
        dts = static_cast<double>(last_anchor_pts_);
        if (std::fabs(pts - dts) > kMaxAnchorJump)
            dts = frame_duration_ > 0.0 ? pts - 3.0 * frame_duration_ : pts - kThreeFramesFallback;
    } else if (reorder_delay_ > 0.0) {
        dts = pts - reorder_delay_;
    } else if (record.pts > 0) {
        dts = frame_duration_ > 0.0 ? pts - 3.0 * frame_duration_ : pts - kThreeFramesFallback;
    } else {
        dts = frame_duration_ > 0.0 ? pts - GetFrameDuration(record) : pts - kOneFrameFallback;
    }
    record.dts = TruncateTicks(dts);
    last_anchor_pts_ = record.pts;
}

// Takes decoding times from a running clock that advances one frame per picture. A batch with a
// random access point resets the clock from its smallest pts, keeping the distance first measured:
// with an offset of 3240000, a smallest pts of 32400000 sets it to 29160000.
void CEventConsumerVideo::AccumulateDecodeTimes(std::vector<au_struct>& array)
{
    bool random_access = false;
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (const au_struct& record : array) {
        random_access = random_access || record.random_access != 0;
        if (record.pts < smallest)
            smallest = record.pts;
    }
    if (random_access) {
        const double p = static_cast<double>(smallest);
        if (std::isnan(dts_offset_))
            dts_offset_ = p - dts_clock_;
        else
            dts_clock_ = p - dts_offset_;
    }
    for (au_struct& record : array) {
        if (record.dts == 0) {
            dts_clock_ += frame_duration_;
            record.dts = TruncateTicks(dts_clock_);
        }
    }
}

// The array must not be empty. Returns the index of the first presented picture and, when its pts
// is missing, works it back from the first known pts.
int CEventConsumerVideo::FindFirstPresented(std::vector<au_struct>& array)
{
    int first = 0;
    if (order_by_display_index_ != 0) {
        for (size_t i = 1; i < array.size(); ++i) {
            if (array[i].display_index < array[first].display_index)
                first = static_cast<int>(i);
        }
    } else {
        for (size_t i = 0; i < array.size(); ++i) {
            if (array[i].type == 3) {
                first = static_cast<int>(i);
                break;
            }
        }
    }
    au_struct& head = array[first];
    if (head.pts >= 0)
        return first;
    double sum = GetFrameDuration(head);
    bool done = false;
    ForEachPresented(array, first, [&](au_struct& record) {
        if (done)
            return;
        if (record.pts < 0) {
            sum += GetFrameDuration(record);
            return;
        }
        const double p = static_cast<double>(record.pts);
        // With 1080000 per picture and the first known pts, 5400000, on the third one, the head
        // gets 3240000; a result below zero leaves it unset.
        if (p - sum >= 0.0)
            head.pts = TruncateTicks(p - sum);
        done = true;
    });
    return first;
}

void CEventConsumerVideo::PrepareInitialTiming()
{
    au_struct* first = nullptr;
    if (leading_.empty()) {
        if (!batch_.empty()) {
            first = &batch_[FindFirstPresented(batch_)];
            if (first->pts < 0)
                first->pts = 0;
        }
    } else {
        first = &leading_[FindFirstPresented(leading_)];
        if (first->pts < 0) {
            const au_struct* anchor = batch_.empty() ? nullptr : &batch_[FindFirstPresented(batch_)];
            if (anchor == nullptr || anchor->pts < 0) {
                first->pts = 0;
            } else {
                int64_t sum = 0;
                for (const au_struct& record : leading_)
                    sum += TruncateTicks(GetFrameDuration(record));
                first->pts = anchor->pts - sum;
            }
        }
        // Leading B pictures, the first other picture and the B pictures
        // right after it.
        double d = 0.0;
        size_t i = 0;
        while (i < leading_.size() && leading_[i].type == 3)
            d += GetFrameDuration(leading_[i++]);
        if (i < leading_.size()) {
            d += GetFrameDuration(leading_[i++]);
            while (i < leading_.size() && leading_[i].type == 3)
                d += GetFrameDuration(leading_[i++]);
        }
        // P B B in leading_ gives three durations, 3240000 at 1080000 each.
        if (d > 0.0)
            reorder_delay_ = d;
    }
    if (reorder_delay_ < 0.0) {
        reorder_delay_ = 0.0;
        if (accumulate_dts_ != 0 && batch_.size() > 2) {
            int f = -1;
            int m = -1;
            for (size_t i = 0; i < batch_.size(); ++i) {
                if (batch_[i].type != 3)
                    continue;
                if (f < 0)
                    f = static_cast<int>(i);
                if (m < 0 || batch_[i].display_index < batch_[m].display_index)
                    m = static_cast<int>(i);
            }
            // With no B picture, or when the first decoded B is also the first presented, the
            // delay is the opening picture plus everything up to the next anchor.
            if (f < 0 || m <= f) {
                reorder_delay_ += GetFrameDuration(batch_[0]);
                for (size_t i = 1; i < batch_.size() && !IsAnchor(batch_[i]); ++i)
                    reorder_delay_ += GetFrameDuration(batch_[i]);
            } else {
                // Otherwise the delay is made of the pictures decoded before the earliest
                // presented B but presented after it: indexes 0, 4, 2, 1 count the 4 and the 2,
                // two durations.
                for (int i = 0; i < m; ++i) {
                    if (batch_[i].display_index > batch_[m].display_index)
                        reorder_delay_ += GetFrameDuration(batch_[i]);
                }
            }
        } else {
            for (const au_struct& record : batch_)
                reorder_delay_ += GetFrameDuration(record);
        }
    }
    // AccumulateDecodeTimes adds a frame before it first reads the clock, so the first decoded
    // picture gets the first pts minus the reorder delay.
    if (accumulate_dts_ != 0 && first != nullptr)
        dts_clock_ = static_cast<double>(first->pts) - (frame_duration_ + reorder_delay_);
    dts_offset_ = std::numeric_limits<double>::quiet_NaN();
}

bool CEventConsumerVideo::EmitBatch(std::vector<au_struct>& array)
{
    // Before the stream set-up is published the array is kept, not dropped, and goes out with a
    // later call.
    if (stream_info_published_ == 0 || array.empty())
        return false;
    if (array.size() == 1) {
        CompleteTimestamp(array[0]);
        if (accumulate_dts_ != 0)
            AccumulateDecodeTimes(array);
        else
            DeriveDecodeTime(array[0]);
    } else {
        ForEachPresented(array, -1, [&](au_struct& record) {
            CompleteTimestamp(record);
            if (accumulate_dts_ == 0)
                DeriveDecodeTime(record);
        });
        // The clock may be reset from the smallest pts of the batch, so the missing times are
        // completed first.
        if (accumulate_dts_ != 0)
            AccumulateDecodeTimes(array);
    }
    for (const au_struct& record : array) {
        au_struct copy = record;
        PublishAccessUnitRecord(copy);
    }
    array.clear();
    return false;
}

void CEventConsumerVideo::CollectInitialPictures(const au_struct& record)
{
    if (reference_found_ == 0) {
        if (record.type == 1 || (record.type != 3 && leading_.size() >= 13)) {
            reference_found_ = 1;
            batch_.push_back(record);
        } else {
            leading_.push_back(record);
        }
        return;
    }
    if (IsAnchor(record)) {
        // With the running clock, at least three pictures are collected for measuring the delay,
        // unless a random access anchor comes earlier.
        const bool keep_collecting = accumulate_dts_ != 0 && batch_.size() < 3 &&
                                     (batch_.empty() || record.random_access == 0);
        if (!keep_collecting) {
            PrepareInitialTiming();
            EmitBatch(leading_);
            EmitBatch(batch_);
            steady_ = 1;
        }
    }
    batch_.push_back(record);
}

void CEventConsumerVideo::QueuePicture(const au_struct& record, int64_t end)
{
    if (steady_ != 0) {
        if (IsAnchor(record)) {
            // Pictures held back before the set-up keep their order: the
            // leading ones go out before the batch that follows them.
            EmitBatch(leading_);
            EmitBatch(batch_);
        }
        batch_.push_back(record);
    } else {
        CollectInitialPictures(record);
    }
    if (end > picture_start_)
        picture_start_ = end;
    pending_ = 0;
}

bool CEventConsumerVideo::EmitAccessUnit(int64_t end)
{
    if (pending_ == 0)
        return false;
    au_struct record{};
    // A failure leaves pending_, au_start_ and the seen marks as they were.
    if (FillAccessUnit(record))
        return true;
    record.position = static_cast<uint64_t>(au_start_);
    record.size = static_cast<int32_t>(static_cast<uint32_t>(end - au_start_));
    record.payload_size = static_cast<uint64_t>(record.size);
    record.end_of_sequence = end_of_sequence_;
    // A unit from 1000 to 9000 with its picture at 1040 gets size 8000 and picture offset 40; a
    // picture at the first byte leaves the offset alone.
    if (picture_start_ - au_start_ >= 1 && picture_start_ < end)
        record.picture_offset = static_cast<uint32_t>(picture_start_ - au_start_);
    if (seq_header_seen_ != 0) {
        record.flags |= 1u;
        // Cleared once used, so the mark stays on a single unit; the other seen marks work alike.
        seq_header_seen_ = 0;
        record.seq_header_offset = static_cast<uint32_t>(seq_header_start_ - au_start_);
        if (seq_header_end_ > seq_header_start_)
            record.seq_header_length = static_cast<uint32_t>(seq_header_end_ - seq_header_start_);
    }
    if (pps_seen_ != 0) {
        record.flags |= 8u;
        pps_seen_ = 0;
    }
    if (gop_seen_ != 0) {
        record.flags |= 2u;
        gop_seen_ = 0;
        if (closed_gop_ != 0)
            record.flags |= 4u;
    }
    const int64_t picture_position = static_cast<int64_t>(record.position) + record.picture_offset;
    TakeTimestamps(picture_position, record.pts, record.duration, record.source_dts, &record.marker);
    au_start_ = end;
    TakeSideInfo(picture_position, record.side_info_flags, record.side_info);
    QueuePicture(record, end);
    return false;
}

bool CEventConsumerVideo::SignalEndOfStream()
{
    // Queues a last record from the kept headers without checking pending_; no position or size is
    // filled in here.
    au_struct record{};
    if (FillAccessUnit(record))
        return true;
    TakeTimestamps(static_cast<int64_t>(record.position) + record.picture_offset, record.pts,
                   record.duration, record.source_dts, &record.marker);
    QueuePicture(record, au_start_);
    return false;
}

bool CEventConsumerVideo::FlushAt(int64_t position)
{
    CEventConsumerBase::FlushAt(position);
    // A start-up cut short by the flush has seen no anchor to end it, so the timing is prepared
    // from what was collected.
    if (steady_ == 0 && !batch_.empty())
        PrepareInitialTiming();
    EmitBatch(leading_);
    EmitBatch(batch_);
    return false;
}
