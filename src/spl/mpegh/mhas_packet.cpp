/*
 * Turns MHAS bytes into packet fields: Parse reads three escape-coded header values, checks that
 * the whole payload is there, then hands a reader limited to it to the virtual ParsePayload.
 * Payload parsers report trouble by throwing, and Parse turns the exceptions into a status. A
 * frame built with a configuration is read against it, so the configuration packet has to be
 * parsed first for the frame to count as a random-access point.
 */
#include "spl/mpegh/mhas_packet.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/mpegh/mpegh_config.h"

namespace SPL_MPEGH {

namespace {

// Up to 32 bits, read in two halves.
std::uint64_t ReadWide(SPL::ThrowingBitstreamReader& reader, unsigned n)
{
    if (n <= 24)
        return reader.ReadBits(n);
    const std::uint64_t high = reader.ReadBits(n - 16);
    return (high << 16) | reader.ReadBits(16);
}

}  // namespace

// An all-ones field is an escape and still part of the sum. With (3, 8, 8), bits 111 and then
// 00000101 give 7 + 5 = 12; the largest value is 7 + 255 + 255 = 517. Passing c = 0 means there is
// no third field.
std::uint64_t ReadEscapedValue(SPL::ThrowingBitstreamReader& reader, unsigned a, unsigned b, unsigned c)
{
    std::uint64_t value = ReadWide(reader, a);
    if (value == (std::uint64_t{1} << a) - 1) {
        const std::uint64_t v2 = ReadWide(reader, b);
        value += v2;
        if (c > 0 && v2 == (std::uint64_t{1} << b) - 1)
            value += ReadWide(reader, c);
    }
    return value;
}

// The cast to 8 bits comes before the range test, so n must not exceed 8.
std::uint8_t ReadBitsInRange(SPL::ThrowingBitstreamReader& reader, unsigned n, std::uint8_t min, std::uint8_t max)
{
    const auto value = static_cast<std::uint8_t>(reader.ReadBits(n));
    if (value < min || value > max)
        throw SPL::ThrowingBitstreamReader::CorruptedData();
    return value;
}

std::uint32_t PeekPacketType(const std::uint8_t* unit, std::uint64_t available)
{
    SPL::BitstreamReader bits;
    bits.Init(unit, available);
    SPL::ThrowingBitstreamReader reader(&bits);
    return static_cast<std::uint32_t>(ReadEscapedValue(reader, 3, 8, 8));
}

bool MPEGHAudioStreamPacket::Parse(const std::uint8_t* unit, std::uint64_t available)
{
    Reset();
    SPL::BitstreamReader bits;
    bits.Init(unit, available);
    SPL::ThrowingBitstreamReader reader(&bits);
    try {
        MHASPacketType = static_cast<std::uint32_t>(ReadEscapedValue(reader, 3, 8, 8));
        // The largest label, 3 + 255 + 4294967295, does not fit 32 bits.
        MHASPacketLabel = ReadEscapedValue(reader, 2, 8, 32);
        MHASPacketLength = static_cast<std::uint32_t>(ReadEscapedValue(reader, 11, 24, 24));
        // The base fields take 3 + 2 + 11 = 16 bits and each escape adds whole bytes, so the
        // payload starts on a byte boundary.
        const std::uint64_t header = (bits.GetBitPosition() + 7) / 8;
        total_size = static_cast<std::uint32_t>(header + MHASPacketLength);
        if (MHASPacketLength > available - header) {
            SetStatusNeedMoreData();
            return false;
        }
        // The payload's reads stop at the packet's end.
        SPL::BitstreamReader payload_bits;
        payload_bits.Init(unit + header, MHASPacketLength);
        SPL::ThrowingBitstreamReader payload(&payload_bits);
        ParsePayload(payload);
    } catch (const SPL::ThrowingBitstreamReader::Underflow&) {
        // A cut header waits for more data; a payload that ends inside its
        // own syntax is broken.
        if (total_size == 0) {
            SetStatusNeedMoreData();
            return false;
        }
        SetStatusInvalid(true);
        return false;
    } catch (const SPL::ThrowingBitstreamReader::CorruptedData&) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    return true;
}

void MPEGHSync::ParsePayload(SPL::ThrowingBitstreamReader& reader)
{
    if (reader.ReadBits(8) != 0xA5)
        throw SPL::ThrowingBitstreamReader::CorruptedData();
}

void MPEGH3daFrame::Reset()
{
    MPEGHAudioStreamPacket::Reset();
    usacIndependencyFlag = 0;
    first_element_type = 0;
    usacExtElementPresent = 0;
    usacExtElementUseDefaultLength = 0;
    random_access = 0;
}

void MPEGH3daFrame::ParsePayload(SPL::ThrowingBitstreamReader& reader)
{
    usacIndependencyFlag = reader.ReadBit();
    if (config == nullptr) {
        random_access = usacIndependencyFlag;
        return;
    }
    // Without a valid configuration the first element's type is unknown, so the frame is not
    // reported as random access.
    if (!config->IsValid()) {
        random_access = 0;
        return;
    }
    first_element_type = config->first_element_type;
    // Only an extension element starts with these two bits.
    if (first_element_type == ID_USAC_EXT) {
        usacExtElementPresent = reader.ReadBit();
        usacExtElementUseDefaultLength = reader.ReadBit();
    }
    random_access = usacIndependencyFlag != 0 && first_element_type == ID_USAC_EXT && usacExtElementPresent != 0 &&
                            usacExtElementUseDefaultLength == 0 &&
                            config->first_ext.usacExtElementType == ID_EXT_ELE_AUDIOPREROLL
                        ? 1
                        : 0;
}

}  // namespace SPL_MPEGH
