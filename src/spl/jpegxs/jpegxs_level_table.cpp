/*
 * Looks up the limit of a level and sublevel pair in a constant table, with one row per level and
 * one column per sublevel. The throwing lookup is a wrapper around the one that returns false.
 */
#include "spl/jpegxs/jpegxs_level_table.h"

#include <stdexcept>

namespace SPL_JPEGXS {

namespace {

// The position here is the column in each row's limits, so both must keep the same order.
constexpr std::uint8_t kSublevels[] = {3, 4, 8, 12, 16};

struct LevelRow {
    std::uint8_t level;
    std::uint32_t limits[5];  // one per entry of kSublevels
};

constexpr LevelRow kLevelRows[] = {
    {16, {267, 401, 802, 1203, 1604}},
    {17, {133, 200, 401, 601, 802}},
    {32, {534, 802, 1604, 2406, 3209}},
    {36, {1069, 1604, 3209, 4812, 6417}},
    {40, {2139, 3209, 6417, 9625, 12835}},
    {48, {2139, 3209, 6417, 9625, 12835}},
    {52, {4278, 6417, 12835, 19251, 25669}},
    {56, {8556, 12835, 25669, 38503, 51338}},
    {64, {6684, 10027, 20054, 30081, 40108}},
};

}  // namespace

bool TryLookupLevelLimit(std::uint8_t level, std::uint8_t sublevel, std::uint32_t* limit) noexcept
{
    // sizeof equals the entry count only because each entry is one byte. Sublevel 8 is column 2,
    // which for level 36 gives 3209.
    for (std::size_t s = 0; s < sizeof kSublevels; ++s) {
        if (kSublevels[s] != sublevel)
            continue;
        for (const LevelRow& row : kLevelRows) {
            if (row.level == level) {
                // A null limit only asks whether the pair exists.
                if (limit != nullptr)
                    *limit = row.limits[s];
                return true;
            }
        }
        return false;
    }
    return false;
}

std::uint32_t LookupLevelLimit(std::uint8_t level, std::uint8_t sublevel)
{
    std::uint32_t limit = 0;
    if (!TryLookupLevelLimit(level, sublevel, &limit))
        throw std::runtime_error("Unsupported JPEG XS level");
    return limit;
}

}  // namespace SPL_JPEGXS
