// Random bytes from the operating system, behind a source that tests can
// replace to make identifiers reproducible. Internal to the library.
#ifndef QD_COMMON_RANDOM_SOURCE_H
#define QD_COMMON_RANDOM_SOURCE_H

#include <cstddef>
#include <cstdint>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills n bytes; false when no random bytes could be had.
    virtual bool Fill(uint8_t* out, size_t n) = 0;
};

// The operating system's generator (getrandom, /dev/urandom as fallback).
RandomSource& SystemRandomSource();

// Makes source the one FillRandomBytes uses (null restores the system
// source) and returns the previous one. The source must outlive its use.
RandomSource* SetRandomSource(RandomSource* source);

// Fills n bytes from the current source. When the source fails, the bytes
// still differ from call to call (clock, counter and address mixed), so
// identifiers stay unique within the process.
void FillRandomBytes(uint8_t* out, size_t n);

#endif
