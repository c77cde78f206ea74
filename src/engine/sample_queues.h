// The engine's sample queues: one queue per substream (a stream's channel)
// that parks access units until every stream holds what the next edit unit
// needs. Long-GOP video is grouped by GOP, and once a group closes its
// pictures get their index values (temporal offset, key-frame offset,
// flags). Sound units that carry several tracks are split into one sample
// per channel.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "common/owned_bytes.h"
#include "common/au_struct.h"

struct mux_data_block;
struct mux_engine_stream;

// The index values of one sample, as the writers take them.
struct mux_sample_index {
    uint32_t position = 0;               // coding position within its GOP
    const au_struct* access_unit = nullptr;  // the taken access unit
    int8_t temporal_offset = 0;
    int8_t key_frame_offset = 0;
    uint8_t flags = 0;
    uint8_t reordered = 0;  // the GOP's index values are final
};

// One queued access unit; its payload is owned by the sample.
struct mux_sample {
    au_struct au{};
    mux_sample_index index;
    uint32_t bytes_per_sample = 0;
    uint32_t channel_index = 0;
    uint32_t channel_count = 0;
    uint32_t one_part = 1;
    uint32_t sequence = 0;
    OwnedBytes payload = MakeEmptyBytes();
};

// What a queue keeps of its stream (fixed once the outputs are set up).
struct mux_queue_stream {
    uint32_t id = 0;
    uint32_t kind = 0;
    uint32_t essence_type = 0;
    uint32_t queue_mode = 0;
    uint32_t group_size = 0;
    uint32_t group_count = 0;
};

struct mux_substream_queue {
    std::deque<mux_sample> samples;
    mux_queue_stream stream;
    // Sample counts per group, oldest first; the last is the open group.
    std::deque<uint32_t> groups;
    uint32_t previous_group_length = 0;
    uint32_t since_last_i = 0;       // pictures since the last I picture
    uint32_t negative_count = 0;     // H.264: negative field order counts since the last IDR
    uint32_t non_idr_count = 0;      // H.264: non-IDR pictures since the last IDR
    uint32_t open_gop_count = 0;     // mode 5: pictures of the open GOP
    uint32_t completed_gop_samples = 0;  // mode 5: samples of completed GOPs in the open group
    uint32_t sequence = 0;           // samples pushed so far
    uint32_t completed_total = 0;    // mode 5: samples of all completed GOPs
    uint32_t usable_group_sum = 0;   // computed by the edit-unit count
};

// What the readiness test needs of the engine besides its streams.
struct mux_readiness_context {
    uint32_t expected_streams = 0;
    uint32_t wrapping = 0;           // 1 frame, 2 clip
    uint32_t operation_pattern = 0;  // 1 OP-Atom
    bool all_ended = false;
};

class CMuxSampleQueues {
public:
    // Parks the unit of stream (whose kind decides the substream): the
    // payload is taken over from the block (its data pointer is cleared),
    // except for a unit split into channels, whose channels are copies. False
    // for an unknown kind, a split whose bytes are missing, or no memory.
    bool Push(const au_struct& unit, mux_data_block* block, const mux_engine_stream& stream);

    // Removes the oldest sample of the substream: its access unit and, with
    // index, its index values (whose access unit pointer is au). The payload
    // passes to the caller; empty when the substream holds nothing.
    OwnedBytes Take(uint32_t stream_id, uint32_t channel, au_struct* au, mux_sample_index* index);
    uint32_t Count(uint32_t stream_id, uint32_t channel) const;
    // How many edit units all queues can supply now.
    uint32_t EditUnitCount();
    // Channel 0 of the stream: the access unit of the index-th sample (null
    // when absent), the oldest group's count, whether that sample is an I
    // picture, the number of closed groups.
    const au_struct* FrontSample(uint32_t stream_id, uint32_t index) const;
    uint32_t FrontGroupLength(uint32_t stream_id) const;
    bool FrontIsI(uint32_t stream_id, uint32_t index) const;
    uint32_t ClosedGroups(uint32_t stream_id) const;
    // Computes the index values of every open group, leaving it open.
    void Flush();

    // Sets every stream's ready flag and tells whether the next edit unit
    // can be written.
    bool IsEditUnitReady(std::vector<mux_engine_stream>& streams, const mux_readiness_context& context);

    // Every sample of the group, in insertion order (tests and writers).
    const mux_substream_queue* Queue(uint32_t stream_id, uint32_t channel) const;
    bool GroupedModes() const { return grouped_modes_; }

private:
    // Inserts by the stream's queue mode.
    void Insert(mux_substream_queue& queue, mux_sample&& sample, bool ended);
    // Largest sum of the oldest group counts over the grouped substreams.
    uint32_t GroupSum();

    std::map<uint64_t, mux_substream_queue> queues_;
    bool grouped_modes_ = false;
};

// Index values of the last n samples of the queue as one closed GOP:
// MPEG-2 video (essence type 10) and H.264 (13).
void ComputeMpeg2GopIndex(mux_substream_queue& queue, uint32_t n);
void ComputeH264GopIndex(mux_substream_queue& queue, uint32_t n);

// The frame at which a 27 MHz time stamp falls at frame-rate code 1..9;
// kNoFrameNumber for a negative time stamp or an unknown code.
inline constexpr uint32_t kNoFrameNumber = 0xFFFFFFFF;
uint32_t FrameNumberFromTimestamp(int64_t ticks, uint32_t frame_rate_code);
// The timecode frame count of an edit unit: origin + the picture's frame
// number, or origin + fallback (the edit units written) when the picture has
// none.
uint32_t TimecodeFrameCount(uint32_t origin, uint32_t frame_number, uint32_t fallback);
