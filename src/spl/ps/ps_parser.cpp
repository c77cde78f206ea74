#include "spl/ps/ps_parser.h"

#include <algorithm>

namespace SPL_PS {

namespace {

// Offset of the first PES start or MPEG-2 pack header in [from, size) of the
// bytes at data; size when there is none. A PES start needs 4 bytes, a pack
// header 5.
std::uint64_t FindPacketEnd(const std::uint8_t* data, std::uint64_t from, std::uint64_t size)
{
    for (std::uint64_t i = from; i + 4 <= size; ++i) {
        if (data[i] != 0)
            continue;
        if (IsPesStart(data + i))
            return i;
        if (i + 5 <= size && IsPackHeaderStart(data + i))
            return i;
    }
    return size;
}

// Bytes at the end of data[0, size) that may begin a PES start or a pack
// header that the next bytes complete: 00, 00 00, 00 00 01, 00 00 01 BA.
std::uint64_t OpenStartSuffix(const std::uint8_t* data, std::uint64_t size)
{
    static constexpr std::uint8_t kPrefix[] = {0x00, 0x00, 0x01, kPackStartCode};
    for (std::uint64_t n = std::min<std::uint64_t>(size, 4); n > 0; --n)
        if (std::equal(data + size - n, data + size, kPrefix))
            return n;
    return 0;
}

}  // namespace

PSProgramStreamParserConsumer::PSProgramStreamParserConsumer()
    : m_packEvent(&pack_header),
      m_pesEvent(&pes_packet),
      m_systemEvent(&system_header),
      m_mapEvent(&stream_map)
{
}

SPL::BaseEvent* PSProgramStreamParserConsumer::Consume(std::uint64_t position,
                                                       const std::uint8_t* unit,
                                                       std::uint64_t available)
{
    if (pack_header.Parse(unit, available)) {
        m_packEvent.Fill(position, unit, available, &pack_header);
        return &m_packEvent;
    }
    if (pes_packet.Parse(unit, available, true)) {
        m_pesEvent.Fill(position, unit, available, &pes_packet);
        return &m_pesEvent;
    }
    if (system_header.Parse(unit, available)) {
        m_systemEvent.Fill(position, unit, available, &system_header);
        return &m_systemEvent;
    }
    if (stream_map.Parse(unit, available)) {
        m_mapEvent.Fill(position, unit, available, &stream_map);
        return &m_mapEvent;
    }
    if (pack_header.NeedsMoreData() || pes_packet.NeedsMoreData() || system_header.NeedsMoreData() ||
        stream_map.NeedsMoreData())
        return &m_needMoreDataEvent;
    return nullptr;
}

bool PSPESStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* packet = dynamic_cast<SPL::BaseEventParser<PSPesPacket>*>(event))
        return HandlePacket(packet, skip);
    return true;
}

bool PSPESStream::HandlePacket(SPL::BaseEventParser<PSPesPacket>* event, SPL::SkipBlock* skip)
{
    std::uint64_t span = 0;
    ComputePacketSpan(event, span);
    SetTap(skip, span);
    EmitPacket(event, span);
    return true;
}

void PSPESStream::SetTap(SPL::SkipBlock* skip, std::uint64_t take) const
{
    skip->skip = take;
    skip->payloadTapEnable = m_remaining;
    skip->payloadTap = m_remaining != 0 ? const_cast<PSPESStream*>(this) : nullptr;
}

void PSPESStream::ComputePacketSpan(SPL::BaseEventParser<PSPesPacket>* event, std::uint64_t& skip)
{
    const PSPesPacket& header = *event->GetHeader();
    const std::uint64_t size = event->GetSize();
    const std::uint64_t packet = header.GetPacketSize();
    const std::uint64_t headerLength = std::min<std::uint64_t>(header.GetHeaderLength(), size);
    if (packet != 0) {
        skip = std::min(size, packet);
        m_remaining = packet > skip ? packet - skip : 0;
    } else {
        // An unbounded packet ends where the next packet or pack begins; no
        // start is looked for inside its own header. Bytes at the end that
        // may begin one stay for the next chunk.
        const std::uint8_t* data = event->GetData();
        const std::uint64_t end = FindPacketEnd(data, std::max<std::uint64_t>(headerLength, 1), size);
        if (end < size) {
            skip = end;
            m_remaining = 0;
        } else {
            skip = std::max(headerLength, size - OpenStartSuffix(data, size));
            m_remaining = kUnknown;
        }
    }
    m_endPosition = event->GetPosition() + skip;
}

void PSPESStream::EmitPacket(SPL::BaseEventParser<PSPesPacket>* event, std::uint64_t skip)
{
    NotifyEvent(PES_STATE_PACKET, event);
    const std::uint64_t h = event->GetHeader()->GetHeaderLength();
    const std::uint64_t payload = skip > h ? skip - h : 0;
    m_payloadEvent.Set(event->GetPosition() + std::min(h, skip), event->GetData() + std::min(h, skip),
                       payload, event->GetDiscontinuity() ? 1 : 0, 0);
    NotifyEvent(PES_STATE_PAYLOAD, &m_payloadEvent);
}

bool PSPESStream::ReceivePayload(std::uint64_t position, const std::uint8_t* data, std::uint64_t size,
                                 SPL::SkipBlock* skip, std::uint8_t discontinuity)
{
    // Bytes in front of the end position were handed out already: the
    // payload goes on at the end position.
    const std::uint64_t behind =
        position < m_endPosition ? std::min(m_endPosition - position, size) : 0;
    const std::uint8_t* from = data + behind;
    const std::uint64_t left = size - behind;
    std::uint64_t take = 0;
    if (m_remaining != kUnknown) {
        take = std::min(m_remaining, left);
        m_remaining -= take;
    } else {
        const std::uint64_t end = FindPacketEnd(from, 0, left);
        if (end < left) {
            take = end;
            m_remaining = 0;
        } else {
            take = left - OpenStartSuffix(from, left);
        }
    }
    m_endPosition = position + behind + take;
    SetTap(skip, behind + take);
    m_payloadEvent.Set(position + behind, from, take, discontinuity, 0);
    NotifyEvent(PES_STATE_PAYLOAD, &m_payloadEvent);
    return true;
}

}  // namespace SPL_PS
