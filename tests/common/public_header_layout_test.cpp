#include <gtest/gtest.h>

#include "public_header_layout.inc"

extern "C" size_t qd_c_bufstream_size(void);

TEST(PublicHeader, LayoutSameInCAndCxx)
{
    // Every size and offset is pinned at compile time in both languages;
    // here the two compilers must also agree with each other.
    EXPECT_EQ(qd_c_bufstream_size(), sizeof(bufstream));
}
