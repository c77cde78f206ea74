// mxfMuxGetAPIExt and the query function it hands out.
#include <cstring>

#include "qd_mux_mxf.h"

namespace {

constexpr char kPlatformText[] = "QDPLATFORM_X64";

int QueryApiValue(uint32_t id, void* out)
{
    if (!out)
        return 1;
    switch (id) {
    case 3: {
        const uint32_t one = 1;
        std::memcpy(out, &one, sizeof one);
        return 0;
    }
    case 4: std::memcpy(out, QD_MUX_MXF_VERSION_STRING, sizeof QD_MUX_MXF_VERSION_STRING - 1); return 0;
    case 5: std::memcpy(out, kPlatformText, sizeof kPlatformText - 1); return 0;
    default: return 1;
    }
}

}  // namespace

extern "C" QD_MUX_API mxf_api_query_fn mxfMuxGetAPIExt(int id)
{
    return id == 1 ? QueryApiValue : nullptr;
}
