#pragma once

#include <cstdint>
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

}  // namespace spl_test
