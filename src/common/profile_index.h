// The engine's profile index, 1 to 22: which profile writer and layout an
// output file gets. mxfMuxNew derives it from the settings' profile family
// and multiplex type; the set-up of an H.264 stream may replace it by one of
// the XAVC forms. The facts that follow from a profile are columns of the
// layout table of the file writers.
#pragma once

#include <cstdint>
#include <initializer_list>

enum MuxProfileIndex : uint32_t {
    kProfileNone = 0,
    kProfileGeneric = 1,
    kProfileXdcamHd = 2,
    kProfileXdcamDv = 3,
    kProfileXdcamImx = 4,
    kProfileXdcamSxsHd = 5,
    kProfileXdcamSxsDv = 6,
    kProfileXdcamSxsImx = 7,
    kProfileXavcSxs = 8,             // XAVC on SxS, as the settings select it
    kProfileXavcHdIntra = 9,         // XAVC HD intra (from 8 by the stream)
    kProfileXavc4kIntra = 10,        // XAVC 4K intra (from 8 by the stream)
    kProfileXavc4kMultiEssence = 11, // XAVC 4K intra, multiple essence location
    kProfileXavcSxsLongGop = 12,     // XAVC long GOP (from 8 by the stream)
    kProfileXavcMel = 13,            // XAVC multiple essence location
    kProfileXavcMel4kIntra = 14,     // XAVC MEL 4K intra (from 13 by the stream)
    kProfileXavcMelLongGop = 15,     // XAVC MEL long GOP (from 13 by the stream)
    kProfileP2Dvcpro = 16,           // P2 OP-Atom, DVCPRO
    kProfileP2AvcIntra = 17,         // P2 OP-Atom, AVC-Intra
    kProfileP2AvcUltra = 18,         // P2 OP1b, AVC Ultra
    kProfileDci2k = 19,
    kProfileDci4k = 20,
    kProfileAs11Sd = 21,             // AS-11 UK DPP SD
    kProfileAs11Hd = 22,             // AS-11 UK DPP HD
    kProfileLast = kProfileAs11Hd,
};

// Whether the profile is one of the set.
constexpr bool ProfileIn(uint32_t p, std::initializer_list<uint32_t> set)
{
    for (uint32_t q : set)
        if (p == q)
            return true;
    return false;
}
// The XDCAM and XAVC profiles, 2 to 15.
constexpr bool IsSonyProfile(uint32_t p)
{
    return p >= kProfileXdcamHd && p <= kProfileXavcMelLongGop;
}
// The XAVC profiles that the H.264 set-up may choose, 9 to 15.
constexpr bool IsXavcStreamProfile(uint32_t p)
{
    return p >= kProfileXavcHdIntra && p <= kProfileXavcMelLongGop;
}
// The P2 profiles, 16 to 18.
constexpr bool IsP2Profile(uint32_t p)
{
    return p >= kProfileP2Dvcpro && p <= kProfileP2AvcUltra;
}
// The P2 OP-Atom profiles, 16 and 17.
constexpr bool IsP2AtomProfile(uint32_t p)
{
    return p == kProfileP2Dvcpro || p == kProfileP2AvcIntra;
}
// The DCI profiles, 19 and 20.
constexpr bool IsDciProfile(uint32_t p)
{
    return p == kProfileDci2k || p == kProfileDci4k;
}
// The AS-11 UK DPP profiles, 21 and 22.
constexpr bool IsAs11Profile(uint32_t p)
{
    return p == kProfileAs11Sd || p == kProfileAs11Hd;
}
// The IMX profiles, 4 and 7: their essence container lists never carry the
// multiple-wrapping label.
constexpr bool OmitsMultipleWrappingLabel(uint32_t p)
{
    return p == kProfileXdcamImx || p == kProfileXdcamSxsImx;
}
// The profiles written in version 1.2 of the format: the preface and the
// partition packs carry minor version 2, and the primer pack is written and
// measured without KLV fill.
constexpr bool IsVersion12Profile(uint32_t p)
{
    return p == kProfileXdcamHd || p == kProfileXdcamDv || p == kProfileXdcamImx || IsDciProfile(p);
}
// The BodySID of a file's first essence container: 2 in the XDCAM, XAVC and
// P2 OP-Atom profiles, 1 in all others. Track records and the essence
// container data sets count on from it.
constexpr uint32_t FirstBodySid(uint32_t p)
{
    return p >= kProfileXdcamHd && p <= kProfileP2AvcIntra ? 2 : 1;
}
// The IndexSID of a file's first index: 101 in P2 AVC Ultra, 1 in all others.
constexpr uint32_t FirstIndexSid(uint32_t p)
{
    return p == kProfileP2AvcUltra ? 101 : 1;
}
