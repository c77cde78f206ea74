#include <gtest/gtest.h>
#include <cstring>
#include "qd_mux_mxf.h"

TEST(PublicHeader, VersionString)
{
    EXPECT_STREQ(QD_MUX_MXF_VERSION_STRING, "15.4.1.23691");
}
