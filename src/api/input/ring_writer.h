// Writes announced input bytes into an input's ring and records their chunk
// boundary and time stamp in its side rings.
#pragma once

#include <cstdint>

#include "api/input/ring_buffer.h"
#include "api/input/side_rings.h"

class ReadBufferBase;
struct input_chunk;

// Writes the chunk's bytes from the source until the chunk is complete, the
// ring is full or the source delivers nothing; returns the bytes written. A
// chunk with a time stamp is written only as a whole (0 when the ring has
// not room for all of it), so that its time stamp belongs to its first byte.
uint64_t WriteFromSource(CRingBufferBase& ring, TimestampRing& timestamps, ChunkRing& chunks,
                         const input_chunk& chunk, ReadBufferBase& source);
