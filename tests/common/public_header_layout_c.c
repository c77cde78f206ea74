/* The layout pins compiled by a C compiler; the C++ test calls this so the
 * translation unit is part of the test program. */
#include "public_header_layout.inc"

size_t qd_c_bufstream_size(void);

size_t qd_c_bufstream_size(void)
{
    return sizeof(bufstream);
}
