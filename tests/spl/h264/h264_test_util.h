#pragma once

// Helpers for the H.264 tests: a bit writer that builds RBSPs from syntax
// elements, NAL unit framing with emulation prevention, and fixture access.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spl/nal_bit_writer.h"

namespace h264test {

using Bytes = spl_test::Bytes;

using BitWriter = spl_test::RbspWriter;

// Inserts emulation-prevention bytes into an RBSP.
inline Bytes Escape(const Bytes& rbsp) { return spl_test::EscapeRbsp(rbsp); }

// Start code, NAL unit header byte, escaped RBSP.
inline Bytes Nal(unsigned type, unsigned refIdc, const Bytes& rbsp, unsigned startCode = 4)
{
    return spl_test::FrameNal({static_cast<std::uint8_t>((refIdc << 5) | type)}, rbsp, startCode);
}

using spl_test::Concat;

inline Bytes LoadFixture(const std::string& name)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/h264/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A NAL unit of a byte stream: offset of its start code and its length up to
// the next start code (or the end).
struct UnitSpan {
    std::size_t offset;
    std::size_t size;
    unsigned type;
};

// Independent start-code scan of a whole stream (three-byte start codes; a
// leading zero byte belongs to the four-byte form).
inline std::vector<UnitSpan> SplitUnits(const Bytes& s)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 <= s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i > 0 && s[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    }
    std::vector<UnitSpan> out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        const std::size_t hdr = s[starts[k] + 2] == 1 ? starts[k] + 3 : starts[k] + 4;
        out.push_back({starts[k], end - starts[k], unsigned(s[hdr] & 0x1F)});
    }
    return out;
}

// Copy of the units of one type, in stream order.
inline std::vector<Bytes> UnitsOfType(const Bytes& s, unsigned type)
{
    std::vector<Bytes> out;
    for (const auto& u : SplitUnits(s))
        if (u.type == type)
            out.emplace_back(s.begin() + u.offset, s.begin() + u.offset + u.size);
    return out;
}

}  // namespace h264test
