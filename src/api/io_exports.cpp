// Entry points of the inputs, the outputs and the run loop. Arguments are
// checked here; until the input pipeline is in place no input or output is
// added and the loop reports failure.
#include "api/mux_instance.h"

namespace {

int Refuse(mux_instance* inst, const char* message)
{
    inst->callbacks.error_hook(inst->callbacks.context, message);
    return 1;
}

}  // namespace

extern "C" QD_MUX_API int mxfMuxAddInputFile(mux_instance* inst, const mxf_input_options*, const char* name)
{
    if (!inst)
        return 1;
    if (!name || !*name)
        return Refuse(inst, "M405:Invalid input filename parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMuxAddInputFileBS(mux_instance* inst, const mxf_input_options*, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs)
        return Refuse(inst, "M406:Invalid input bufstream parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMuxAddInputStream(mux_instance* inst, const mxf_input_options*, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs)
        return Refuse(inst, "M413:Invalid input stream parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMuxAddOutputFile(mux_instance* inst, const void*, const char* name)
{
    if (!inst)
        return 1;
    if (!name || !*name)
        return Refuse(inst, "M405:Invalid output filename parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMuxAddOutputFileBS(mux_instance* inst, const void*, bufstream* bs)
{
    if (!inst)
        return 1;
    if (!bs)
        return Refuse(inst, "M406:Invalid output bufstream parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMuxAddOutputStream(mux_instance* inst, const void*, bufstream* bs)
{
    if (!inst)
        return 1;
    inst->streamed_output = 1;  // set even when the call then fails
    if (!bs)
        return Refuse(inst, "M413:Invalid output stream parameter");
    return 1;
}

extern "C" QD_MUX_API int mxfMux(mux_instance* inst)
{
    if (!inst)
        return 1;
    if (inst->input_count == 0)
        return Refuse(inst, "M410:No input streams were specified");
    return 1;
}
