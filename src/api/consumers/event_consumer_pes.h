// The consumer of an MPEG-2 program stream: one access unit per PES packet,
// running from the packet's first byte to the next packet, with the
// packet's PTS and the length of its header in front of the payload.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_base.h"
#include "spl/ps/ps_pes_packet.h"

class CEventConsumerPES : public CEventConsumerBase {
public:
    using CEventConsumerBase::CEventConsumerBase;

    // Takes the packet events of the PES stream (state 0); its payload
    // events are passed over.
    void Notify(SPL::StreamStateHelper* source) override;
    // payload_offset: from the unit's first byte to the packet's payload.
    // Never fails.
    bool FillAccessUnit(au_struct& record) override;
    // The kept packet's PTS in 27 MHz ticks; absent (-1, true) without one.
    // The input's time-stamp ring is not used.
    bool TakeTimestamps(int64_t position, int64_t& pts, int64_t& duration, int64_t& source_dts,
                        uint8_t* marker) override;
    // Nothing is extrapolated: a packet without PTS stays without one.
    bool CompleteTimestamp(au_struct&) override { return false; }

    const SPL_PS::PSPesPacket& GetHeader() const { return header_; }

private:
    SPL_PS::PSPesPacket header_;
    uint64_t header_position_ = 0;  // stream position of the kept packet
};
