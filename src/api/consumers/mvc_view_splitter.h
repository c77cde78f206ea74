// Splits a stereoscopic (MVC) H.264 stream into its two views.
//
// The splitter listens to the H.264 consumer in place of the stream
// subscriber. From the consumer's pass-through events it keeps a table of
// the NAL units that begin a view's bytes (parameter sets, prefix units,
// slices of the second view); from its access units it moves each unit's
// bytes out of the input's ring into one ring per view and publishes one
// access unit per view. Its own listeners receive only the stream set-up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/consumers/event_consumer_base.h"
#include "api/consumers/mvc_view.h"
#include "api/input/au_queue_manager.h"
#include "api/input/ring_buffer.h"

struct mvc_nal_entry {
    uint16_t view = 0xFFFF;
    uint16_t pps_id = 0xFFFF;
    uint16_t sps_id = 0xFFFF;
};

class MVCViewSplitter : public SPL::BaseNotify, public SPL::StreamState<E_GenericParserState> {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint32_t kViewCount = 2;

    using MessageSink = std::function<void(const std::string&)>;

    // parent_ring and parent_queue: the input's ring and access-unit queue.
    // stream_index names the input in messages. on_overflow runs when the
    // input's queue refuses a unit (after the message).
    MVCViewSplitter(CRingBufferBase& parent_ring, CAUQueueManager& parent_queue, uint32_t stream_index,
                    MvcViewFactory factory = nullptr, MessageSink diagnostic = nullptr,
                    std::function<void()> on_overflow = nullptr);
    ~MVCViewSplitter() override;

    void Notify(SPL::StreamStateHelper* source) override;

    uint32_t GetViewCount() const { return static_cast<uint32_t>(view_managers_.size()); }
    IMvcView* GetView(uint16_t view) const;
    uint64_t GetBytesTotal(uint16_t view) const;
    size_t GetNalTableSize() const { return nal_table_.size(); }

private:
    struct ViewState {
        uint64_t bytes_total = 0;
        uint64_t last_emitted = 0;
        IMvcView* manager = nullptr;
    };

    void OnAccessUnit(const au_struct& unit);
    void OnStreamInfo(const init_struct& info);
    void CreateViewManagers();
    bool ViewsHaveRoom(int64_t size) const;
    void AssignViews();
    void SplitAccessUnit(const au_struct& head);
    // Moves n bytes from the input's ring to the view, or drops them when
    // the view has no manager.
    void MoveBytes(uint16_t view, uint64_t n);
    void Message(const std::string& text) const;

    CRingBufferBase& parent_ring_;
    CAUQueueManager& parent_queue_;
    uint32_t stream_index_;
    MvcViewFactory factory_;
    MessageSink diagnostic_;
    std::function<void()> on_overflow_;
    SPL::BaseEventParser<init_struct> info_event_;
    SPL::BaseEventParser<au_struct> au_event_;
    std::map<uint16_t, ViewState> views_;
    std::vector<std::unique_ptr<IMvcView>> view_managers_;
    std::vector<IMvcView*> view_pointers_;
    std::map<int64_t, mvc_nal_entry> nal_table_;
    std::set<uint16_t> dropped_views_;
};
