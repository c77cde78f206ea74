// Heap bytes that carry the function that frees them.
//
// Output buffers travel from the byte stream that fills them to the output
// sample that holds them and on to the host; each holder frees them through
// the function they were allocated with, so no copy is ever needed.
#ifndef QD_COMMON_OWNED_BYTES_H
#define QD_COMMON_OWNED_BYTES_H

#include <cstdint>
#include <memory>

// Frees a buffer; the argument may be any pointer the matching allocator gave.
using ReleaseFn = void (*)(void*);

// Release function that leaves the bytes alone (borrowed or static memory).
void ReleaseNothing(void*) noexcept;

// Release function for bytes from malloc/calloc.
void ReleaseWithFree(void* bytes) noexcept;

// Owning pointer: {release function, bytes}. A null pointer is never released.
using OwnedBytes = std::unique_ptr<uint8_t[], ReleaseFn>;

inline OwnedBytes MakeEmptyBytes() { return OwnedBytes(nullptr, &ReleaseNothing); }

#endif
