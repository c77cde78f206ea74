#include "engine/sample_queues.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/block_pool.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "common/mux_data_block.h"
#include "engine/mux_writer_choice.h"
#include "engine/muxer_engine.h"

namespace {

constexpr uint8_t kPictureType_I = 1;
constexpr uint8_t kPictureType_P = 2;
constexpr uint8_t kPictureType_B = 3;

// Flags of modes 1 and 4: AVC-Intra pictures are all key frames that
// reference nothing, data elements are random access points.
void EachSampleFlags(mux_sample& s, uint32_t essence_type)
{
    // Other essence keeps the flags the sample came with, such as the 0xC0 that Push sets for
    // video, ANC and VBI.
    if (IsAvcIntraEssence(essence_type))
        s.index.flags = 0xC4;
    else if (IsDataEssence(essence_type))
        s.index.flags = 0x80;
}

// The last queued sample lasts until this one starts.
void SetLastDuration(mux_substream_queue& q, const mux_sample& s)
{
    // The newest sample keeps the duration it was pushed with until a successor arrives. If Take
    // has already removed it by then, there is nothing left to correct.
    if (!q.samples.empty())
        q.samples.back().au.duration = s.au.pts - q.samples.back().au.pts;
}

// Both index functions work on the last n samples of the queue, so the call must come before the
// first sample of the next GOP is appended. Other essence types are left as they are.
void ComputeGop(mux_substream_queue& q, uint32_t n)
{
    if (q.stream.essence_type == kEssenceMpeg2)
        ComputeMpeg2GopIndex(q, n);
    else if (q.stream.essence_type == kEssenceH264)
        ComputeH264GopIndex(q, n);
}

// The samples of a GOP take, in coding order, the presentation times sorted
// ascending; each lasts until the next, the last one the mean of the others.
// The temporal offset of entry j is taken from the display map.
template <class Sample>
void ReorderTimes(const std::vector<Sample*>& gop, std::vector<int64_t>& pts, const std::map<int64_t, int64_t>& map)
{
    // Example: I P B B arriving with times 2, 5, 3, 4 leave with 2, 3, 4, 5 in the same coding
    // order. Both vectors must have the same length.
    std::sort(pts.begin(), pts.end());
    const size_t m = gop.size();
    int64_t sum = 0;
    for (size_t j = 0; j < m; ++j) {
        mux_sample& s = *gop[j];
        // The map's key is a display position, its value the coding position minus that display
        // position. I P B B shown as 0, 3, 1, 2 gives entries 0 to 3 the offsets 0, 1, 1, -2. A
        // position that no picture claims gets 0.
        const auto it = map.find(static_cast<int64_t>(j));
        s.index.temporal_offset = static_cast<int8_t>(it == map.end() ? 0 : it->second);
        if (j > 0) {
            // The previous sample already carries its sorted time from the last pass, so this is
            // the gap between sorted neighbours and not between the times as they arrived.
            mux_sample& prev = *gop[j - 1];
            prev.au.duration = pts[j] - prev.au.pts;
            sum += prev.au.duration;
        }
        s.au.pts = pts[j];
    }
    // A lone sample has no neighbour to average and keeps its duration. The division truncates:
    // gaps of 3 and 4 give the last sample 3.
    if (m > 1)
        gop[m - 1]->au.duration = sum / static_cast<int64_t>(m - 1);
}

}  // namespace

void ComputeMpeg2GopIndex(mux_substream_queue& q, uint32_t n)
{
    // Take may have removed samples of this GOP already; the clamp keeps the start index from
    // wrapping below zero.
    n = std::min<uint32_t>(n, static_cast<uint32_t>(q.samples.size()));
    if (n == 0)
        return;
    const size_t first = q.samples.size() - n;
    std::vector<mux_sample*> gop;
    std::vector<int64_t> pts;
    std::map<int64_t, int64_t> map;
    gop.reserve(n);
    pts.reserve(n);
    bool closed = false;
    bool p_seen = false;
    for (uint32_t k = 0; k < n; ++k) {
        mux_sample& s = q.samples[first + k];
        s.index.position = k;
        const int32_t ik = static_cast<int32_t>(k);
        switch (s.au.type) {
        case kPictureType_I:
            closed = (s.au.flags & 0x4) != 0;
            s.index.flags = static_cast<uint8_t>((closed ? 0x80 : 0) | ((s.au.flags & 0x1) ? 0x40 : 0));
            s.index.key_frame_offset = 0;
            p_seen = false;
            break;
        case kPictureType_P:
            s.index.flags = 0x22;
            s.index.key_frame_offset = static_cast<int8_t>(-ik);
            p_seen = true;
            break;
        case kPictureType_B:
            if (closed && !p_seen) {
                s.index.flags = 0x13;
                s.index.key_frame_offset = static_cast<int8_t>(-ik);
            } else {
                s.index.flags = 0x33;
                const int32_t back = (!closed && !p_seen) ? ik + static_cast<int32_t>(q.previous_group_length) : ik;
                s.index.key_frame_offset = static_cast<int8_t>(-back);
            }
            break;
        default:
            break;
        }
        map[s.au.display_index] = static_cast<int64_t>(k) - s.au.display_index;
        gop.push_back(&s);
        pts.push_back(s.au.pts);
    }
    ReorderTimes(gop, pts, map);
}

