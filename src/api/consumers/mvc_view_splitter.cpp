/*
 * Divides each access unit of the input between the rings of two views. Notify records in
 * nal_table_, by stream position, which view, PPS and SPS ids a NAL unit names, and the stream
 * set-up event creates the views. An access-unit event queues the unit and, once the views have
 * room, splits the unit at the head of the queue: AssignViews completes the table, MoveBytes
 * copies each range, and every view gets its own record. Table positions and access-unit positions
 * must count in the same byte stream, since entries are matched to units by position alone.
 */
#include "api/consumers/mvc_view_splitter.h"

#include <cstdio>

#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"

using namespace SPL_H264;

CMvcViewBuffer::CMvcViewBuffer(uint64_t ring_size, uint64_t head_room)
    : ring_(ring_size, head_room, false), queue_(kQueueSize)
{
}

MVCViewSplitter::MVCViewSplitter(CRingBufferBase& parent_ring, CAUQueueManager& parent_queue,
                                 uint32_t stream_index, MvcViewFactory factory, MessageSink diagnostic,
                                 std::function<void()> on_overflow)
    : parent_ring_(parent_ring), parent_queue_(parent_queue), stream_index_(stream_index),
      factory_(std::move(factory)), diagnostic_(std::move(diagnostic)), on_overflow_(std::move(on_overflow))
{
    if (!factory_)
        factory_ = [](uint16_t) { return std::make_unique<CMvcViewBuffer>(); };
}

MVCViewSplitter::~MVCViewSplitter() = default;

void MVCViewSplitter::Message(const std::string& text) const
{
    if (diagnostic_)
        diagnostic_(text);
}

// Null stands both for an unknown view and for one whose factory call gave no manager.
IMvcView* MVCViewSplitter::GetView(uint16_t view) const
{
    const auto it = views_.find(view);
    return it != views_.end() ? it->second.manager : nullptr;
}

uint64_t MVCViewSplitter::GetBytesTotal(uint16_t view) const
{
    const auto it = views_.find(view);
    return it != views_.end() ? it->second.bytes_total : 0;
}

// Ids that a unit does not carry are entered as kNone, which AssignViews later tries to fill in.
// The map is ordered by position, so SplitAccessUnit can walk it from the front.
void MVCViewSplitter::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = source != nullptr ? source->GetEvent() : nullptr;
    if (event == nullptr)
        return;
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSeqParSet>*>(event)) {
        if (e->GetHeader() != nullptr)
            nal_table_[position] = {kNone, kNone, static_cast<uint16_t>(e->GetHeader()->seq_parameter_set_id)};
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSubSetSeqParSet>*>(event)) {
        if (e->GetHeader() != nullptr)
            nal_table_[position] = {kNone, kNone, static_cast<uint16_t>(e->GetHeader()->seq_parameter_set_id)};
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(event)) {
        if (e->GetHeader() != nullptr)
            nal_table_[position] = {kNone, static_cast<uint16_t>(e->GetHeader()->pic_parameter_set_id),
                                    static_cast<uint16_t>(e->GetHeader()->seq_parameter_set_id)};
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(event)) {
        const H264HdrSlice* slice = e->GetHeader();
        if (slice == nullptr)
            return;
        // A base-view slice gets no entry of its own. With a prefix unit entered as view 0 without
        // a PPS, a following slice using PPS 0 turns it into view 0, PPS 0, and from that
        // AssignViews learns that PPS 0 belongs to view 0.
        if (slice->view_id == kNone) {
            // Base view: the unit in front of it (normally its prefix) learns its PPS.
            if (!nal_table_.empty())
                nal_table_.rbegin()->second.pps_id = static_cast<uint16_t>(slice->pic_parameter_set_id);
        } else {
            nal_table_[position] = {slice->view_id, static_cast<uint16_t>(slice->pic_parameter_set_id), kNone};
        }
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPrefix>*>(event)) {
        if (e->GetHeader() != nullptr)
            nal_table_[position] = {e->GetHeader()->view_id, kNone, kNone};
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<au_struct>*>(event)) {
        // The cast relies on access-unit events coming from a source with the generic parser
        // state; records sent in another state are ignored.
        auto* state = static_cast<SPL::StreamState<E_GenericParserState>*>(source);
        if (e->GetHeader() != nullptr && state->GetState() == GPS_AccessUnit)
            OnAccessUnit(*e->GetHeader());
    } else if (auto* e = dynamic_cast<SPL::BaseEventParser<init_struct>*>(event)) {
        if (e->GetHeader() != nullptr)
            OnStreamInfo(*e->GetHeader());
    }
}

