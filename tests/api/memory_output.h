// A host output bufstream that keeps the file in memory and carries out the
// library's positioned writes, so that the file comes out finished (footer,
// random index pack, rewritten partitions), or refuses every one of them. A
// positioned write outside the bytes written so far is refused and noted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qd_mux_mxf.h"

struct MemoryOutput {
    bufstream bs{};
    std::vector<uint8_t> data;
    int rewrites = 0;
    int refused = 0;
    int samples = 0;  // sample-info messages: the appended samples
    bool refuse_rewrites = false;
    bool bad_rewrite = false;

    static MemoryOutput* Of(bufstream* b) { return reinterpret_cast<MemoryOutput*>(b); }
    MemoryOutput()
    {
        bs.usable_bytes = [](bufstream*) -> uint32_t { return 0x7fffffff; };
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            Of(b)->data.insert(Of(b)->data.end(), p, p + n);
            return n;
        };
        bs.auxinfo = [](bufstream* b, uint32_t, uint32_t id, void* info, uint32_t) -> uint32_t {
            MemoryOutput* m = Of(b);
            if (id == AUXID_SAMPLE_INFO)
                ++m->samples;
            if (id == AUXID_POSITIONED_WRITE) {
                if (m->refuse_rewrites) {
                    ++m->refused;
                    return 1;
                }
                positioned_write pw;
                std::memcpy(&pw, info, sizeof pw);
                if (pw.offset < 0 || static_cast<uint64_t>(pw.offset) + pw.size > m->data.size()) {
                    m->bad_rewrite = true;
                    return 1;
                }
                std::copy_n(pw.data, pw.size, m->data.begin() + pw.offset);
                ++m->rewrites;
            }
            return 0;
        };
    }
};
