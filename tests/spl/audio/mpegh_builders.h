#pragma once

// Hand-built MPEG-H audio stream (MHAS) packets: packet headers with their
// escaped values, mpegh3daConfig() payloads and frame payloads.

#include <cstdint>
#include <functional>
#include <vector>

#include "spl/bit_test_util.h"

namespace spl_test {

// escapedValue(a, b, c) holding v.
inline void PutEscaped(BitWriter& w, std::uint64_t v, unsigned a, unsigned b, unsigned c)
{
    const std::uint64_t ma = (std::uint64_t{1} << a) - 1, mb = (std::uint64_t{1} << b) - 1;
    if (v < ma) {
        w.Put(v, a);
        return;
    }
    w.Put(ma, a);
    v -= ma;
    if (v < mb || c == 0) {
        w.Put(v, b);
        return;
    }
    w.Put(mb, b).Put(v - mb, c);
}

inline std::vector<std::uint8_t> MhasPacket(std::uint32_t type, std::uint64_t label,
                                            const std::vector<std::uint8_t>& payload)
{
    BitWriter w;
    PutEscaped(w, type, 3, 8, 8);
    PutEscaped(w, label, 2, 8, 32);
    PutEscaped(w, payload.size(), 11, 24, 24);
    std::vector<std::uint8_t> out = w.Align().bytes();
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::vector<std::uint8_t> MhasSync()
{
    return {0xC0, 0x01, 0xA5};
}

struct SignalGroupSpec {
    unsigned type = 0;     // 0 channels, 1 objects, 2 SAOC, 3 HOA
    unsigned signals = 2;  // bsNumberOfSignals + 1
};

struct ConfigSpec {
    unsigned profile = 11;
    unsigned sfIndex = 3;
    unsigned explicitFrequency = 48000;  // index 31
    unsigned frameLengthIndex = 1;
    // The reference layout's bits; default CICP layout 2 (stereo).
    std::function<void(BitWriter&)> layout = [](BitWriter& w) { w.Put(0, 2).Put(2, 6); };
    std::vector<SignalGroupSpec> groups = {SignalGroupSpec{}};
    bool prerollFirst = true;  // first element: an audio pre-roll extension element
    unsigned qceIndex = 0;     // of the channel pair element
    std::function<void(BitWriter&)> extension;  // mpegh3daConfigExtension, when set
};

inline std::vector<std::uint8_t> MakeConfigPayload(const ConfigSpec& s)
{
    BitWriter w;
    w.Put(s.profile, 8).Put(s.sfIndex, 5);
    if (s.sfIndex == 31)
        w.Put(s.explicitFrequency, 24);
    w.Put(s.frameLengthIndex, 3).Put(0, 1).Put(0, 1);
    s.layout(w);
    w.Put(s.groups.size() - 1, 5);
    for (const SignalGroupSpec& g : s.groups) {
        w.Put(g.type, 3);
        PutEscaped(w, g.signals - 1, 5, 8, 16);
        if (g.type == 0 || g.type == 2)
            w.Put(0, 1);  // same as the reference layout / no downmix layout
    }
    PutEscaped(w, s.prerollFirst ? 1 : 0, 4, 8, 16);  // numElements - 1
    w.Put(0, 1);                                       // elementLengthPresent
    if (s.prerollFirst) {
        w.Put(3, 2);
        PutEscaped(w, 3, 4, 8, 16);  // ID_EXT_ELE_AUDIOPREROLL
        PutEscaped(w, 0, 4, 8, 16);  // no configuration bytes
        w.Put(0, 1).Put(0, 1);       // no default length, no fragments
    }
    w.Put(1, 2).Put(0, 4);  // channel pair: core config without enhanced noise filling
    const bool sbr = s.frameLengthIndex >= 2 && s.frameLengthIndex <= 4;
    if (sbr)
        w.Put(0, 11).Put(0, 2).Put(0, 2);  // SbrConfig without extra headers, stereoConfigIndex 0
    w.Put(s.qceIndex, 2);
    if (s.qceIndex > 0)
        w.Put(1, 1).Put(0, 1).Put(0, 1);  // shiftIndex0 with shiftChannel0 (1 bit for 2 signals), shiftIndex1
    else if (!sbr)
        w.Put(0, 1);  // lpdStereoIndex
    w.Put(s.extension ? 1 : 0, 1);
    if (s.extension)
        s.extension(w);
    return w.Align().bytes();
}

inline std::vector<std::uint8_t> MhasConfig(const ConfigSpec& s = {})
{
    return MhasPacket(1, 1, MakeConfigPayload(s));
}

// A frame packet of `size` payload bytes: the independency flag, then (for
// a configuration that starts with a pre-roll element) that element present
// with an explicit length.
inline std::vector<std::uint8_t> MhasFrame(bool independent, std::size_t size = 20)
{
    BitWriter w;
    w.Put(independent ? 1 : 0, 1).Put(1, 1).Put(0, 1);
    std::vector<std::uint8_t> payload = w.Align().bytes();
    payload.resize(size, 0x55);
    return MhasPacket(2, 1, payload);
}

}  // namespace spl_test
