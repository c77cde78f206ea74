// Records that cross the muxer contract: one piece of output and the
// muxer's statistics block.
#pragma once

#include <cstdint>

#include "common/au_struct.h"
#include "common/gathered_bytes.h"
#include "common/mux_data_block.h"

// Number of outputs the byte statistics keep; output indices at or above it
// are refused.
inline constexpr uint32_t kMuxMaxOutputs = 50;

// Stream index of samples that carry no essence (partition packs, header
// metadata, index segments).
inline constexpr uint32_t kMuxNoStream = 0xFFFFFFFFu;

// Size announced for an attached access unit.
inline constexpr uint32_t kMuxAccessUnitSize = sizeof(au_struct);

// A sample's bytes are either its buffer or, when pieces is set, the pieces
// in order: a content package whose essence payloads are handed on by
// pointer (CGatheredBytes). The buffer then holds the CGatheredBytes that
// owns every piece, and release deletes it. Read them with OutputPieceCount
// and OutputPiece.
struct mux_output_sample {
    uint32_t size = 0;                          // bytes in buffer (all pieces)
    ReleaseFn release = ReleaseNothing;          // frees buffer
    uint8_t* buffer = nullptr;                  // owned by the sample until moved out
    const byte_piece* pieces = nullptr;         // set: the bytes are these, owned by buffer
    uint32_t piece_count = 0;
    int64_t offset = 0;                         // negative: append; else absolute file offset
    uint32_t output_index = 0;
    uint32_t stream_index = 0;                  // kMuxNoStream for non-essence bytes
    const au_struct* access_unit = nullptr;     // the unit the bytes came from, or null
    uint32_t access_unit_size = 0;              // kMuxAccessUnitSize when attached, else 0
    au_struct access_unit_copy = DefaultAuStruct();
};

inline uint32_t OutputPieceCount(const mux_output_sample& s)
{
    return s.pieces ? s.piece_count : 1;
}

inline byte_piece OutputPiece(const mux_output_sample& s, uint32_t i)
{
    return s.pieces ? s.pieces[i] : byte_piece{s.buffer, s.size};
}

// Stream counters, in order: all streams, video, audio, ANC, VBI.
enum : unsigned { kStatAll = 0, kStatVideo = 1, kStatAudio = 2, kStatAnc = 3, kStatVbi = 4 };

struct mux_statistics {
    float duration;                              // running total, read by nobody
    uint64_t bytes_per_output[kMuxMaxOutputs];   // every appended byte, by output
    uint64_t essence_bytes_per_output[kMuxMaxOutputs]; // appended essence bytes, by output
    uint8_t stream_counts[5];                    // see kStat*
};
