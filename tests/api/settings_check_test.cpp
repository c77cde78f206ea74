#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "api/settings_check.h"
#include "common/mux_stream_info.h"

namespace {

std::string g_last;
int g_count = 0;

void Hook(void*, const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_last = text;
    ++g_count;
}

}  // namespace

// The stream set-up runs the media check with its stream record and with or
// without the full check; the public export runs neither of those paths.
TEST(MediaCheckWorker, FullFlagAndElementSizeOfAnc)
{
    mxf_m_settings s;
    mxfMuxDefaults(&s, 0x20);  // XDCAM HD
    stream_video_format v{};
    v.width = 1280;
    v.height = 1080;
    qd_stream_format_t video{};
    video.media_type = MPEG2V;
    video.pbFormat = &v;
    qd_stream_format_t anc{};
    anc.media_type = ANC_Data;
    mux_stream_info fixed{};
    fixed.stream_flags = MXF_STREAM_FLAG_FIXED_SIZE_DATA;
    mux_stream_info variable{};

    struct Case {
        const qd_stream_format_t* format;
        const mux_stream_info* stream;
        bool full;
        int result;
        const char* message;
    } const cases[] = {
        {&video, nullptr, false, 0, ""},  // no full check: any size
        {&video, nullptr, true, 12, "Incorrect dimension (1280X1080) for this profile"},
        {&anc, nullptr, true, 0, ""},
        {&anc, &fixed, true, 0, ""},
        {&anc, &variable, true, 20, "Variable size ANC elements not supported for this profile"},
        {&anc, &variable, false, 20, "Variable size ANC elements not supported for this profile"},
    };
    for (const Case& c : cases) {
        g_last.clear();
        g_count = 0;
        EXPECT_EQ(CheckMediatypeSupport(nullptr, Hook, &s, c.stream, c.format, c.full), c.result);
        EXPECT_EQ(g_last, c.message);
        EXPECT_EQ(g_count, *c.message ? 1 : 0);
    }
}
