// Pieces shared by the file reader and the file writer bufstreams.
#ifndef QD_COMMON_FILE_BUFSTREAM_INTERNAL_H
#define QD_COMMON_FILE_BUFSTREAM_INTERNAL_H

#include <cstdint>
#include <cstring>

#include "qd_mux_mxf.h"

inline constexpr uint32_t kFileAuxFailed = 0xFFFFFFFFu;

// Answers AUXID_POSITION and AUXID_TOTAL_SIZE into an 8-byte payload. A
// position asked with another size is ignored; a size asked with another
// size fails. Returns false for every other id.
inline bool AnswerFileAuxInfo(uint32_t id, void* info, uint32_t size, uint64_t position, uint64_t total,
                              uint32_t* result)
{
    if (id != AUXID_POSITION && id != AUXID_TOTAL_SIZE)
        return false;
    *result = 0;
    if (size == 8 && info != nullptr)
        std::memcpy(info, id == AUXID_POSITION ? &position : &total, 8);
    else if (id == AUXID_TOTAL_SIZE)
        *result = kFileAuxFailed;
    return true;
}

// A buffer of `capacity` bytes holding `fill` bytes read ahead, of which
// those from `index` on are not yet consumed. Fetch(destination, n) reads up
// to n bytes from the file and returns their count, or -1 on failure.
struct FileReadWindow {
    uint8_t* buffer;
    uint32_t& index;
    uint32_t capacity;
    uint32_t& fill;

    // n contiguous bytes at the index, reading more from the file as needed;
    // null when fewer than n can be had.
    template <class Fetch>
    uint8_t* Request(uint32_t n, Fetch fetch)
    {
        if (n > capacity)
            return nullptr;
        if (uint64_t{index} + n <= fill)
            return buffer + index;
        if (index == fill)
            index = fill = 0;
        if (uint64_t{index} + n > capacity) {
            std::memmove(buffer, buffer + index, fill - index);
            fill -= index;
            index = 0;
        }
        long got = fetch(buffer + fill, capacity - fill);
        if (got > 0)
            fill += static_cast<uint32_t>(got);
        return uint64_t{index} + n <= fill ? buffer + index : nullptr;
    }

    // Delivers buffered bytes first, then reads the rest straight from the
    // file; returns the number of bytes delivered.
    template <class Fetch>
    uint32_t Copy(uint8_t* destination, uint32_t n, Fetch fetch)
    {
        if (n == 0)
            return 0;
        uint32_t held = fill - index;
        if (held >= n) {
            std::memcpy(destination, buffer + index, n);
            index += n;
            return n;
        }
        if (held > 0)
            std::memcpy(destination, buffer + index, held);
        index = fill = 0;
        if (n == held)
            return held;
        long got = fetch(destination + held, n - held);
        return held + (got > 0 ? static_cast<uint32_t>(got) : 0);
    }

    // Consumes up to n buffered bytes; returns how many.
    uint32_t Consume(uint32_t n)
    {
        uint32_t held = fill - index;
        if (n > held)
            n = held;
        index += n;
        return n;
    }
};

#endif
