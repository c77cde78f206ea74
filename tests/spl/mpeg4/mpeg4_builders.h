#pragma once

// Hand-built MPEG-4 Part 2 units: the syntax of a rectangular video object
// layer and of a video object plane, with the fields a test chooses.

#include <cstdint>
#include <vector>

#include "spl/bit_test_util.h"

namespace spl_test {

struct VolSpec {
    unsigned typeIndication = 1;
    unsigned shape = 0;
    unsigned resolution = 25;
    unsigned fixedRate = 0, fixedIncrement = 0;
    unsigned width = 352, height = 288;
    unsigned markerAfterWidth = 1;
    unsigned interlaced = 0;
    int vbvBitRate = -1;          // >= 0: vol_control_parameters with this VBV bit rate (400 bit/s units)
    int intraMatrixValues = -1;   // >= 0: quant_type 1 with a loaded intra matrix of this many values (last 0)
    unsigned verid = 0;           // 0: no object layer identifier (version 1)
    unsigned shapeExtension = 0;
};

// Bits needed for resolution - 1, at least 1.
inline unsigned IncrementBits(unsigned resolution)
{
    unsigned v = resolution > 0 ? resolution - 1 : 0, bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits < 1 ? 1 : bits;
}

inline std::vector<std::uint8_t> MakeVol(const VolSpec& s)
{
    BitWriter w;
    w.Put(0x00000120, 32).Put(0, 1).Put(s.typeIndication, 8);
    w.Put(s.verid ? 1 : 0, 1);
    if (s.verid)
        w.Put(s.verid, 4).Put(1, 3);
    w.Put(1, 4);  // aspect_ratio_info: square
    if (s.vbvBitRate >= 0) {
        w.Put(1, 1).Put(1, 2).Put(0, 1).Put(1, 1);
        const unsigned rate = static_cast<unsigned>(s.vbvBitRate);
        w.Put(rate >> 15, 15).Put(1, 1).Put(rate & 0x7FFF, 15).Put(1, 1);
        w.Put(100, 15).Put(1, 1).Put(0, 3).Put(50, 11).Put(1, 1).Put(0, 15).Put(1, 1);
    } else {
        w.Put(0, 1);
    }
    w.Put(s.shape, 2);
    if (s.shape == 3 && s.verid && s.verid != 1)
        w.Put(s.shapeExtension, 4);
    w.Put(1, 1).Put(s.resolution, 16).Put(1, 1).Put(s.fixedRate, 1);
    if (s.fixedRate)
        w.Put(s.fixedIncrement, IncrementBits(s.resolution));
    if (s.shape == 0) {
        w.Put(1, 1).Put(s.width, 13).Put(s.markerAfterWidth, 1).Put(s.height, 13).Put(1, 1);
    }
    w.Put(s.interlaced, 1).Put(1, 1);     // interlaced, obmc_disable
    w.Put(0, s.verid > 1 ? 2 : 1);        // sprite_enable
    if (s.verid > 1 && s.shape != 0)
        w.Put(1, 1);                      // sadct_disable
    w.Put(0, 1);                          // not_8_bit
    if (s.shape == 3)
        w.Put(0, 3);
    if (s.intraMatrixValues >= 0) {
        w.Put(1, 1).Put(1, 1);
        for (int i = 0; i < s.intraMatrixValues; ++i)
            w.Put(i + 1 == s.intraMatrixValues ? 0 : 16, 8);
        w.Put(0, 1);                      // load_nonintra_quant_mat
    } else {
        w.Put(0, 1);                      // quant_type
    }
    if (s.verid > 1)
        w.Put(0, 1);                      // quarter_sample
    w.Put(1, 1).Put(1, 1).Put(0, 1);      // complexity estimation off, resync off, no data partitioning
    if (s.verid > 1)
        w.Put(0, 1).Put(0, 1);            // newpred, reduced resolution
    w.Put(0, 1);                          // scalability
    return w.Align().bytes();
}

struct VopSpec {
    unsigned type = 0;
    unsigned increment = 0;
    unsigned resolution = 25;
    unsigned coded = 1;
};

inline std::vector<std::uint8_t> MakeVop(const VopSpec& s)
{
    BitWriter w;
    w.Put(0x000001B6, 32).Put(s.type, 2).Put(0, 1).Put(1, 1).Put(s.increment, IncrementBits(s.resolution));
    w.Put(1, 1).Put(s.coded, 1);
    if (s.coded) {
        if (s.type == 1)
            w.Put(0, 1);                  // vop_rounding_type
        w.Put(0, 3);                      // intra_dc_vlc_thr
    }
    w.Put(0, 5).Put(0xFF, 8);             // some macroblock bits
    return w.Align().bytes();
}

}  // namespace spl_test