// How a unit divides is not known before it is split, so each view must be able to take all of it:
// a unit of 60,000 bytes needs 60,000 free bytes in both rings.
bool MVCViewSplitter::ViewsHaveRoom(int64_t size) const
{
    if (views_.empty())
        return false;  // nowhere to put the bytes yet
    for (const auto& [id, view] : views_) {
        if (view.manager == nullptr || static_cast<int64_t>(view.manager->Ring().GetFreeSpace()) < size)
            return false;
    }
    return true;
}

// Queues the unit, then splits at most the one at the head, which may be an older unit that had to
// wait for room. Without room the head stays queued and its bytes stay in the input's ring until a
// later call.
void MVCViewSplitter::OnAccessUnit(const au_struct& unit)
{
    au_struct copy = unit;
    copy.valid = 1;
    if (!parent_queue_.Push(copy)) {
        // A full queue: split the head unit to make room, then try once more.
        const au_struct head = *parent_queue_.Peek(0);
        if (ViewsHaveRoom(head.size))
            SplitAccessUnit(head);
        // Still full: the new unit is not queued, and the owner learns of it through the message
        // and the callback.
        if (!parent_queue_.Push(copy)) {
            char text[96];
            std::snprintf(text, sizeof(text), "Parser queue overflow, stream id = %u, queue_size %u",
                          stream_index_, parent_queue_.GetCount());
            Message(text);
            if (on_overflow_)
                on_overflow_();
            return;
        }
    }
    // Taken by value because MoveBytes consumes from this queue while the split still needs the
    // unit's position and size.
    const au_struct head = *parent_queue_.Peek(0);
    if (head.valid != 0 && ViewsHaveRoom(head.size))
        SplitAccessUnit(head);
}

// view_managers_ owns the views; view_pointers_ and views_ borrow from it, so all three are
// rebuilt together. Each new stream set-up destroys the old views and restarts their byte counts
// at 0.
void MVCViewSplitter::CreateViewManagers()
{
    view_managers_.clear();
    view_pointers_.clear();
    views_.clear();
    view_managers_.resize(kViewCount);
    for (uint16_t id = 0; id < kViewCount; ++id) {
        view_managers_[id] = factory_(id);
        view_pointers_.push_back(view_managers_[id].get());
        views_[id] = ViewState{0, 0, view_managers_[id].get()};
    }
}

void MVCViewSplitter::OnStreamInfo(const init_struct& info)
{
    // The views must exist first, because the record sent to the listeners points into
    // view_pointers_. That array stays valid until the next stream set-up.
    CreateViewManagers();
    init_struct copy = info;
    copy.view_managers = view_pointers_.data();
    copy.view_count = kViewCount;
    ExtraDataRelease release{copy};
    info_event_.Fill(0, nullptr, 0, &copy);
    NotifyEvent(GPS_StreamInfo, &info_event_);
    for (IMvcView* view : view_pointers_) {
        if (view != nullptr)
            view->Detect();
    }
}

// Take SPS 1, then PPS 1 using it, then a slice of view 1 using PPS 1. Pass one learns PPS 1 ->
// view 1 from the slice, pass two gives the PPS its view and learns SPS 1 -> PPS 1, and pass three
// gives the SPS view 1.
void MVCViewSplitter::AssignViews()
{
    std::map<uint16_t, uint16_t> view_by_pps;
    std::map<uint16_t, uint16_t> pps_by_sps;
    // Repeats while a pass resolves something and something is left: a
    // parameter set learns its view from the slices that use it, directly
    // (PPS) or through a PPS that uses it (SPS).
    for (;;) {
        size_t unresolved = 0;
        size_t resolved = 0;
        const auto views_before = view_by_pps;
        const auto pps_before = pps_by_sps;
        for (auto& [position, entry] : nal_table_) {
            if (entry.view != kNone) {
                if (entry.pps_id != kNone)
                    view_by_pps[entry.pps_id] = entry.view;
                continue;
            }
            if (const auto it = view_by_pps.find(entry.pps_id); entry.pps_id != kNone && it != view_by_pps.end()) {
                entry.view = it->second;
                if (entry.sps_id != kNone)
                    pps_by_sps[entry.sps_id] = entry.pps_id;
                ++resolved;
                continue;
            }
            if (const auto it = pps_by_sps.find(entry.sps_id); entry.sps_id != kNone && it != pps_by_sps.end()) {
                entry.pps_id = it->second;
                if (const auto v = view_by_pps.find(entry.pps_id); v != view_by_pps.end()) {
                    entry.view = v->second;
                    ++resolved;
                    continue;
                }
            }
            ++unresolved;
        }
        // A pass that resolves nothing may still have learned a mapping, as the first one often
        // does, so the maps are compared as well. Sets that no slice leads to keep kNone.
        if (unresolved == 0 || (resolved == 0 && views_before == view_by_pps && pps_before == pps_by_sps))
            return;
    }
}

