#pragma once

// Hand-built AC-3 and E-AC-3 frames: the syncinfo and bsi fields a test
// chooses, zero bytes up to the frame size.

#include <cstdint>
#include <utility>
#include <vector>

#include "spl/ac3/ac3_frame_size_table.h"
#include "spl/bit_test_util.h"

namespace spl_test {

struct AC3Spec {
    unsigned fscod = 0, frmsizecod = 28, bsid = 8, bsmod = 0, acmod = 2, lfeon = 0;
};

// An AC-3 sync frame of the size its code gives: syncinfo, bsi, zero audio.
inline std::vector<std::uint8_t> MakeAC3(const AC3Spec& s)
{
    BitWriter w;
    w.Put(0x0B77, 16).Put(0, 16).Put(s.fscod, 2).Put(s.frmsizecod, 6).Put(s.bsid, 5);
    w.Put(s.bsmod, 3).Put(s.acmod, 3);
    if ((s.acmod & 1) && s.acmod != 1)
        w.Put(0, 2);
    if (s.acmod & 4)
        w.Put(0, 2);
    if (s.acmod == 2)
        w.Put(0, 2);
    w.Put(s.lfeon, 1).Put(27, 5).Put(0, 1).Put(0, 1).Put(0, 2).Align();
    std::vector<std::uint8_t> b = w.bytes();
    std::size_t size = 64;
    if (s.fscod < 3 && s.frmsizecod < 38)
        size = SPL_AC3::kAC3FrameSizeTable[s.frmsizecod].words[s.fscod] * 2u;
    b.resize(size, 0);
    return b;
}

struct EAC3Spec {
    unsigned strmtyp = 0, substreamid = 0, frmsiz = 383, fscod = 0, fscod2 = 0, numblkscod = 3;
    unsigned acmod = 2, lfeon = 0, bsid = 16;
    int chanmap = -1;      // dependent substreams: -1 without a custom channel map
    int mixdeflen = -1;    // >= 0: mixing metadata with mixdef 3 of this length
};

// An E-AC-3 frame of (frmsiz + 1) words: syncinfo, bsi, zero audio.
inline std::vector<std::uint8_t> MakeEAC3(const EAC3Spec& s)
{
    BitWriter w;
    w.Put(0x0B77, 16).Put(s.strmtyp, 2).Put(s.substreamid, 3).Put(s.frmsiz, 11).Put(s.fscod, 2);
    w.Put(s.fscod == 3 ? s.fscod2 : s.numblkscod, 2);
    w.Put(s.acmod, 3).Put(s.lfeon, 1).Put(s.bsid, 5).Put(27, 5).Put(0, 1);
    if (s.acmod == 0)
        w.Put(27, 5).Put(0, 1);
    if (s.strmtyp == 1) {
        w.Put(s.chanmap >= 0 ? 1 : 0, 1);
        if (s.chanmap >= 0)
            w.Put(static_cast<unsigned>(s.chanmap), 16);
    }
    if (s.mixdeflen >= 0) {
        w.Put(1, 1);  // mixmdate
        if (s.acmod > 2)
            w.Put(0, 2);
        if ((s.acmod & 1) && s.acmod > 2)
            w.Put(0, 6);
        if (s.acmod & 4)
            w.Put(0, 6);
        if (s.lfeon)
            w.Put(0, 1);
        if (s.strmtyp == 0) {
            w.Put(0, 1);  // pgmscle
            if (s.acmod == 0)
                w.Put(0, 1);
            w.Put(0, 1).Put(3, 2).Put(static_cast<unsigned>(s.mixdeflen), 5);
            for (int i = 0; i < (s.mixdeflen + 2) * 8; ++i)
                w.Put(1, 1);  // mixdata: ones, so that a cut copy cannot look like the end
            if (s.acmod < 2) {
                w.Put(0, 1);
                if (s.acmod == 0)
                    w.Put(0, 1);
            }
            w.Put(0, 1);  // frmmixcfginfoe
        }
    } else {
        w.Put(0, 1);
    }
    w.Put(0, 1).Align();  // infomdate
    std::vector<std::uint8_t> b = w.bytes();
    b.resize((s.frmsiz + 1) * 2, 0);
    return b;
}

inline std::vector<std::uint8_t> Swapped(std::vector<std::uint8_t> b)
{
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        std::swap(b[i], b[i + 1]);
    return b;
}

}  // namespace spl_test
