/*
 * Turns the front of a VVC unit into header fields and a parse status, and adds checked reads for
 * the parameter-set parsers. Failures here take two forms: the header methods set a status and
 * return false, while the free functions throw, which ParseThrowing turns back into a status.
 */
#include "spl/vvc/vvc_nal.h"

namespace SPL_VVC {

bool VVCHdrNU::ParseStartCode(SPL::BitstreamReader& reader)
{
    start_code_length = 0;
    // A start code and the two-byte NAL unit header need at least 40 bits.
    if (reader.GetRemainingBits() < 40)
        return NeedMore();
    // Peeking leaves the position alone, so ParseHeader must skip the start code itself. The bytes
    // 00 00 01 79 give 0x00000179, which shifted right by 8 is 1: a three-byte code.
    const std::uint32_t word = reader.PeekBits(32);
    if (reader.HasError())
        return NeedMore();
    if (word == 0x00000001u)
        start_code_length = 4;
    else if ((word >> 8) == 0x000001u)
        start_code_length = 3;
    else
        return Invalid();
    m_valid = 1;
    m_needMoreData = 0;
    m_spare = 0;
    m_invalid = 0;
    m_skip = 0;
    return true;
}

bool VVCHdrNU::ParseHeader(SPL::BitstreamReader& reader)
{
    if (!ParseStartCode(reader))
        return false;
    reader.SkipBits(8u * start_code_length);
    // The second header byte 0x79 is 01111 001: type 15, an SPS, with nuh_temporal_id_plus1 = 1.
    const std::uint32_t forbiddenZeroBit = reader.ReadBit();
    const std::uint32_t reservedZeroBit = reader.ReadBit();
    const auto layerId = static_cast<std::uint8_t>(reader.ReadBits(6));
    const auto type = static_cast<std::uint8_t>(reader.ReadBits(5));
    const auto temporalIdPlus1 = static_cast<std::uint8_t>(reader.ReadBits(3));
    // A four-byte start code leaves only one header byte in a 40-bit unit:
    // the header is incomplete, whatever the overrun reads returned.
    if (reader.HasError())
        return NeedMore();
    if (forbiddenZeroBit != 0 || reservedZeroBit != 0)
        return Invalid();
    // Stored only once both bytes are known to be complete; a zero temporal id still leaves the
    // three fields filled in.
    nuh_layer_id = layerId;
    nal_unit_type = type;
    nuh_temporal_id_plus1 = temporalIdPlus1;
    if (nuh_temporal_id_plus1 == 0)
        return Invalid();
    SetStatusValid();
    return true;
}

bool VVCHdrNU::Parse(SPL::BitstreamReader&)
{
    return false;
}

bool VVCHdrNU::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    Reset();
    SPL::BitstreamReader reader(false);
    reader.Init(data, length);
    return ParseHeader(reader);
}

bool VVCHdrNU::ParseUnitOfType(const std::uint8_t* data, std::uint32_t length, std::uint8_t type)
{
    Reset();
    SPL::BitstreamReader reader(true);
    reader.Init(data, length);
    if (!ParseHeader(reader) || nal_unit_type != type)
        return Invalid();
    // Virtual call: the derived class reads its own syntax from just behind the header.
    return Parse(reader);
}

void ByteAlign(SPL::ThrowingBitstreamReader& reader)
{
    reader.GetReader()->ByteAlign();
    // The wrapped reader only records an overrun, so it is raised here as an exception.
    if (reader.GetReader()->HasError())
        throw SPL::ThrowingBitstreamReader::Underflow();
}

std::uint32_t ReadUEMax(SPL::ThrowingBitstreamReader& reader, std::uint32_t max)
{
    const std::uint32_t value = reader.ReadUE();
    if (value > max)
        throw SPL::ThrowingBitstreamReader::CorruptedData();
    return value;
}

std::uint32_t ReadUERange(SPL::ThrowingBitstreamReader& reader, std::uint32_t min, std::uint32_t max)
{
    // Both bounds are inclusive: for [1, 4], 5 throws in ReadUEMax and 0 throws below.
    const std::uint32_t value = ReadUEMax(reader, max);
    if (value < min)
        throw SPL::ThrowingBitstreamReader::CorruptedData();
    return value;
}

}  // namespace SPL_VVC
