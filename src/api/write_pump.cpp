// The write pump: moves an input's announced bytes into its ring, waits when
// the ring or the access-unit queue is full, grows the ring while the format
// is unknown, and runs detection, parsing and the queue processor.
//
// Every input that mxfMux pulls runs on the caller's one thread, so a wait
// there could only be ended by that same thread: a pulled input whose queue
// or ring stays full after its own parse-and-drain step returns with its
// bytes still announced (pending_bytes), and the loop serves the other
// inputs before it comes back. A pushed input waits, since the host has its
// bytes ready only during the call and other threads drain the engine.
#include "api/file_names.h"
#include "api/input/read_buffer.h"
#include "api/input_gate.h"
#include "api/input_stage.h"
#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "common/essence_type.h"
#include "common/shared_field.h"

namespace {

constexpr uint32_t kQueueReserve = 10;
constexpr uint64_t kMaxUndetectedRing = 419430400;
constexpr uint64_t kMaxWideJ2kRing = 838860800;
constexpr uint32_t kSetUpWaitLimit = 300;  // one-second waits

// The largest ring a set-up video input may grow to.
uint64_t VideoRingMaximum(const mux_input* in)
{
    const mux_stream_info& si = in->stream_info;
    if (si.frame_size != 0)
        return 10ull * si.frame_size;
    if (si.essence_type == kEssenceJpeg2000 && si.width > 4096)
        return kMaxWideJ2kRing;
    return kMaxUndetectedRing;
}

// Parses what the ring holds and hands the queued units on. In the
// follow-up after a write, an H.264 stream that still waits for its
// AVC-Intra class only parses (its subscriber hands the units on). When the
// queue or the ring is full, nothing new may be left to parse and no unit
// would be handed on: the queue is then drained directly, once every input
// is set up.
void ParseAndDrain(mux_input* in, bool full)
{
    const mux_stream_info& si = in->stream_info;
    ParseInput(in);
    if (in->owner->sticky_error)
        return;
    const bool waits_for_class =
        in->media_type == H264 && si.essence_type == kEssenceH264 && si.avc_intra_class <= 0 && si.frame_size == 0;
    if ((full || !waits_for_class) && EveryInputSetUp(in->owner))
        ProcessQueuedUnits(in);
}

// Follow-up after each step: detection, then parsing and draining. False
// when the input is not detected yet (its bytes stay in the ring).
bool FollowUp(mux_input* in)
{
    if (!LoadShared(in->owner->all_inputs_detected)) {
        // The pause gives pushing threads time to bring the other inputs'
        // first bytes. The other pulled inputs are fed by this same thread
        // once this one returns, so a pulled input does not pause.
        if (!in->pulled && !CurrentPipelineTuning().no_pacing_sleeps) {
            AddShared(in->owner->pacing_sleeps, 1);  // pushing threads count together
            OsSleep(10);
        }
        return true;
    }
    if (!in->set_up && !TryDetect(in))
        return false;
    ParseAndDrain(in, false);
    return true;
}

constexpr const char* kNothingDelivered = "Stream %d - the input bufstream delivered none of the %llu announced bytes";

// Writes up to size bytes of the chunk from the input's bufstream into the
// ring and accounts for them. False when the bufstream delivered nothing.
bool WriteFromBufstream(mux_input* in, input_chunk& chunk, uint64_t size, uint64_t& remaining)
{
    ReadBufferBS source(in->bs);
    chunk.size = size;
    const uint64_t written = WriteInputChunk(in, chunk, source);
    remaining -= written;
    in->pending_bytes -= static_cast<uint32_t>(written);
    in->position += written;
    in->ring_bytes += written;
    return written != 0;
}

int Fail(mux_input* in, const char* format, uint64_t value)
{
    const qd_callbacks_t& cb = in->owner->callbacks;
    cb.error_hook(cb.context, format, static_cast<int>(in->index), static_cast<unsigned long long>(value));
    NameInputFile(in, cb.error_hook);
    return kDriverFailed;
}

}  // namespace

