// The mux loop and the steps it shares with the end of an input and with
// mxfMuxDone: pulling a piece, one parse step, detection, the forced
// completion of the data-seen state, and the end of an input.
#include "api/file_names.h"
#include "api/input_stage.h"
#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "common/frame_rate.h"
#include "common/shared_field.h"
#include "engine/imuxer.h"
#include "engine/mux_output_sample.h"

namespace {

constexpr uint32_t kFrameRate48 = FRAMERATE48;
// The engine's throttle state of a stream holding more units than its limit.
constexpr uint8_t kThrottleStreamAhead = 2;

bool IsPcmType(uint32_t media_type)
{
    return media_type >= PCM && media_type <= 258;
}

// PCM takes its block size from the video frame rate: with no rate set and
// none known yet, a PCM input whose bytes have all arrived waits for a video
// input that is still running and will bring the rate when it is detected,
// instead of ending undetected.
bool WaitsForFrameRate(const mux_input* in)
{
    const mux_instance* inst = in->owner;
    if (!in->audio_declared || !in->data_seen || in->set_up || in->stream_info.frame_rate_code != 0 ||
        inst->settings.framerate != 0 || inst->detection_flags[kDetectionAllAudio])
        return false;
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        const mux_input* other = inst->inputs[i];
        if (other != in && !other->ended && !other->audio_declared)
            return true;
    }
    return false;
}

// The time an input has handed to the engine, in seconds: its units are
// frames (or fields) at its frame rate. Without a rate, the count of units.
double HandedOverTime(const mux_input* in)
{
    const mux_stream_info& si = in->stream_info;
    const double units = static_cast<double>(in->put_count);
    return si.frame_rate_num != 0 && si.frame_rate_den != 0 ? units * si.frame_rate_den / si.frame_rate_num : units;
}

// Whether a pulled input sits out this pass: the passes are shared by time,
// not by bytes. An input is ahead when the engine holds more of its units
// than the queue limit, or when it has handed over more time than another
// pulled input still running. When every running pulled input is ahead,
// all of them are pulled, so every pass pulls something.
bool IsPulledAhead(const mux_instance* inst, const mux_input* in)
{
    if (!in->pulled || in->ended)
        return false;
    const auto ahead = [inst](const mux_input* x) {
        if (LoadShared(x->stream_info.throttle_state) == kThrottleStreamAhead)
            return true;
        for (uint32_t i = 0; i < inst->input_count; ++i) {
            const mux_input* other = inst->inputs[i];
            if (other != x && other->pulled && !other->ended && HandedOverTime(other) < HandedOverTime(x))
                return true;
        }
        return false;
    };
    if (!ahead(in))
        return false;
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        const mux_input* other = inst->inputs[i];
        if (other != in && other->pulled && !other->ended && !ahead(other))
            return true;
    }
    return false;
}

}  // namespace

int ParseInput(mux_input* in)
{
    if (!in->set_up)
        return 0;
    DrainInputParser(in);
    if (!in->owner->sticky_error)
        WriteOutputSamples(in->owner);
    return in->owner->sticky_error ? kDriverFailed : 0;
}

bool TryDetect(mux_input* in)
{
    mux_instance* inst = in->owner;
    OsLockEnter(&inst->detection_lock);
    bool ok = true;
    if (in->audio_declared) {
        mux_stream_info& si = in->stream_info;
        if (si.frame_rate_code == 0) {
            uint32_t code = inst->settings.framerate;
            if (code == 0 && inst->detection_flags[kDetectionAllAudio])
                code = kFrameRate48;
            si.frame_rate_code = code;
            ok = code != 0;
        }
        if (ok && inst->detection_flags[kDetectionFieldRate] &&
            LookupFrameRateByCode(static_cast<int32_t>(si.frame_rate_code), &si) != 0)
            LookupFrameRateByRatio(static_cast<int32_t>(2 * si.frame_rate_num), static_cast<int32_t>(si.frame_rate_den),
                                   &si);
        ok = ok && SetInputPcmFormat(in, si.frame_rate_code);
    }
    ok = ok && DetectInputStream(in);
    OsLockLeave(&inst->detection_lock);
    return ok && !inst->sticky_error && in->set_up;
}

