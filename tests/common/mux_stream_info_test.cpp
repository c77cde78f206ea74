#include <gtest/gtest.h>

#include <type_traits>

#include "common/mux_stream_info.h"

TEST(MuxStreamInfo, PlainRecordWithIdFirst)
{
    // The engine keeps the id from the first field and the input copies a
    // prefix of the record, so it must stay a plain, zero-initialisable record.
    static_assert(std::is_trivially_copyable_v<mux_stream_info>);
    static_assert(std::is_standard_layout_v<mux_stream_info>);
    static_assert(offsetof(mux_stream_info, id) == 0);
    static_assert(offsetof(mux_stream_info, frame_rate) < offsetof(mux_stream_info, edit_rate_num));
    static_assert(offsetof(mux_stream_info, frame_rate_code) < offsetof(mux_stream_info, frame_rate_num));
    static_assert(offsetof(mux_stream_info, frame_rate_den) < offsetof(mux_stream_info, frame_period));
    mux_stream_info info{};
    EXPECT_EQ(info.frame_rate_code, 0u);
    EXPECT_EQ(info.detector, nullptr);
}
