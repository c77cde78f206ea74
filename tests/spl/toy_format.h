#pragma once

// A small start-code format used only by these tests to drive the framework.
//
// A unit starts with 00 00 01 T. Units of type 0xA0 carry a header:
//   00 00 01 A0 | length (4 bytes, big-endian, signed) | flags (1 byte)
// length is what the stream asks the processor to pass over (the frame
// length, or just the start code for start-code style units). Flags:
//   0x01  the whole frame (length bytes) must be in the buffer to parse
//   0x02  invalid, and the next unit is expected `length` bytes further on
//   0x04  invalid, nothing known
// A unit of type 0xC1 (00 00 01 C1 n) is invalid, and the next unit is
// expected n bytes further on. Units of any other type are of no kind the
// consumer handles.

#include <cstdint>
#include <vector>

#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace toy {

constexpr std::uint8_t kFrame = 0xA0;
constexpr std::uint8_t kOther = 0xB0;
constexpr std::uint8_t kShortBad = 0xC1;
constexpr std::uint8_t kWhole = 0x01;
constexpr std::uint8_t kBadSkip = 0x02;
constexpr std::uint8_t kBad = 0x04;
constexpr std::uint64_t kHeaderSize = 9;

enum class ToyState { None = 0, Frame = 1 };

class ToyParser : public SPL::BaseParserSimple {
public:
    ToyParser() : BaseParserSimple(4) {}
    bool IsStartCode(const std::uint8_t* p) const override
    {
        return p[0] == 0 && p[1] == 0 && p[2] == 1;
    }
};

struct ToyHeader : SPL::BaseHeaderSimple {
    std::int32_t length = 0;
    std::uint8_t flags = 0;

    bool Parse(const std::uint8_t* p, std::uint64_t available)
    {
        if (available < kHeaderSize) {
            SetStatusNeedMoreData();
            return false;
        }
        length = static_cast<std::int32_t>((std::uint32_t(p[4]) << 24) | (std::uint32_t(p[5]) << 16) |
                                           (std::uint32_t(p[6]) << 8) | p[7]);
        flags = p[8];
        if (flags & (kBadSkip | kBad)) {
            SetStatusInvalid((flags & kBadSkip) != 0);
            return false;
        }
        if ((flags & kWhole) && available < static_cast<std::uint64_t>(length)) {
            SetStatusNeedMoreData();
            return false;
        }
        SetStatusValid();
        return true;
    }
};

class ToyConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override
    {
        ++consumeCalls;
        if (unit[3] == kShortBad) {
            if (available < 5)
                return &m_needMoreDataEvent;
            m_skipInvalidPacketEvent.SetPacketLength(unit[4]);
            return &m_skipInvalidPacketEvent;
        }
        if (unit[3] != kFrame)
            return nullptr;
        if (m_header.Parse(unit, available)) {
            m_event.Fill(position, unit, available, &m_header);
            return &m_event;
        }
        if (m_header.NeedsMoreData())
            return &m_needMoreDataEvent;
        if (m_header.ShouldSkip()) {
            m_skipInvalidPacketEvent.SetPacketLength(m_header.length);
            return &m_skipInvalidPacketEvent;
        }
        return nullptr;
    }

    int consumeCalls = 0;

private:
    ToyHeader m_header;
    SPL::BaseEventParser<ToyHeader> m_event;
};

struct Unframed {
    std::uint64_t position;
    const std::uint8_t* data;
    std::uint64_t length;
};

class ToyStream : public SPL::BaseCodecStream<ToyState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* frame = dynamic_cast<SPL::BaseEventParser<ToyHeader>*>(event);
        if (frame == nullptr)
            return false;
        NotifyEvent(ToyState::Frame, event);
        skip->skip = static_cast<std::uint32_t>(frame->GetHeader()->length);
        return true;
    }
    bool ReceiveUnframed(std::uint64_t position, const std::uint8_t* data,
                         std::uint64_t length) override
    {
        unframed.push_back({position, data, length});
        return true;
    }

    std::vector<Unframed> unframed;
};

// Appends one unit: start code, type, and for frames the header and a
// payload up to `length` bytes (filled with `fill`).
inline void AddUnit(std::vector<std::uint8_t>& out, std::uint8_t type, std::int32_t length,
                    std::uint8_t flags, std::uint64_t totalSize, std::uint8_t fill = 0x5A)
{
    const std::size_t start = out.size();
    out.insert(out.end(), {0x00, 0x00, 0x01, type});
    const auto len = static_cast<std::uint32_t>(length);
    out.insert(out.end(), {std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8),
                           std::uint8_t(len), flags});
    while (out.size() - start < totalSize)
        out.push_back(fill);
}

}  // namespace toy
