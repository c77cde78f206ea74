// The two checks a host can run before creating a muxer, also run by the
// muxer itself: the settings record as a whole, and whether one stream's
// media type (and, with the full check, its format block) suits the
// multiplex type. Both keep no state.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

struct mux_stream_info;

// The sixteen multiplex types.
bool IsKnownMplexType(uint32_t mplex_type);

// 0 for valid settings, 1 otherwise. Every refusal prints one message
// through error; the XAVC duration warning goes through warning and does not
// refuse. The first fault in check order is the one reported.
int CheckMuxSettings(void* context, qd_message_hook error, qd_message_hook warning,
                     const mxf_m_settings* settings);

// A reason code: MXF_MEDIA_SUPPORTED, or why the stream does not suit the
// multiplex type. stream may be null; of it only the element-size flag of
// ANC data is read. With full clear only the media type is judged (and the
// rules that always apply).
int CheckMediatypeSupport(void* context, qd_message_hook error, const mxf_m_settings* settings,
                          const mux_stream_info* stream, const qd_stream_format_t* format,
                          bool full);
