// What the per-format harnesses share: a parser manager of the input kind,
// with a declared format, that takes the bytes in pieces as the write pump
// gives them: detection after each piece, the drain, and the access units
// taken out of the ring again as the queue processor takes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class ManagerKind { Video, Data };

// The first byte chooses the piece size and whether the format is declared
// (else the probe chain runs); the rest is the stream.
void RunManager(ManagerKind kind, uint32_t media_type, const uint8_t* data, size_t size);

}  // namespace fuzz
