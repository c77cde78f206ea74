// The bufstream hook of every input and the first half of write_and_parse.
#include <cstring>

#include "api/input_gate.h"
#include "api/input_stage.h"
#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "common/media_type.h"
#include "common/shared_field.h"
#include "engine/imuxer.h"

namespace {

constexpr uint32_t kHookFailed = 0xFFFFFFFFu;
constexpr int64_t kNoTimestamp = -1;
constexpr int64_t kTimestampAbsent = INT64_MAX;  // marker of the short sample records

// Reads a little-endian field of a payload at its offset.
template <typename T>
T Field(const void* payload, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(payload) + offset, sizeof value);
    return value;
}

// Under the detection lock, which guards every input's manager_ready: the
// input (when given) has its parser manager now; once every input has one,
// the engine learns the stream count, and the instance its all-audio and
// field-rate flags. From then on no metadata can be reserved.
void NoteInputsWithData(mux_instance* inst, mux_input* ready)
{
    OsLockEnter(&inst->detection_lock);
    if (ready)
        ready->manager_ready = 1;
    if (!inst->all_inputs_detected) {
        bool ready = true;
        bool all_audio = true;
        bool field_rate = false;
        for (uint32_t i = 0; i < inst->input_count; ++i) {
            const mux_input* in = inst->inputs[i];
            ready = ready && in->manager_ready;
            all_audio = all_audio && in->audio_declared;
            field_rate = field_rate || (in->stream_flags & MXF_STREAM_FLAG_FIELD_BASED);
        }
        if (ready) {
            inst->muxer->SetStreamCount(inst->live_input_count);
            if (all_audio)
                inst->detection_flags[kDetectionAllAudio] = 1;
            if (field_rate)
                inst->detection_flags[kDetectionFieldRate] = 1;
            StoreShared(inst->all_inputs_detected, 1);
        }
    }
    OsLockLeave(&inst->detection_lock);
}

void AnswerQueueState(const mux_input* in, void* info)
{
    queue_state state{};
    state.put_count = in->put_count;
    state.parsed_count = in->parser_manager ? InputQueueTotal(in) : 0;
    std::memcpy(info, &state, sizeof state);
}

// A declared format whose extra bytes are announced but absent cannot be
// copied, and audio without its format block has no channels, width or
// rate to cut its samples by: both are refused before the set-up sees them.
void DeclareFormat(mux_input* in, const void* info, uint32_t size)
{
    if (!info || size < sizeof(qd_stream_format_t))
        return;
    qd_stream_format_t format;
    std::memcpy(&format, info, sizeof format);
    const qd_callbacks_t& cb = in->owner->callbacks;
    if (format.cbExtraBytes != 0 && !format.pbExtraData) {
        cb.error_hook(cb.context, "Stream %d: the declared format announces %d extra bytes but carries none",
                      static_cast<int>(in->index), static_cast<int>(format.cbExtraBytes));
        in->owner->sticky_error = 1;
        return;
    }
    if (IsAudioMediaType(static_cast<int32_t>(format.media_type)) && !format.pbFormat) {
        cb.error_hook(cb.context, "Stream %d: the declared audio format carries no audio format block",
                      static_cast<int>(in->index));
        in->owner->sticky_error = 1;
        return;
    }
    DeclareInputFormat(in, &format);
}

void RefuseLatePush(mux_input* in, uint64_t size)
{
    if (in->late_push_reported)
        return;
    in->late_push_reported = 1;
    const qd_callbacks_t& cb = in->owner->callbacks;
    cb.error_hook(cb.context, "Input %d has ended: a sample of %llu bytes sent after its end is refused",
                  static_cast<int>(in->index), static_cast<unsigned long long>(size));
}

}  // namespace

