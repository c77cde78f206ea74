// The stream-record array that mxfMuxSetSettings hands to the host lives in
// one heap block together with every name, format block and extra-data copy
// its records point to, so that mxfMuxFreeSettings releases all of it with
// the array.
#pragma once

#include <cstddef>

#include "qd_mux_mxf.h"

// Size of the format block a record of this media type carries: 384 for
// video (2..127), 52 for PCM audio (201..258), else 0.
size_t StreamFormatBlockSize(uint32_t media_type);

// Copies count records into one new block, with their stream names (up to
// the terminator), format blocks (sized by media type) and extra data
// (cbExtraBytes); the copies point into the block. The sources stay the
// caller's. Null when memory runs out. Zero records give a valid empty block.
mxf_stream_settings* PackStreamSettings(const mxf_stream_settings* records, size_t count);
