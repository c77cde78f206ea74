// mxfMuxSetSettings: the configuration-text entry point. Its messages go to
// the process's standard output, the one place where the library prints.
#include <iostream>
#include <new>

#include "config/settings_text_parser.h"
#include "qd_mux_mxf.h"

extern "C" QD_MUX_API uint32_t mxfMuxSetSettings(const char* text, mxf_m_settings* settings,
                                                 mxf_stream_settings** streams, uint32_t* count,
                                                 mxf_product_info* product)
{
    try {
        return qd_config::ParseSettingsText(text, settings, streams, count, product, std::cout);
    } catch (...) {
        // Nothing may cross the C interface; out of memory fails the parse.
        return 1;
    }
}