void WriteAndParse(mux_input* in, const input_chunk& chunk)
{
    mux_instance* inst = in->owner;
    if (chunk.size == 0)
        return;
    in->data_seen = 1;
    in->pending_bytes += static_cast<uint32_t>(chunk.size);
    if (!in->parser_manager) {
        if (!CreateInputParser(in)) {
            inst->callbacks.error_hook(inst->callbacks.context, "Unable to create a parser manager");
            inst->sticky_error = 1;
            return;
        }
        NoteInputsWithData(inst, in);
    } else if (!LoadShared(inst->all_inputs_detected)) {
        NoteInputsWithData(inst, nullptr);
    }
    if (!inst->sticky_error && RunWritePump(in, chunk) != 0)
        inst->sticky_error = 1;
}

namespace {

// One message to an input, inside the hook gate.
uint32_t HandleMessage(mux_input* in, uint32_t id, void* info, uint32_t size)
{
    mux_instance* inst = in->owner;
    if (inst->sticky_error)
        return kHookFailed;

    OsLockEnter(&in->lock);
    input_chunk chunk{kNoTimestamp, 0, 0, in->position};
    bool sample = false;
    switch (id) {
    case AUXID_SAMPLE_INFO:
        // A payload shorter than the record is not read.
        if (info && size >= sizeof(sample_info)) {
            chunk.size = Field<uint32_t>(info, offsetof(sample_info, size));
            if (Field<uint8_t>(info, offsetof(sample_info, timestamp_valid)) != 0) {
                chunk.timestamp = Field<int64_t>(info, offsetof(sample_info, timestamp));
                chunk.timestamp_valid = 1;
            }
            sample = true;
        }
        break;
    case AUXID_SAMPLE_INFO_32:
    case AUXID_SAMPLE_INFO_16: {
        const bool long_form = id == AUXID_SAMPLE_INFO_32;
        if (info && size == (long_form ? sizeof(sample_info_32) : sizeof(sample_info_16))) {
            chunk.size = Field<uint32_t>(info, 0);
            const int64_t ts = Field<int64_t>(info, long_form ? offsetof(sample_info_32, timestamp)
                                                              : offsetof(sample_info_16, timestamp));
            if (ts < kTimestampAbsent) {
                chunk.timestamp = ts;
                chunk.timestamp_valid = 1;
            }
            sample = true;
        }
        break;
    }
    case AUXID_END_OF_STREAM:
        // Gives the other inputs a second to bring their first data; ends
        // early when mxfMuxDone starts.
        if (!in->set_up && !CurrentPipelineTuning().no_pacing_sleeps)
            OsEventWait(&inst->done_started_event, 1000);
        end_of_stream(in);
        break;
    case AUXID_QUEUE_STATE:
        if (info && size == sizeof(queue_state))
            AnswerQueueState(in, info);
        break;
    case AUXID_STREAM_FORMAT:
        if (!in->parser_manager)
            DeclareFormat(in, info, size);
        break;
    default:
        break;
    }
    // An ended input takes no more bytes: the sample is refused, not lost
    // in silence.
    const bool refused = sample && chunk.size != 0 && LoadShared(in->ended);
    // A push that mxfMuxDone cut short did not deliver all its bytes.
    bool cut_short = false;
    if (refused) {
        RefuseLatePush(in, chunk.size);
    } else if (sample) {
        const uint32_t pending = in->pending_bytes;
        WriteAndParse(in, chunk);
        cut_short = in->pending_bytes > pending && InputHooksClosed(inst);
    }
    OsLockLeave(&in->lock);
    return inst->sticky_error || cut_short || refused ? kHookFailed : 0;
}

}  // namespace

uint32_t InputAuxInfoHook(bufstream* bs, uint32_t, uint32_t id, void* info, uint32_t size)
{
    // After mxfMuxDone the bufstream is the host's again, or its record (kept
    // until mxfMuxFree) leads to the closed gate: the call is refused.
    mux_input* in = HookedInput(bs);
    if (!in)
        return kHookFailed;
    mux_instance* inst = in->owner;
    if (!EnterInputHook(inst))
        return kHookFailed;
    const uint32_t result = HandleMessage(in, id, info, size);
    LeaveInputHook(inst);
    return result;
}
