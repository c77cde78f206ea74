#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace spl_test {

// Packs a string of '0'/'1' (other characters ignored) into bytes, most
// significant bit first; the last byte is padded with `pad` bits.
inline std::vector<std::uint8_t> Bits(const std::string& text, bool pad = false)
{
    std::vector<std::uint8_t> out;
    unsigned n = 0;
    for (char ch : text) {
        if (ch != '0' && ch != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (ch == '1')
            out.back() |= std::uint8_t(0x80u >> (n % 8));
        ++n;
    }
    if (pad && n % 8)
        out.back() |= std::uint8_t((1u << (8 - n % 8)) - 1);
    return out;
}

// A buffer whose data start `misalign` bytes past a 4-byte aligned address,
// so that word boundaries of the reader fall at chosen offsets.
class AlignedCopy {
public:
    AlignedCopy(const std::vector<std::uint8_t>& bytes, unsigned misalign)
        : m_storage((bytes.size() + 16) / 4 + 2)
    {
        auto* base = reinterpret_cast<std::uint8_t*>(m_storage.data());
        m_data = base + misalign;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            m_data[i] = bytes[i];
    }
    const std::uint8_t* data() const { return m_data; }

private:
    std::vector<std::uint32_t> m_storage;
    std::uint8_t* m_data;
};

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

// The parts, one after the other.
inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// n copies of a frame, back to back.
inline std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& frame, int n)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

}  // namespace spl_test
