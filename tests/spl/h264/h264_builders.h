#pragma once

// Builders of hand-made parameter sets and slices for the H.264 tests. Every
// element is written from the syntax tables of the standard, so what a test
// expects of them is worked out by hand.

#include <functional>
#include <vector>

#include "spl/h264/h264_test_util.h"

namespace h264test {

struct SpsSpec {
    unsigned profile = 100;
    unsigned constraintFlags = 0;  // six bits, set0 first
    unsigned reservedZero2 = 0;
    unsigned level = 40;
    std::uint64_t id = 0;
    std::uint64_t chromaFormat = 1;
    unsigned separatePlanes = 0;
    std::uint64_t bitDepthLuma = 0;
    std::uint64_t bitDepthChroma = 0;
    // Scaling lists: empty = no matrix; otherwise one entry per list (8 or
    // 12), each a list of delta_scale values, or empty when not present.
    std::vector<std::vector<int>> scalingLists;
    std::uint64_t log2MaxFrameNum = 0;
    std::uint64_t pocType = 0;
    std::uint64_t log2MaxLsb = 2;
    // POC type 1
    unsigned deltaAlwaysZero = 0;
    int offsetNonRef = 0;
    int offsetTopBottom = 0;
    std::uint64_t cycleCount = 0;  // written count; entries from `cycle`
    std::vector<int> cycle;
    std::uint64_t maxRefFrames = 2;
    std::uint64_t widthMbsMinus1 = 119;
    std::uint64_t heightMapUnitsMinus1 = 67;
    unsigned frameMbsOnly = 1;
    unsigned mbaff = 0;
    bool crop = true;
    std::uint64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 4;
    // VUI body writer; null = no VUI.
    std::function<void(BitWriter&)> vui;
    // Elements after the VUI (MVC extension), before the trailing bits.
    std::function<void(BitWriter&)> tail;
    unsigned nalType = 7;
};

inline Bytes BuildSps(const SpsSpec& s)
{
    BitWriter w;
    w.u(8, s.profile).u(6, s.constraintFlags).u(2, s.reservedZero2).u(8, s.level).ue(s.id);
    const unsigned p = s.profile;
    if (p == 44 || p == 83 || p == 86 || p == 100 || p == 110 || p == 118 || p == 122 || p == 128 ||
        p == 144 || p == 244) {
        w.ue(s.chromaFormat);
        if (s.chromaFormat == 3)
            w.u(1, s.separatePlanes);
        w.ue(s.bitDepthLuma).ue(s.bitDepthChroma).u(1, 0);
        w.flag(!s.scalingLists.empty());
        for (const auto& list : s.scalingLists) {
            w.flag(!list.empty());
            for (int d : list)
                w.se(d);
        }
    }
    w.ue(s.log2MaxFrameNum).ue(s.pocType);
    if (s.pocType == 0) {
        w.ue(s.log2MaxLsb);
    } else if (s.pocType == 1) {
        w.u(1, s.deltaAlwaysZero).se(s.offsetNonRef).se(s.offsetTopBottom).ue(s.cycleCount);
        for (int o : s.cycle)
            w.se(o);
    }
    w.ue(s.maxRefFrames).u(1, 0).ue(s.widthMbsMinus1).ue(s.heightMapUnitsMinus1).u(1, s.frameMbsOnly);
    if (!s.frameMbsOnly)
        w.u(1, s.mbaff);
    w.u(1, 1).flag(s.crop);
    if (s.crop)
        w.ue(s.cropLeft).ue(s.cropRight).ue(s.cropTop).ue(s.cropBottom);
    w.flag(bool(s.vui));
    if (s.vui)
        s.vui(w);
    if (s.tail)
        s.tail(w);
    w.trailing();
    return Nal(s.nalType, 3, w.data());
}

// VUI with only an aspect ratio and, optionally, timing.
inline std::function<void(BitWriter&)> AspectVui(unsigned idc, unsigned sarW = 0, unsigned sarH = 0,
                                                 bool overscan = false)
{
    return [=](BitWriter& w) {
        w.u(1, 1).u(8, idc);
        if (idc == 255)
            w.u(16, sarW).u(16, sarH);
        w.flag(overscan);
        if (overscan)
            w.u(1, 1);
        w.u(1, 0).u(1, 0).u(1, 0).u(1, 0).u(1, 0).u(1, 0).u(1, 0);
    };
}

struct PpsSpec {
    std::uint64_t id = 0;
    std::uint64_t spsId = 0;
    unsigned cabac = 1;
    unsigned bottomFieldPicOrder = 0;
    std::uint64_t sliceGroupsMinus1 = 0;
    std::uint64_t mapType = 0;
    std::uint64_t picSizeInMapUnitsMinus1 = 0;
    std::uint64_t refIdxL0 = 0, refIdxL1 = 0;
    unsigned weightedPred = 0, weightedBipred = 0;
    unsigned deblockingControl = 1;
    unsigned redundantPicCnt = 0;
};

inline Bytes BuildPps(const PpsSpec& s)
{
    BitWriter w;
    w.ue(s.id).ue(s.spsId).u(1, s.cabac).u(1, s.bottomFieldPicOrder).ue(s.sliceGroupsMinus1);
    if (s.sliceGroupsMinus1 > 0) {
        w.ue(s.mapType);
        if (s.mapType == 0) {
            for (std::uint64_t i = 0; i <= s.sliceGroupsMinus1; ++i)
                w.ue(3);
        } else if (s.mapType == 2) {
            for (std::uint64_t i = 0; i < s.sliceGroupsMinus1; ++i)
                w.ue(1).ue(2);
        } else if (s.mapType >= 3 && s.mapType <= 5) {
            w.u(1, 1).ue(9);
        } else if (s.mapType == 6) {
            w.ue(s.picSizeInMapUnitsMinus1);
            unsigned bits = 0;
            while ((1u << bits) < s.sliceGroupsMinus1 + 1)
                ++bits;
            for (std::uint64_t i = 0; i <= s.picSizeInMapUnitsMinus1 && i < 64; ++i)
                w.u(bits, 0);
        }
    }
    w.ue(s.refIdxL0).ue(s.refIdxL1).u(1, s.weightedPred).u(2, s.weightedBipred);
    w.se(0).se(0).se(0).u(1, s.deblockingControl).u(1, 0).u(1, s.redundantPicCnt);
    w.trailing();
    return Nal(8, 3, w.data());
}

}  // namespace h264test
