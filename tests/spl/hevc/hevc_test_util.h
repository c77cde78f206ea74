#pragma once

// Helpers shared by the HEVC tests: the outcome of a header parse, and
// parsing a hand-built unit from an exactly sized heap copy, so that a read
// past its end is reported by AddressSanitizer.

#include <cstdint>
#include <memory>
#include <ostream>

#include "spl/framework/base_header.h"
#include "spl/hevc/hevc_builders.h"

namespace hevctest {

enum class Outcome { Valid, NeedMoreData, InvalidSkip, Other };

inline std::ostream& operator<<(std::ostream& os, Outcome o)
{
    const char* names[] = {"Valid", "NeedMoreData", "InvalidSkip", "Other"};
    return os << names[static_cast<int>(o)];
}

inline Outcome OutcomeOf(const SPL::BaseHeaderSimple& h)
{
    const int set = int(h.IsValid()) + int(h.NeedsMoreData()) + int(h.IsInvalid());
    if (set != 1)
        return Outcome::Other;
    if (h.IsValid())
        return Outcome::Valid;
    if (h.NeedsMoreData())
        return Outcome::NeedMoreData;
    return h.ShouldSkip() ? Outcome::InvalidSkip : Outcome::Other;
}

// An exact copy of bytes on the heap.
class ExactBuffer {
public:
    explicit ExactBuffer(const Bytes& b, std::size_t size = ~std::size_t(0))
        : m_size(size < b.size() ? size : b.size()), m_data(new std::uint8_t[m_size ? m_size : 1])
    {
        for (std::size_t i = 0; i < m_size; ++i)
            m_data[i] = b[i];
    }
    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_data;
};

// Parses the first `size` bytes of unit (all by default) into h.
template <typename H>
Outcome Parse(H& h, const Bytes& unit, std::size_t size = ~std::size_t(0))
{
    ExactBuffer buf(unit, size);
    h.ParseBytes(buf.data(), buf.size());
    return OutcomeOf(h);
}

}  // namespace hevctest
