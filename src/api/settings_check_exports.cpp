// mxfMuxChkSettings and mxfMuxChkMediatypeSupport: the checks with the
// host's context and hooks (null hooks do nothing).
#include "api/api_callbacks.h"
#include "api/settings_check.h"

extern "C" QD_MUX_API int mxfMuxChkSettings(const qd_callbacks_t* callbacks, const mxf_m_settings* settings, int)
{
    // Comes before the null checks because they already call error_hook, which may be null in the
    // host's record.
    const qd_callbacks_t cb = CallbacksWithDefaultHooks(callbacks);
    // CheckMuxSettings refuses null as well, but silently; this test adds the message.
    if (!settings) {
        cb.error_hook(cb.context, "M428:Invalid mxf_m_settings parameter");
        return 1;
    }
    return CheckMuxSettings(cb.context, cb.error_hook, cb.warning_hook, settings);
}

extern "C" QD_MUX_API int mxfMuxChkMediatypeSupport(const qd_callbacks_t* callbacks, const mxf_m_settings* settings,
                                                    const qd_stream_format_t* format)
{
    const qd_callbacks_t cb = CallbacksWithDefaultHooks(callbacks);
    if (!settings) {
        cb.error_hook(cb.context, "M428:Invalid mxf_m_settings parameter");
        return MXF_MEDIA_NOT_SUPPORTED;
    }
    if (!format) {
        cb.error_hook(cb.context, "M429:Invalid qd_stream_format_t parameter");
        return MXF_MEDIA_NOT_SUPPORTED;
    }
    // No stream info exists at this point, so null is passed and CheckVariableAnc lets ANC data
    // through. The full check still skips the block rules when pbFormat is null.
    return CheckMediatypeSupport(cb.context, cb.error_hook, settings, nullptr, format, true);
}
