/*
 * Turns plain spec structs into complete NAL units. A builder writes the elements of its spec into
 * an RbspWriter, closes them with the trailing bits and passes the writer to Unit, which puts the
 * two-byte header in front and has it framed with a start code. Values go out as the test sets
 * them, with no range check here, so corrupt units are built the same way as valid ones. No
 * builder sees another unit's spec: where the layout of one unit depends on a field of another, as
 * a slice header does on its SPS and PPS, the test must set both to match.
 */
#pragma once

// Builders of hand-made HEVC NAL units for the tests. Every element is
// written in the order of the H.265 syntax tables, so what a test expects of
// them is worked out by hand.

#include <cstdint>
#include <functional>
#include <vector>

#include "spl/nal_bit_writer.h"

namespace hevctest {

using spl_test::Bytes;
using spl_test::RbspWriter;
using Writer = std::function<void(RbspWriter&)>;

// Two-byte NAL unit header.
inline Bytes NalHeader(unsigned type, unsigned layerId = 0, unsigned temporalIdPlus1 = 1)
{
    // The six-bit layer id straddles the bytes: its top bit ends the first one, its low five bits
    // start at bit 3 of the second. Type 33 with layer 0 gives 42 01; with layer 33 it gives 43
    // 09. A type above 63 would run into the forbidden zero bit.
    return {static_cast<std::uint8_t>((type << 1) | (layerId >> 5)),
            static_cast<std::uint8_t>(((layerId & 31) << 3) | temporalIdPlus1)};
}

inline Bytes Unit(unsigned type, const RbspWriter& w, unsigned layerId = 0, unsigned startCode = 4)
{
    // The temporal id is left at its default here, so units built this way belong to temporal
    // sub-layer 0.
    return spl_test::FrameNal(NalHeader(type, layerId), w.data(), startCode);
}

struct SubLayerPtl {
    bool profilePresent = false;
    bool levelPresent = false;
    unsigned profileSpace = 0;
    unsigned profileIdc = 1;
    // Flag j sits at bit 31 - j, so flag 1 is 1 << 30.
    std::uint32_t compatibility = 0x40000000;  // flag 1
};

// The number of subLayers must equal the maxSubLayersMinus1 that the enclosing VPS or SPS writes.
// Nothing checks it, and a mismatch shifts every element behind the profile.
struct PtlSpec {
    unsigned profileSpace = 0;
    unsigned profileIdc = 1;
    std::uint32_t compatibility = 0x60000000;  // flags 1 and 2
    // Levels are coded as 30 times the level number: 120 is level 4.0, 123 is 4.1.
    unsigned level = 120;
    std::vector<SubLayerPtl> subLayers;  // maxSubLayersMinus1 entries
};

// profile_tier_level(1, subLayers.size()).
inline void WritePtl(RbspWriter& w, const PtlSpec& p)
{
    // The general part has a fixed size: 88 bits of profile and 8 of level, 12 bytes in all.
    w.u(2, p.profileSpace).u(1, 0).u(5, p.profileIdc).u(32, p.compatibility);
    w.u(4, 0b1001);  // progressive, interlaced, non-packed, frame-only
    w.u(43, 0).u(1, 0).u(8, p.level);
    // The presence flags of all sub-layers come before the data of the first one, hence two loops
    // over the same list.
    for (const auto& s : p.subLayers)
        w.flag(s.profilePresent).flag(s.levelPresent);
    // With at least one entry the flags are padded to eight pairs: two sub-layers give 4 bits of
    // flags and 12 of padding. With none, neither flags nor padding exist.
    if (!p.subLayers.empty())
        for (std::size_t i = p.subLayers.size(); i < 8; ++i)
            w.u(2, 0);
    for (const auto& s : p.subLayers) {
        // Profile (88 bits) and level (8 bits) are gated separately, so a sub-layer may carry
        // either, both or nothing.
        if (s.profilePresent)
            w.u(2, s.profileSpace).u(1, 0).u(5, s.profileIdc).u(32, s.compatibility).u(4, 0).u(43, 0).u(1, 0);
        if (s.levelPresent)
            w.u(8, 90);
    }
}

struct HrdSubLayerSpec {
    bool fixedGeneral = false;
    bool fixedWithinCvs = false;
    std::uint64_t elementalDuration = 0;
    // Coded only when both fixed-rate flags are off; leave it false otherwise, because it also
    // suppresses the CPB count.
    bool lowDelay = false;
    std::uint64_t cpbCntMinus1 = 0;
    // With the default scales of HrdSpec, 15625 << (6 + 1) is 2000000 bit/s, and 15625 << (4 + 3)
    // is a CPB of 2000000 bits.
    std::uint64_t bitRateMinus1 = 15624;
    std::uint64_t cpbSizeMinus1 = 15624;
};

struct HrdSpec {
    bool nal = true;
    bool vcl = false;
    bool subPic = false;
    unsigned tickDivisorMinus2 = 0;
    unsigned duIncrementLengthMinus1 = 0;
    bool subPicParamsInPicTiming = false;
    unsigned dpbOutputDuLengthMinus1 = 0;
    unsigned bitRateScale = 1;
    unsigned cpbSizeScale = 3;
    // These lengths are stored minus one: the defaults mean fields of 19, 8 and 6 bits, which
    // hand-written buffering period and picture timing payloads have to use too.
    unsigned initialDelayLengthMinus1 = 18;
    unsigned auDelayLengthMinus1 = 7;
    unsigned dpbDelayLengthMinus1 = 5;
    std::vector<HrdSubLayerSpec> subLayers{HrdSubLayerSpec{}};  // maxSubLayersMinus1 + 1 entries
    // Schedules written per sub-layer; fewer than cpbCntMinus1 + 1 cuts the
    // unit short (for corrupt counts).
    std::uint64_t schedulesLimit = ~std::uint64_t(0);
};

// hrd_parameters(common, subLayers.size() - 1).
inline void WriteHrd(RbspWriter& w, const HrdSpec& h, bool common = true)
{
    // Without the common part the loop below still reads nal, vcl and subPic, so they must hold
    // the values that are in effect for the reader.
    if (common) {
        w.flag(h.nal).flag(h.vcl);
        if (h.nal || h.vcl) {
            w.flag(h.subPic);
            if (h.subPic)
                w.u(8, h.tickDivisorMinus2).u(5, h.duIncrementLengthMinus1).flag(h.subPicParamsInPicTiming)
                    .u(5, h.dpbOutputDuLengthMinus1);
            w.u(4, h.bitRateScale).u(4, h.cpbSizeScale);
            if (h.subPic)
                w.u(4, 0);
            w.u(5, h.initialDelayLengthMinus1).u(5, h.auDelayLengthMinus1).u(5, h.dpbDelayLengthMinus1);
        }
    }
    for (const auto& s : h.subLayers) {
        w.flag(s.fixedGeneral);
        // The within-CVS flag is inferred to be 1 when the general flag is set, so fixedWithinCvs
        // has no effect then.
        if (!s.fixedGeneral)
            w.flag(s.fixedWithinCvs);
        if (s.fixedGeneral || s.fixedWithinCvs)
            w.ue(s.elementalDuration);
        else
            w.flag(s.lowDelay);
        if (!s.lowDelay)
            w.ue(s.cpbCntMinus1);
        // Low delay leaves the count uncoded, which stands for a single schedule.
        const std::uint64_t n = s.lowDelay ? 1 : s.cpbCntMinus1 + 1;
        // All NAL schedules of a sub-layer come before its VCL schedules; both tables have the
        // same length.
        for (int table = 0; table < 2; ++table) {
            if (!(table == 0 ? h.nal : h.vcl))
                continue;
            for (std::uint64_t i = 0; i < n && i < h.schedulesLimit; ++i) {
                w.ue(s.bitRateMinus1).ue(s.cpbSizeMinus1);
                if (h.subPic)
                    w.ue(1).ue(1);
                w.u(1, 0);
            }
        }
    }
}

struct VpsSpec {
    unsigned id = 0;
    unsigned baseLayerInternal = 1;
    unsigned maxLayersMinus1 = 0;
    unsigned maxSubLayersMinus1 = 0;
    unsigned nesting = 1;
    // Any value other than 0xFFFF breaks the fixed pattern the syntax demands at this place.
    std::uint32_t reserved = 0xFFFF;
    PtlSpec ptl;
    unsigned orderingPresent = 1;
    unsigned maxLayerId = 0;
    std::uint64_t numLayerSetsMinus1 = 0;
    bool timing = false;
    std::uint32_t unitsInTick = 1, timeScale = 25;
    std::uint64_t numHrd = 0;
    HrdSpec hrd;
};

inline Bytes BuildVps(const VpsSpec& v)
{
    RbspWriter w;
    // These elements fill exactly 32 bits, so the profile starts on a byte boundary and the
    // general level is a whole byte. Changing the level from 120 to 123 therefore changes one byte
    // of the unit, which the test of a replaced VPS asserts.
    w.u(4, v.id).u(1, v.baseLayerInternal).u(1, 1).u(6, v.maxLayersMinus1).u(3, v.maxSubLayersMinus1)
        .u(1, v.nesting).u(16, v.reserved);
    WritePtl(w, v.ptl);
    w.u(1, v.orderingPresent);
    // Without the flag only the highest sub-layer is described: for maxSubLayersMinus1 = 2 that is
    // one triple instead of three.
    for (unsigned i = v.orderingPresent ? 0 : v.maxSubLayersMinus1; i <= v.maxSubLayersMinus1; ++i)
        w.ue(4).ue(2).ue(5);
    w.u(6, v.maxLayerId).ue(v.numLayerSetsMinus1);
    // Layer set 0 is implied, so the sets start at 1. The bound covers the largest legal count,
    // 1023, and keeps a corrupt one from producing a huge unit.
    for (std::uint64_t i = 1; i <= v.numLayerSetsMinus1 && i < 1100; ++i)
        for (unsigned j = 0; j <= v.maxLayerId; ++j)
            w.u(1, 1);
    w.flag(v.timing);
    if (v.timing) {
        w.u(32, v.unitsInTick).u(32, v.timeScale).u(1, 0).ue(v.numHrd);
        // The count is written as given, but at most two HRDs follow; a larger numHrd yields a
        // unit that ends before its count is met.
        for (std::uint64_t i = 0; i < v.numHrd && i < 2; ++i) {
            w.ue(0);
            // The first HRD always has the common part and no flag for it; later ones announce it
            // with a 1, matching the default argument of WriteHrd.
            if (i > 0)
                w.u(1, 1);
            WriteHrd(w, v.hrd);
        }
    }
    w.u(1, 0).trailing();
    return Unit(32, w);
}

struct VuiSpec {
    unsigned aspectIdc = 1;  // 0 = no aspect ratio information
    unsigned sarW = 0, sarH = 0;
    bool colour = true;
    unsigned primaries = 1, transfer = 1, matrix = 1;
    bool chromaLoc = false;
    std::uint64_t chromaLocTop = 0, chromaLocBottom = 0;
    unsigned fieldSeq = 0;
    unsigned frameFieldInfo = 0;
    bool timing = true;
    std::uint32_t unitsInTick = 1, timeScale = 25;
    // Has an effect only with timing set, since the HRD is nested in the timing information.
    bool hrdPresent = false;
    HrdSpec hrd;
    bool restriction = false;
    std::uint64_t mvH = 15, mvV = 15;
};

inline void WriteVui(RbspWriter& w, const VuiSpec& v)
{
    w.flag(v.aspectIdc != 0);
    if (v.aspectIdc != 0) {
        w.u(8, v.aspectIdc);
        // Only idc 255 carries an explicit ratio; for other values sarW and sarH are ignored.
        if (v.aspectIdc == 255)
            w.u(16, v.sarW).u(16, v.sarH);
    }
    w.u(1, 0);  // overscan_info_present_flag
    w.flag(v.colour);
    if (v.colour)
        w.u(3, 5).u(1, 0).u(1, 1).u(8, v.primaries).u(8, v.transfer).u(8, v.matrix);
    w.flag(v.chromaLoc);
    if (v.chromaLoc)
        w.ue(v.chromaLocTop).ue(v.chromaLocBottom);
    w.u(1, 0).u(1, v.fieldSeq).u(1, v.frameFieldInfo).u(1, 0);
    w.flag(v.timing);
    if (v.timing) {
        w.u(32, v.unitsInTick).u(32, v.timeScale).u(1, 0).flag(v.hrdPresent);
        // WriteVui can't see the SPS, so hrd.subLayers must already have maxSubLayersMinus1 + 1
        // entries.
        if (v.hrdPresent)
            WriteHrd(w, v.hrd);
    }
    w.flag(v.restriction);
    if (v.restriction)
        w.u(3, 0).ue(0).ue(2).ue(1).ue(v.mvH).ue(v.mvV);
}

struct SpsSpec {
    unsigned layerId = 0;
    unsigned vpsId = 0;
    unsigned maxSubLayersMinus1 = 0;  // with layerId != 0: 7 = the multi-layer form
    unsigned nesting = 1;
    PtlSpec ptl;
    std::uint64_t id = 0;
    std::uint64_t chroma = 1;
    unsigned separatePlanes = 0;
    std::uint64_t width = 1920, height = 1080;
    bool confWindow = true;
    // Counted in chroma units: with 4:2:0 an offset of 4 removes 8 luma lines. The default height
    // of 1080 is thus cropped to 1072; a picture shown with 1080 lines needs height 1088.
    std::uint64_t confLeft = 0, confRight = 0, confTop = 0, confBottom = 4;
    std::uint64_t bitDepthLuma = 0, bitDepthChroma = 0;
    // Gives 4 + 4 = 8 bits of POC LSB; SliceSpec::lsbBits must be the same number.
    std::uint64_t log2PocLsbMinus4 = 4;
    unsigned orderingPresent = 1;
    std::uint64_t log2MinCbMinus3 = 0, log2DiffMaxMinCb = 3;  // 8x8 to 64x64
    bool scalingList = false;
    bool pcm = false;
    std::uint64_t numRps = 0;
    Writer rps;  // writes the reference picture sets after the count
    bool longTerm = false;
    // The declared count; longTermWritten is the number of entries that really follow, so the two
    // can be set apart for corrupt units.
    std::uint64_t numLongTerm = 0;
    unsigned longTermWritten = 0;
    // null = no VUI
    std::function<void(RbspWriter&)> vui = [](RbspWriter& w) { WriteVui(w, VuiSpec{}); };
};

inline RbspWriter SpsRbsp(const SpsSpec& s)
{
    RbspWriter w;
    w.u(4, s.vpsId).u(3, s.maxSubLayersMinus1);
    // In this form nesting, profile, picture format and sub-layer ordering are all left out, and
    // the matching spec fields are ignored.
    const bool multiLayer = s.layerId != 0 && s.maxSubLayersMinus1 == 7;
    if (!multiLayer) {
        w.u(1, s.nesting);
        WritePtl(w, s.ptl);
    }
    w.ue(s.id);
    if (multiLayer) {
        w.u(1, 0);  // update_rep_format_flag
    } else {
        w.ue(s.chroma);
        if (s.chroma == 3)
            w.u(1, s.separatePlanes);
        w.ue(s.width).ue(s.height).flag(s.confWindow);
        if (s.confWindow)
            w.ue(s.confLeft).ue(s.confRight).ue(s.confTop).ue(s.confBottom);
        w.ue(s.bitDepthLuma).ue(s.bitDepthChroma);
    }
    w.ue(s.log2PocLsbMinus4);
    if (!multiLayer) {
        w.u(1, s.orderingPresent);
        const unsigned top = s.maxSubLayersMinus1;
        // The last value grows with the sub-layer, so entries can be told apart: for top = 2 they
        // end in 5, 6 and 7, and without the flag only the one ending in 7 is written.
        for (unsigned i = s.orderingPresent ? 0 : top; i <= top; ++i)
            w.ue(4).ue(2).ue(5 + i);
    }
    w.ue(s.log2MinCbMinus3).ue(s.log2DiffMaxMinCb).ue(0).ue(3).ue(1).ue(1);
    w.flag(s.scalingList);
    if (s.scalingList) {
        if (multiLayer)
            w.u(1, 0);  // sps_infer_scaling_list_flag
        w.u(1, 1);      // sps_scaling_list_data_present_flag
        for (unsigned sizeId = 0; sizeId < 4; ++sizeId)
            for (unsigned m = 0; m < 6; m += sizeId == 3 ? 3 : 1) {
                // Lists of size 1 and up are coded explicitly, the others
                // predicted.
                const bool explicitList = sizeId >= 1 && m == 0;
                w.flag(explicitList);
                if (!explicitList) {
                    // A delta of 0 selects the default list instead of copying an earlier one.
                    w.ue(0);
                    continue;
                }
                // Sizes 16x16 and up code the DC value minus 8, here 16, and the deltas start from
                // it.
                if (sizeId > 1)
                    w.se(8);
                // Size 0 would have 16 coefficients, but it is never explicit here. The
                // alternating deltas give 9, 8, 9, 8 for size 1 and 17, 16, 17, 16 above, so no
                // coefficient reaches zero.
                for (unsigned i = 0; i < 64; ++i)
                    w.se(i % 2 ? -1 : 1);
            }
    }
    w.u(1, 0).u(1, 1).flag(s.pcm);
    if (s.pcm)
        w.u(4, 7).u(4, 7).ue(0).ue(1).u(1, 1);
    w.ue(s.numRps);
    // The callback must write numRps sets itself; with none set, only the count goes out.
    if (s.rps)
        s.rps(w);
    w.flag(s.longTerm);
    if (s.longTerm) {
        w.ue(s.numLongTerm);
        for (unsigned i = 0; i < s.longTermWritten; ++i)
            w.u(unsigned(s.log2PocLsbMinus4 + 4), i).u(1, 1);
    }
    // An empty function converts to false, so the presence flag and the content agree.
    w.u(1, 1).u(1, 1).flag(bool(s.vui));
    if (s.vui)
        s.vui(w);
    w.u(1, 0);  // sps_extension_present_flag
    w.trailing();
    return w;
}

inline Bytes BuildSps(const SpsSpec& s) { return Unit(33, SpsRbsp(s), s.layerId); }

// An explicit short-term reference picture set (not the first: with the
// inter-prediction flag 0 in front).
inline void WriteExplicitRps(RbspWriter& w, bool first, std::uint64_t negatives, std::uint64_t positives)
{
    // The first set has no earlier one to be predicted from, so the flag is not coded for it.
    if (!first)
        w.u(1, 0);
    w.ue(negatives).ue(positives);
    // Each delta is stored minus one, so two negatives are the pictures at POC distance -1 and -2.
    for (std::uint64_t i = 0; i < negatives; ++i)
        w.ue(0).u(1, 1);
    for (std::uint64_t i = 0; i < positives; ++i)
        w.ue(0).u(1, 1);
}

struct PpsSpec {
    std::uint64_t id = 0;
    std::uint64_t spsId = 0;
    unsigned dependentSlices = 0;
    unsigned outputFlagPresent = 0;
    unsigned extraBits = 0;
    std::uint64_t refL0 = 0, refL1 = 0;
    std::int64_t initQp = 0;
    std::int64_t cbOffset = 0, crOffset = 0;
    bool tiles = false;
    std::uint64_t tileColumnsMinus1 = 0, tileRowsMinus1 = 0;
    bool uniform = true;
    // Minus-one values. The last column and row are implied, so a valid unit has tileColumnsMinus1
    // widths and tileRowsMinus1 heights.
    std::vector<std::uint64_t> widths, heights;  // as written
    unsigned loopFilterAcrossTiles = 0;
};

inline Bytes BuildPps(const PpsSpec& p)
{
    RbspWriter w;
    w.ue(p.id).ue(p.spsId).u(1, p.dependentSlices).u(1, p.outputFlagPresent).u(3, p.extraBits)
        .u(1, 0).u(1, 0).ue(p.refL0).ue(p.refL1).se(p.initQp).u(1, 0).u(1, 0).u(1, 1).ue(1)
        .se(p.cbOffset).se(p.crOffset).u(1, 0).u(1, 0).u(1, 0).u(1, 0).flag(p.tiles).u(1, 0);
    if (p.tiles) {
        w.ue(p.tileColumnsMinus1).ue(p.tileRowsMinus1).flag(p.uniform);
        if (!p.uniform) {
            for (auto x : p.widths)
                w.ue(x);
            for (auto x : p.heights)
                w.ue(x);
        }
        w.u(1, p.loopFilterAcrossTiles);
    }
    w.u(1, 1).u(1, 1).u(1, 0).u(1, 0).se(-2).se(3);  // deblocking control, override, disabled, offsets
    w.u(1, 0);                                       // pps_scaling_list_data_present_flag
    w.u(1, 0).trailing();                            // lists_modification ... extension flags
    return Unit(34, w);
}

// The slice header has no copy of what it depends on: writeDependent, outputFlag and extraBits
// must follow the PPS, colourPlane, addressBits and lsbBits the SPS.
struct SliceSpec {
    unsigned type = 1;
    unsigned first = 1;
    unsigned noOutputOfPriorPics = 0;
    std::uint64_t ppsId = 0;
    unsigned dependent = 0;  // written when not first and the PPS enables it
    bool writeDependent = false;
    unsigned addressBits = 0;
    std::uint64_t address = 0;
    unsigned extraBits = 0;
    std::uint64_t sliceType = 1;
    bool outputFlag = false;
    bool colourPlane = false;
    unsigned lsbBits = 8;
    std::uint64_t lsb = 0;
    unsigned startCode = 4;
};

inline Bytes BuildSlice(const SliceSpec& s)
{
    RbspWriter w;
    w.u(1, s.first);
    // Types 16 to 23 are the IRAP range, the only one with this flag.
    if (s.type >= 16 && s.type <= 23)
        w.u(1, s.noOutputOfPriorPics);
    w.ue(s.ppsId);
    if (!s.first) {
        if (s.writeDependent)
            w.u(1, s.dependent);
        w.u(s.addressBits, s.address);
    }
    // A dependent slice segment ends its header at the address and takes the rest from the slice
    // before it. Set dependent only together with first = 0 and writeDependent, or the reader is
    // not told of it.
    if (!s.dependent) {
        w.u(s.extraBits, 0).ue(s.sliceType);
        if (s.outputFlag)
            w.u(1, 1);
        if (s.colourPlane)
            w.u(2, 2);
        // IDR pictures have an implied POC LSB of 0; a CRA picture, type 21, does code it.
        if (s.type != 19 && s.type != 20)
            w.u(s.lsbBits, s.lsb);
    }
    // Slice data follows in a real unit; some bytes of it.
    w.u(1, 1).u(7, 0x55).u(8, 0xAA).trailing();
    return Unit(s.type, w, 0, s.startCode);
}

// An SEI unit of raw messages: each a payload type and its payload bytes.
struct SeiMessage {
    std::uint32_t type;
    Bytes payload;
    // The default doubles as the marker for "use the real size"; any other value is written even
    // when it contradicts the payload.
    std::uint32_t declaredSize = 0xFFFFFFFF;  // the size written; default the payload's
};

inline Bytes BuildSei(const std::vector<SeiMessage>& messages, unsigned nalType = 39)
{
    RbspWriter w;
    for (const auto& m : messages) {
        std::uint32_t t = m.type;
        // Each FF byte adds 255 and a byte below 255 ends the number, even when it is 0: 300
        // becomes FF 2D, 255 becomes FF 00.
        for (; t >= 255; t -= 255)
            w.u(8, 0xFF);
        w.u(8, t);
        std::uint32_t size = m.declaredSize == 0xFFFFFFFF ? std::uint32_t(m.payload.size()) : m.declaredSize;
        for (; size >= 255; size -= 255)
            w.u(8, 0xFF);
        w.u(8, size).bytes(m.payload);
    }
    w.trailing();
    return Unit(nalType, w);
}

// A payload written bit by bit, padded as sei_payload pads it (a one bit,
// then zero bits to the byte boundary, when not already aligned).
inline Bytes Payload(const Writer& body)
{
    RbspWriter w;
    body(w);
    // The check matters: on an aligned payload the trailing bits would add a whole extra byte 80.
    if (w.bitCount() % 8)
        w.trailing();
    return w.data();
}

// A stream of two header sets whose SPSs share an id: the first SPS with a
// VUI (1440x1080 without conformance window, SAR 4:3, timing 1/25, NAL
// HRD), the second the same without VUI; an IDR picture behind the first
// set and three pictures behind the second.
inline Bytes SpsWithoutVuiAfterOneWithVui()
{
    SpsSpec withVui;
    withVui.width = 1440;
    withVui.confWindow = false;
    withVui.vui = [](RbspWriter& w) {
        VuiSpec v;
        v.aspectIdc = 255;
        v.sarW = 4;
        v.sarH = 3;
        v.hrdPresent = true;
        WriteVui(w, v);
    };
    // Copied before the VUI is dropped, so both SPSs agree in id, size and everything else.
    SpsSpec withoutVui = withVui;
    withoutVui.vui = nullptr;
    SliceSpec idr;
    idr.type = 19;
    idr.sliceType = 2;
    auto sets = [](const SpsSpec& sps) { return spl_test::Concat({BuildVps({}), BuildSps(sps), BuildPps({})}); };
    return spl_test::Concat(
        {sets(withVui), BuildSlice(idr), sets(withoutVui), BuildSlice({}), BuildSlice({}), BuildSlice({})});
}

}  // namespace hevctest
