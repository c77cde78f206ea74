#include "spl/hevc/hevc_nal.h"

namespace SPL_HEVC {

template <class Reader>
void THEVCHdrNU<Reader>::Reset()
{
    SPL::BaseHeaderSimple::Reset();
    start_code_length = 0;
    nuh_layer_id = 0;
    nal_unit_type = 0;
    nuh_temporal_id_plus1 = 0;
}

template <class Reader>
bool THEVCHdrNU<Reader>::IsStartCode(const std::uint8_t* p) const
{
    return p[0] == 0 && p[1] == 0 && (p[2] == 1 || (p[2] == 0 && p[3] == 1));
}

template <class Reader>
bool THEVCHdrNU<Reader>::ParseStartCode(Reader& reader)
{
    // A start code and a two-byte NAL unit header need at least 40 bits.
    if (reader.GetRemainingBits() < 40)
        return NeedMore();
    const std::uint32_t word = reader.PeekBits(32);
    if (word == 0x00000001u)
        start_code_length = 4;
    else if ((word >> 8) == 0x000001u)
        start_code_length = 3;
    else
        return Invalid();
    return true;
}

template <class Reader>
bool THEVCHdrNU<Reader>::ParseBytes(const std::uint8_t* data, std::uint64_t length)
{
    Reader reader(true);
    reader.Init(data, length);
    return Parse(reader);
}

template <class Reader>
bool THEVCHdrNU<Reader>::Parse(Reader& reader)
{
    // The status and the NAL fields only: a header object keeps, in every
    // field a later unit does not carry, the value of the earlier one.
    THEVCHdrNU::Reset();
    if (!ParseStartCode(reader))
        return false;
    reader.SkipBits(8u * start_code_length);
    if (reader.GetRemainingBits() < 16)
        return NeedMore();
    const std::uint32_t forbidden = reader.ReadBit();
    nal_unit_type = static_cast<std::uint8_t>(reader.ReadBits(6));
    nuh_layer_id = static_cast<std::uint8_t>(reader.ReadBits(6));
    nuh_temporal_id_plus1 = static_cast<std::uint8_t>(reader.ReadBits(3));
    if (reader.HasError())
        return NeedMore();
    if (forbidden != 0 || nuh_temporal_id_plus1 == 0)
        return Invalid();
    return FinishFromReader(reader);
}

template <class Reader>
bool THEVCHdrNU<Reader>::ParseNalOfType(Reader& reader, std::uint8_t type)
{
    if (!THEVCHdrNU::Parse(reader))
        return false;
    if (nal_unit_type != type)
        return Invalid();
    return true;
}

template <class Reader>
bool THEVCHdrNU<Reader>::FinishFromReader(const Reader& reader)
{
    if (reader.HasError())
        return NeedMore();
    SetStatusValid();
    return true;
}

template <class Reader>
void THEVCHdrAUD<Reader>::Reset()
{
    THEVCHdrNU<Reader>::Reset();
    pic_type = 0;
}

template <class Reader>
bool THEVCHdrAUD<Reader>::Parse(Reader& reader)
{
    if (!this->ParseNalOfType(reader, kNalAud))
        return false;
    pic_type = static_cast<std::uint8_t>(reader.ReadBits(3));
    return this->FinishFromReader(reader);
}

template class THEVCHdrNU<SPL::BitstreamReader>;
template class THEVCHdrAUD<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
