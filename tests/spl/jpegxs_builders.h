// Hand-built JPEG XS codestreams and jxes boxes for the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace jpegxs_test {

using Bytes = std::vector<std::uint8_t>;

// Takes 32 bits and keeps the low 16: 0x12345 is written as 23 45.
inline void PutBE16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void PutBE32(Bytes& b, std::uint32_t v)
{
    PutBE16(b, v >> 16);
    PutBE16(b, v & 0xFFFF);
}

// The defaults form an accepted codestream whose CDT ends at byte 44. Length fields are written as
// given and do not alter the content; Lcap alone also adds bytes.
struct XsSpec {
    std::uint32_t Lcod = 200;
    std::uint16_t Lcap = 2;
    std::uint16_t Lpih = 26;
    std::uint16_t Ppih = 0x1500, Plev = 0x2010, Wf = 1920, Hf = 1080, Cw = 0, Hsl = 16;
    std::uint8_t Nc = 3, Ng = 4, Ss = 8, Bw = 20, Fq = 8, Br = 4, Fslc = 0, Ppoc = 0, Cpih = 0;
    std::uint8_t Nlx = 5, Nly = 2, Lh = 0, Rl = 1, Qpih = 0, Fs = 0, Rm = 0;
    std::vector<Bytes> segments;  // whole marker segments before the CDT
    Bytes cdt = {10, 0x11, 10, 0x22, 10, 0x22};
    int cdtLength = -1;  // -1: 2 + the payload
    // Bytes of the codestream; 0: Lcod (at least up to the CDT).
    std::size_t size = 0;
};

// SOC, CAP, PIH, the extra segments and CDT, padded and closed with EOC.
inline Bytes MakeCodestream(const XsSpec& s)
{
    Bytes b;
    PutBE16(b, 0xFF10);
    PutBE16(b, 0xFF50);
    PutBE16(b, s.Lcap);
    // The test against 2 keeps Lcap 1 from turning into a negative count.
    b.insert(b.end(), s.Lcap > 2 ? s.Lcap - 2 : 0, 0x00);
    PutBE16(b, 0xFF12);
    PutBE16(b, s.Lpih);
    PutBE32(b, s.Lcod);
    for (unsigned v : {s.Ppih, s.Plev, s.Wf, s.Hf, s.Cw, s.Hsl})
        PutBE16(b, v);
    b.insert(b.end(), {s.Nc, s.Ng, s.Ss, s.Bw});
    // Fields are packed without masking, so a value too wide for its bits spills into its
    // neighbour.
    b.push_back(std::uint8_t(s.Fq << 4 | s.Br));
    b.push_back(std::uint8_t(s.Fslc << 7 | s.Ppoc << 4 | s.Cpih));
    b.push_back(std::uint8_t(s.Nlx << 4 | s.Nly));
    b.push_back(std::uint8_t(s.Lh << 7 | s.Rl << 6 | s.Qpih << 4 | s.Fs << 2 | s.Rm));
    for (const Bytes& seg : s.segments)
        b.insert(b.end(), seg.begin(), seg.end());
    PutBE16(b, 0xFF13);
    PutBE16(b, s.cdtLength >= 0 ? unsigned(s.cdtLength) : unsigned(2 + s.cdt.size()));
    b.insert(b.end(), s.cdt.begin(), s.cdt.end());
    const std::size_t size = s.size ? s.size : s.Lcod;
    // Pads only if EOC still fits, which also keeps resize from cutting the header. A size of 1
    // therefore ends the bytes right after the CDT.
    if (b.size() + 2 <= size) {
        b.resize(size - 2, 0x00);
        PutBE16(b, 0xFF11);
    }
    return b;
}

// The length counts itself but not the marker: three payload bytes give 5.
inline Bytes Segment(std::uint16_t marker, const Bytes& payload)
{
    Bytes b;
    PutBE16(b, marker);
    PutBE16(b, unsigned(2 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The fields add up to 30 bytes. length is written as given, so changing it makes the box misstate
// itself.
struct JxesSpec {
    std::uint32_t length = 30;
    std::uint32_t brat = 600;
    std::uint32_t frat = 0x01000019;  // progressive, 25/1
    std::uint16_t schar = 0x8123, Ppih = 0x1500, Plev = 0x2010;
    std::uint8_t primaries = 1, transfer = 1, matrix = 1, fullRange = 1;
    std::uint32_t tcod = 0x10203040;
};

inline Bytes MakeJxes(const JxesSpec& s)
{
    Bytes b;
    PutBE32(b, s.length);
    b.insert(b.end(), {'j', 'x', 'e', 's'});
    PutBE32(b, s.brat);
    PutBE32(b, s.frat);
    PutBE16(b, s.schar);
    PutBE16(b, s.Ppih);
    PutBE16(b, s.Plev);
    b.insert(b.end(), {s.primaries, s.transfer, s.matrix, std::uint8_t(s.fullRange << 7)});
    PutBE32(b, s.tcod);
    return b;
}

// The built size follows too: Lcod(150) yields 150 bytes, while Lcod(0) stops after the CDT.
inline XsSpec Lcod(std::uint32_t lcod)
{
    XsSpec s;
    s.Lcod = lcod;
    return s;
}

}  // namespace jpegxs_test
