#pragma once

// Shared pieces of the program-stream tests: the fixtures, a CRC written
// from the polynomial's definition (bit by bit, no table), and hand-built
// program stream maps.

#include <cstdint>
#include <vector>

#include "spl/format_test_util.h"

namespace ps_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Vob()
{
    return spl_test::ReadFixture("ps/vob_mpeg2_mp2_ac3.vob");
}

// CRC-32/MPEG-2 straight from its definition.
inline std::uint32_t ReferenceCrc(const Bytes& b)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : b)
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 31) ^ ((byte >> bit) & 1)) != 0;
            crc <<= 1;
            if (top)
                crc ^= 0x04C11DB7;
        }
    return crc;
}

struct MapEntry {
    std::uint8_t stream_type;
    std::uint8_t stream_id;
    Bytes descriptors;
};

// A program stream map with the given program-stream descriptors and
// entries, its lengths and CRC_32 as ISO/IEC 13818-1 2.5.4 lays them out.
inline Bytes BuildMap(const Bytes& info, const std::vector<MapEntry>& entries)
{
    Bytes es;
    for (const MapEntry& e : entries) {
        es.push_back(e.stream_type);
        es.push_back(e.stream_id);
        spl_test::PutU16(es, static_cast<std::uint32_t>(e.descriptors.size()));
        es.insert(es.end(), e.descriptors.begin(), e.descriptors.end());
    }
    Bytes m = {0x00, 0x00, 0x01, 0xBC};
    spl_test::PutU16(m, static_cast<std::uint32_t>(10 + info.size() + es.size()));
    m.push_back(0x80 | 0x60 | 0x03);  // current_next 1, reserved, version 3
    m.push_back(0xFF);                // reserved, marker
    spl_test::PutU16(m, static_cast<std::uint32_t>(info.size()));
    m.insert(m.end(), info.begin(), info.end());
    spl_test::PutU16(m, static_cast<std::uint32_t>(es.size()));
    m.insert(m.end(), es.begin(), es.end());
    spl_test::PutU32(m, ReferenceCrc(m));
    return m;
}

// Rewrites the CRC_32 after a change of the bytes before it.
inline void FixCrc(Bytes& m)
{
    m.resize(m.size() - 4);
    spl_test::PutU32(m, ReferenceCrc(m));
}

}  // namespace ps_test
