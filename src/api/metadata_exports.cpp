// Entry points of the metadata reservation and update. Arguments are checked
// here; until the reservation translation is in place nothing is reserved.
#include "api/mux_instance.h"

extern "C" QD_MUX_API int mxfMuxReserveMetadata(mux_instance* inst, const mxf_reserve_meta_info* info)
{
    if (!inst || inst->sticky_error)
        return 1;
    const qd_callbacks_t& cb = inst->callbacks;
    if (!info) {
        cb.error_hook(cb.context, "Pointer to the mxf_reserve_meta_info structure is NULL");
        return 1;
    }
    if (info->size == 0) {
        cb.error_hook(cb.context, "Invalid size parameter in a mxf_reserve_meta_info structure");
        return 1;
    }
    if (inst->all_inputs_detected) {
        cb.error_hook(cb.context, "Can't reserve meta data space after muxer was initialized");
        return 1;
    }
    return 1;
}

extern "C" QD_MUX_API int mxfMuxUpdateMetadata(mux_instance* inst, const mxf_update_meta_info* info)
{
    if (!inst || inst->sticky_error)
        return 1;
    const qd_callbacks_t& cb = inst->callbacks;
    if (!info) {
        cb.error_hook(cb.context, "Pointer to the mxf_update_meta_info structure is NULL");
        return 1;
    }
    if (!info->data) {
        cb.error_hook(cb.context, "Invalid data parameter in a mxf_update_meta_info structure");
        return 1;
    }
    if (info->size <= 0) {
        cb.error_hook(cb.context, "Invalid size parameter in a mxf_update_meta_info structure");
        return 1;
    }
    return 1;
}
