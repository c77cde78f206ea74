#pragma once

#include <cstdint>

namespace SPL {

// A unit inside the buffer being scanned: its first byte and the bytes from
// there to the end of the buffer.
struct ParserUnit {
    const std::uint8_t* pointer = nullptr;
    std::uint64_t length = 0;
};

// Abstract scanner for unit beginnings (start codes, sync words, boxes).
class BaseParser {
public:
    virtual ~BaseParser() = default;
    virtual void SetBuffer(const std::uint8_t* data, std::uint64_t length) = 0;
    virtual void Reset() = 0;
    virtual const std::uint8_t* FindNext() = 0;
    virtual std::uint64_t GetBytesFromUnit() const = 0;
    virtual std::uint64_t GetCurrentUnitSize() const = 0;
    virtual std::int64_t GetPosition() const = 0;
    virtual std::uint64_t Skip(std::uint64_t n) = 0;
    virtual void GetCurrentUnit(ParserUnit& out) const = 0;
};

// Byte-wise scanner over one caller buffer (not owned, shorter than 2^31
// bytes). A derived parser supplies IsStartCode, which examines the
// start-code length bytes at a candidate (no others) and has no side
// effects, so that candidates with the same bytes get the same answer.
//
// A format whose start codes all begin with one byte value names it as the
// prefilter byte: the scan then jumps with memchr over bytes that cannot
// begin a start code and asks IsStartCode only at that value. A format whose
// start codes also share their second byte names that too: the scan then
// looks for the pair of both bytes, sixteen positions at a time, and asks
// IsStartCode only where the pair stands. Formats whose start codes begin with
// two equal bytes may also name the largest third byte of a start code: a
// candidate with a larger one is passed over with the two bytes after it.
// Within a run of the prefilter byte longer than a start code, only the
// candidates at its end are asked. The positions found are the same as
// those of the byte-by-byte scan.
class BaseParserSimple : public BaseParser {
public:
    static constexpr int kNoPrefilter = -1;

    explicit BaseParserSimple(std::uint64_t startCodeLength, int prefilterByte = kNoPrefilter,
                              int secondByte = kNoPrefilter, int largestThirdByte = kNoPrefilter)
        : m_startCodeLength(startCodeLength), m_prefilterByte(prefilterByte),
          m_secondByte(startCodeLength >= 2 && prefilterByte >= 0 ? secondByte : kNoPrefilter),
          m_largestThirdByte(startCodeLength >= 3 && m_secondByte >= 0 && m_secondByte == prefilterByte &&
                                     prefilterByte <= largestThirdByte
                                 ? largestThirdByte
                                 : kNoPrefilter)
    {
    }
    ~BaseParserSimple() override = default;

    void SetBuffer(const std::uint8_t* data, std::uint64_t length) override;
    void Reset() override;
    // Returns the next unit's first byte, or null. A failed scan stops with
    // the last start-code-length bytes unscanned, so that a start code split
    // by the end of the buffer is found in the next buffer.
    const std::uint8_t* FindNext() override;
    // Bytes from the found unit's first byte (or, with none found, from the
    // position) to the end of the buffer.
    std::uint64_t GetBytesFromUnit() const override;
    std::uint64_t GetCurrentUnitSize() const override { return GetBytesFromUnit(); }
    std::int64_t GetPosition() const override { return static_cast<std::int64_t>(m_position); }
    // Passes over n bytes counted from the found unit's first byte (from the
    // position when none is found); returns the bytes that were left.
    std::uint64_t Skip(std::uint64_t n) override;
    void GetCurrentUnit(ParserUnit& out) const override;

    virtual bool IsStartCode(const std::uint8_t* candidate) const = 0;
    virtual std::uint64_t GetRemaining() const { return m_length - m_position; }
    virtual std::uint64_t GetStartCodeLength() const { return m_startCodeLength; }
    int GetPrefilterByte() const { return m_prefilterByte; }

protected:
    const std::uint8_t* m_buffer = nullptr;
    std::uint64_t m_length = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_startCodeLength;
    int m_prefilterByte;
    int m_secondByte;
    int m_largestThirdByte;
    std::uint8_t m_found = 0;
};

}  // namespace SPL
