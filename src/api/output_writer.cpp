// The output writer: drains the muxer object's output queue into the output
// bufstreams. Appended bytes go through copybytes and are announced with a
// sample-info and a sample-end message, then counted in a progress message
// (a content package as its pieces: own bytes and payloads by pointer);
// bytes at a file offset (rewritten partition packs, lengths) go as one
// positioned write.
#include <cerrno>

#include "api/file_names.h"
#include "api/input_stage.h"
#include "api/mux_input.h"
#include "api/mux_drivers.h"
#include "api/mux_instance.h"
#include "api/mux_output.h"
#include "engine/imuxer.h"
#include "engine/mux_output_sample.h"

namespace {

// An output index beyond the table or without an output: its samples are
// dropped, and said so once per index.
mux_output* OutputOf(mux_instance* inst, uint32_t index)
{
    if (index < inst->output_count && index < kMaxMuxOutputs && inst->outputs[index])
        return inst->outputs[index];
    const uint64_t bit = index < 64 ? 1ull << index : 1ull << 63;
    if (!(inst->dropped_output_indices & bit)) {
        inst->dropped_output_indices |= bit;
        inst->callbacks.info_hook(inst->callbacks.context,
                                  "WriteOutputSamples - no output %d: its samples are dropped", static_cast<int>(index));
    }
    return nullptr;
}

// Writes one sample to its output. False when the output failed.
bool WriteSample(mux_instance* inst, mux_output* out, const mux_output_sample& sample)
{
    const qd_callbacks_t& cb = inst->callbacks;
    bufstream* bs = out->bs;
    if (sample.offset >= 0) {
        if (out->rewrites_refused)
            return true;
        errno = 0;
        uint32_t answer = 0;
        int64_t at = sample.offset;
        for (uint32_t i = 0; i < OutputPieceCount(sample) && answer == 0; ++i) {
            const byte_piece piece = OutputPiece(sample, i);
            positioned_write pw{at, const_cast<uint8_t*>(piece.data), static_cast<uint32_t>(piece.size)};
            answer = bs->auxinfo(bs, 0, AUXID_POSITIONED_WRITE, &pw, sizeof pw);
            at += static_cast<int64_t>(piece.size);
        }
        const int system_error = errno;
        if (answer != 0 && out->rewrites_optional) {
            // A host bufstream that was never promised positioned writes
            // keeps the file it was given: every appended byte, the footer
            // and the random index pack. It is asked no further.
            out->rewrites_refused = 1;
            cb.warning_hook(cb.context,
                            "Output %d does not take positioned writes (answer %u at offset %lld): its header "
                            "partition is not rewritten and stays open; the file ends with its closed footer "
                            "partition and random index pack",
                            static_cast<int>(out->index), answer, static_cast<long long>(sample.offset));
            return true;
        }
        if (answer != 0) {
            // Without the rewrite the file keeps its open partitions: it is
            // not the file the caller asked for.
            cb.error_hook(cb.context,
                          "M431: Unable to write %d bytes at offset %lld of output %d (answer %u): the file is incomplete",
                          static_cast<int>(sample.size), static_cast<long long>(sample.offset),
                          static_cast<int>(out->index), answer);
            NameOutputFile(out, cb.error_hook, system_error);
            return false;
        }
        return true;
    }
    bool ok = true;
    errno = 0;
    // Keys, lengths and fill from their small buffer, each payload from
    // where it lies: the host copies every byte once.
    uint32_t written = 0;
    for (uint32_t i = 0; i < OutputPieceCount(sample); ++i) {
        const byte_piece piece = OutputPiece(sample, i);
        const auto size = static_cast<uint32_t>(piece.size);
        const uint32_t took = bs->copybytes(bs, const_cast<uint8_t*>(piece.data), size);
        written += took < size ? took : size;
        if (took < size)
            break;
    }
    const int system_error = errno;
    if (written < sample.size) {
        cb.error_hook(cb.context,
                      "M430: Unable to write muxed data (%d bytes) to the output stream, written %d - free space in "
                      "bufstream %d.",
                      static_cast<int>(sample.size), static_cast<int>(written),
                      static_cast<int>(bs->usable_bytes ? bs->usable_bytes(bs) : 0));
        NameOutputFile(out, cb.error_hook, system_error);
        ok = false;
    }
    output_sample_info info{};
    info.size = sample.size;
    bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info);
    bs->auxinfo(bs, 0, AUXID_SAMPLE_END, nullptr, 0);
    // Progress counts every sample an output received, on whichever path it
    // was written; the output lock keeps the count in order across threads.
    ++inst->written_samples;
    cb.progress_hook(cb.context, 0, "Multiplexing access unit %d", static_cast<int>(inst->written_samples));
    return ok;
}

constexpr uint32_t kStreamFlagSplitAudio = 0x80;

// OP-Atom writes one file per track, on outputs 0, 1, 2 ... in input order
// (each channel of split audio a track of its own). Before the first byte
// is written, every such file must have an output: a missing one would
// drop its input silently while the metadata of the others lists it.
bool OutputForEveryTrackFile(mux_instance* inst)
{
    if (inst->engine_settings.operation_pattern != OPERATIONAL_PATTERN_OPATOM)
        return true;
    const qd_callbacks_t& cb = inst->callbacks;
    uint32_t file = 0;
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        const mux_input* in = inst->inputs[i];
        if (!in->set_up)
            continue;
        const mux_stream_info& si = in->stream_info;
        const uint32_t tracks = (si.stream_flags & kStreamFlagSplitAudio) && si.channels > 1 ? si.channels : 1;
        if (file + tracks > inst->output_count) {
            cb.error_hook(cb.context,
                          "OP-Atom writes one file per track: input %d needs output %d, but only %d outputs were "
                          "added; nothing is written",
                          static_cast<int>(in->index), static_cast<int>(file + tracks - 1),
                          static_cast<int>(inst->output_count));
            NameInputFile(in, cb.error_hook);
            return false;
        }
        file += tracks;
    }
    return true;
}

}  // namespace

void WriteOutputSamples(mux_instance* inst)
{
    OsLockEnter(&inst->output_lock);
    IMuxer* muxer = inst->muxer;
    if (!inst->outputs_checked && !inst->sticky_error && muxer->HasOutputSample() == kMuxOutputSampleReady) {
        inst->outputs_checked = 1;
        if (!OutputForEveryTrackFile(inst))
            inst->sticky_error = 1;
    }
    while (!inst->sticky_error && muxer->HasOutputSample() == kMuxOutputSampleReady) {
        mux_output_sample sample;
        bool failed = false;
        if (int code = muxer->GetOutputSample(&sample); code != 0) {
            inst->callbacks.error_hook(inst->callbacks.context, "M420: Failed to get output sample info, code %d", code);
            ReportEngineError(inst, code);
            failed = true;
        } else if (sample.size != 0) {
            if (mux_output* out = OutputOf(inst, sample.output_index))
                failed = !WriteSample(inst, out, sample);
        }
        muxer->ReleaseOutputSample();
        if (sample.buffer && sample.release != ReleaseNothing)
            sample.release(sample.buffer);
        if (failed)
            inst->sticky_error = 1;
    }
    OsLockLeave(&inst->output_lock);
}
