/*
 * Finds the fixed AVC-Intra bit rates by reducing the rate numerator to a group, then taking the
 * table row that matches both group and width.
 */
#include "common/avc_intra_bitrate.h"

#include "common/avc_intra_bitrate_table.h"

namespace {

bool RateGroup(uint32_t rate_num, AvcIntraRateGroup* group)
{
    switch (rate_num) {
    case 24:
    case 24000:
        *group = AVCI_RATE_24;
        return true;
    case 25:
    case 30000:
        *group = AVCI_RATE_30;
        return true;
    case 50:
    case 60000:
        *group = AVCI_RATE_60;
        return true;
    default:
        return false;
    }
}

}  // namespace

void GetAvcIntraBitRates(uint8_t profile_idc, uint32_t rate_num, uint32_t width, uint32_t* average,
                         uint32_t* maximum)
{
    AvcIntraRateGroup group;
    if (!RateGroup(rate_num, &group))
        return;
    for (const AvcIntraBitRateEntry& e : kAvcIntraBitRates) {
        // A row covers up to two widths, so 3840 and 4096 share theirs.
        if (e.group != group || (width != e.width_a && width != e.width_b))
            continue;
        const bool cavlc444 = profile_idc == 44;
        // Either output may be null. For profile_idc 44, width 4096 and rate 60000, the row yields
        // 0 for both.
        if (average)
            *average = cavlc444 ? e.average_444 : e.average;
        if (maximum)
            *maximum = cavlc444 ? e.maximum_444 : e.maximum;
        return;
    }
}
