#include "spl/framework/base_parser.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SPL {

namespace {

#if defined(__SSE2__)
// Steps i by sixteen while i + 16 <= n and mask(p + i), a 16-bit mask of
// the positions sought, is empty; true with i at the first position sought.
template <class Mask>
bool Sweep16(const std::uint8_t* p, std::uint64_t n, std::uint64_t& i, Mask mask)
{
    for (; i + 16 <= n; i += 16) {
        if (const unsigned m = mask(p + i); m != 0) {
            i += static_cast<std::uint64_t>(__builtin_ctz(m));
            return true;
        }
    }
    return false;
}

__m128i Load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

unsigned Mask16(__m128i equal) { return static_cast<unsigned>(_mm_movemask_epi8(equal)); }
#endif

// Bytes equal to b from p on, at most n; 64, 16 or 8 at a time where it
// can.
std::uint64_t RunLength(const std::uint8_t* p, std::uint64_t n, std::uint8_t b)
{
    std::uint64_t i = 0;
#if defined(__SSE2__)
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    // Long runs (padding of hundreds of kilobytes) go 64 bytes a step.
    while (i + 64 <= n) {
        const std::uint8_t* q = p + i;
        const __m128i same =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(Load16(q), vb), _mm_cmpeq_epi8(Load16(q + 16), vb)),
                          _mm_and_si128(_mm_cmpeq_epi8(Load16(q + 32), vb), _mm_cmpeq_epi8(Load16(q + 48), vb)));
        if (Mask16(same) != 0xFFFFu)
            break;
        i += 64;
    }
    if (Sweep16(p, n, i, [vb](const std::uint8_t* q) { return ~Mask16(_mm_cmpeq_epi8(Load16(q), vb)) & 0xFFFFu; }))
        return i;
#endif
    const std::uint64_t pattern = 0x0101010101010101ull * b;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (w != pattern)
            break;
        i += 8;
    }
    while (i < n && p[i] == b)
        ++i;
    return i;
}

// The first i below n with p[i] == a and p[i + 1] == b, or n; reads p[0]
// to p[n]. Sixteen positions at a time where it can: in coded data a lone
// first byte comes every few dozen bytes, a pair of them seldom.
std::uint64_t FindPair(const std::uint8_t* p, std::uint64_t n, std::uint8_t a, std::uint8_t b)
{
    std::uint64_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    if (Sweep16(p, n, i, [va, vb](const std::uint8_t* q) {
            return Mask16(_mm_and_si128(_mm_cmpeq_epi8(Load16(q), va), _mm_cmpeq_epi8(Load16(q + 1), vb)));
        }))
        return i;
#endif
    for (; i < n; ++i) {
        if (p[i] == a && p[i + 1] == b)
            return i;
    }
    return n;
}

}  // namespace

void BaseParserSimple::SetBuffer(const std::uint8_t* data, std::uint64_t length)
{
    m_buffer = data;
    m_length = length;
    m_position = 0;
    m_found = 0;
}

void BaseParserSimple::Reset()
{
    SetBuffer(nullptr, 0);
}

const std::uint8_t* BaseParserSimple::FindNext()
{
    const std::uint64_t len = m_startCodeLength;
    const std::uint8_t* p = m_buffer + m_position;
    std::uint64_t r = m_position < m_length ? m_length - m_position : 0;
    while (r > len) {
        if (m_secondByte >= 0 && (p[0] != m_prefilterByte || p[1] != m_secondByte)) {
            // Candidates are p .. p + (r - len), the last tested below; a
            // position whose two first bytes differ from the two prefilter
            // bytes fails as the tests below would fail it.
            const std::uint64_t at = FindPair(p, r - len, static_cast<std::uint8_t>(m_prefilterByte),
                                              static_cast<std::uint8_t>(m_secondByte));
            p += at;
            r -= at;
            if (r == len)
                break;
        } else if (m_prefilterByte >= 0 && *p != m_prefilterByte) {
            // Candidates are p .. p + (r - len); the last is tested below.
            const void* hit = std::memchr(p, m_prefilterByte, static_cast<std::size_t>(r - len));
            if (hit == nullptr) {
                p += r - len;
                r = len;
                break;
            }
            r -= static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - p);
            p = static_cast<const std::uint8_t*>(hit);
        }
        if (m_largestThirdByte >= 0 && p[2] > m_largestThirdByte) {
            // p fails; p + 1 and p + 2 would need p[2] to equal the first
            // byte, which is at most the largest third byte.
            const std::uint64_t n = std::min<std::uint64_t>(3, r - len);
            p += n;
            r -= n;
            continue;
        }
        if (IsStartCode(p))
            break;
        if (m_prefilterByte >= 0 && p[len - 1] == m_prefilterByte) {
            // Inside a run of the prefilter byte (zero padding) every
            // candidate whose start-code window lies in the run sees the
            // bytes that p saw, and fails as p did.
            const std::uint64_t run = RunLength(p, r, static_cast<std::uint8_t>(m_prefilterByte));
            if (run > len) {
                const std::uint64_t n = std::min(run - len + 1, r - len);
                p += n;
                r -= n;
                continue;
            }
        }
        ++p;
        --r;
    }
    if (r >= len && r > 0 && IsStartCode(p)) {
        m_found = 1;
        m_position = static_cast<std::uint64_t>(p - m_buffer) + len;
        return p;
    }
    m_position = m_length - r;
    m_found = 0;
    return nullptr;
}

std::uint64_t BaseParserSimple::GetBytesFromUnit() const
{
    const std::uint64_t from = m_found ? m_position - m_startCodeLength : m_position;
    return m_length - from;
}

std::uint64_t BaseParserSimple::Skip(std::uint64_t n)
{
    if (m_found)
        m_position -= m_startCodeLength;
    const std::uint64_t r = m_length - m_position;
    m_position += std::min(n, r);
    m_found = 0;
    return r;
}

void BaseParserSimple::GetCurrentUnit(ParserUnit& out) const
{
    const std::uint64_t size = GetCurrentUnitSize();
    out.pointer = m_buffer + (m_length - size);
    out.length = size;
}

}  // namespace SPL
