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
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bit_test_util.h"
#include "spl/framework/parser_processor.h"

namespace spl_test {

inline std::vector<std::uint8_t> ReadFixture(const std::string& relative)
{
    const std::string path = std::string(QD_TEST_DATA_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds data to the processor in chunks of `chunk` bytes: each call sees the
// bytes not yet consumed plus the new chunk. Ends when all data were given
// and the last call consumed nothing more. Returns the bytes consumed.
// With exactCopies every call gets a heap copy of just the bytes handed
// over, so that a read past them is reported by AddressSanitizer.
template <typename Processor>
std::uint64_t FeedInChunks(Processor& processor, const std::vector<std::uint8_t>& data,
                           std::size_t chunk, bool exactCopies = false)
{
    std::uint64_t start = 0;  // first byte not yet consumed
    std::uint64_t end = 0;    // bytes handed over so far
    for (;;) {
        const bool more = end < data.size();
        if (more)
            end = std::min<std::uint64_t>(data.size(), end + chunk);
        if (exactCopies) {
            const std::vector<std::uint8_t> window(data.begin() + std::ptrdiff_t(start),
                                                   data.begin() + std::ptrdiff_t(end));
            std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[window.size() + 1]);
            std::copy(window.begin(), window.end(), copy.get());
            processor.Process(start, copy.get(), window.size(), 0);
        } else {
            processor.Process(start, data.data() + start, end - start, 0);
        }
        const std::uint64_t consumed = processor.GetConsumedBytes();
        EXPECT_LE(consumed, end - start);
        start += consumed;
        if (!more && (consumed == 0 || start == end))
            break;
    }
    return start;
}

}  // namespace spl_test
