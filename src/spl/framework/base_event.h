#pragma once

#include <cstdint>

namespace SPL {

// A unit handed from a consumer to a stream: where the unit starts in the
// elementary stream and in the caller's buffer. Events never own data; they
// point into the buffer the consumer was given.
class BaseEvent {
public:
    BaseEvent() = default;
    BaseEvent(const BaseEvent&) = default;
    BaseEvent& operator=(const BaseEvent&) = default;
    virtual ~BaseEvent() = default;

    // Absolute stream offset of the unit's first byte (start code included).
    std::uint64_t GetPosition() const { return m_position; }
    // The unit's first byte inside the caller's buffer.
    const std::uint8_t* GetData() const { return m_data; }
    // Bytes from GetData() to the end of the buffer the consumer was given
    // (not the unit's own length, which its header gives).
    std::uint64_t GetSize() const { return m_size; }
    bool GetDiscontinuity() const { return m_discontinuity != 0; }
    bool GetSecondFlag() const { return m_secondFlag != 0; }

    void Set(std::uint64_t position, const std::uint8_t* data, std::uint64_t size,
             std::uint8_t discontinuity, std::uint8_t secondFlag)
    {
        m_position = position;
        m_data = data;
        m_size = size;
        m_discontinuity = discontinuity;
        m_secondFlag = secondFlag;
    }

private:
    std::uint64_t m_position = 0;
    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint8_t m_discontinuity = 0;
    std::uint8_t m_secondFlag = 0;
};

// An event that carries a parsed record of type T. The header pointer is not
// owned; it points at the header object inside the consumer that parsed the
// unit and is valid until the next call into that consumer.
template <typename T>
class BaseEventParser : public BaseEvent {
public:
    BaseEventParser() = default;
    explicit BaseEventParser(T* header) : m_header(header) {}
    ~BaseEventParser() override = default;

    T* GetHeader() const { return m_header; }
    void SetHeader(T* header) { m_header = header; }

    // What a consumer does for a unit whose header parsed valid: position and
    // bytes of the unit, both flags clear, and the header it parsed.
    void Fill(std::uint64_t position, const std::uint8_t* data, std::uint64_t size, T* header)
    {
        Set(position, data, size, 0, 0);
        m_header = header;
    }

private:
    T* m_header = nullptr;
};

// Returned by a consumer whose header parse ran out of bytes; the processor
// then presents the unit again with more data behind it.
class NeedMoreDataEvent : public BaseEvent {
public:
    ~NeedMoreDataEvent() override = default;
};

// Returned by a consumer that recognised an invalid unit of known length; the
// processor uses the length to resynchronise.
class SkipInvalidPacketEvent : public BaseEvent {
public:
    ~SkipInvalidPacketEvent() override = default;

    // Bytes from the rejected unit's first byte to where the next unit of the
    // same kind is expected.
    std::int32_t GetPacketLength() const { return m_packetLength; }
    void SetPacketLength(std::int32_t length) { m_packetLength = length; }

private:
    std::int32_t m_packetLength = 0;
};

}  // namespace SPL
