// A host output bufstream that keeps the file in memory and carries out the
// library's positioned writes, so that the file comes out finished (footer,
// random index pack, rewritten partitions), or refuses every one of them. A
// positioned write outside the bytes written so far is refused and noted.
// With keep false the bytes are only counted, not stored (the fuzzing and
// threaded tests, which check the rewrites but not the file).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qd_mux_mxf.h"

struct MemoryOutput {
    bufstream bs{};
    std::vector<uint8_t> data;
    uint64_t appended = 0;
    int rewrites = 0;
    int refused = 0;
    int samples = 0;  // sample-info messages: the appended samples
    bool refuse_rewrites = false;
    bool bad_rewrite = false;
    bool keep = true;

    static MemoryOutput* Of(bufstream* b) { return reinterpret_cast<MemoryOutput*>(b); }
    MemoryOutput()
    {
        bs.usable_bytes = [](bufstream*) -> uint32_t { return 0x7fffffff; };
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            MemoryOutput* m = Of(b);
            if (m->keep)
                m->data.insert(m->data.end(), p, p + n);
            m->appended += n;
            return n;
        };
        bs.auxinfo = [](bufstream* b, uint32_t, uint32_t id, void* info, uint32_t size) -> uint32_t {
            MemoryOutput* m = Of(b);
            if (id == AUXID_SAMPLE_INFO)
                ++m->samples;
            if (id != AUXID_POSITIONED_WRITE)
                return 0;
            if (m->refuse_rewrites) {
                ++m->refused;
                return 1;
            }
            positioned_write pw;
            if (!info || size < sizeof pw) {
                m->bad_rewrite = true;
                return 1;
            }
            std::memcpy(&pw, info, sizeof pw);
            if (pw.offset < 0 || static_cast<uint64_t>(pw.offset) + pw.size > m->appended || !pw.data) {
                m->bad_rewrite = true;
                return 1;
            }
            if (m->keep)
                std::copy_n(pw.data, pw.size, m->data.begin() + pw.offset);
            ++m->rewrites;
            return 0;
        };
    }
};
