#include "spl/dts/dts_hdr.h"

#include "spl/dts/dts_tables.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_DTS {

namespace {

// 16-bit words of the 14-bit form unpacked for the header: far more than
// the header's 120 bits.
constexpr std::uint64_t kUnpackWords = 16;

// The low 14 bits of each big-endian 16-bit word, one after the other.
std::uint64_t Unpack14(const std::uint8_t* data, std::uint64_t words, std::uint8_t* out)
{
    std::uint64_t acc = 0;
    unsigned bits = 0;
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < words; ++i) {
        acc = (acc << 14) | (((std::uint64_t{data[2 * i]} << 8) | data[2 * i + 1]) & 0x3FFF);
        bits += 14;
        while (bits >= 8) {
            out[n++] = static_cast<std::uint8_t>(acc >> (bits - 8));
            bits -= 8;
        }
    }
    return n;
}

}  // namespace

std::uint64_t DTSHdr::GetFrameDuration() const
{
    if (sample_rate == 0)
        return 0;
    return static_cast<std::uint64_t>((NBLKS + 1) * 32.0 * 10000000.0 / sample_rate + 0.5);
}

std::uint64_t DTSHdr::GetStreamFrameSize() const
{
    const std::uint64_t bytes = std::uint64_t{FSIZE} + 1;
    if (!fourteen_bit)
        return bytes;
    return (bytes * 8 + 13) / 14 * 2;
}

std::uint32_t DTSHdr::GetChannelCount() const
{
    return AMODE < kDTSChannelsPerAmode.size() ? kDTSChannelsPerAmode[AMODE] : 1;
}

std::uint32_t DTSHdr::GetBitsPerSample() const
{
    return kDTSBitsPerSample[PCMR & 7];
}

bool DTSHdr::DiffersFrom(const DTSHdr& other) const
{
    return !IsValid() || !other.IsValid() || sample_rate != other.sample_rate || FSIZE != other.FSIZE;
}

bool DTSHdr::Parse(const std::uint8_t* data, std::uint64_t length)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || length < 3) {
        SetStatusNeedMoreData();
        return false;
    }
    std::uint8_t unpacked[kUnpackWords * 2];
    if (length < 6 && data[0] == 0x1F && data[1] == 0xFF && (length < 4 || (data[2] == 0xE8 && data[3] == 0x00))) {
        SetStatusNeedMoreData();  // possibly the 14-bit sync, cut short
        return false;
    }
    fourteen_bit = length >= 6 && Is14BitSync(data) ? 1 : 0;
    if (fourteen_bit) {
        const std::uint64_t words = length / 2 < kUnpackWords ? length / 2 : kUnpackWords;
        length = Unpack14(data, words, unpacked);
        data = unpacked;
    }
    if (length <= 4) {
        SetStatusNeedMoreData();
        return false;
    }
    SPL::BitstreamReader r;
    r.Init(data + 4, length - 4);
    auto needMore = [&] {
        SetStatusNeedMoreData();
        return false;
    };
    auto invalid = [&] {
        SetStatusInvalid(true);
        return false;
    };

    FTYPE = static_cast<std::uint8_t>(r.ReadBits(1));
    SHORT = static_cast<std::uint8_t>(r.ReadBits(5));
    if (r.HasError())
        return needMore();
    if (FTYPE != 0 && SHORT != 31)
        return invalid();
    CPF = static_cast<std::uint8_t>(r.ReadBits(1));
    NBLKS = static_cast<std::uint8_t>(r.ReadBits(7));
    if (r.HasError())
        return needMore();
    if (NBLKS < 5)
        return invalid();
    FSIZE = static_cast<std::uint16_t>(r.ReadBits(14));
    if (r.HasError())
        return needMore();
    if (FSIZE < 95)
        return invalid();
    AMODE = static_cast<std::uint8_t>(r.ReadBits(6));
    const std::uint32_t sfreq = r.ReadBits(4);
    sample_rate = kDTSSampleRates[sfreq & 15];
    if (sample_rate == 0)
        return r.HasError() ? needMore() : invalid();
    const std::uint32_t rate = r.ReadBits(5);
    bit_rate = kDTSBitRates[rate & 31];
    if (bit_rate == 0) {
        const std::uint64_t duration = GetFrameDuration();
        bit_rate = duration == 0 ? 0
                                 : static_cast<std::int32_t>((FSIZE + 1) * 8.0 * 10000000.0 / duration + 0.5);
    }
    if (r.ReadBits(1) != 0)  // FixedBit
        return r.HasError() ? needMore() : invalid();
    DYNF = static_cast<std::uint8_t>(r.ReadBits(1));
    TIMEF = static_cast<std::uint8_t>(r.ReadBits(1));
    AUXF = static_cast<std::uint8_t>(r.ReadBits(1));
    HDCD = static_cast<std::uint8_t>(r.ReadBits(1));
    EXT_AUDIO_ID = static_cast<std::uint8_t>(r.ReadBits(3));
    EXT_AUDIO = static_cast<std::uint8_t>(r.ReadBits(1));
    if (r.HasError())
        return needMore();
    // A reserved extension: neither valid nor invalid.
    if (EXT_AUDIO && EXT_AUDIO_ID != 0 && EXT_AUDIO_ID != 2 && EXT_AUDIO_ID != 6)
        return false;
    ASPF = static_cast<std::uint8_t>(r.ReadBits(1));
    LFF = static_cast<std::uint8_t>(r.ReadBits(2));
    HFLAG = static_cast<std::uint8_t>(r.ReadBits(1));
    if (CPF)
        r.SkipBits(16);  // HCRC
    FILTS = static_cast<std::uint8_t>(r.ReadBits(1));
    VERNUM = static_cast<std::uint8_t>(r.ReadBits(4));
    CHIST = static_cast<std::uint8_t>(r.ReadBits(2));
    PCMR = static_cast<std::uint8_t>(r.ReadBits(3));
    if (r.HasError())
        return needMore();
    SetStatusValid();
    return true;
}

}  // namespace SPL_DTS
