#pragma once

// Test-only writer of NAL units for the H.264, HEVC and VVC tests: syntax
// elements (u(n), ue(v), se(v), flags, byte alignment, rbsp_trailing_bits)
// into an RBSP, emulation-prevention insertion, start codes, and a whole
// NAL unit built from a list of fields in the order of the standard's
// syntax table. What the tests expect of such units is worked out by hand.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "spl/bit_test_util.h"  // Concat

namespace spl_test {

using Bytes = std::vector<std::uint8_t>;

class RbspWriter {
public:
    // u(n): n bits of v, most significant first.
    RbspWriter& u(unsigned n, std::uint64_t v)
    {
        for (unsigned i = n; i-- > 0;)
            bit((v >> i) & 1);
        return *this;
    }
    // ue(v): leading zeros, then v + 1 in binary.
    RbspWriter& ue(std::uint64_t v)
    {
        const std::uint64_t code = v + 1;
        unsigned len = 0;
        while ((code >> len) > 1)
            ++len;
        u(len, 0);
        return u(len + 1, code);
    }
    // se(v): 0, 1, -1, 2, -2 ... as code numbers 0, 1, 2, 3, 4 ...
    RbspWriter& se(std::int64_t v) { return ue(v > 0 ? std::uint64_t(2 * v - 1) : std::uint64_t(-2 * v)); }
    RbspWriter& flag(bool b) { return u(1, b ? 1 : 0); }
    // Zero bits up to the next byte boundary (nothing when aligned).
    RbspWriter& align()
    {
        while (m_bits % 8)
            bit(0);
        return *this;
    }
    // rbsp_trailing_bits: a one bit, then zero bits to the byte boundary.
    RbspWriter& trailing()
    {
        bit(1);
        return align();
    }
    RbspWriter& bytes(const Bytes& b)
    {
        for (auto x : b)
            u(8, x);
        return *this;
    }
    std::uint64_t bitCount() const { return m_bits; }
    // The bytes written; a last partial byte is padded with zero bits.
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

// Inserts an emulation-prevention byte 03 before every byte 00..03 that
// follows two zero bytes of the escaped output.
inline Bytes EscapeRbsp(const Bytes& rbsp)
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

// 00 00 01 (length 3) or 00 00 00 01 (length 4).
inline Bytes StartCode(unsigned length = 4)
{
    Bytes out(length - 1, 0);
    out.push_back(1);
    return out;
}

// Start code, NAL unit header bytes, escaped RBSP.
inline Bytes FrameNal(const Bytes& header, const Bytes& rbsp, unsigned startCodeLength = 4)
{
    Bytes out = StartCode(startCodeLength);
    out.insert(out.end(), header.begin(), header.end());
    const Bytes esc = EscapeRbsp(rbsp);
    out.insert(out.end(), esc.begin(), esc.end());
    return out;
}

// One syntax element of a field list.
struct Field {
    enum class Kind { U, UE, SE, Align };
    Kind kind;
    unsigned bits;
    std::int64_t value;
};
inline Field U(unsigned bits, std::uint64_t v) { return {Field::Kind::U, bits, static_cast<std::int64_t>(v)}; }
inline Field UE(std::uint64_t v) { return {Field::Kind::UE, 0, static_cast<std::int64_t>(v)}; }
inline Field SE(std::int64_t v) { return {Field::Kind::SE, 0, v}; }
inline Field Align() { return {Field::Kind::Align, 0, 0}; }

inline RbspWriter& WriteFields(RbspWriter& w, const std::vector<Field>& fields)
{
    for (const Field& f : fields) {
        switch (f.kind) {
        case Field::Kind::U: w.u(f.bits, static_cast<std::uint64_t>(f.value)); break;
        case Field::Kind::UE: w.ue(static_cast<std::uint64_t>(f.value)); break;
        case Field::Kind::SE: w.se(f.value); break;
        case Field::Kind::Align: w.align(); break;
        }
    }
    return w;
}

// A NAL unit from its header bytes and the fields of its RBSP, in order;
// rbsp_trailing_bits follow the fields.
inline Bytes NalFromFields(const Bytes& header, const std::vector<Field>& fields,
                           unsigned startCodeLength = 4)
{
    RbspWriter w;
    WriteFields(w, fields).trailing();
    return FrameNal(header, w.data(), startCodeLength);
}

}  // namespace spl_test
