#include "spl/anc_436m/packet_set_436m.h"

namespace SPL_436M {

namespace {

constexpr std::uint64_t kPacketHeaderBytes = 14;

std::uint32_t Be16(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 8) | p[1];
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
           (std::uint32_t(p[2]) << 8) | p[3];
}

bool WrappingTypeAllowed(PacketSetKind kind, std::uint8_t type)
{
    // VANC/VBI frame, field 1, field 2, progressive frame; ANC also in HANC.
    if (type >= 1 && type <= 4)
        return true;
    return kind == PacketSetKind::ANC && type >= 0x11 && type <= 0x14;
}

bool SampleCodingAllowed(PacketSetKind kind, std::uint8_t coding)
{
    // ANC: the 8- and 10-bit codings (4 to 12); VBI: 1-, 8- and 10-bit (1 to 9).
    return kind == PacketSetKind::ANC ? coding >= 4 && coding <= 12 : coding >= 1 && coding <= 9;
}

PacketSetResult Invalid(PacketSetResult r)
{
    r.outcome = PacketSetOutcome::Invalid;
    return r;
}

}  // namespace

PacketSetResult ParsePacketSet(PacketSetKind kind, const std::uint8_t* data, std::uint64_t size)
{
    PacketSetResult r;
    if (data == nullptr || size < 2)
        return r;
    const std::uint32_t packets = Be16(data);
    std::uint64_t length = 2;
    for (std::uint32_t i = 0; i < packets; ++i) {
        // Each field is checked as soon as it is in the data, so that a
        // corrupt packet is recognised without waiting for the rest.
        const std::uint8_t* p = data + length;  // p[0..1]: line number, not checked
        const std::uint64_t have = size - length;
        if (have < 3)
            return r;
        if (!WrappingTypeAllowed(kind, p[2]))
            return Invalid(r);
        if (have < 4)
            return r;
        if (!SampleCodingAllowed(kind, p[3]))
            return Invalid(r);
        if (have < 6)
            return r;
        const std::uint32_t sample_count = Be16(p + 4);
        if (sample_count == 0)
            return Invalid(r);
        if (have < kPacketHeaderBytes)
            return r;
        const std::uint32_t element_count = Be32(p + 6);
        const std::uint32_t element_size = Be32(p + 10);
        if (element_count < sample_count)
            return Invalid(r);
        // At most (2^32 - 1)^2 + 14 on top of a length below 2^32: no wrap.
        length += kPacketHeaderBytes + std::uint64_t(element_count) * element_size;
        if (length > 0xFFFFFFFFull)
            return Invalid(r);
        if (length > size)
            return r;  // needs more data
    }
    r.outcome = PacketSetOutcome::Valid;
    r.packet_set_size = static_cast<std::uint32_t>(length);
    r.number_of_packets = static_cast<std::uint16_t>(packets);
    return r;
}

}  // namespace SPL_436M
