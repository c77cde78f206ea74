// mxfMuxSetSettings: the configuration-text entry point. Until the text
// parser is in place every text is refused and nothing is written.
#include "qd_mux_mxf.h"

extern "C" QD_MUX_API uint32_t mxfMuxSetSettings(const char*, mxf_m_settings*, mxf_stream_settings**, uint32_t*,
                                                 mxf_product_info*)
{
    return 1;
}