// Unlike the MPEG-2 variant this carries counters in the queue from call to call, because field
// order counts run on from the last IDR picture across several GOPs. Samples marked as reordered
// are skipped, so a repeated call, as Flush may make, neither counts nor reorders them twice.
void ComputeH264GopIndex(mux_substream_queue& q, uint32_t n)
{
    n = std::min<uint32_t>(n, static_cast<uint32_t>(q.samples.size()));
    const size_t first = q.samples.size() - n;
    std::vector<mux_sample*> gop;
    std::vector<int64_t> pts;
    std::vector<uint32_t> display;
    gop.reserve(n);
    uint32_t display_base = 0;
    uint32_t idr_count = 0;
    uint32_t i_count = 0;
    bool latest_i_idr = false;
    bool p_seen = false;
    bool second_i_seen = false;
    for (uint32_t i = 0; i < n; ++i) {
        mux_sample& s = q.samples[first + i];
        if (s.index.reordered)
            continue;
        const uint8_t type = s.au.type;
        const bool idr = s.au.nal_unit_type == 5;
        if (type == kPictureType_I) {
            q.previous_group_length = q.since_last_i;
            q.since_last_i = 0;
        }
        const uint32_t position = q.since_last_i++;
        s.index.position = position;
        uint8_t flags = ((type != kPictureType_I || idr) && s.au.nal_ref_idc != 0) ? 0x04 : 0;
        const int32_t ipos = static_cast<int32_t>(position);
        switch (type) {
        case kPictureType_I:
            latest_i_idr = idr;
            if (idr) {
                flags |= 0x80;
                // Field order counts restart at an IDR picture, so a second one within the same
                // call moves the base past the pictures before it. IDR plus three others gives a
                // base of 4. This has to be read before non_idr_count is cleared.
                if (++idr_count >= 2)
                    display_base += 1 + q.non_idr_count;
                q.negative_count = 0;
                q.non_idr_count = 0;
            } else {
                ++q.non_idr_count;
            }
            if (s.au.flags & 0x1)
                flags |= 0x40;
            s.index.key_frame_offset = 0;
            p_seen = false;
            if (++i_count >= 2)
                second_i_seen = true;
            break;
        case kPictureType_P:
            flags |= 0x22;
            s.index.key_frame_offset = static_cast<int8_t>(-ipos);
            ++q.non_idr_count;
            p_seen = true;
            second_i_seen = false;
            break;
        case kPictureType_B: {
            flags |= 0x13;
            if (!(latest_i_idr && !p_seen))
                flags |= 0x20;
            const bool across = (!latest_i_idr && !p_seen) || second_i_seen;
            const int32_t back = across ? ipos + static_cast<int32_t>(q.previous_group_length) : ipos;
            s.index.key_frame_offset = static_cast<int8_t>(-back);
            ++q.non_idr_count;
            break;
        }
        default:
            break;
        }
        s.index.flags = flags;
        // A negative count wraps in the unsigned sum; adding negative_count below wraps it back.
        display.push_back(display_base + s.au.field_order_count);
        if (static_cast<int32_t>(s.au.field_order_count) < 0)
            ++q.negative_count;
        gop.push_back(&s);
        pts.push_back(s.au.pts);
    }
    const uint32_t m = static_cast<uint32_t>(gop.size());
    if (m == 0)
        return;
    std::map<int64_t, int64_t> map;
    for (uint32_t k = 0; k < m; ++k) {
        // Adding the number of negative counts moves the earliest picture to 0: IDR B B with
        // counts 0, -2, -1 get the keys 2, 0, 1. The total is needed, hence a second loop after
        // all pictures are counted.
        uint32_t key = q.negative_count + display[k];
        // Without an IDR picture the counts continue from the GOP before, so the pictures ahead of
        // this GOP are subtracted. After an IDR GOP of 12, the second GOP of 12 has non_idr_count
        // 23, and a count of 12 becomes 12 - 1 + 12 - 23 = 0.
        if (!latest_i_idr)
            key = key - 1 + m - q.non_idr_count;
        // The key is a display position within the GOP; as a signed value it
        // may lie before the GOP when the counts are unusual.
        const int64_t skey = static_cast<int32_t>(key);
        map[skey] = static_cast<int64_t>(k) - skey;
    }
    ReorderTimes(gop, pts, map);
    for (mux_sample* s : gop)
        s->index.reordered = 1;
}

