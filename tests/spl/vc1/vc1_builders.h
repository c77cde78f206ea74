#pragma once

// Test-only writers of VC-1 units, field by field in the order of the
// syntax of SMPTE 421M: the advanced-profile sequence header, the
// simple/main STRUCT_C behind a sequence start code, the entry-point header
// and the start of a frame header. No Debian encoder writes VC-1, so the
// tests build their streams from these; what they expect of the units is
// worked out by hand from the field values.

#include <cstdint>
#include <vector>

#include "spl/bit_test_util.h"

namespace vc1_test {

using Bytes = std::vector<std::uint8_t>;

struct Bucket {
    std::uint16_t rate;
    std::uint16_t buffer;
};

// Advanced-profile sequence header (1920x1080 coded, level 2, 4:2:0).
struct Seq {
    std::uint8_t profile = 3;
    std::uint8_t level = 2;
    std::uint8_t colordiff = 1;
    std::uint8_t frmrtq = 0;
    std::uint8_t bitrtq = 0;
    std::uint8_t postprocflag = 0;
    std::uint16_t max_coded_width = 959;   // 1920 / 2 - 1
    std::uint16_t max_coded_height = 539;  // 1080 / 2 - 1
    std::uint8_t pulldown = 0;
    std::uint8_t interlace = 0;
    std::uint8_t tfcntrflag = 0;
    std::uint8_t finterpflag = 0;
    std::uint8_t psf = 0;
    bool display_ext = false;
    std::uint16_t disp_horiz = 1919;
    std::uint16_t disp_vert = 1079;
    bool aspect_flag = false;
    std::uint8_t aspect = 1;
    std::uint8_t aspect_horiz = 0;  // with aspect 15
    std::uint8_t aspect_vert = 0;
    bool framerate_flag = false;
    bool framerate_ind = false;
    std::uint8_t framerate_nr = 2;  // 25000
    std::uint8_t framerate_dr = 1;  // 1000
    std::uint16_t framerate_exp = 0;
    bool color_flag = false;
    std::uint8_t color_prim = 1;
    std::uint8_t transfer_char = 1;
    std::uint8_t matrix_coef = 1;
    bool hrd = false;
    std::uint8_t bit_rate_exponent = 0;
    std::uint8_t buffer_size_exponent = 0;
    std::vector<Bucket> buckets;
};

// Simple or main profile STRUCT_C; the reserved bits default to their
// required values.
struct StructC {
    std::uint8_t profile = 1;
    std::uint8_t res_sm = 0;
    std::uint8_t frmrtq = 3;
    std::uint8_t bitrtq = 31;
    std::uint8_t loopfilter = 1;
    std::uint8_t reserved3 = 0;
    std::uint8_t multires = 0;
    std::uint8_t reserved4 = 1;
    std::uint8_t fastuvmc = 0;
    std::uint8_t extended_mv = 1;
    std::uint8_t dquant = 2;
    std::uint8_t vstransform = 1;
    std::uint8_t reserved5 = 0;
    std::uint8_t overlap = 1;
    std::uint8_t syncmarker = 0;
    std::uint8_t rangered = 1;
    std::uint8_t maxbframes = 2;
    std::uint8_t quantizer = 1;
    std::uint8_t finterpflag = 1;
    std::uint8_t reserved6 = 1;
};

struct EntryPoint {
    std::uint8_t broken_link = 0;
    std::uint8_t closed_entry = 1;
    std::uint8_t panscan = 0;
    std::uint8_t refdist = 1;
    std::uint8_t loopfilter = 1;
    std::uint8_t fastuvmc = 0;
    std::uint8_t extended_mv = 0;
    std::uint8_t dquant = 1;
    std::uint8_t vstransform = 1;
    std::uint8_t overlap = 0;
    std::uint8_t quantizer = 2;
    std::vector<std::uint8_t> fullness;  // one per leaky bucket of the sequence
    bool coded_size = false;
    std::uint16_t coded_width = 0;
    std::uint16_t coded_height = 0;
    std::uint8_t extended_dmv = 0;  // with extended_mv
    bool range_mapy = false;
    std::uint8_t range_mapy_value = 0;
    bool range_mapuv = false;
    std::uint8_t range_mapuv_value = 0;
};

// picture_type values as the headers report them.
enum Type : std::uint8_t { I = 1, P = 2, B = 3, BI = 4, Skipped = 5 };

struct Frame {
    Type type = I;
    std::uint8_t fcm = 0;     // with INTERLACE: 0 progressive, 2 frame, 3 field interlace
    std::uint8_t fptype = 0;  // field interlace: the 3-bit FPTYPE (type is then not written)
    std::uint8_t tfcntr = 0;
    std::uint8_t tff = 1;
    std::uint8_t rff = 0;
    std::uint8_t rptfrm = 0;
    // simple/main
    std::uint8_t interpfrm = 0;
    std::uint8_t frmcnt = 0;
    std::uint8_t rangeredfrm = 0;
};

// A frame of the picture type with every other field at its default.
inline Frame Pic(Type type)
{
    Frame f;
    f.type = type;
    return f;
}

inline constexpr std::uint8_t kSequenceCode = 0x0F;
inline constexpr std::uint8_t kEntryPointCode = 0x0E;
inline constexpr std::uint8_t kFrameCode = 0x0D;

inline spl_test::BitWriter StartUnit(std::uint8_t code)
{
    spl_test::BitWriter w;
    w.Bytes({0, 0, 1, code});
    return w;
}

// The unit, byte-aligned with zero bits, then `padding` bytes of 0x55 (a
// stand-in for the rest of a unit; it holds no start code).
inline Bytes Finish(spl_test::BitWriter& w, std::size_t padding)
{
    w.Align();
    Bytes out = w.bytes();
    out.insert(out.end(), padding, 0x55);
    return out;
}

inline Bytes MakeSequence(const Seq& s, std::size_t padding = 0)
{
    spl_test::BitWriter w = StartUnit(kSequenceCode);
    w.Put(s.profile, 2).Put(s.level, 3).Put(s.colordiff, 2).Put(s.frmrtq, 3).Put(s.bitrtq, 5);
    w.Put(s.postprocflag, 1).Put(s.max_coded_width, 12).Put(s.max_coded_height, 12);
    w.Put(s.pulldown, 1).Put(s.interlace, 1).Put(s.tfcntrflag, 1).Put(s.finterpflag, 1);
    w.Put(1, 1).Put(s.psf, 1).Put(s.display_ext, 1);  // the reserved bit is 1
    if (s.display_ext) {
        w.Put(s.disp_horiz, 14).Put(s.disp_vert, 14).Put(s.aspect_flag, 1);
        if (s.aspect_flag) {
            w.Put(s.aspect, 4);
            if (s.aspect == 15)
                w.Put(s.aspect_horiz, 8).Put(s.aspect_vert, 8);
        }
        w.Put(s.framerate_flag, 1);
        if (s.framerate_flag) {
            w.Put(s.framerate_ind, 1);
            if (s.framerate_ind)
                w.Put(s.framerate_exp, 16);
            else
                w.Put(s.framerate_nr, 8).Put(s.framerate_dr, 4);
        }
        w.Put(s.color_flag, 1);
        if (s.color_flag)
            w.Put(s.color_prim, 8).Put(s.transfer_char, 8).Put(s.matrix_coef, 8);
    }
    w.Put(s.hrd, 1);
    if (s.hrd) {
        w.Put(s.buckets.size(), 5).Put(s.bit_rate_exponent, 4).Put(s.buffer_size_exponent, 4);
        for (const Bucket& b : s.buckets)
            w.Put(b.rate, 16).Put(b.buffer, 16);
    }
    return Finish(w, padding);
}

inline Bytes MakeStructC(const StructC& c, std::size_t padding = 0)
{
    spl_test::BitWriter w = StartUnit(kSequenceCode);
    w.Put(c.profile, 2).Put(c.res_sm, 2).Put(c.frmrtq, 3).Put(c.bitrtq, 5).Put(c.loopfilter, 1);
    w.Put(c.reserved3, 1).Put(c.multires, 1).Put(c.reserved4, 1).Put(c.fastuvmc, 1);
    w.Put(c.extended_mv, 1).Put(c.dquant, 2).Put(c.vstransform, 1).Put(c.reserved5, 1);
    w.Put(c.overlap, 1).Put(c.syncmarker, 1).Put(c.rangered, 1).Put(c.maxbframes, 3);
    w.Put(c.quantizer, 2).Put(c.finterpflag, 1).Put(c.reserved6, 1);
    return Finish(w, padding);
}

inline Bytes MakeEntryPoint(const EntryPoint& e, std::size_t padding = 2)
{
    spl_test::BitWriter w = StartUnit(kEntryPointCode);
    w.Put(e.broken_link, 1).Put(e.closed_entry, 1).Put(e.panscan, 1).Put(e.refdist, 1);
    w.Put(e.loopfilter, 1).Put(e.fastuvmc, 1).Put(e.extended_mv, 1).Put(e.dquant, 2);
    w.Put(e.vstransform, 1).Put(e.overlap, 1).Put(e.quantizer, 2);
    for (std::uint8_t f : e.fullness)
        w.Put(f, 8);
    w.Put(e.coded_size, 1);
    if (e.coded_size)
        w.Put(e.coded_width, 12).Put(e.coded_height, 12);
    if (e.extended_mv)
        w.Put(e.extended_dmv, 1);
    w.Put(e.range_mapy, 1);
    if (e.range_mapy)
        w.Put(e.range_mapy_value, 3);
    w.Put(e.range_mapuv, 1);
    if (e.range_mapuv)
        w.Put(e.range_mapuv_value, 3);
    return Finish(w, padding);
}

// An advanced-profile frame header for the sequence, then `padding` bytes.
inline Bytes MakeFrame(const Seq& s, const Frame& f, std::size_t padding = 16)
{
    spl_test::BitWriter w = StartUnit(kFrameCode);
    if (s.interlace) {
        if (f.fcm == 0)
            w.Put(0, 1);
        else
            w.Put(f.fcm == 2 ? 2 : 3, 2);  // 10 frame, 11 field interlace
    }
    if (s.interlace && f.fcm == 3) {
        w.Put(f.fptype, 3);
    } else {
        switch (f.type) {
        case P: w.Put(0, 1); break;
        case B: w.Put(2, 2); break;
        case I: w.Put(6, 3); break;
        case BI: w.Put(14, 4); break;
        case Skipped: w.Put(15, 4); break;
        }
    }
    if (s.tfcntrflag)
        w.Put(f.tfcntr, 8);
    if (s.pulldown) {
        if (s.interlace && s.psf != 1)
            w.Put(f.tff, 1).Put(f.rff, 1);
        else
            w.Put(f.rptfrm, 2);
    }
    return Finish(w, padding);
}

// A simple/main-profile frame header for the STRUCT_C, then `padding` bytes.
inline Bytes MakeFrame(const StructC& c, const Frame& f, std::size_t padding = 16)
{
    spl_test::BitWriter w = StartUnit(kFrameCode);
    if (c.finterpflag)
        w.Put(f.interpfrm, 1);
    w.Put(f.frmcnt, 2);
    if (c.rangered)
        w.Put(f.rangeredfrm, 1);
    if (c.maxbframes == 0)
        w.Put(f.type == P ? 1 : 0, 1);
    else if (f.type == P)
        w.Put(1, 1);
    else
        w.Put(f.type == I ? 1 : 0, 2);  // 01 I, 00 B
    return Finish(w, padding);
}

// A slice unit (start code 0B): a unit of none of the three header kinds.
inline Bytes MakeSlice()
{
    return {0, 0, 1, 0x0B, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
}

}  // namespace vc1_test
