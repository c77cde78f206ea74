#pragma once

// Helpers for the format tests: reading fixtures, writing bit fields, and
// feeding a stream to a processor in chunks the way an input ring buffer
// does (the caller drops exactly the consumed bytes and presents the rest
// again with the next chunk).

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/framework/parser_processor.h"

namespace spl_test {

inline std::vector<std::uint8_t> ReadFixture(const std::string& relative)
{
    const std::string path = std::string(QD_TEST_DATA_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Most-significant-bit-first writer for hand-built units.
class BitWriter {
public:
    BitWriter& Put(std::uint64_t value, unsigned bits)
    {
        for (unsigned i = bits; i-- > 0;) {
            if (m_bit % 8 == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() |= std::uint8_t(0x80u >> (m_bit % 8));
            ++m_bit;
        }
        return *this;
    }
    BitWriter& Bytes(std::initializer_list<std::uint8_t> bytes)
    {
        for (auto b : bytes)
            Put(b, 8);
        return *this;
    }
    // Pads with zero bits to the next byte boundary.
    BitWriter& Align()
    {
        m_bit = (m_bit + 7) / 8 * 8;
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bit = 0;
};

inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds data to the processor in chunks of `chunk` bytes: each call sees the
// bytes not yet consumed plus the new chunk. Ends when all data were given
// and the last call consumed nothing more. Returns the bytes consumed.
template <typename Processor>
std::uint64_t FeedInChunks(Processor& processor, const std::vector<std::uint8_t>& data,
                           std::size_t chunk)
{
    std::uint64_t start = 0;  // first byte not yet consumed
    std::uint64_t end = 0;    // bytes handed over so far
    for (;;) {
        const bool more = end < data.size();
        if (more)
            end = std::min<std::uint64_t>(data.size(), end + chunk);
        processor.Process(start, data.data() + start, end - start, 0);
        const std::uint64_t consumed = processor.GetConsumedBytes();
        EXPECT_LE(consumed, end - start);
        start += consumed;
        if (!more && (consumed == 0 || start == end))
            break;
    }
    return start;
}

}  // namespace spl_test
