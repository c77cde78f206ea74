/*
 * Forwards reads to the wrapped reader and turns its error flag, tested after each access, into an
 * exception, so a value from a failed read never reaches the caller.
 */
#include "spl/framework/throwing_bitstream_reader.h"

namespace SPL {

std::uint32_t ThrowingBitstreamReader::ReadBits(unsigned n)
{
    const std::uint32_t value = m_reader->ReadBits(n);
    Check();
    return value;
}

std::uint8_t ThrowingBitstreamReader::ReadBitsMax(unsigned n, std::uint8_t max)
{
    const auto value = static_cast<std::uint8_t>(ReadBits(n));
    if (value > max)
        throw CorruptedData();
    return value;
}

std::uint32_t ThrowingBitstreamReader::ReadUE()
{
    const unsigned k = m_reader->CountLeadingZeros(32);
    Check();
    if (k > 32)
        throw CorruptedData();
    if (k == 0)
        return 0;
    const std::uint32_t info = ReadBits(k);
    // With k = 3 and info = 2 the result is 2 + 7 = 9; the modulo keeps the shift count below 32.
    return info + ((std::uint32_t(1) << (k % 32)) - 1);
}

std::int32_t ThrowingBitstreamReader::ReadSE(std::int32_t min, std::int32_t max)
{
    // Held in 64 bits so that the range test runs before the value is narrowed.
    const std::int64_t v = SignedExpGolomb(ReadUE());
    if (v < min || v > max)
        throw CorruptedData();
    return static_cast<std::int32_t>(v);
}

void ThrowingBitstreamReader::SkipBits(std::uint64_t n)
{
    m_reader->SkipBits(n);
    Check();
}

}  // namespace SPL
