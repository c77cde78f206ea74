/*
 * Pins down how a start-code scanner moves through a buffer: where a search stops, what counts as
 * the current unit, and how skipping changes both. SetBuffer() comes first; FindNext() then
 * returns the unit's first byte and leaves the position just behind its start code, and the size
 * queries and Skip() work from that unit. One parser looks for real four-byte codes, the other
 * accepts every position, which isolates the stepping from the matching.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toy_format.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Every position begins a unit (two-byte packets).
class EveryPositionParser : public SPL::BaseParserSimple {
public:
    EveryPositionParser() : BaseParserSimple(2) {}
    bool IsStartCode(const std::uint8_t*) const override { return true; }
};

// The 0x77 filler cannot form part of a start code by accident. Each offset must leave room for
// four bytes, as the writes are unchecked.
Bytes WithStartCodes(std::size_t size, std::initializer_list<std::size_t> offsets)
{
    Bytes b(size, 0x77);
    for (std::size_t o : offsets) {
        b[o] = 0;
        b[o + 1] = 0;
        b[o + 2] = 1;
        b[o + 3] = 0xA0;
    }
    return b;
}

}  // namespace

TEST(BaseParserSimple, FindNextScan)
{
    struct Case {
        const char* name;
        Bytes buffer;
        std::int64_t foundAt;   // -1: none
        std::int64_t position;  // after the call
        std::uint64_t fromUnit;
    };
    // After a failed search the position rests four bytes before the end, or at 0 for shorter
    // buffers, so a code split across buffers can be completed later: 7 bytes give position 3.
    const Case cases[] = {
        {"shorterThanStartCode", {0x00, 0x00, 0x01}, -1, 0, 3},
        {"startCodeAtVeryEnd", WithStartCodes(10, {6}), 6, 10, 4},
        {"noStartCode", Bytes(10, 0x77), -1, 6, 4},
        {"splitAtEnd", {0x77, 0x77, 0x77, 0x77, 0x00, 0x00, 0x01}, -1, 3, 4},
        {"empty", {}, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toy::ToyParser p;
        p.SetBuffer(c.buffer.data(), c.buffer.size());
        const std::uint8_t* u = p.FindNext();
        if (c.foundAt < 0)
            EXPECT_EQ(u, nullptr);
        else
            EXPECT_EQ(u, c.buffer.data() + c.foundAt);
        EXPECT_EQ(p.GetPosition(), c.position);
        EXPECT_EQ(p.GetBytesFromUnit(), c.fromUnit);
        EXPECT_EQ(p.GetRemaining(), c.buffer.size() - static_cast<std::uint64_t>(c.position));
    }
}

TEST(BaseParserSimple, ConsecutiveUnitsAndSkip)
{
    const Bytes b = WithStartCodes(200, {0, 100});
    toy::ToyParser p;
    p.SetBuffer(b.data(), b.size());
    EXPECT_EQ(p.FindNext(), b.data());
    EXPECT_EQ(p.GetPosition(), 4);
    // The unit reaches to the end of the buffer, not to the next start code at 100, which has not
    // been searched for yet.
    EXPECT_EQ(p.GetBytesFromUnit(), 200u);
    EXPECT_EQ(p.GetCurrentUnitSize(), 200u);
    EXPECT_EQ(p.FindNext(), b.data() + 100);
    EXPECT_EQ(p.GetPosition(), 104);
    EXPECT_EQ(p.GetBytesFromUnit(), 100u);

    SPL::ParserUnit unit;
    p.GetCurrentUnit(unit);
    EXPECT_EQ(unit.pointer, b.data() + 100);
    EXPECT_EQ(unit.length, 100u);

    // The return value is what the unit held before the skip, not the distance moved. The unit
    // then begins at the new position, leaving 90 bytes.
    EXPECT_EQ(p.Skip(10), 100u);  // counted from the unit's first byte
    EXPECT_EQ(p.GetPosition(), 110);
    EXPECT_EQ(p.GetBytesFromUnit(), 90u);
    EXPECT_EQ(p.FindNext(), nullptr);
    EXPECT_EQ(p.GetPosition(), 196);
    p.GetCurrentUnit(unit);
    EXPECT_EQ(unit.pointer, b.data() + 196);
    EXPECT_EQ(unit.length, 4u);
    // An oversized skip stops at the end of the buffer, 200.
    EXPECT_EQ(p.Skip(1000), 4u);
    EXPECT_EQ(p.GetPosition(), 200);

    // Skip(0) right after a find returns to the unit's first byte.
    p.SetBuffer(b.data(), b.size());
    p.FindNext();
    p.FindNext();
    p.Skip(0);
    EXPECT_EQ(p.GetPosition(), 100);
    EXPECT_EQ(p.FindNext(), b.data() + 100);

    p.Reset();
    EXPECT_EQ(p.GetPosition(), 0);
    EXPECT_EQ(p.GetBytesFromUnit(), 0u);
    EXPECT_EQ(p.FindNext(), nullptr);
}

TEST(BaseParserSimple, EveryPositionParserStepsByItsLength)
{
    const Bytes b = {1, 2, 3, 4, 5};
    EveryPositionParser p;
    EXPECT_EQ(p.GetStartCodeLength(), 2u);
    p.SetBuffer(b.data(), b.size());
    EXPECT_EQ(p.FindNext(), b.data());
    EXPECT_EQ(p.FindNext(), b.data() + 2);
    EXPECT_EQ(p.FindNext(), nullptr);  // one byte left
    // The failed search leaves the position at 4; it does not move back to size minus code length,
    // which would be 3.
    EXPECT_EQ(p.GetPosition(), 4);
}
