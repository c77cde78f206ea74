#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL {

class ParserProcessorBase {
public:
    virtual ~ParserProcessorBase() = default;
    virtual bool Process(std::uint64_t position, const std::uint8_t* data, std::uint64_t length,
                         std::uint8_t discontinuity) = 0;
    virtual void Reset() = 0;
    virtual void ForwardToStream(std::uint64_t a, std::uint64_t b, std::uint64_t c) = 0;
    virtual std::uint64_t GetConsumedBytes() const = 0;
    virtual std::uint64_t GetSecondCounter() const = 0;
    virtual std::uint64_t GetPendingSkip() const = 0;
};

// Drives one format's triple (parser, consumer, stream) over chunks of an
// elementary stream. The processor never copies stream data: after each
// Process the caller drops exactly GetConsumedBytes() bytes and presents the
// rest again, with more data behind it, in the next call. A unit cut by the
// end of a chunk is thus parsed again from its first byte.
//
// Parser is default-constructible with its format's start-code length.
template <typename Parser, typename Consumer, typename Stream>
class ParserProcessor : public ParserProcessorBase {
public:
    ParserProcessor() = default;
    ParserProcessor(const ParserProcessor&) = delete;
    ParserProcessor& operator=(const ParserProcessor&) = delete;

    // The stream leaves its relation tree before the members go, in the order
    // stream, consumer, parser.
    ~ParserProcessor() override { m_stream.DetachAll(); }

    bool Process(std::uint64_t position, const std::uint8_t* data, std::uint64_t length,
                 std::uint8_t discontinuity) override;

    void Reset() override
    {
        ResetParsing();
        static_cast<BaseEventConsumer&>(m_stream).Reset();
    }

    // As Reset, but the stream keeps its state.
    virtual void ResetParsing()
    {
        m_consumedBytes = 0;
        m_secondCounter = 0;
        m_parser.Reset();
        m_consumer.Reset();
        m_skip = SkipBlock{};
    }

    void ForwardToStream(std::uint64_t a, std::uint64_t b, std::uint64_t c) override
    {
        static_cast<BaseStream&>(m_stream).ForwardedCall(a, b, c, 0);
    }

    std::uint64_t GetConsumedBytes() const override { return m_consumedBytes; }
    std::uint64_t GetSecondCounter() const override { return m_secondCounter; }
    std::uint64_t GetPendingSkip() const override { return m_pendingSkip; }

    // A fresh processor of the same kind, or null when memory runs out.
    virtual ParserProcessorBase* CreateNew() const
    {
        return new (std::nothrow) ParserProcessor();
    }

    Parser& GetParser() { return m_parser; }
    Consumer& GetConsumer() { return m_consumer; }
    Stream& GetStream() { return m_stream; }

private:
    // Moves the parser past a rejected unit to the first later candidate that
    // another candidate confirms exactly packetLength bytes after it.
    void Resynchronise(const std::uint8_t* unit, std::int32_t packetLength);

    Parser m_parser;
    Consumer m_consumer;
    Stream m_stream;
    std::uint64_t m_consumedBytes = 0;
    std::uint64_t m_secondCounter = 0;
    std::uint64_t m_pendingSkip = 0;
    SkipBlock m_skip;
};

template <typename Parser, typename Consumer, typename Stream>
bool ParserProcessor<Parser, Consumer, Stream>::Process(std::uint64_t position,
                                                        const std::uint8_t* data,
                                                        std::uint64_t length,
                                                        std::uint8_t discontinuity)
{
    if (m_skip.payloadTapEnable != 0 && m_skip.payloadTap != nullptr)
        m_skip.payloadTap->ReceivePayload(position, data, length, &m_skip, discontinuity);

    // Bytes still to pass over from an earlier unit.
    const std::uint64_t s = std::min(m_skip.skip, length);
    m_skip.skip -= s;
    m_pendingSkip = m_skip.skip;
    m_secondCounter = 0;
    m_consumedBytes = s;
    if (s == length)
        return true;

    m_pendingSkip = 0;
    const std::uint8_t* const base = data + s;
    m_parser.SetBuffer(base, length - s);
    bool nothingHandled = true;

    for (const std::uint8_t* unit = m_parser.FindNext(); unit != nullptr;
         unit = m_parser.FindNext()) {
        m_consumedBytes = static_cast<std::uint64_t>(unit - base) + s;
        BaseEvent* event =
            m_consumer.Consume(position + m_consumedBytes, unit, m_parser.GetBytesFromUnit());
        if (event == nullptr)
            continue;
        if (auto* invalid = dynamic_cast<SkipInvalidPacketEvent*>(event)) {
            Resynchronise(unit, invalid->GetPacketLength());
            continue;
        }
        if (dynamic_cast<NeedMoreDataEvent*>(event) != nullptr) {
            if (nothingHandled) {
                m_stream.ReceiveUnframed(position + s, base,
                                         static_cast<std::uint64_t>(m_parser.GetPosition()));
                m_pendingSkip = 0;
            }
            // Leave the parser on the waiting unit; the caller presents it
            // again from its first byte.
            ParserUnit waiting;
            m_parser.GetCurrentUnit(waiting);
            m_parser.SetBuffer(waiting.pointer, waiting.length);
            return true;
        }

        nothingHandled = false;
        if (discontinuity) {
            event->Set(event->GetPosition(), event->GetData(), event->GetSize(), 1, 0);
            discontinuity = 0;
        }
        m_stream.ReceiveEvent(event, &m_skip);
        if (m_skip.skip != 0) {
            const std::uint64_t n = std::min(m_parser.GetBytesFromUnit(), m_skip.skip);
            m_consumedBytes += n;
            m_parser.Skip(n);
            m_skip.skip -= n;
            m_pendingSkip = m_skip.skip;
        }
    }

    if (!nothingHandled)
        return true;  // bytes after the last delivered unit come again next call

    // Nothing delivered: drop the chunk up to its last start-code-length
    // bytes, which may hold the beginning of a start code.
    m_parser.Skip(0);
    m_stream.ReceiveUnframed(position + s, base, static_cast<std::uint64_t>(m_parser.GetPosition()));
    m_consumedBytes = static_cast<std::uint64_t>(m_parser.GetPosition()) + s;
    m_pendingSkip = 0;
    return true;
}

template <typename Parser, typename Consumer, typename Stream>
void ParserProcessor<Parser, Consumer, Stream>::Resynchronise(const std::uint8_t* unit,
                                                              std::int32_t packetLength)
{
    // A length of zero or less names no later unit. Compared unsigned from
    // here on, so that no candidate window starts before the unit or runs
    // past the buffer.
    if (packetLength <= 0)
        return;
    const auto expected = static_cast<std::uint64_t>(packetLength);
    const std::uint64_t available = m_parser.GetBytesFromUnit();
    if (available == 0)
        return;

    Parser candidates;
    Parser confirm;
    candidates.SetBuffer(unit + 1, available - 1);
    for (const std::uint8_t* c = candidates.FindNext(); c != nullptr; c = candidates.FindNext()) {
        const std::uint64_t fromCandidate = candidates.GetBytesFromUnit();
        if (fromCandidate < expected)
            return;
        confirm.SetBuffer(c + expected, fromCandidate - expected);
        const std::uint8_t* d = confirm.FindNext();
        if (d == nullptr)
            return;
        if (static_cast<std::uint64_t>(d - c) == expected) {
            m_parser.Skip(static_cast<std::uint64_t>(c - unit));
            return;
        }
    }
}

}  // namespace SPL
