/*
 * Carries an opaque payload whose size is fixed at construction, so its bytes can be replaced
 * without moving anything behind it. Both lengths derive from the payload size, and Write lets the
 * base emit key and length before the payload follows.
 */
#include "mxf/metadata/dark_metadata_packet.h"

#include <algorithm>
#include <cstring>

#include "common/base_stream.h"
#include "common/ber_length.h"
#include "common/error_codes.h"

CDarkMetadataPacket::CDarkMetadataPacket(const uint8_t* key, const uint8_t* data, uint32_t size, CKLVObject* owner)
    : CKLVObject(key, owner), payload_(size, 0)
{
    if (data && size)
        std::memcpy(payload_.data(), data, size);
    CalcValueLength();
}

int CDarkMetadataPacket::SetPayload(const uint8_t* data, uint32_t size)
{
    if (!data)
        return MUX_E_NO_MEMORY;
    // For a 100-byte payload, 150 bytes of data are cut to 100, and 40 bytes leave positions 40 to
    // 99 as they were.
    const size_t n = std::min<size_t>(size, payload_.size());
    if (n)
        std::memcpy(payload_.data(), data, n);
    return 0;
}

void CDarkMetadataPacket::CalcValueLength()
{
    valueLength_ = payload_.size();
    settings_.ber_length_size = BERLengthSizeForValue(valueLength_, settings_.ber_length_size);
}

uint64_t CDarkMetadataPacket::CalcTotalLength(bool)
{
    // This goes first because it may widen the BER length size that the sum uses.
    CalcValueLength();
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    return totalLength_;
}

int CDarkMetadataPacket::Write(CBaseStream* stream)
{
    const int result = CKLVObject::Write(stream);
    if (result < 0 || payload_.empty())
        return result;
    return stream->WriteBytes(payload_.data(), payload_.size());
}