bool CompleteDetection(mux_instance* inst)
{
    OsLockEnter(&inst->detection_lock);
    bool ready = inst->all_inputs_detected != 0;
    if (!ready) {
        uint32_t pcm = 0;
        ready = true;
        for (uint32_t i = 0; i < inst->input_count && ready; ++i) {
            const mux_input* in = inst->inputs[i];
            ready = in->manager_ready != 0;
            if (IsPcmType(in->format.media_type))
                ++pcm;
            if (in->stream_flags & MXF_STREAM_FLAG_FIELD_BASED)
                inst->detection_flags[kDetectionFieldRate] = 1;
        }
        if (ready) {
            inst->muxer->SetStreamCount(inst->live_input_count);
            if (pcm == inst->input_count)
                inst->detection_flags[kDetectionAllAudio] = 1;
            StoreShared(inst->all_inputs_detected, 1);
        }
    }
    OsLockLeave(&inst->detection_lock);
    return ready;
}

void end_of_stream(mux_input* in)
{
    mux_instance* inst = in->owner;
    ReleaseThrottleWaiters(inst);
    if (inst->sticky_error || in->ended)
        return;
    if (!in->data_seen) {
        // The detection lock guards what the inputs with data read of the
        // others: their manager_ready and the live-input count.
        OsLockEnter(&inst->detection_lock);
        StoreShared(in->ended, 1);
        in->manager_ready = 1;
        --inst->live_input_count;
        OsLockLeave(&inst->detection_lock);
        inst->callbacks.warning_hook(inst->callbacks.context, "end_of_stream - Input stream %d had no data.",
                                     static_cast<int>(in->index));
        NameInputFile(in, inst->callbacks.warning_hook);
        return;
    }
    // Detection waits for the start of a second unit; at the end of the
    // input a stream of one frame gets a last attempt without that demand.
    if (in->parser_manager && !in->set_up && !TryDetect(in)) {
        RelaxInputDetection(in);
        TryDetect(in);
    }
    if (!in->parser_manager || !in->set_up || inst->sticky_error) {
        inst->callbacks.error_hook(inst->callbacks.context, "end_of_stream - Input stream %d was not detected.",
                                   static_cast<int>(in->index));
        NameInputFile(in, inst->callbacks.error_hook);
        inst->sticky_error = 1;
        return;
    }
    ParseInput(in);
    FinishInputParser(in);

    OsLockEnter(&inst->end_lock);
    StoreShared(in->ended, 1);
    bool all_ended = true;
    for (uint32_t i = 0; i < inst->input_count; ++i)
        all_ended = all_ended && LoadShared(inst->inputs[i]->ended);
    if (all_ended && !inst->streams_ended) {
        inst->muxer->FlushQueues();
        for (uint32_t i = 0; i < inst->input_count; ++i) {
            mux_input* other = inst->inputs[i];
            ProcessQueuedUnits(other);
            inst->muxer->EndOfStream(other->index);
        }
        inst->streams_ended = 1;
    }
    OsLockLeave(&inst->end_lock);
}

int PullInput(mux_instance* inst, mux_input* in)
{
    if (in->ended)
        return 0;
    // Bytes announced earlier and still waiting for room go in first.
    if (in->pulled && in->pending_bytes != 0) {
        OsLockEnter(&in->lock);
        const int result = RunWritePump(in, input_chunk{-1, 0, 0, in->position});
        OsLockLeave(&in->lock);
        if (result != 0) {
            inst->sticky_error = 1;
            return kDriverFailed;
        }
        return in->bytes_left == 0 && in->pending_bytes == 0 ? kPullLastPiece : 0;
    }
    bool last = in->bytes_left <= in->chunk_size;
    uint32_t piece = static_cast<uint32_t>(last ? in->bytes_left : in->chunk_size);
    // An input of unknown size gives a short piece, or none, only at its end.
    bool requested = false;
    if (in->to_end) {
        requested = in->bs->request(in->bs, piece) != nullptr;
        if (!requested) {
            const uint32_t usable = in->bs->usable_bytes(in->bs);
            piece = usable < piece ? usable : piece;
            last = true;
        }
    }
    if (piece == 0 && !last)
        return kDriverFailed;
    // A pushed input has nothing to pull: its piece of 0 bytes ends it.
    if (piece != 0 && !requested && !in->bs->request(in->bs, piece)) {
        inst->callbacks.error_hook(inst->callbacks.context, "Unable to request %d bytes of input stream",
                                   static_cast<int>(piece));
        return kDriverFailed;
    }
    sample_info info{};
    info.size = piece;
    info.position = in->position;
    if (in->bs->auxinfo(in->bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info) != 0) {
        inst->callbacks.error_hook(inst->callbacks.context, "M417: Unable to send sample using auxinfo");
        return kDriverFailed;
    }
    in->bytes_left = in->to_end && last ? 0 : in->bytes_left - piece;
    if (!last)
        return 0;
    return !in->pulled || in->pending_bytes == 0 ? kPullLastPiece : 0;
}

