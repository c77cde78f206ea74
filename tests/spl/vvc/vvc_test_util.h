#pragma once

// Helpers of the VVC record tests: a throwing reader over hand-written bits,
// and which of the reader's exceptions a parse threw.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "spl/framework/throwing_bitstream_reader.h"
#include "spl/vvc/vvc_builders.h"

namespace vvctest {

using Throwing = SPL::ThrowingBitstreamReader;

// A throwing reader over an exact heap copy of the bits written (the first
// `bytes` bytes, all by default).
class Bits {
public:
    explicit Bits(const RbspWriter& w, std::size_t bytes = ~std::size_t(0)) : m_buf(w.data(), bytes)
    {
        m_reader.Init(m_buf.data(), m_buf.size());
    }
    Throwing& reader() { return m_throwing; }
    std::uint64_t position() const { return m_reader.GetBitPosition(); }
    std::uint32_t next(unsigned n) { return m_throwing.ReadBits(n); }

private:
    ExactBuffer m_buf;
    SPL::BitstreamReader m_reader;
    Throwing m_throwing{&m_reader};
};

enum class Thrown { Nothing, Underflow, Corrupted };

inline Thrown Throws(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Throwing::Underflow&) {
        return Thrown::Underflow;
    } catch (const Throwing::CorruptedData&) {
        return Thrown::Corrupted;
    }
    return Thrown::Nothing;
}

}  // namespace vvctest
