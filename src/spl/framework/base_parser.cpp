#include "spl/framework/base_parser.h"

#include <algorithm>
#include <cstring>

namespace SPL {

namespace {

// Bytes equal to b from p on, at most n; eight at a time where it can.
std::uint64_t RunLength(const std::uint8_t* p, std::uint64_t n, std::uint8_t b)
{
    const std::uint64_t pattern = 0x0101010101010101ull * b;
    std::uint64_t i = 0;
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
        if (m_prefilterByte >= 0 && *p != m_prefilterByte) {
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
        if (m_secondByte >= 0 && p[1] != m_secondByte) {
            // Neither p nor, when the two bytes are equal, p + 1 begins a
            // start code. The last candidate (r == len) is left to the test
            // below, so that a failed scan stops where the byte scan does.
            const std::uint64_t step = p[1] == m_prefilterByte || m_secondByte != m_prefilterByte ? 1 : 2;
            const std::uint64_t n = std::min(step, r - len);
            p += n;
            r -= n;
            continue;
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
