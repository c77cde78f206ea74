#pragma once

// Helpers for the H.264 tests: a bit writer that builds RBSPs from syntax
// elements, NAL unit framing with emulation prevention, and fixture access.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace h264test {

using Bytes = std::vector<std::uint8_t>;

class BitWriter {
public:
    BitWriter& u(unsigned n, std::uint64_t v)
    {
        for (unsigned i = n; i-- > 0;)
            bit((v >> i) & 1);
        return *this;
    }
    BitWriter& ue(std::uint64_t v)
    {
        const std::uint64_t code = v + 1;
        unsigned len = 0;
        while ((code >> len) > 1)
            ++len;
        u(len, 0);
        return u(len + 1, code);
    }
    BitWriter& se(std::int64_t v) { return ue(v > 0 ? std::uint64_t(2 * v - 1) : std::uint64_t(-2 * v)); }
    BitWriter& flag(bool b) { return u(1, b ? 1 : 0); }
    // rbsp_trailing_bits
    BitWriter& trailing()
    {
        bit(1);
        while (m_bits % 8)
            bit(0);
        return *this;
    }
    BitWriter& bytes(const Bytes& b)
    {
        for (auto x : b)
            u(8, x);
        return *this;
    }
    Bytes data() const
    {
        Bytes out = m_bytes;
        if (m_bits % 8)
            out.push_back(static_cast<std::uint8_t>(m_cur << (8 - m_bits % 8)));
        return out;
    }

private:
    void bit(unsigned b)
    {
        m_cur = static_cast<std::uint8_t>((m_cur << 1) | b);
        if (++m_bits % 8 == 0) {
            m_bytes.push_back(m_cur);
            m_cur = 0;
        }
    }
    Bytes m_bytes;
    std::uint8_t m_cur = 0;
    std::uint64_t m_bits = 0;
};

// Inserts emulation-prevention bytes into an RBSP.
inline Bytes Escape(const Bytes& rbsp)
{
    Bytes out;
    int zeros = 0;
    for (auto b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// Start code, NAL unit header byte, escaped RBSP.
inline Bytes Nal(unsigned type, unsigned refIdc, const Bytes& rbsp, unsigned startCode = 4)
{
    Bytes out(startCode - 1, 0);
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>((refIdc << 5) | type));
    const Bytes esc = Escape(rbsp);
    out.insert(out.end(), esc.begin(), esc.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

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
