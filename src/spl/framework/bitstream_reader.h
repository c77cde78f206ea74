#pragma once

#include <cstdint>

namespace SPL {

// Maps an Exp-Golomb code number to its se(v) value: 0, 1, -1, 2, -2 ...
inline std::int64_t SignedExpGolomb(std::uint64_t codeNum)
{
    return (codeNum & 1) ? static_cast<std::int64_t>((codeNum + 1) / 2)
                         : -static_cast<std::int64_t>(codeNum / 2);
}

// Most-significant-bit-first reader over a caller's byte buffer. It can drop
// the emulation-prevention bytes (00 00 03) of NAL units while it refills, so
// headers are parsed in place without an unescaped copy.
//
// Reads never throw: a read that needs more bits than remain sets the error
// flag (tested by the caller after its reads), leaves no remaining bits and
// returns 1. The flag stays set until the next Init with data.
class BitstreamReader {
public:
    explicit BitstreamReader(bool removeEmulationPrevention = false)
        : m_removeEmulationPrevention(removeEmulationPrevention ? 1 : 0)
    {
    }

    void Init(const std::uint8_t* data, std::uint64_t length);

    std::uint32_t ReadBits(unsigned n);
    std::uint32_t PeekBits(unsigned n);
    std::uint8_t ReadBit() { return static_cast<std::uint8_t>(ReadBits(1)); }
    void SkipBits(std::uint64_t n);
    void ByteAlign();

    // Exp-Golomb codes ue(v) and se(v).
    std::uint32_t ReadUE();
    std::int32_t ReadSE();

    // Bytes moved into the cache so far (runs ahead of what was consumed).
    std::uint64_t GetBytesFetched() const
    {
        return static_cast<std::uint64_t>(m_fetch - m_start);
    }
    // Bits consumed, measured on the buffer given to Init.
    std::uint64_t GetBitPosition() const;
    std::uint64_t GetRemainingBits() const { return m_remainingBits; }

    bool HasError() const { return m_error != 0; }
    std::uint32_t GetError() const { return m_error; }
    bool RemovesEmulationPrevention() const { return m_removeEmulationPrevention != 0; }

private:
    void Refill();
    void Fail()
    {
        m_error = 1;
        m_remainingBits = 0;
    }
    // A removed emulation-prevention byte leaves the count of bits to read.
    void DropRemoved(unsigned bits)
    {
        m_remainingBits -= bits < m_remainingBits ? bits : m_remainingBits;
    }
    // Counts the leading zero bits of an Exp-Golomb code; stops early once
    // more than `limit` zeros were seen.
    unsigned CountLeadingZeros(unsigned limit);
    // Appends `count` bits (right-aligned in value) below the bits in use.
    void Append(std::uint64_t value, unsigned count);

    const std::uint8_t* m_fetch = nullptr;
    const std::uint8_t* m_start = nullptr;
    const std::uint8_t* m_end = nullptr;
    std::uint64_t m_cache = 0;
    std::uint32_t m_window = 0;
    std::uint64_t m_bitsInCache = 0;
    std::uint32_t m_error = 0;
    std::uint64_t m_remainingBits = 0;
    std::uint8_t m_removeEmulationPrevention = 0;

    friend class ThrowingBitstreamReader;
};

// Record of a byte writer: the buffer, a pointer this module does not use,
// the write offset in bytes and the bits already written into the byte at
// that offset.
struct ByteWriter {
    std::uint8_t* buffer = nullptr;
    std::uint8_t* other = nullptr;
    std::uint64_t byteCount = 0;
    std::uint64_t bitCount = 0;
};

// Copies count bytes to the write offset and moves the offset past them. The
// caller provides a buffer large enough.
void AppendRawBytes(ByteWriter& writer, const std::uint8_t* source, std::uint64_t count);

}  // namespace SPL
