#include "spl/framework/bitstream_reader.h"

#include <algorithm>
#include <cstring>

namespace SPL {

namespace {

constexpr std::uint32_t kEmptyWindow = 0xFFFFFFFFu;

}  // namespace

void BitstreamReader::Init(const std::uint8_t* data, std::uint64_t length)
{
    if (data == nullptr || length == 0) {
        // Nothing to read: every later read overruns. The old buffer is
        // forgotten so that no refill can touch it again.
        m_fetch = m_start = m_end = nullptr;
        m_cache = 0;
        m_bitsInCache = 0;
        m_remainingBits = 0;
        m_window = kEmptyWindow;
        return;
    }
    m_start = m_fetch = data;
    m_end = data + length;
    m_cache = 0;
    m_error = 0;
    m_remainingBits = 8 * length;
    m_window = kEmptyWindow;

    // Head bytes up to the first 4-byte aligned address, one at a time, so
    // that every later refill is an aligned word load.
    const auto misalign = reinterpret_cast<std::uintptr_t>(data) & 3u;
    const std::uint64_t head = std::min<std::uint64_t>(length, misalign ? 4 - misalign : 0);
    std::uint64_t headBits = 0;
    for (std::uint64_t i = 0; i < head; ++i) {
        m_window = (m_window << 8) | *m_fetch++;
        headBits = (headBits << 8) | data[i];
    }
    if (m_removeEmulationPrevention && head == 3 && (m_window & 0xFFFFFFu) == 0x000003u) {
        // 00 00 03 at the very start: keep the two zero bytes only.
        m_cache = 0;
        m_bitsInCache = 16;
        m_window = kEmptyWindow;
        DropRemoved(8);
    } else {
        m_cache = head ? headBits << (64 - 8 * head) : 0;
        m_bitsInCache = 8 * head;
    }
    Refill();
}

void BitstreamReader::Append(std::uint64_t value, unsigned count)
{
    m_cache |= value << (64 - m_bitsInCache - count);
    m_bitsInCache += count;
}

void BitstreamReader::Refill()
{
    while (m_bitsInCache <= 32 && m_fetch < m_end) {
        std::uint32_t w;
        const auto left = static_cast<std::uint64_t>(m_end - m_fetch);
        if (left >= 4) {
            std::uint8_t b[4];
            std::memcpy(b, m_fetch, 4);
            w = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                (std::uint32_t(b[2]) << 8) | b[3];
            m_fetch += 4;
        } else {
            // Short last word: real bytes at the top, zero below.
            w = 0;
            for (std::uint64_t i = 0; i < 4; ++i)
                w = (w << 8) | (i < left ? m_fetch[i] : 0u);
            m_fetch = m_end;
        }

        if (!m_removeEmulationPrevention) {
            m_window = w;
            Append(w, 32);
            continue;
        }

        const bool prevTwoZero = (m_window & 0xFFFFu) == 0;
        const bool prevOneZero = (m_window & 0xFFu) == 0;
        if (prevTwoZero && w == 0x03000003u) {
            // Both 03 go; the two zero bytes between them are already zero
            // in the cache.
            m_bitsInCache += 16;
            DropRemoved(16);
            m_window = kEmptyWindow;
        } else if (prevTwoZero && (w >> 24) == 0x03u) {
            Append(w & 0xFFFFFFu, 24);
            DropRemoved(8);
            m_window = w | 0xFF000000u;
        } else if (prevOneZero && (w >> 16) == 0x0003u) {
            Append(w & 0xFFFFu, 24);  // 00, then the two bytes after the 03
            DropRemoved(8);
            m_window = 0xFFFF0000u | (w & 0xFFFFu);
        } else if ((w >> 8) == 0x000003u) {
            Append(w & 0xFFu, 24);  // 00 00, then the last byte
            DropRemoved(8);
            m_window = 0xFFFFFF00u | (w & 0xFFu);
        } else if ((w & 0xFFFFFFu) == 0x000003u) {
            Append(w >> 8, 24);
            DropRemoved(8);
            m_window = kEmptyWindow;
        } else {
            m_window = w;
            Append(w, 32);
        }
    }
}

void BitstreamReader::SkipBits(std::uint64_t n)
{
    while (n > 0 && !m_error) {
        const unsigned step = static_cast<unsigned>(std::min<std::uint64_t>(n, 32));
        m_cache <<= step;
        m_bitsInCache -= std::min<std::uint64_t>(step, m_bitsInCache);
        if (m_remainingBits < step)
            Fail();
        else
            m_remainingBits -= step;
        Refill();
        n -= step;
    }
}

std::uint32_t BitstreamReader::PeekBits(unsigned n)
{
    if (m_remainingBits < n)
        Fail();
    if (m_error)
        return 1;
    if (n == 0)
        return 0;
    return static_cast<std::uint32_t>(m_cache >> (64 - n));
}

std::uint32_t BitstreamReader::ReadBits(unsigned n)
{
    const std::uint32_t value = PeekBits(n);
    SkipBits(n);
    return value;
}

void BitstreamReader::ByteAlign()
{
    SkipBits(m_bitsInCache % 8);
}

unsigned BitstreamReader::CountLeadingZeros(unsigned limit)
{
    unsigned zeros = 0;
    while (zeros <= limit) {
        if (ReadBits(1) != 0)  // a 1 bit, or a failed read (which reads as 1)
            break;
        ++zeros;
    }
    return zeros;
}

std::uint32_t BitstreamReader::ReadUE()
{
    const unsigned k = CountLeadingZeros(31);
    if (k == 0)
        return 0;
    if (k > 31) {
        // No ue(v) code has more than 31 leading zeros: corrupt data.
        Fail();
        return 0;
    }
    return ReadBits(k) + ((std::uint32_t(1) << k) - 1);
}

std::int32_t BitstreamReader::ReadSE()
{
    return static_cast<std::int32_t>(SignedExpGolomb(ReadUE()));
}

std::uint64_t BitstreamReader::GetBitPosition() const
{
    return GetBytesFetched() * 8 - std::min(m_bitsInCache, m_remainingBits);
}

void AppendRawBytes(ByteWriter& writer, const std::uint8_t* source, std::uint64_t count)
{
    if (count != 0)
        std::memcpy(writer.buffer + writer.byteCount, source, count);
    writer.byteCount += count;
    writer.bitCount = 0;
}

}  // namespace SPL
