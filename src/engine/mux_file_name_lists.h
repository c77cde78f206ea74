// The caller-owned block of file-name lists that the parameter-file
// operation fills: fixed 1024-byte text slots, each NUL-terminated.
#pragma once

#include <cstddef>

inline constexpr std::size_t kFileNameSlotSize = 1024;
inline constexpr std::size_t kSourceFileNameSlots = 50;
inline constexpr std::size_t kDestinationFileNameSlots = 51;

struct mux_file_name_lists {
    char source[kSourceFileNameSlots][kFileNameSlotSize];
    char destination[kDestinationFileNameSlots][kFileNameSlotSize];
    char statistics[kFileNameSlotSize];
    char samples_table[kFileNameSlotSize];
};
