#include <gtest/gtest.h>

#include "api_layout.inc"

extern "C" size_t qd_c_settings_size(void);

TEST(ApiLayout, SameInCAndCxx)
{
    // The pins hold at compile time in both languages; the two compilers
    // must also agree with each other.
    EXPECT_EQ(qd_c_settings_size(), sizeof(mxf_m_settings) + sizeof(qd_callbacks_t));
}
