#pragma once

#include <cstdint>

#include "spl/anc_436m/packet_set_436m.h"

// SMPTE 436M ANC data: one packet set per frame, as carried in the MXF
// generic container.
namespace SPL_ANC_436M {

// Validates one whole ANC packet set and measures it (packet_set_size,
// number_of_packets); Parse takes the data from the packet count on.
class ANC436MHdr : public SPL_436M::PacketSetHdr<SPL_436M::PacketSetKind::ANC> {
};

enum E_ANC436MStreamState : std::uint32_t {
    ANC436M_PacketSet = 0,
    // A corrupt packet set ended the stream; the event's header is invalid.
    ANC436M_CorruptPacketSet = 1,
};

class ANC436MParser : public SPL_436M::PacketSetParser<ANC436MHdr> {
};

class ANC436MParserConsumer : public SPL_436M::PacketSetConsumer<ANC436MHdr> {
};

class ANC436MStream : public SPL_436M::PacketSetStream<E_ANC436MStreamState, ANC436MHdr> {
};

class ANC436MStreamDetector : public SPL_436M::PacketSetDetector<ANC436MHdr> {
};

}  // namespace SPL_ANC_436M
