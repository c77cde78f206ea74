#pragma once

// How a header parse ended, read from the five status bytes, and parsing a
// hand-built unit from an exactly sized heap copy, so that a read past its
// end is reported by AddressSanitizer. Shared by the NAL unit format tests.

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "spl/framework/base_header.h"

namespace spl_test {

enum class HeaderOutcome { Valid, NeedMoreData, InvalidSkip, Other };

inline std::ostream& operator<<(std::ostream& os, HeaderOutcome o)
{
    const char* names[] = {"Valid", "NeedMoreData", "InvalidSkip", "Other"};
    return os << names[static_cast<int>(o)];
}

// Exactly one of valid, need-more-data and invalid must be set; invalid
// must come with skip.
inline HeaderOutcome OutcomeOf(const SPL::BaseHeaderSimple& h)
{
    const int set = int(h.IsValid()) + int(h.NeedsMoreData()) + int(h.IsInvalid());
    if (set != 1)
        return HeaderOutcome::Other;
    if (h.IsValid())
        return HeaderOutcome::Valid;
    if (h.NeedsMoreData())
        return HeaderOutcome::NeedMoreData;
    return h.ShouldSkip() ? HeaderOutcome::InvalidSkip : HeaderOutcome::Other;
}

// An exact copy of the first `size` bytes of b (all by default) on the heap.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::vector<std::uint8_t>& b, std::size_t size = ~std::size_t(0))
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

// ParseBytes over the first `size` bytes of unit (all by default).
template <typename H>
HeaderOutcome ParseExact(H& h, const std::vector<std::uint8_t>& unit, std::size_t size = ~std::size_t(0))
{
    ExactBuffer buf(unit, size);
    h.ParseBytes(buf.data(), static_cast<std::uint32_t>(buf.size()));
    return OutcomeOf(h);
}

}  // namespace spl_test