extern "C" QD_MUX_API int mxfMux(mux_instance* inst)
{
    if (!inst)
        return 1;
    if (inst->input_count == 0) {
        inst->callbacks.error_hook(inst->callbacks.context, "M410:No input streams were specified");
        return 1;
    }
    // mxfMux pulls; a pushed input gets its bytes from the host alone. Ending
    // it here would leave a file without that stream.
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        if (!inst->inputs[i]->pulled) {
            inst->callbacks.error_hook(inst->callbacks.context,
                                       "mxfMux pulls file and bufstream inputs only: input %d was added with "
                                       "mxfMuxAddInputStream and is pushed by the host, which then does not call "
                                       "mxfMux",
                                       static_cast<int>(i));
            return 1;
        }
    }
    const qd_callbacks_t& cb = inst->callbacks;
    inst->detection_flags[kDetectionAllAudio] = 0;
    for (;;) {
        bool reference_set = false;
        uint32_t reference = 0;
        uint32_t ended = 0;
        for (uint32_t i = 0; i < inst->input_count && !inst->sticky_error; ++i) {
            mux_input* in = inst->inputs[i];
            if (in->ended) {
                ++ended;
            } else if (IsPulledAhead(inst, in)) {
                // Pulled again once the others have caught up.
            } else {
                const int pulled = PullInput(inst, in);
                const uint32_t total = InputQueueTotal(in);
                if (pulled == kPullLastPiece && WaitsForFrameRate(in)) {
                    // Pulled again in the next pass: a piece of 0 bytes.
                } else if (pulled == kPullLastPiece || (reference_set && total >= reference)) {
                    OsLockEnter(&in->lock);
                    end_of_stream(in);
                    OsLockLeave(&in->lock);
                    // The reference counts what the first ended input has
                    // delivered in all: its last parse step and the finish
                    // push the units that the parser still held (the last
                    // one, those waiting for reordering, or all of them when
                    // the input was detected only now). The other inputs
                    // end once they cover every one of them.
                    if (!reference_set) {
                        reference_set = true;
                        reference = InputQueueTotal(in);
                    }
                } else if (pulled != 0) {
                    inst->sticky_error = 1;
                }
            }
            if (inst->ext_callbacks.abort_poll(cb.context) != 0)
                inst->sticky_error = 1;
        }
        if (!inst->sticky_error) {
            mux_statistics stats{};
            if (int code = inst->muxer->GetStatistics(&stats); code != 0) {
                cb.error_hook(cb.context, "M412:get_statistic failed, code %d", code);
                inst->sticky_error = 1;
            }
        }
        uint32_t state = kMuxerRunning;
        if (!inst->sticky_error) {
            // The output writer reports progress for every sample it writes.
            while (!inst->sticky_error && inst->muxer->HasOutputSample() == kMuxOutputSampleReady) {
                WriteOutputSamples(inst);
                if (inst->ext_callbacks.abort_poll(cb.context) != 0)
                    inst->sticky_error = 1;
            }
            state = inst->muxer->GetState();
        }
        if (inst->sticky_error)
            return 1;
        if (state == kMuxerClosed || ended == inst->input_count)
            return 0;
    }
}
