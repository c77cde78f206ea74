#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/bit_test_util.h"  // Concat

namespace spl_test {

enum class Outcome { Valid, NeedMoreData, Invalid };

// How a header parse over the first `length` bytes of b ended; an invalid
// outcome must also ask for the unit to be skipped.
template <typename Header>
Outcome ParseOutcome(Header& header, const std::vector<std::uint8_t>& b, std::size_t length)
{
    const bool ok = header.Parse(b.data(), length);
    EXPECT_EQ(ok, header.IsValid());
    if (header.IsValid())
        return Outcome::Valid;
    if (header.NeedsMoreData())
        return Outcome::NeedMoreData;
    EXPECT_TRUE(header.IsInvalid());
    EXPECT_TRUE(header.ShouldSkip());
    return Outcome::Invalid;
}

// Bytes of a fixture file below tests/data.
inline std::vector<std::uint8_t> ReadFixture(const std::string& relative)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Feeds a whole stream to a processor the way a parser manager does: the
// bytes not yet consumed plus the next chunk of `chunk` bytes, then drop
// exactly what the processor reports as consumed. Every call gets an exactly
// sized heap copy, so the sanitizer sees any read past the window.
template <typename Processor>
void FeedInChunks(Processor& processor, const std::vector<std::uint8_t>& stream, std::size_t chunk)
{
    std::vector<std::uint8_t> pending;
    std::uint64_t pendingPosition = 0;
    for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - offset);
        pending.insert(pending.end(), stream.begin() + static_cast<std::ptrdiff_t>(offset),
                       stream.begin() + static_cast<std::ptrdiff_t>(offset + n));
        std::unique_ptr<std::uint8_t[]> window(new std::uint8_t[pending.size()]);
        std::memcpy(window.get(), pending.data(), pending.size());
        processor.Process(pendingPosition, window.get(), pending.size(), 0);
        const std::uint64_t consumed = processor.GetConsumedBytes();
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
        pendingPosition += consumed;
    }
}

inline void PutU16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    PutU16(b, v >> 16);
    PutU16(b, v & 0xFFFF);
}

}  // namespace spl_test
