#pragma once

#include <cstdint>
#include <exception>

#include "spl/framework/bitstream_reader.h"

namespace SPL {

// Wrapper over a BitstreamReader (not owned) whose reads throw: Underflow when
// the data ended inside a read, CorruptedData when a value breaks its allowed
// range. Parses that use it catch at their own entry.
class ThrowingBitstreamReader {
public:
    class Underflow : public std::exception {
    public:
        Underflow() = default;
        Underflow(const Underflow&) = default;
    };
    class CorruptedData : public std::exception {
    public:
        CorruptedData() = default;
        CorruptedData(const CorruptedData&) = default;
    };

    explicit ThrowingBitstreamReader(BitstreamReader* reader) : m_reader(reader) {}

    std::uint32_t ReadBits(unsigned n);
    std::uint8_t ReadBit() { return static_cast<std::uint8_t>(ReadBits(1)); }
    // Reads n (at most 8) bits; a value above max throws CorruptedData.
    std::uint8_t ReadBitsMax(unsigned n, std::uint8_t max);
    // ue(v) with up to 32 leading zeros; more throw CorruptedData.
    std::uint32_t ReadUE();
    // se(v); a value outside [min, max] throws CorruptedData.
    std::int32_t ReadSE(std::int32_t min, std::int32_t max);
    void SkipBits(std::uint64_t n);

    BitstreamReader* GetReader() const { return m_reader; }

private:
    void Check() const
    {
        if (m_reader->m_error)
            throw Underflow();
    }

    BitstreamReader* m_reader;
};

}  // namespace SPL
