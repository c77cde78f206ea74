// The two side rings of an input: time stamps and chunk boundaries that the
// ring writer records for the bytes it writes and the event consumer takes
// when it closes access units.
#pragma once

#include <cstdint>

#include "api/input/record_ring.h"

// One chunk of input that carried a time stamp.
struct timestamp_entry {
    uint64_t position;       // stream position of the chunk's first byte
    int64_t pts;             // 27 MHz ticks
    int64_t end;             // 0 when the source gave none
    uint8_t has_source_dts;
    int64_t source_dts;
    uint8_t marker;
};

// One chunk written into the input's ring.
struct chunk_entry {
    uint64_t start;          // stream positions of the chunk
    uint64_t end;
    uint32_t flags;          // bit 26: data is valid
    uint8_t data[16];
};

inline constexpr uint32_t kChunkSideDataValid = 1u << 26;

using TimestampRing = RecordRing<timestamp_entry>;
using ChunkRing = RecordRing<chunk_entry>;