void MVCViewSplitter::MoveBytes(uint16_t view, uint64_t n)
{
    if (n == 0)
        return;
    const auto it = views_.find(view);
    if (it == views_.end() || it->second.manager == nullptr) {
        // The insert succeeds once per view, so the message is not repeated for every dropped
        // range.
        if (dropped_views_.insert(view).second) {
            char text[128];
            std::snprintf(text, sizeof(text),
                          "Stream %u - MVC view %u has no view manager; its bytes are dropped", stream_index_,
                          static_cast<unsigned>(view));
            Message(text);
        }
        // Dropped bytes are consumed from the queue too, which keeps it in step with the ring.
        const uint64_t skipped = parent_ring_.Skip(n);
        parent_queue_.ConsumeBytes(skipped);
        return;
    }
    CRingBufferBase& ring = it->second.manager->Ring();
    uint64_t moved = 0;
    while (moved < n) {
        RingWindow window;
        ring.GetWriteWindow(window);
        // The write window can be shorter than the rest: 1,500 bytes into a window of 1,000 take a
        // second round for the last 500.
        const uint64_t piece = window.length < n - moved ? window.length : n - moved;
        if (piece == 0 || parent_ring_.Read(window.data, piece) != 0)
            break;
        window.Release();
        ring.CommitWrite(piece);
        ring.AdvanceParsePosition(piece);
        parent_queue_.ConsumeBytes(piece);
        moved += piece;
    }
    // Counts the bytes that really arrived, as the view's unit positions and sizes are computed
    // from this total.
    it->second.bytes_total += moved;
}

// A unit at 1000 of 500 bytes with entries at 1010 (view 0) and 1300 (view 1) moves 10 and 290
// bytes to view 0 and 200 to view 1.
void MVCViewSplitter::SplitAccessUnit(const au_struct& head)
{
    AssignViews();
    const int64_t start = static_cast<int64_t>(head.position);
    const int64_t end = start + head.size;
    // Bytes in front of the unit's first entry (a delimiter, an SEI) belong
    // to the base view; every entry's range runs to the next entry or to the
    // end of the unit.
    int64_t cursor = start;
    uint16_t view = 0;
    // Entries at or past the end stay in the table for a later unit. One at or before the cursor
    // moves nothing and just sets the view for the bytes that follow.
    while (!nal_table_.empty() && nal_table_.begin()->first < end) {
        const auto first = nal_table_.begin();
        if (first->first > cursor) {
            MoveBytes(view, static_cast<uint64_t>(first->first - cursor));
            cursor = first->first;
        }
        // An unresolved parameter set goes with the base view.
        view = first->second.view != kNone ? first->second.view : 0;
        nal_table_.erase(first);
    }
    if (end > cursor)
        MoveBytes(view, static_cast<uint64_t>(end - cursor));
    // Runs after all moves, when the totals are final. Each record covers what its view gained
    // since the last one: 300 bytes first give position 0, size 300, and the next unit starts at
    // 300. A view that gained nothing still gets a record, of size 0, so the views stay paired.
    for (auto& [id, state] : views_) {
        au_struct unit = head;
        unit.position = state.last_emitted;
        unit.size = static_cast<int64_t>(state.bytes_total - state.last_emitted);
        unit.payload_size = static_cast<uint64_t>(unit.size);
        if (state.manager != nullptr)
            state.manager->PublishAccessUnit(unit);
        state.last_emitted = state.bytes_total;
    }
}
