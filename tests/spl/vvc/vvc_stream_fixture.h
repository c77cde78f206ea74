#pragma once

// A hand-built VVC stream of eight pictures for the dispatch, detection and
// consumer tests: SPS and PPS, then each picture as a picture header and two
// intra slices, with one delimiter, one prefix SEI, one suffix SEI and one
// picture whose picture header sits in its only slice.

#include <cstdint>
#include <vector>

#include "spl/vvc/vvc_builders.h"

namespace vvctest {

// One unit of the fixture as built.
struct BuiltUnit {
    unsigned type;      // nal_unit_type
    int picture;        // the picture it belongs to, -1 for the parameter sets
    unsigned poc;       // ph_pic_order_cnt_lsb of its picture
    std::uint64_t offset;
    Bytes bytes;
};

inline Bytes BuildAud(unsigned irapOrGdr, unsigned picType, unsigned startCode = 4)
{
    RbspWriter w;
    w.u(1, irapOrGdr);
    w.u(3, picType);
    w.trailing();
    return Unit(20, w, 0, startCode);
}

// One SEI message of the given payload type and bytes.
inline Bytes BuildSeiUnit(unsigned nalType, unsigned payloadType, const Bytes& payload)
{
    RbspWriter w;
    w.u(8, payloadType);
    w.u(8, payload.size());
    w.bytes(payload);
    w.u(8, 0x80);
    return Unit(nalType, w);
}

struct StreamFixture {
    SpsSpec sps;
    PpsSpec pps;
    std::vector<BuiltUnit> units;
    Bytes data;

    void Add(unsigned type, int picture, unsigned poc, const Bytes& b)
    {
        units.push_back({type, picture, poc, data.size(), b});
        data.insert(data.end(), b.begin(), b.end());
    }
};

// POCs in decoding order: 0 (IDR), then 4 2 1 3 8 6 5 with trail slices.
inline StreamFixture EightPictures()
{
    StreamFixture f;
    f.Add(15, -1, 0, BuildSps(f.sps));
    f.Add(16, -1, 0, BuildPps(f.pps));
    const unsigned pocs[8] = {0, 4, 2, 1, 3, 8, 6, 5};
    for (int i = 0; i < 8; ++i) {
        PhSpec h;
        h.pocLsb = pocs[i];
        h.gdrOrIrap = i == 0 ? 1 : 0;
        h.interAllowed = 0;
        const unsigned sliceType = i == 0 ? 8 : 0;
        if (i == 0) {
            f.Add(20, i, pocs[i], BuildAud(1, 0));
            f.Add(23, i, pocs[i], BuildSeiUnit(23, 5, Bytes(17, 0x11)));
        }
        if (i == 3) {
            f.Add(sliceType, i, pocs[i], BuildSlice(&h, f.sps, f.pps, {}, sliceType));
            continue;
        }
        f.Add(19, i, pocs[i], BuildPictureHeader(h, f.sps, f.pps));
        f.Add(sliceType, i, pocs[i], BuildSlice(nullptr, f.sps, f.pps, {}, sliceType));
        f.Add(sliceType, i, pocs[i], BuildSlice(nullptr, f.sps, f.pps, {}, sliceType));
        if (i == 2)
            f.Add(24, i, pocs[i], BuildSeiUnit(24, 132, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    }
    return f;
}

}  // namespace vvctest
