/*
 * Decodes a four-byte MPEG audio frame header and derives bit rate, sample rate, frame size and
 * duration from it. Parse rejects reserved codes before it uses the fields as table indexes, and
 * reports success only if both rates and the frame size are nonzero. DiffersFrom compares two
 * headers parsed this way.
 */
#include "spl/aes/aes_hdr.h"

#include "spl/aes/aes_tables.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AES {

bool AESHdr::Parse(const std::uint8_t* data, std::uint64_t length)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || length < 4) {
        SetStatusNeedMoreData();
        return false;
    }
    // The sync pattern is eleven set bits, hence the three-bit mask here and the skip of 11 below.
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader r;
    r.Init(data, 4);
    r.SkipBits(11);
    version = r.ReadBits(2);
    layer = r.ReadBits(2);
    protection_bit = r.ReadBit();
    if (version == 1 || layer == 0) {
        SetStatusInvalid(true);
        return false;
    }
    bitrate_index = static_cast<std::uint8_t>(r.ReadBits(4));
    sampling_frequency = static_cast<std::uint8_t>(r.ReadBits(2));
    // Must precede the sample rate lookup, as 3 is a reserved code.
    if (sampling_frequency == 3) {
        SetStatusInvalid(true);
        return false;
    }
    padding_bit = r.ReadBit();
    r.SkipBits(1);  // private_bit
    mode = r.ReadBits(2);
    mode_extension = static_cast<std::uint8_t>(r.ReadBits(2));
    copyright = r.ReadBit();
    original_home = r.ReadBit();
    emphasis = r.ReadBit();

    sample_rate = kAESSampleRates[version][sampling_frequency];
    const bool mpeg1 = version == kMPEG1;
    int row;
    if (mpeg1)
        row = layer == kLayerI ? 0 : layer == kLayerII ? 1 : 2;
    else
        row = layer == kLayerI ? 3 : 4;
    bit_rate = std::uint32_t{kAESBitRatesKbps[row][bitrate_index]} * 1000;

    frame_size = 0;
    if (bit_rate != 0 && sample_rate != 0) {
        const std::int32_t rate = static_cast<std::int32_t>(bit_rate);
        std::int32_t s;
        if (layer == kLayerI) {
            s = 12 * rate / sample_rate;
            if (s > 0)
                s += padding_bit;
            s *= 4;
        } else {
            s = 144 * rate / sample_rate;
            // These frames hold 576 samples, half the usual 1152: 64000 bit/s at 22050 Hz gives
            // 417, then 208 bytes before padding.
            if (layer == kLayerIII && !mpeg1)
                s /= 2;
            if (s > 0)
                s += padding_bit;
        }
        frame_size = static_cast<std::uint32_t>(s);
    }
    if (bit_rate == 0 || sample_rate == 0 || frame_size == 0) {
        SetStatusInvalid(true);
        return false;
    }
    std::uint64_t samples = 1152;
    if (layer == kLayerI)
        samples = 384;
    else if (layer == kLayerIII && !mpeg1)
        samples = 576;
    // For 1152 samples at 44100 Hz this yields 261224 units, about 26.1 ms, with the fraction
    // dropped.
    frame_duration = samples * 10000000u / static_cast<std::uint64_t>(sample_rate);
    SetStatusValid();
    return true;
}

bool AESHdr::DiffersFrom(const AESHdr& other) const
{
    // An invalid header differs even from itself.
    return !IsValid() || !other.IsValid() || copyright != other.copyright ||
           original_home != other.original_home || layer != other.layer ||
           version != other.version;
}

}  // namespace SPL_AES
