// A caller's reserved KLV payload in the header metadata: under the caller's
// own key (kind 1) or the XML text key (kind 2). The packet keeps its
// reserved length; updates overwrite its bytes.
#ifndef QD_MXF_METADATA_DARK_METADATA_PACKET_H
#define QD_MXF_METADATA_DARK_METADATA_PACKET_H

#include <cstdint>
#include <vector>

#include "mxf/klv/klv_object.h"

enum : uint32_t {
    kDarkPacketCallerKlv = 1,
    kDarkPacketText = 2,
};

class CDarkMetadataPacket : public CKLVObject {
public:
    // size zero bytes, the first size bytes of data over them when data is
    // given. Allocation failures throw.
    CDarkMetadataPacket(const uint8_t* key, const uint8_t* data, uint32_t size, CKLVObject* owner);

    // Copies min(size, the packet's length) bytes over the start of the
    // payload; the rest keeps the old bytes. MUX_E_NO_MEMORY for null data.
    int SetPayload(const uint8_t* data, uint32_t size);
    void SetKind(uint32_t kind) { kind_ = kind; }
    uint32_t GetKind() const { return kind_; }
    const std::vector<uint8_t>& GetPayload() const { return payload_; }

    // The payload's length; a payload past 16 MiB takes 8-byte BER lengths.
    void CalcValueLength() override;
    uint64_t CalcTotalLength(bool reset) override;
    int Write(CBaseStream* stream) override;

private:
    std::vector<uint8_t> payload_;
    uint32_t kind_ = 0;
};

#endif