// ---- Queues ----------------------------------------------------------------

bool CMuxSampleQueues::Push(const au_struct& unit, mux_data_block* block, const mux_engine_stream& stream)
{
    // The result tells whether the unit was accepted, not whether it was stored: Insert drops
    // samples when the group size is unusable, and Push still returns true.
    if (!block || !stream.info)
        return false;
    const mux_stream_info& info = *stream.info;
    mux_queue_stream qs;
    qs.id = info.id;
    qs.kind = info.kind;
    qs.essence_type = info.essence_type;
    qs.queue_mode = stream.queue_mode;
    qs.group_size = stream.group_size;
    qs.group_count = stream.group_count;
    if (qs.queue_mode >= kQueueByGop && qs.queue_mode <= kQueueGopSizedGroups)
        grouped_modes_ = true;
    const bool ended = stream.ended != 0;
    try {
        switch (info.kind) {
        case MUX_KIND_VIDEO:
        case MUX_KIND_ANC:
        case MUX_KIND_VBI: {
            mux_sample s;
            s.au = unit;
            s.index.flags = 0xC0;
            // The sample takes over the buffer, and clearing block->data keeps the caller from
            // releasing it a second time. A failed allocation after this point returns false with
            // the pointer already cleared.
            s.payload = OwnedBytes(block->data, block->free_fn ? block->free_fn : &ReleaseNothing);
            block->data = nullptr;
            mux_substream_queue& q = queues_[SubstreamKey(info.id, 0)];
            q.stream = qs;
            Insert(q, std::move(s), ended);
            return true;
        }
        case MUX_KIND_AUDIO:
            break;
        default:
            return false;
        }
        // Sound with fewer than two tracks moves in whole as channel 0, without a copy.
        if (unit.sound_track_count < 2) {
            mux_sample s;
            s.au = unit;
            s.bytes_per_sample = info.bytes_per_sample;
            s.channel_count = info.channels;
            s.payload = OwnedBytes(block->data, block->free_fn ? block->free_fn : &ReleaseNothing);
            block->data = nullptr;
            mux_substream_queue& q = queues_[SubstreamKey(info.id, 0)];
            q.stream = qs;
            Insert(q, std::move(s), ended);
            return true;
        }
        // Several tracks are split into one mono sample per channel, each in its own queue. These
        // are copies, so block->data stays set and remains the caller's to release.
        const uint32_t n = static_cast<uint32_t>(unit.sound_track_count);
        const uint64_t size = unit.size > 0 ? static_cast<uint64_t>(unit.size) : 0;
        // Checked before copying, as the loops below read up to size bytes from the block.
        if (!block->data || block->size < size)
            return false;
        const uint64_t part = size / n;
        const uint32_t bps = info.bytes_per_sample;
        const bool interleaved = qs.essence_type == kEssenceWaveSound;
        // The sample width divides the part size below, so zero has to be refused.
        if (interleaved && bps == 0)
            return false;
        for (uint32_t c = 0; c < n; ++c) {
            // At least one byte is requested, so that a null result means failure and not an empty
            // part.
            OwnedBytes copy = AcquireLike(block->data, block->free_fn, part ? part : 1);
            uint8_t* bytes = copy.get();
            if (!bytes)
                return false;
            mux_sample s;
            s.payload = std::move(copy);
            if (interleaved) {
                // Example: 12 bytes, two channels, 3 bytes per sample give parts of 6 bytes and
                // two frames; channel 1 collects bytes 3 to 5 and 9 to 11. Bytes of a part that
                // fill no whole sample are zeroed.
                const uint64_t frame = static_cast<uint64_t>(bps) * n;
                const uint64_t frames = part / bps;
                for (uint64_t f = 0; f < frames; ++f)
                    std::memcpy(bytes + f * bps, block->data + f * frame + static_cast<uint64_t>(c) * bps, bps);
                if (frames * bps < part)
                    std::memset(bytes + frames * bps, 0, part - frames * bps);
            } else {
                // Essence that is not interleaved holds the channels one after another, each part
                // bytes long.
                std::memcpy(bytes, block->data + static_cast<uint64_t>(c) * part, part);
            }
            s.au = unit;
            s.au.size = static_cast<int64_t>(part);
            s.au.payload_size = part;
            s.au.sound_track_count = 1;
            s.bytes_per_sample = bps;
            s.channel_index = c;
            s.channel_count = n;
            mux_substream_queue& q = queues_[SubstreamKey(info.id, c)];
            q.stream = qs;
            Insert(q, std::move(s), ended);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CMuxSampleQueues::Insert(mux_substream_queue& q, mux_sample&& s, bool ended)
{
    // Counts samples handed in, not samples still queued; Flush relies on that.
    s.sequence = q.sequence++;
    const uint32_t type = q.stream.essence_type;
    switch (q.stream.queue_mode) {
    case kQueueEachSample:
        SetLastDuration(q, s);
        EachSampleFlags(s, type);
        q.samples.push_back(std::move(s));
        return;
    case kQueueByGop:
    case kQueueGopGroups:
        if (s.au.type == kPictureType_I) {
            if (!q.groups.empty() && q.groups.back() != 0) {
                const uint32_t count = q.groups.back();
                ComputeGop(q, count);
                q.previous_group_length = count;
                q.groups.push_back(1);
            } else if (!q.groups.empty()) {
                q.groups.back() = 1;  // the empty group an ended stream left open
            } else {
                q.groups.push_back(1);
            }
            q.samples.push_back(std::move(s));
        } else if (!ended) {
            if (q.groups.empty())
                q.groups.push_back(1);
            else
                ++q.groups.back();
            q.samples.push_back(std::move(s));
        } else {
            // The last pictures of an ended stream close their group.
            if (q.groups.empty())
                q.groups.push_back(0);
            q.samples.push_back(std::move(s));
            const uint32_t count = ++q.groups.back();
            ComputeGop(q, count);
            // The empty group stands for the open one, which makes ClosedGroups count the group
            // just finished.
            q.groups.push_back(0);
        }
        return;
    case kQueueFixedGroups:
        if (q.stream.group_size < 2)
            return;  // the sample is released
        SetLastDuration(q, s);
        EachSampleFlags(s, type);
        q.samples.push_back(std::move(s));
        if (q.groups.empty())
            q.groups.push_back(0);
        // With a group size of 3 the lengths grow 1, 2, 3 and then become 3, 0. The end of the
        // stream closes a shorter group the same way.
        if (++q.groups.back() >= q.stream.group_size || ended)
            q.groups.push_back(0);
        return;
    case kQueueGopSizedGroups: {
        if (q.stream.group_size <= 1)
            return;
        if (q.groups.empty())
            q.groups.push_back(0);
        if (s.au.type == kPictureType_I || ended) {
            if (IsAvcIntraEssence(type))
                s.index.flags = 0xC4;
            else if (q.open_gop_count != 0)
                ComputeGop(q, q.open_gop_count);
            // The arriving sample is not part of these sums; it is appended and counted at the end
            // of the case.
            q.completed_gop_samples += q.open_gop_count;
            q.completed_total += q.open_gop_count;
            q.previous_group_length = q.open_gop_count;
            q.open_gop_count = 0;
        }
        if (q.completed_gop_samples < q.stream.group_size && ended) {
            q.groups.back() = q.completed_gop_samples;
            q.groups.push_back(0);
            q.completed_gop_samples = 0;
        } else if (q.completed_gop_samples >= q.stream.group_size) {
            q.groups.back() = q.stream.group_size;
            q.groups.push_back(0);
            q.completed_gop_samples = 0;
        }
        q.samples.push_back(std::move(s));
        ++q.open_gop_count;
        return;
    }
    default:
        // No grouping chosen: every sample is its own edit unit.
        q.samples.push_back(std::move(s));
        return;
    }
}

OwnedBytes CMuxSampleQueues::Take(uint32_t stream_id, uint32_t channel, au_struct* au, mux_sample_index* index)
{
    auto it = queues_.find(SubstreamKey(stream_id, channel));
    if (it == queues_.end() || it->second.samples.empty())
        return MakeEmptyBytes();
    mux_substream_queue& q = it->second;
    mux_sample s = std::move(q.samples.front());
    q.samples.pop_front();
    if (au)
        *au = s.au;
    if (index) {
        *index = s.index;
        // The index points at the caller's au, not at queue memory, so it is usable only as long
        // as that structure lives, and is null when au is null.
        index->access_unit = au;
    }
    // Each take uses up one place in the oldest group, so groups of 4, 1 become 1 after four
    // takes. The zero test keeps the unsigned length from wrapping on a group that is still empty.
    if (!q.groups.empty()) {
        uint32_t& oldest = q.groups.front();
        if (oldest > 0)
            --oldest;
        if (oldest == 0)
            q.groups.pop_front();
    }
    // A member of a local object is not moved implicitly on return, hence the explicit move.
    return std::move(s.payload);
}

uint32_t CMuxSampleQueues::Count(uint32_t stream_id, uint32_t channel) const
{
    const mux_substream_queue* q = Queue(stream_id, channel);
    return q ? static_cast<uint32_t>(q->samples.size()) : 0;
}

const mux_substream_queue* CMuxSampleQueues::Queue(uint32_t stream_id, uint32_t channel) const
{
    auto it = queues_.find(SubstreamKey(stream_id, channel));
    return it == queues_.end() ? nullptr : &it->second;
}

// Adds up the front group_count groups of each grouped queue, the open group included if it falls
// among them, and returns the largest sum. Lengths 12, 12, 5 with a count of 2 give 24. It also
// stores the sum in each grouped queue, so it is not a mere query.
uint32_t CMuxSampleQueues::GroupSum()
{
    uint32_t largest = 0;
    for (auto& [key, q] : queues_) {
        if (q.stream.queue_mode < kQueueByGop || q.stream.queue_mode > kQueueGopSizedGroups)
            continue;
        const size_t wanted = q.stream.group_count == 0 ? 1 : q.stream.group_count;
        const size_t groups = std::min(wanted, q.groups.size());
        uint32_t sum = 0;
        for (size_t i = 0; i < groups; ++i)
            sum += q.groups[i];
        q.usable_group_sum = sum;
        largest = std::max(largest, sum);
    }
    return largest;
}

uint32_t CMuxSampleQueues::EditUnitCount()
{
    if (queues_.empty())
        return 0;
    const uint32_t u = GroupSum();
    uint32_t m = UINT32_MAX;
    for (const auto& [key, q] : queues_)
        m = std::min(m, static_cast<uint32_t>(q.samples.size()));
    // A sum of 0 sets no limit, as when no queue is grouped. Queues of 30 and 26 samples with a
    // sum of 24 give 24; without groups they give 26.
    return u == 0 ? m : std::min(m, u);
}

// Index 0 is the sample Take would return next. The pointer leads into the queue and must not be
// used once that sample is taken.
const au_struct* CMuxSampleQueues::FrontSample(uint32_t stream_id, uint32_t index) const
{
    const mux_substream_queue* q = Queue(stream_id, 0);
    if (!q || index >= q->samples.size())
        return nullptr;
    return &q->samples[index].au;
}

// What is left of the oldest group, not its original length, since Take counts it down.
uint32_t CMuxSampleQueues::FrontGroupLength(uint32_t stream_id) const
{
    const mux_substream_queue* q = Queue(stream_id, 0);
    return q && !q->groups.empty() ? q->groups.front() : 0;
}

bool CMuxSampleQueues::FrontIsI(uint32_t stream_id, uint32_t index) const
{
    const au_struct* au = FrontSample(stream_id, index);
    return au && au->type == kPictureType_I;
}

uint32_t CMuxSampleQueues::ClosedGroups(uint32_t stream_id) const
{
    const mux_substream_queue* q = Queue(stream_id, 0);
    // The last entry is the open group and does not count: 12, 12, 0 means two closed groups.
    return q && !q->groups.empty() ? static_cast<uint32_t>(q->groups.size() - 1) : 0;
}

// Computes the index of the unfinished tail but leaves the group lengths alone, so the group stays
// open.
void CMuxSampleQueues::Flush()
{
    for (auto& [key, q] : queues_) {
        if (q.samples.empty() || q.groups.empty())
            continue;
        uint32_t n = 0;
        // Here the open entry is 0, so the tail is what came in after the last completed GOP: 30
        // samples inserted and 24 completed leave 6.
        if (q.stream.queue_mode == kQueueGopSizedGroups)
            n = q.sequence - q.completed_total;
        else
            n = q.groups.back();
        if (n != 0)
            ComputeGop(q, n);
    }
}

bool CMuxSampleQueues::IsEditUnitReady(std::vector<mux_engine_stream>& streams, const mux_readiness_context& context)
{
    // Channel 0 speaks for all channels of a stream at this stage; the other channels are checked
    // by the queue lengths at the end.
    uint32_t ready = 0;
    for (mux_engine_stream& e : streams) {
        if (!e.info)
            continue;
        const mux_stream_info& info = *e.info;
        const uint32_t count = Count(info.id, 0);
        const uint32_t closed = ClosedGroups(info.id);
        if (count == 0) {
            e.ready = 0;
        } else if (e.ended) {
            // An ended stream is ready with whatever it still holds. Its last GOP may be open, so
            // its index has to be filled in before the samples are taken.
            Flush();
            e.ready = 1;
        } else if (info.kind == MUX_KIND_VIDEO || info.kind == MUX_KIND_AUDIO || info.kind == MUX_KIND_ANC ||
                   info.kind == MUX_KIND_VBI) {
            // Sound and data streams are never grouped by GOP.
            const bool video = info.kind == MUX_KIND_VIDEO;
            switch (e.queue_mode) {
            case kQueueEachSample: e.ready = 1; break;
            case kQueueByGop:
                if (!video)
                    return false;
                e.ready = closed >= 1;
                break;
            case kQueueGopGroups:
                if (!video || e.group_count == 0)
                    return false;
                e.ready = closed >= e.group_count;
                break;
            case kQueueGopSizedGroups:
                if (!video)
                    return false;
                [[fallthrough]];
            case kQueueFixedGroups:
                if (e.group_size == 0)
                    return false;
                e.ready = closed >= 1;
                break;
            default:
                return false;
            }
        }
        ready += e.ready ? 1 : 0;
    }
    // In these cases one ready stream is enough; otherwise the number of ready streams must equal
    // expected_streams exactly.
    if (context.wrapping == 2 || (context.all_ended && context.operation_pattern == 1 && context.wrapping != 1))
        return ready > 0;
    if (streams.empty() || context.expected_streams == 0 || ready != context.expected_streams)
        return false;
    if (context.all_ended)
        return true;
    // A video group can be complete before the sound for it has arrived. With a sum of 12, each
    // queue, every sound channel included, must hold at least 12 samples.
    const uint32_t u = GroupSum();
    for (const auto& [key, q] : queues_)
        if (q.samples.size() < u)
            return false;
    return true;
}

// ---- Frame numbers ---------------------------------------------------------

uint32_t FrameNumberFromTimestamp(int64_t ticks, uint32_t frame_rate_code)
{
    // Frames per tick of a 27 MHz clock, indexed by code minus 1. The fractional rates keep 1001
    // in the denominator: 27000000 * 1001 = 27027000000, so 900900 ticks at code 4 are exactly one
    // frame.
    struct Rate { uint64_t num; uint64_t den; };
    static constexpr Rate kRates[] = {
        {24000, 27027000000ULL}, {24, 27000000}, {25, 27000000}, {30000, 27027000000ULL}, {30, 27000000},
        {50, 27000000}, {60000, 27027000000ULL}, {60, 27000000}, {48, 27000000},
    };
    if (ticks < 0 || frame_rate_code < 1 || frame_rate_code > 9)
        return kNoFrameNumber;
    const Rate r = kRates[frame_rate_code - 1];
    // Multiplying first keeps the result exact, and 128 bits hold a product that could exceed 64.
    // The division rounds down: 2700000 ticks at code 3 are 2.5 frames and give 2.
    const unsigned __int128 frames = static_cast<unsigned __int128>(ticks) * r.num / r.den;
    return static_cast<uint32_t>(frames);
}

uint32_t TimecodeFrameCount(uint32_t origin, uint32_t frame_number, uint32_t fallback)
{
    // The marker value must not enter the sum, so the fallback takes its place: origin 90000 with
    // no frame number and a fallback of 10 gives 90010.
    return origin + (frame_number != kNoFrameNumber ? frame_number : fallback);
}
