/*
 * Builds the messages that tie an input or output index to its file name, and keeps the copy of
 * that name in memory from the instance's malloc callback.
 */
#include "api/file_names.h"

#include <cerrno>
#include <cstring>

#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/mux_output.h"

namespace {

// A null name means there is no file to report, so nothing is sent. The formats take four values,
// so without a system error the last two are empty strings.
void Name(const mux_instance* inst, qd_message_hook hook, const char* format, uint32_t index, const char* name,
          int system_error)
{
    if (!name)
        return;
    hook(inst->callbacks.context, format, static_cast<int>(index), name, system_error ? ": " : "",
         system_error ? std::strerror(system_error) : "");
}

}  // namespace

char* CopyFileName(mux_instance* inst, const char* name)
{
    // The size includes the terminator, which memcpy copies along.
    const size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(inst->callbacks.malloc(inst->callbacks.context, size));
    if (copy)
        std::memcpy(copy, name, size);
    return copy;
}

void NameInputFile(const mux_input* in, qd_message_hook hook, int system_error)
{
    Name(in->owner, hook, "Input stream %d is the file \"%s\"%s%s", in->index, in->file_name, system_error);
}

void NameOutputFile(const mux_output* out, qd_message_hook hook, int system_error)
{
    Name(out->owner, hook, "Output %d is the file \"%s\"%s%s", out->index, out->file_name, system_error);
}

void ReportOpenFailure(mux_instance* inst, bool input, const char* name, int system_error)
{
    // EIO stands in for a missing error code, so the line still gives a reason.
    inst->callbacks.error_hook(inst->callbacks.context, input ? "Input file \"%s\": %s" : "Output file \"%s\": %s",
                               name, std::strerror(system_error ? system_error : EIO));
}
