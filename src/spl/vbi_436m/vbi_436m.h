#pragma once

#include <cstdint>

#include "spl/anc_436m/packet_set_436m.h"

// SMPTE 436M VBI data: one packet set per frame, as carried in the MXF
// generic container.
namespace SPL_VBI_436M {

// Validates one whole VBI packet set and measures it (packet_set_size,
// number_of_packets); Parse takes the data from the packet count on.
class VBI436MHdr : public SPL_436M::PacketSetHdr<SPL_436M::PacketSetKind::VBI> {
};

enum E_VBI436MStreamState : std::uint32_t {
    VBI436M_PacketSet = 0,
    // A corrupt packet set ended the stream; the event's header is invalid.
    VBI436M_CorruptPacketSet = 1,
};

class VBI436MParser : public SPL_436M::PacketSetParser<VBI436MHdr> {
};

class VBI436MParserConsumer : public SPL_436M::PacketSetConsumer<VBI436MHdr> {
};

class VBI436MStream : public SPL_436M::PacketSetStream<E_VBI436MStreamState, VBI436MHdr> {
};

class VBI436MStreamDetector : public SPL_436M::PacketSetDetector<VBI436MHdr> {
};

}  // namespace SPL_VBI_436M
