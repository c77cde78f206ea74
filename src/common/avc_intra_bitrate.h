#ifndef QD_COMMON_AVC_INTRA_BITRATE_H
#define QD_COMMON_AVC_INTRA_BITRATE_H

#include <cstdint>

// Writes the fixed average and maximum bit rates of an AVC-Intra track; a
// width or rate numerator that the table does not hold leaves both outputs
// untouched.
void GetAvcIntraBitRates(uint8_t profile_idc, uint32_t rate_num, uint32_t width, uint32_t* average,
                         uint32_t* maximum);

#endif
