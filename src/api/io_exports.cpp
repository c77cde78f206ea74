// The six exports that add inputs and outputs to an instance.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "api/file_names.h"
#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/mux_output.h"
#include "common/file_bufstream.h"
#include "mxf/klv/colorimetry_labels.h"

namespace {

int Refuse(mux_instance* inst, const char* message)
{
    inst->callbacks.error_hook(inst->callbacks.context, message);
    return 1;
}

constexpr int kOpenFailed = 65535;

// The colour codes of the options that no colorimetry label covers; 0 takes
// the stream's own and is always accepted.
bool ColourCodesSupported(mux_instance* inst, const mxf_input_options& o)
{
    struct Check {
        uint32_t code;
        bool (*supported)(int32_t);
        const char* message;
    };
    const Check checks[] = {
        {o.transfer_characteristics, IsTransferCharacteristicsSupported,
         "Value %d of Transfer Characteristics is not supported"},
        {o.color_primaries, IsColorPrimariesSupported, "Value %d of Color Primaries is not supported"},
        {o.matrix_coefficients, IsMatrixCoefficientsSupported, "Value %d of Matrix Coefficients is not supported"},
    };
    for (const Check& c : checks) {
        if (c.code != 0 && !c.supported(static_cast<int32_t>(c.code))) {
            inst->callbacks.error_hook(inst->callbacks.context, c.message, static_cast<int>(c.code));
            return false;
        }
    }
    return true;
}

// Allocates and zeroes an input or output record of the instance; a failed
// allocation is reported with the record's size.
template <typename Record>
Record* NewRecord(mux_instance* inst, const char* failure)
{
    auto* record = static_cast<Record*>(inst->callbacks.malloc(inst->callbacks.context, sizeof(Record)));
    if (!record) {
        inst->callbacks.error_hook(inst->callbacks.context, failure, sizeof(Record));
        return nullptr;
    }
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->owner = inst;
    return record;
}

int AddInput(mux_instance* inst, const char* name, bufstream* bs, bool pulled, const mxf_input_options* options)
{
    if (inst->input_count >= kMaxMuxInputs)
        return Refuse(inst, "M423: Maximum input streams have been added");
    mxf_input_options opts{};
    if (options) {
        std::memcpy(&opts, options, sizeof opts);
        if (!ColourCodesSupported(inst, opts))
            return 1;
    }
    auto* in = NewRecord<mux_input>(inst, "M424: Unable to allocate %zu bytes for input stream.");
    if (!in)
        return 1;
    in->stream_flags = opts.stream_flags;
    in->origin = opts.origin;
    in->active_format_descriptor = opts.active_format_descriptor;
    in->stream_info.transfer_characteristics = opts.transfer_characteristics;
    in->stream_info.colour_primaries = opts.color_primaries;
    in->stream_info.matrix_coefficients = opts.matrix_coefficients;
    in->stream_info.use_custom_values = opts.use_custom_values;
    in->stream_info.black_ref_level = opts.black_ref_level;
    in->stream_info.white_ref_level = opts.white_ref_level;
    in->stream_info.colour_range = opts.color_range;
    in->stream_info.origin = opts.origin;
    in->queue_size = kInputQueueSize;

    if (bs) {
        in->chunk_size = bs->chunk_size ? bs->chunk_size(bs) : 0;
        in->user_bufstream = 1;
    } else {
        in->chunk_size = kFileInputChunkSize;
        errno = 0;
        bs = OpenFileBufstreamForRead(name, kFileBufferSize);
        if (!bs) {
            const int system_error = errno;
            inst->callbacks.free(inst->callbacks.context, in);
            inst->callbacks.error_hook(inst->callbacks.context, "M425: Unable to open input file");
            ReportOpenFailure(inst, true, name, system_error);
            return kOpenFailed;
        }
    }
    in->bs = bs;
    in->pulled = pulled ? 1 : 0;

    if (pulled) {
        // The bytes to pull come from the bufstream's own answer. One that
        // does not know its size (a pipe) is pulled until it runs dry, which
        // usable_bytes tells. A host bufstream that answers 0 would pass for
        // an empty input: refuse it. A file of 0 bytes is a true answer and
        // ends as an input without data.
        uint64_t total = 0;
        const uint32_t answer = bs->auxinfo ? bs->auxinfo(bs, 0, AUXID_TOTAL_SIZE, &total, sizeof total) : 1;
        if (answer != 0 && bs->usable_bytes) {
            in->to_end = 1;
            total = UINT64_MAX;
        } else if (answer != 0 || (total == 0 && in->user_bufstream)) {
            inst->callbacks.error_hook(inst->callbacks.context,
                                       answer != 0 ? "Input bufstream did not report its total size (answer %u)"
                                                   : "Input bufstream reports a total size of 0 bytes",
                                       answer);
            const bool opened_here = in->user_bufstream == 0;
            if (opened_here) {
                bs->done(bs, 1);
                bs->free(bs);
            }
            inst->callbacks.free(inst->callbacks.context, in);
            return opened_here ? kOpenFailed : 1;
        }
        in->bytes_left = total;
    }

    if (name)
        in->file_name = CopyFileName(inst, name);
    OsLockInit(&in->lock);
    in->host_auxinfo = bs->auxinfo;
    in->host_user_data = bs->user_data;
    bs->auxinfo = InputAuxInfoHook;
    bs->user_data = in;
    in->index = inst->input_count;
    inst->inputs[inst->input_count] = in;
    ++inst->input_count;
    ++inst->live_input_count;
    return 0;
}

int AddOutput(mux_instance* inst, const char* name, bufstream* bs, bool rewrites_optional = false)
{
    if (inst->output_count >= kMaxMuxOutputs)
        return Refuse(inst, "M423: Maximum output streams have been added");
    auto* out = NewRecord<mux_output>(inst, "M424: Unable to allocate %zu bytes for output stream");
    if (!out)
        return 1;
    if (name) {
        errno = 0;
        out->bs = OpenFileBufstreamForWrite(name, kFileBufferSize, 0, nullptr);
        if (!out->bs) {
            const int system_error = errno;
            inst->callbacks.free(inst->callbacks.context, out);
            Refuse(inst, "M425: Unable to open output file");
            ReportOpenFailure(inst, false, name, system_error);
            return 1;
        }
        out->file_name = CopyFileName(inst, name);
    } else {
        out->bs = bs;
        out->user_bufstream = 1;
        out->rewrites_optional = rewrites_optional ? 1 : 0;
    }
    out->index = inst->output_count;
    inst->outputs[inst->output_count] = out;
    ++inst->output_count;
    return 0;
}

// The slots the library calls on a host bufstream: an input that mxfMux
// pulls is pulled in pieces of its chunk size (which must not be 0), each
// asked for (request) and read (copybytes); an output takes appended bytes
// (copybytes) and positioned writes and sample messages (auxinfo). A
// bufstream without them is an invalid argument.
bool CanPull(bufstream* bs)
{
    return bs->request && bs->copybytes && bs->chunk_size && bs->chunk_size(bs) != 0;
}

// A bufstream that already carries the library's hook is an input of an
// instance already; taking it again would hand back the first record's
// hook, not the host's, when the inputs are freed.
bool HookedAlready(const bufstream* bs)
{
    return bs->auxinfo == InputAuxInfoHook;
}

// A pushed input's bytes are read with copybytes in pieces of at most its
// chunk size.
bool CanBePushed(const bufstream* bs)
{
    return bs->copybytes && bs->chunk_size;
}

bool CanTakeOutput(const bufstream* bs)
{
    return bs->copybytes && bs->auxinfo;
}

}  // namespace

