// Test helpers: write a KLV object into a buffer of its measured size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/base_stream.h"
#include "mxf/klv/klv_object.h"

namespace mxftest {

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Of(const uint8_t* p, size_t n)
{
    return Bytes(p, p + n);
}

inline Bytes Slice(const Bytes& b, size_t from, size_t n)
{
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

// Measures the object, writes it into a buffer of exactly that many bytes
// and checks that the write filled the buffer.
inline Bytes WriteMeasured(CKLVObject& object)
{
    const uint64_t total = object.CalcTotalLength(true);
    CBaseStream stream;
    EXPECT_EQ(stream.AllocateWriteBuffer(total), 0);
    EXPECT_GE(object.Write(&stream), 0);
    EXPECT_EQ(stream.GetWritePosition(), total);
    OwnedBytes out = stream.DetachBuffer();
    return Bytes(out.get(), out.get() + total);
}

// A record with the common frame-wrapped layout: KAG 512, picture grid 2048,
// sound, ANC and VBI grids 512.
inline mxf_layout_settings GridSettings(uint32_t profile = 1)
{
    mxf_layout_settings s;
    s.profile_index = profile;
    s.kag = 512;
    s.picture_item_grid = 2048;
    s.sound_item_grid = 512;
    s.anc_item_grid = 512;
    s.vbi_item_grid = 512;
    return s;
}

inline const uint8_t kFillKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02,
                                     0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};

}  // namespace mxftest
