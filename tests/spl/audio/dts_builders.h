#pragma once

// Hand-built DTS units: core frame headers, extension substreams with their
// header CRC, the 14-bit repacking of a 16-bit core stream, and DTS-HD file
// chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "spl/bit_test_util.h"
#include "spl/dts/dtshd_frame.h"

namespace spl_test {

struct CoreSpec {
    unsigned ftype = 1, shortCount = 31, nblks = 15, fsize = 2011, amode = 9, sfreq = 13, rate = 15;
    unsigned extAudio = 0, extAudioId = 0, lff = 0, pcmr = 0;
};

// A core frame of FSIZE + 1 bytes: the header, then zero bytes.
inline std::vector<std::uint8_t> MakeCore(const CoreSpec& s, bool wholeFrame = true)
{
    BitWriter w;
    w.Put(0x7FFE8001, 32).Put(s.ftype, 1).Put(s.shortCount, 5).Put(0, 1).Put(s.nblks, 7).Put(s.fsize, 14);
    w.Put(s.amode, 6).Put(s.sfreq, 4).Put(s.rate, 5).Put(0, 1);
    w.Put(0, 4).Put(s.extAudioId, 3).Put(s.extAudio, 1).Put(0, 1).Put(s.lff, 2).Put(0, 1);
    w.Put(0, 1).Put(7, 4).Put(0, 2).Put(s.pcmr, 3).Align();
    std::vector<std::uint8_t> b = w.bytes();
    if (wholeFrame)
        b.resize(s.fsize + 1, 0);
    return b;
}

struct AssetSpec {
    unsigned descriptorSize = 12;  // bytes
    unsigned bitResolution = 24, maxRateCode = 12, channels = 2;
    unsigned codingMode = 1;
};

struct SubstreamSpec {
    unsigned index = 0;
    unsigned headerSize = 32;  // bytes, CRC included
    unsigned fsize = 512;      // bytes of the whole substream
    unsigned clockCode = 2;    // 48000
    unsigned durationCode = 3;
    std::vector<AssetSpec> assets = {AssetSpec{}};
    bool badCrc = false;
    std::vector<std::uint8_t> assetData;  // bytes right after the header
};

inline std::vector<std::uint8_t> MakeSubstream(const SubstreamSpec& s)
{
    BitWriter w;
    w.Put(SPL_DTS::DTSHDSubStreamHeader::kSync, 32).Put(0, 8).Put(s.index, 2).Put(0, 1);
    w.Put(s.headerSize - 1, 8).Put(s.fsize - 1, 16);
    w.Put(1, 1).Put(s.clockCode, 2).Put(s.durationCode, 3).Put(0, 1);
    w.Put(0, 3).Put(static_cast<unsigned>(s.assets.size() - 1), 3);  // one presentation
    w.Put(0, s.index + 1);                                          // no active substreams
    w.Put(0, 1);                                                    // no mix metadata
    for (std::size_t a = 0; a < s.assets.size(); ++a)
        w.Put(100 - 1, 16);  // asset sizes
    // The descriptors follow the asset sizes bit by bit; each takes its
    // declared size from its first bit.
    for (const AssetSpec& a : s.assets) {
        unsigned bits = 40;
        w.Put(a.descriptorSize - 1, 9).Put(0, 3).Put(0, 1).Put(0, 1).Put(0, 1);
        w.Put(a.bitResolution - 1, 5).Put(a.maxRateCode, 4).Put(a.channels - 1, 8).Put(0, 1).Put(0, 3);
        w.Put(0, 1).Put(0, 1).Put(a.codingMode, 2);
        if (a.codingMode == 0) {
            w.Put(0x001, 12);
            bits += 12;
        }
        for (unsigned pad = a.descriptorSize * 8 - bits; pad > 0;) {
            const unsigned n = pad < 32 ? pad : 32;
            w.Put(0, n);
            pad -= n;
        }
    }
    std::vector<std::uint8_t> header = w.Align().bytes();
    header.resize(s.headerSize - 2, 0);
    std::uint16_t crc = SPL_DTS::Crc16(header.data() + 5, header.size() - 5);
    if (s.badCrc)
        crc ^= 1;
    header.push_back(static_cast<std::uint8_t>(crc >> 8));
    header.push_back(static_cast<std::uint8_t>(crc));
    header.insert(header.end(), s.assetData.begin(), s.assetData.end());
    header.resize(s.fsize, 0);
    return header;
}

// One frame of a 16-bit big-endian core stream repacked into 14-bit words:
// each 16-bit word carries 14 bits, its top two bits copying bit 13.
inline std::vector<std::uint8_t> Repack14(const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> out;
    std::uint64_t acc = 0;
    unsigned bits = 0;
    auto emit = [&](std::uint32_t v14) {
        std::uint32_t word = v14 & 0x3FFF;
        if (word & 0x2000)
            word |= 0xC000;
        out.push_back(static_cast<std::uint8_t>(word >> 8));
        out.push_back(static_cast<std::uint8_t>(word));
    };
    for (std::uint8_t byte : frame) {
        acc = (acc << 8) | byte;
        bits += 8;
        if (bits >= 14) {
            emit(static_cast<std::uint32_t>(acc >> (bits - 14)));
            bits -= 14;
        }
    }
    if (bits > 0)
        emit(static_cast<std::uint32_t>(acc << (14 - bits)));
    return out;
}

// A DTS-HD file chunk: 8-byte identifier, 64-bit big-endian size, payload.
inline std::vector<std::uint8_t> Chunk(const std::string& id, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> out(id.begin(), id.end());
    const std::uint64_t size = payload.size();
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace spl_test