int RunWritePump(mux_input* in, const input_chunk& announced)
{
    mux_instance* inst = in->owner;
    const qd_callbacks_t& cb = inst->callbacks;
    input_chunk chunk = announced;
    uint64_t remaining = in->pulled ? in->pending_bytes : announced.size;
    uint32_t queue_waits = 0;
    uint32_t setup_waits = 0;

    if (chunk.timestamp_valid && in->parser_manager && remaining > InputRingCapacity(in))
        return Fail(in, "Stream %d - a time-stamped chunk of %llu bytes does not fit into the input buffer. Terminating",
                    remaining);

    // mxfMuxDone stops a push at its next step: the bytes not yet taken stay
    // with the host.
    while (remaining > 0 && !in->ended && !inst->sticky_error && !InputHooksClosed(inst)) {
        chunk.position = in->position;

        const uint32_t queued = InputQueueCount(in);
        if (queued >= in->queue_size - kQueueReserve) {
            ++queue_waits;
            cb.info_hook(cb.context, "write_and_parse - Stream %d - parser queue size %d, waiting for free space %d times",
                         static_cast<int>(in->index), static_cast<int>(queued), static_cast<int>(queue_waits));
            if (in->set_up)
                ParseAndDrain(in, true);
            if (InputQueueCount(in) >= in->queue_size - kQueueReserve) {
                if (in->pulled)
                    return 0;
                OsSleep(10);
            }
            continue;
        }

        const uint64_t free_space = InputRingFreeSpace(in);
        if (free_space > 2 * remaining) {
            if (!WriteFromBufstream(in, chunk, remaining, remaining))
                return Fail(in, kNothingDelivered, remaining);
            chunk.timestamp_valid = 0;
        } else if (LoadShared(inst->all_inputs_detected) && in->set_up && in->stream_info.kind == MUX_KIND_VIDEO &&
                   !in->ring_grown) {
            in->ring_grown = 1;
            if (GrowInputRing(in, remaining, VideoRingMaximum(in)))
                continue;
            OsSleep(5);
        } else if (!in->set_up) {
            if (!GrowInputRing(in, remaining, kMaxUndetectedRing)) {
                cb.error_hook(cb.context,
                              "Stream %d - failed to increase input buffer size. Maximum exceeded but stream format "
                              "is not detected. Terminating",
                              static_cast<int>(in->index));
                NameInputFile(in, cb.error_hook);
                return kDriverFailed;
            }
            continue;
        } else if (!LoadShared(inst->all_inputs_detected)) {
            if (++setup_waits > kSetUpWaitLimit) {
                cb.error_hook(cb.context,
                              "Timeout! Stream %d - Input buffer overflowed but %s isn't initialized after %d seconds. "
                              "Terminating",
                              static_cast<int>(in->index), "Muxer", static_cast<int>(kSetUpWaitLimit));
                NameInputFile(in, cb.error_hook);
                return kDriverFailed;
            }
            if (in->pulled)
                return 0;
            OsEventWait(&inst->done_started_event, 1000);
        } else {
            // Set up, every input has data and the ring stays too full for
            // the rest of the chunk: make room by parsing and draining, then
            // write what fits of a chunk without a time stamp, or a
            // time-stamped chunk whole once the ring holds all of it.
            ParseAndDrain(in, true);
            if (inst->sticky_error)
                break;
            const uint64_t room = InputRingFreeSpace(in);
            if (room > 2 * remaining)
                continue;
            if (room == 0 && InputQueueCount(in) == 0)
                return Fail(in, "Stream %d - an access unit does not fit into the input buffer of %llu bytes. Terminating",
                            InputRingCapacity(in));
            const uint64_t fits = chunk.timestamp_valid ? (room >= remaining ? remaining : 0)
                                                        : (remaining < room ? remaining : room);
            if (fits > 0) {
                if (!WriteFromBufstream(in, chunk, fits, remaining))
                    return Fail(in, kNothingDelivered, remaining);
                chunk.timestamp_valid = 0;
                continue;
            }
            if (in->pulled)
                return 0;
            OsSleep(5);
            continue;
        }
        if (!FollowUp(in))
            return 0;
    }
    return 0;
}
