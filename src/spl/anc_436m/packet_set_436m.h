#pragma once

#include <cstdint>
#include <limits>

#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/framework/base_stream_detector.h"

// SMPTE 436M packet sets, the shape shared by ANC and VBI data: a big-endian
// u16 count of packets, then per packet u16 line number, u8 wrapping type,
// u8 payload sample coding, u16 payload sample count, u32 array element
// count, u32 array element size and the payload of count x size bytes.
namespace SPL_436M {

enum class PacketSetKind { ANC, VBI };

enum class PacketSetOutcome { Valid, NeedsMoreData, Invalid };

struct PacketSetResult {
    PacketSetOutcome outcome = PacketSetOutcome::NeedsMoreData;
    std::uint32_t packet_set_size = 0;  // bytes of the whole set, the count included
    std::uint16_t number_of_packets = 0;
};

// Validates the packet set at data and measures it. The length is summed in
// 64 bits: a set longer than 2^32 - 1 bytes is invalid, and only a set that
// is longer than the data needs more data.
PacketSetResult ParsePacketSet(PacketSetKind kind, const std::uint8_t* data, std::uint64_t size);

// The fields and parse shared by the ANC and VBI header classes.
template <PacketSetKind K>
class PacketSetHdr : public SPL::BaseHeaderSimple {
public:
    void Reset() override
    {
        packet_set_size = 0;
        number_of_packets = 0;
        SPL::BaseHeaderSimple::Reset();
    }

    bool Parse(const std::uint8_t* data, std::uint64_t size)
    {
        Reset();
        const PacketSetResult r = ParsePacketSet(K, data, size);
        switch (r.outcome) {
        case PacketSetOutcome::Valid:
            packet_set_size = r.packet_set_size;
            number_of_packets = r.number_of_packets;
            SetStatusValid();
            return true;
        case PacketSetOutcome::NeedsMoreData:
            SetStatusNeedMoreData();
            return false;
        case PacketSetOutcome::Invalid:
            SetStatusInvalid();
            return false;
        }
        return false;
    }

    std::uint32_t packet_set_size = 0;
    std::uint16_t number_of_packets = 0;
};

// Packet sets have no start code: the set at the current position is a unit
// as soon as it is complete. A set that needs more data yields no unit, so
// the processor waits for more data; a corrupt set is handed on as a unit,
// so that the stream can end the stream on it instead of waiting for ever.
template <typename Hdr>
class PacketSetParser : public SPL::BaseParserSimple {
public:
    PacketSetParser() : SPL::BaseParserSimple(2) {}

    bool IsStartCode(const std::uint8_t*) const override { return false; }

    const std::uint8_t* FindNext() override
    {
        if (m_buffer == nullptr)
            return nullptr;
        Hdr probe;
        probe.Parse(m_buffer + m_position, m_length - m_position);
        return probe.NeedsMoreData() ? nullptr : m_buffer + m_position;
    }
};

// Answers the packet-set event for a complete set, valid or corrupt (the
// header's status tells which), and the need-more-data event otherwise.
template <typename Hdr>
class PacketSetConsumer : public SPL::BaseParserConsumer {
public:
    PacketSetConsumer() : m_event(&header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* data,
                            std::uint64_t size) override
    {
        header.Parse(data, size);
        if (header.NeedsMoreData())
            return &m_needMoreDataEvent;
        m_event.Fill(position, data, size, &header);
        return &m_event;
    }

    Hdr header;

private:
    SPL::BaseEventParser<Hdr> m_event;
};

// Notifies its listeners of every packet set and passes over the set. A
// corrupt set is notified with the corrupt state (its header is invalid);
// the stream then ends: every later byte is passed over unseen.
template <typename E, typename Hdr>
class PacketSetStream : public SPL::BaseCodecStream<E> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        if (auto* e = dynamic_cast<SPL::BaseEventParser<Hdr>*>(event))
            return OnPacketSet(e, skip);
        return false;
    }

    virtual bool OnPacketSet(SPL::BaseEventParser<Hdr>* event, SPL::SkipBlock* skip)
    {
        const Hdr* h = event->GetHeader();
        if (h->IsValid()) {
            this->NotifyEvent(static_cast<E>(0), event);
            skip->skip = h->packet_set_size;
            return true;
        }
        m_corrupt = true;
        this->NotifyEvent(static_cast<E>(1), event);
        skip->skip = std::numeric_limits<std::uint64_t>::max();
        return true;
    }

    // A corrupt packet set ended the stream.
    bool IsCorrupt() const { return m_corrupt; }

private:
    bool m_corrupt = false;
};

// Detects the data when the buffer starts with a whole valid packet set. It
// answers through its result alone: the detected flag stays clear. After a
// false result, header.IsInvalid() tells a corrupt first set (more data will
// not help) from one that is not complete yet (header.NeedsMoreData()).
template <typename Hdr>
class PacketSetDetector : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length)
    {
        header.Reset();
        return header.Parse(buffer, length);
    }

    Hdr header;
};

}  // namespace SPL_436M
