/*
 * Turns the events of one input's consumer into mux state. Stream information fills the input's
 * stream_info and registers the stream; access units go to the input's parser queue, which is
 * processed on the same call once every input is set up. Until then, units that find the queue
 * full wait in pending_, and they must enter the queue before any newer unit. An AVC-Intra stream
 * of unknown class is registered by a unit instead of by its stream information. Failures are
 * reported through the callbacks and mostly recorded as a sticky error on the instance.
 */
#include "api/input/event_subscriber.h"

#include "api/consumers/event_consumer_base.h"
#include "api/input/init_struct.h"
#include "api/input/parser_manager.h"
#include "api/input/queue_processor.h"
#include "api/input/stream_setup.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "common/essence_type.h"
#include "common/media_type.h"
#include "common/shared_field.h"
#include "qd_mux_mxf.h"

namespace MUX_MXF {

namespace {

constexpr uint32_t kStreamFlagSplitAudio = 0x80;
constexpr uint32_t kInputQueueLimit = 1000;

// Once every input is set up: the profile-wide checks and fix-ups, then the
// all-inputs-detected event. Runs once per instance.
void CompleteSetUp(mux_instance* inst)
{
    // The last two inputs may be set up on two threads at once: one of them
    // completes.
    if (LoadShared(inst->all_streams_registered) || !AllInputsSetUp(inst) ||
        ExchangeShared(inst->all_streams_registered, 1) != 0)
        return;
    inst->detection_flags[kDetectionSetupComplete] = 1;
    if (!CheckXavcAudioChannels(inst)) {
        inst->callbacks.error_hook(inst->callbacks.context,
                                   "Failed: Unable to set up profile, incorrect number of audio streams");
        SetStickyError(inst);
    }
    FixDataStreamRates(inst);
    // The event is set even when the audio check failed, so a thread waiting on it is released;
    // the sticky error is already recorded by then.
    OsEventSet(&inst->all_detected_event);
}

}  // namespace

void CEventSubscriber::Notify(SPL::StreamStateHelper* source)
{
    if (source == nullptr || input_ == nullptr)
        return;
    SPL::BaseEvent* event = source->GetEvent();
    // The payload type of the event selects the handler. An event of another type, or one without
    // a header, is ignored.
    if (auto* unit = dynamic_cast<SPL::BaseEventParser<au_struct>*>(event)) {
        if (unit->GetHeader() != nullptr)
            OnAccessUnit(*unit->GetHeader());
    } else if (auto* info = dynamic_cast<SPL::BaseEventParser<init_struct>*>(event)) {
        if (info->GetHeader() != nullptr)
            OnStreamInfo(*info->GetHeader());
    } else if (auto* error = dynamic_cast<SPL::BaseEventParser<stream_error_t>*>(event)) {
        // The consumer cannot read the input on: the file would silently
        // miss the rest of it, so the run stops.
        const stream_error_t* e = error->GetHeader();
        mux_instance* inst = input_->owner;
        if (e != nullptr) {
            inst->callbacks.error_hook(inst->callbacks.context, "MXF Error: Stream %d, corrupt %s at byte %llu.",
                                       static_cast<int>(input_->index), e->what,
                                       static_cast<unsigned long long>(e->position));
            SetStickyError(inst);
        }
    }
}

bool CEventSubscriber::PushPending()
{
    CParserManager* manager = input_->parser_manager;
    // A unit leaves pending_ only after the queue has taken it, so a refused push keeps both the
    // unit and the order.
    while (!pending_.empty() && manager != nullptr && manager->Push(pending_.front()))
        pending_.pop_front();
    return pending_.empty();
}

void CEventSubscriber::OnAccessUnit(const au_struct& source)
{
    mux_instance* inst = input_->owner;
    au_struct unit = source;
    // A unit of size 0 or less is marked invalid and never queued, but the call still goes on to
    // process the queue.
    unit.valid = unit.size > 0 ? 1 : 0;
    unit.sound_track_count =
        (input_->stream_info.stream_flags & kStreamFlagSplitAudio) ? input_->stream_info.channels : 1;

    bool refused = false;
    if (unit.valid) {
        // For audio, chunk_size grows to the largest unit seen and does not shrink here.
        if (IsAudioMediaType(static_cast<int32_t>(input_->media_type)) &&
            static_cast<uint64_t>(unit.size) > input_->chunk_size)
            input_->chunk_size = static_cast<uint32_t>(unit.size);
        CParserManager* manager = input_->parser_manager;
        // Waiting units go first. If one of them still does not fit, the new unit is refused
        // without being tried, since it would otherwise overtake them.
        if (!PushPending() || manager == nullptr || !manager->Push(unit))
            refused = true;
    }

    // Class and frame size are both 0 only until a unit has told them, so a successful detection
    // is not repeated. This comes before the check of all inputs because it can be the step that
    // completes the set-up.
    if (input_->stream_info.essence_type == kEssenceAvcIntra && input_->stream_info.avc_intra_class == 0 &&
        input_->stream_info.frame_size == 0)
        RegisterAvcIntraFromUnit(unit);

    if (!AllInputsSetUp(inst)) {
        // The queue drains only once every input is set up; until then the
        // unit waits in order behind the queue.
        if (refused)
            pending_.push_back(unit);
        return;
    }
    ProcessInputQueue(input_);
    if (!refused)
        return;
    // Processing may have freed room, so the waiting units and then this one are tried a second
    // time. A unit refused again is not kept, which is why the run is marked as failed.
    CParserManager* manager = input_->parser_manager;
    if (!PushPending() || manager == nullptr || !manager->Push(unit)) {
        inst->callbacks.info_hook(inst->callbacks.context, "Parser queue overflow, stream id = %d, queue_size %d",
                                  static_cast<int>(input_->index),
                                  static_cast<int>(manager != nullptr ? manager->GetCount() : 0));
        SetStickyError(inst);
    }
}

void CEventSubscriber::RegisterAvcIntraFromUnit(const au_struct& unit)
{
    mux_instance* inst = input_->owner;
    mux_stream_info& info = input_->stream_info;
    OsLockEnter(&inst->output_lock);
    // The class follows from the unit's size less a fixed allowance: 5120 + 512 = 5632 bytes at
    // height 720, otherwise 9216 + 512 = 9728. A unit no larger than the allowance gets class 0,
    // which also keeps a negative difference out of the unsigned cast.
    const int64_t overhead = (info.height == 720 ? 5120 : 9216) + 512;
    const int32_t avc_class = unit.size > overhead ? AvcIntraClassFromSize(static_cast<uint64_t>(unit.size - overhead)) : 0;
    if (avc_class < 1) {
        inst->callbacks.error_hook(inst->callbacks.context, "Unable to detect AVC-Intra input stream, ID %d",
                                   static_cast<int>(input_->index));
        SetStickyError(inst);
    } else {
        // Both fields are filled before the registration, and both being non-zero afterwards stops
        // OnAccessUnit from coming here again.
        info.avc_intra_class = avc_class;
        info.frame_size = static_cast<uint32_t>(unit.size);
        if (RegisterInputStream(input_) == 0) {
            OsLockLeave(&inst->output_lock);
            // The AVC-Intra stream may be the last one to complete the set-up.
            CompleteSetUp(inst);
            return;
        }
    }
    OsLockLeave(&inst->output_lock);
}

void CEventSubscriber::OnStreamInfo(const init_struct& source)
{
    mux_instance* inst = input_->owner;
    qd_callbacks_t& cb = inst->callbacks;
    init_struct record = source;
    if (record.container_type != 0) {
        cb.error_hook(cb.context, "Unsupported stream");
        SetStickyError(inst);
        return;
    }

    const int32_t media = static_cast<int32_t>(record.media_type);
    int rc = 0;
    // Each branch names its failure text in advance; it is used only when rc is not 0.
    const char* failure = nullptr;
    if (IsVideoMediaType(media)) {
        rc = SetupVideoStreamInfo(input_, record);
        // The detector is taken over only after the video set-up has succeeded.
        if (rc == 0)
            input_->stream_info.detector = record.detector;
        failure = "Unable to setup video stream info";
    } else if (IsAudioMediaType(media)) {
        rc = SetupAudioStreamInfo(input_, record);
        failure = "Unable to setup audio stream info";
    } else if (media == ANC_Data) {
        rc = SetupAncStreamInfo(input_, record);
        failure = "Unable to setup ANC data stream info";
    } else if (media == VBI_Data) {
        rc = SetupVbiStreamInfo(input_, record);
        failure = "Unable to setup VBI data stream info";
    } else {
        // No manager publishes another type; refuse it like a failed set-up.
        rc = kStreamSetupFailed;
        failure = "Unsupported stream";
    }
    if (rc != 0) {
        cb.error_hook(cb.context, failure);
        SetStickyError(inst);
        return;
    }

    mux_stream_info& info = input_->stream_info;
    info.id = input_->index;
    info.throttle_state = 0;
    // A tuned limit of 0 means none is set, and the default of 1000 applies.
    const uint32_t tuned_limit = CurrentPipelineTuning().queue_limit;
    info.queue_limit = tuned_limit != 0 ? tuned_limit : kInputQueueLimit;
    // The flag is raised after stream_info has been filled. Raised earlier, it would announce an
    // input whose fields are still incomplete.
    StoreShared(input_->set_up, 1);
    // Without class and frame size the stream cannot be registered yet, so that is left to
    // OnAccessUnit. It tests the same three conditions, and the two places must change together.
    const bool avc_intra_pending =
        info.essence_type == kEssenceAvcIntra && info.avc_intra_class == 0 && info.frame_size == 0;
    if (!avc_intra_pending && RegisterInputStream(input_) != 0)
        return;

    CompleteSetUp(inst);
}

}  // namespace MUX_MXF
