// A host input bufstream over bytes in memory for the driver tests: read
// forward, at most `piece` bytes per copybytes call; it answers the
// total-size query.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qd_mux_mxf.h"

struct MemoryInput {
    bufstream bs{};
    std::vector<uint8_t> data;
    size_t at = 0;
    uint32_t piece = 4096;

    // The cast back from the callback's bufstream holds only while bs is the first member, so no
    // field may be placed before it.
    static MemoryInput* Of(bufstream* b) { return reinterpret_cast<MemoryInput*>(b); }

    explicit MemoryInput(std::vector<uint8_t> bytes) : data(std::move(bytes))
    {
        bs.chunk_size = [](bufstream* b) -> uint32_t { return Of(b)->piece; };
        bs.request = [](bufstream* b, uint32_t n) -> uint8_t* {
            MemoryInput* m = Of(b);
            // Only peeks: at does not move, and a request that runs past the end gives null. With
            // 10 bytes and at 8, asking for 3 gives null, while copybytes would still hand over
            // the last 2.
            return m->at + n <= m->data.size() ? m->data.data() + m->at : nullptr;
        };
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            MemoryInput* m = Of(b);
            // Bounded by the bytes left, so at never passes the end and a read there returns 0.
            const size_t take = std::min<size_t>(n, m->data.size() - m->at);
            std::copy_n(m->data.data() + m->at, take, p);
            m->at += take;
            return static_cast<uint32_t>(take);
        };
        bs.auxinfo = [](bufstream* b, uint32_t, uint32_t id, void* info, uint32_t size) -> uint32_t {
            if (id != AUXID_TOTAL_SIZE || size != 8)
                return 1;
            // Any other query, or another size, was answered with 1 and left info untouched.
            const uint64_t total = Of(b)->data.size();
            std::memcpy(info, &total, 8);
            return 0;
        };
    }
};