extern "C" QD_MUX_API int mxfMuxAddInputFile(mux_instance* inst, const mxf_input_options* options, const char* name)
{
    if (!inst)
        return 1;
    if (!name || !*name)
        return Refuse(inst, "M405:Invalid input filename parameter");
    return AddInput(inst, name, nullptr, true, options);
}

extern "C" QD_MUX_API int mxfMuxAddInputFileBS(mux_instance* inst, const mxf_input_options* options, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs || !CanPull(bs) || HookedAlready(bs))
        return Refuse(inst, "M406:Invalid input bufstream parameter");
    return AddInput(inst, nullptr, bs, true, options);
}

extern "C" QD_MUX_API int mxfMuxAddInputStream(mux_instance* inst, const mxf_input_options* options, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs || !CanBePushed(bs) || HookedAlready(bs))
        return Refuse(inst, "M413:Invalid input stream parameter");
    return AddInput(inst, nullptr, bs, false, options);
}

extern "C" QD_MUX_API int mxfMuxAddOutputFile(mux_instance* inst, const void*, const char* name)
{
    if (!inst)
        return 1;
    if (!name || !*name)
        return Refuse(inst, "M405:Invalid output filename parameter");
    return AddOutput(inst, name, nullptr);
}

extern "C" QD_MUX_API int mxfMuxAddOutputFileBS(mux_instance* inst, const void*, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs || !CanTakeOutput(bs))
        return Refuse(inst, "M406:Invalid output bufstream parameter");
    return AddOutput(inst, nullptr, bs, true);
}

extern "C" QD_MUX_API int mxfMuxAddOutputStream(mux_instance* inst, const void*, bufstream* bs)
{
    if (!inst)
        return 1;
    inst->streamed_output = 1;  // set even when the call then fails
    if (!bs || !CanTakeOutput(bs))
        return Refuse(inst, "M413:Invalid output stream parameter");
    return AddOutput(inst, nullptr, bs);
}
