#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "spl/framework/parser_processor.h"
#include "toy_format.h"

using Bytes = std::vector<std::uint8_t>;
using Processor = SPL::ParserProcessor<toy::ToyParser, toy::ToyConsumer, toy::ToyStream>;

namespace {

struct Seen {
    std::uint64_t position;
    std::int32_t length;
    bool discontinuity;
    bool operator==(const Seen& o) const
    {
        return position == o.position && length == o.length && discontinuity == o.discontinuity;
    }
};

// Records every event it is told about, and checks that the event points at
// the unit's bytes inside the buffer that was handed to the processor.
class Recorder : public SPL::BaseNotify {
public:
    explicit Recorder(const Bytes* stream = nullptr) : m_stream(stream) {}

    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = dynamic_cast<SPL::StreamState<toy::ToyState>*>(source);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetState(), toy::ToyState::Frame);
        auto* ev = dynamic_cast<SPL::BaseEventParser<toy::ToyHeader>*>(source->GetEvent());
        ASSERT_NE(ev, nullptr);
        if (m_stream != nullptr) {
            EXPECT_LE(ev->GetPosition() + toy::kHeaderSize, m_stream->size());
            EXPECT_EQ(std::memcmp(ev->GetData(), m_stream->data() + ev->GetPosition(),
                                  toy::kHeaderSize),
                      0);
        }
        seen.push_back({ev->GetPosition(), ev->GetHeader()->length, ev->GetDiscontinuity()});
    }

    std::vector<Seen> seen;

private:
    const Bytes* m_stream;
};

// Hands the processor exactly-sized heap copies, so that the sanitizer sees
// any read past a chunk.
struct Chunk {
    explicit Chunk(const Bytes& b) : size(b.size()), data(new std::uint8_t[b.size() ? b.size() : 1])
    {
        if (size)
            std::memcpy(data.get(), b.data(), size);
    }
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> data;
};

// Feeds a stream the way the input pipeline does: a window of buffered bytes,
// of which exactly the consumed bytes are dropped after each call.
std::vector<Seen> FeedInChunks(const Bytes& stream, std::size_t chunk)
{
    Processor proc;
    Recorder rec(&stream);
    proc.GetStream().Subscribe(&rec);
    Bytes window;
    std::uint64_t windowPos = 0;
    for (std::size_t next = 0; next < stream.size();) {
        const std::size_t n = std::min(chunk, stream.size() - next);
        window.insert(window.end(), stream.begin() + next, stream.begin() + next + n);
        next += n;
        Chunk c(window);
        proc.Process(windowPos, c.data.get(), c.size, 0);
        const std::uint64_t consumed = proc.GetConsumedBytes();
        EXPECT_LE(consumed, window.size());
        if (consumed > window.size())
            break;
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(consumed));
        windowPos += consumed;
    }
    return rec.seen;
}

}  // namespace

TEST(ParserProcessor, SameEventsInEveryChunking)
{
    Bytes s = {0x11, 0x22, 0x33};
    std::vector<Seen> expected;
    auto frame = [&](std::int32_t length, std::uint8_t flags, std::uint64_t total) {
        expected.push_back({s.size(), length, false});
        toy::AddUnit(s, toy::kFrame, length, flags, total);
    };
    frame(20, 0, 20);
    // A start code inside the frame's payload is passed over by the skip.
    std::memcpy(&s[3 + 12], "\x00\x00\x01\xA0", 4);
    s.insert(s.end(), {0x44, 0x00, 0x00, 0x55, 0x66});
    frame(40, toy::kWhole, 40);  // parsed only once all 40 bytes are there
    toy::AddUnit(s, toy::kOther, 0, 0, 12);  // no kind the consumer handles
    frame(4, 0, 16);             // start-code style: only the start code is skipped
    frame(600, 0, 600);          // spans many chunks
    std::memcpy(&s[s.size() - 300], "\x00\x00\x01\xA0\x00\x00\x00\x09\x00", 9);
    s.insert(s.end(), {0x77, 0x00});
    frame(9, 0, 9);

    for (std::size_t chunk : {std::size_t(1), std::size_t(7), s.size()}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        EXPECT_EQ(FeedInChunks(s, chunk), expected);
    }
    for (std::size_t chunk = 2; chunk <= 64; ++chunk)
        ASSERT_EQ(FeedInChunks(s, chunk), expected) << "chunk " << chunk;
}

namespace {

struct Delivery {
    std::uint64_t offset;
    bool discontinuity;
};

struct ChunkCase {
    const char* name;
    Bytes first;                 // a call made before the one under test, if any
    Bytes chunk;
    std::uint8_t discontinuity;
    std::uint64_t consumed;
    std::uint64_t pendingSkip;
    std::vector<Delivery> delivered;  // offsets in `chunk`
};

Bytes Junk(std::size_t n)
{
    return Bytes(n, 0x77);
}

Bytes At(std::initializer_list<std::pair<std::size_t, Bytes>> parts, std::size_t size)
{
    Bytes b = Junk(size);
    for (const auto& [offset, unit] : parts)
        std::copy(unit.begin(), unit.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    return b;
}

Bytes Unit(std::int32_t length, std::uint8_t flags = 0, std::uint8_t type = toy::kFrame)
{
    Bytes u;
    toy::AddUnit(u, type, length, flags, toy::kHeaderSize);
    return u;
}

Bytes ShortBad(std::uint8_t packetLength)
{
    return {0x00, 0x00, 0x01, toy::kShortBad, packetLength};
}

std::vector<ChunkCase> ChunkCases()
{
    const Bytes frame1000 = Unit(1000);
    std::vector<ChunkCase> cases = {
        {"noStartCode", {}, Junk(10), 0, 6, 0, {}},
        {"firstUnitNeedsMoreData", {}, At({{0, Unit(50, toy::kWhole)}}, 30), 0, 0, 0, {}},
        {"unitAfterJunkNeedsMoreData", {}, At({{5, Bytes{0, 0, 1, toy::kFrame, 0}}}, 10), 0, 5, 0, {}},
        {"frameLongerThanChunk", {}, At({{0, frame1000}}, 400), 0, 400, 600, {{0, false}}},
        {"skipCarriedIntoNextChunk", At({{0, frame1000}}, 400),
         At({{20, Unit(4)}, {600, Unit(4)}}, 1000), 0, 604, 0, {{600, false}}},
        {"chunkCoveredBySkip", At({{0, frame1000}}, 400), At({{20, Unit(4)}}, 300), 0, 300, 300,
         {}},
        {"lastUnitNeedsMoreData", {},
         At({{0, Unit(100)}, {100, Unit(150)}, {250, Unit(60, toy::kWhole)}}, 300), 0, 250, 0,
         {{0, false}, {100, false}}},
        // Step-by-step consumed count: it follows each unit handed to the
        // consumer, also one that yields no event.
        {"nullEventAfterDelivery", {}, At({{0, Unit(4)}, {40, Unit(4, 0, toy::kOther)}}, 60), 0, 40,
         0, {{0, false}}},
        {"noSkipUnitComesAgain", {}, At({{10, Unit(0)}}, 60), 0, 10, 0, {{10, false}}},
        {"resyncOnConfirmedCandidate", {},
         At({{0, ShortBad(120)}, {5, Unit(4)}, {50, Unit(4)}, {170, Unit(4)}}, 300), 0,
         174, 0, {{50, false}, {170, false}}},
        {"resyncWithoutConfirmation", {},
         At({{0, ShortBad(120)}, {5, Unit(4)}, {60, Unit(4)}}, 300), 0, 64, 0,
         {{5, false}, {60, false}}},
        {"invalidUnitsOnly", {}, At({{0, Unit(9, toy::kBad)}, {30, Unit(9, toy::kBad)}}, 50), 0, 46,
         0, {}},
        {"discontinuityOnFirstDeliveredOnly", {},
         At({{0, Unit(4, 0, toy::kOther)}, {20, Unit(4)}, {40, Unit(4)}}, 60), 1, 44, 0,
         {{20, true}, {40, false}}},
        // A packet length past the end of the chunk confirms no candidate.
        {"resyncLengthBeyondChunk", {}, At({{0, Unit(0x7FFFFFFF, toy::kBadSkip)}, {12, Unit(4)}}, 30),
         0, 16, 0, {{12, false}}},
    };
    // A packet length of zero or less names no later unit: no
    // resynchronisation, and the scan goes on after the rejected unit's start
    // code without reading outside the chunk.
    for (std::uint32_t length : {0u, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        cases.push_back({"resyncNonPositiveLength", {},
                         At({{0, Unit(static_cast<std::int32_t>(length), toy::kBadSkip)},
                             {12, Unit(4)},
                             {40, Unit(4)}},
                            60),
                         0, 44, 0, {{12, false}, {40, false}}});
    }
    return cases;
}

}  // namespace

TEST(ParserProcessor, ChunkRules)
{
    for (const auto& c : ChunkCases()) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.chunk.size());
        Processor proc;
        Recorder rec;
        proc.GetStream().Subscribe(&rec);
        const std::uint64_t base = 1'000'000;
        if (!c.first.empty()) {
            Chunk f(c.first);
            proc.Process(base - c.first.size(), f.data.get(), f.size, 0);
            rec.seen.clear();
        }
        Chunk ch(c.chunk);
        EXPECT_TRUE(proc.Process(base, ch.data.get(), ch.size, c.discontinuity));
        EXPECT_EQ(proc.GetConsumedBytes(), c.consumed);
        EXPECT_EQ(proc.GetPendingSkip(), c.pendingSkip);
        EXPECT_EQ(proc.GetSecondCounter(), 0u);
        ASSERT_EQ(rec.seen.size(), c.delivered.size());
        for (std::size_t i = 0; i < c.delivered.size(); ++i) {
            EXPECT_EQ(rec.seen[i].position, base + c.delivered[i].offset) << i;
            EXPECT_EQ(rec.seen[i].discontinuity, c.delivered[i].discontinuity) << i;
        }
    }
}

TEST(ParserProcessor, UnitWaitingForDataIsParsedAgainFromItsStart)
{
    Bytes s = Junk(3);
    toy::AddUnit(s, toy::kFrame, 50, toy::kWhole, 50);
    Processor proc;
    Recorder rec;
    proc.GetStream().Subscribe(&rec);

    Chunk part(Bytes(s.begin(), s.begin() + 30));
    proc.Process(0, part.data.get(), part.size, 0);
    EXPECT_EQ(proc.GetConsumedBytes(), 3u);
    EXPECT_TRUE(rec.seen.empty());
    // Nothing was delivered: the bytes before the unit were reported unframed.
    ASSERT_EQ(proc.GetStream().unframed.size(), 1u);
    EXPECT_EQ(proc.GetStream().unframed[0].position, 0u);
    EXPECT_EQ(proc.GetStream().unframed[0].data, part.data.get());

    Chunk rest(Bytes(s.begin() + 3, s.end()));
    proc.Process(3, rest.data.get(), rest.size, 0);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].position, 3u);
    EXPECT_EQ(proc.GetConsumedBytes(), 50u);
}

TEST(ParserProcessor, NothingDeliveredIsReportedUnframed)
{
    Processor proc;
    Chunk c(Junk(10));
    proc.Process(500, c.data.get(), c.size, 0);
    ASSERT_EQ(proc.GetStream().unframed.size(), 1u);
    EXPECT_EQ(proc.GetStream().unframed[0].position, 500u);
    EXPECT_EQ(proc.GetStream().unframed[0].data, c.data.get());
    EXPECT_EQ(proc.GetStream().unframed[0].length, 6u);
}

TEST(ParserProcessor, ResetDropsRunningSkip)
{
    Processor proc;
    Recorder rec;
    proc.GetStream().Subscribe(&rec);
    Chunk first(At({{0, Unit(1000)}}, 400));
    proc.Process(0, first.data.get(), first.size, 0);
    EXPECT_EQ(proc.GetPendingSkip(), 600u);

    proc.Reset();
    EXPECT_EQ(proc.GetConsumedBytes(), 0u);
    EXPECT_EQ(proc.GetPendingSkip(), 600u);  // reported until the next call

    Chunk next(At({{0, Unit(4)}}, 20));
    proc.Process(400, next.data.get(), next.size, 0);
    EXPECT_EQ(proc.GetPendingSkip(), 0u);
    ASSERT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen[1].position, 400u);
}

namespace {

// A stream that taps the raw bytes of the following chunks, the way a
// packetised stream receives a payload that runs on into later chunks.
class TapStream : public toy::ToyStream {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        const bool ok = ToyStream::ReceiveEvent(event, skip);
        skip->payloadTapEnable = 1;
        skip->payloadTap = this;
        return ok;
    }
    bool ReceivePayload(std::uint64_t position, const std::uint8_t*, std::uint64_t length,
                        SPL::SkipBlock* skip, std::uint8_t) override
    {
        tapped.push_back({position, length});
        skip->payloadTapEnable = 0;
        return true;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tapped;
};

}  // namespace

TEST(ParserProcessor, PayloadTapSeesWholeNextChunk)
{
    SPL::ParserProcessor<toy::ToyParser, toy::ToyConsumer, TapStream> proc;
    Chunk first(At({{0, Unit(100)}}, 40));
    proc.Process(0, first.data.get(), first.size, 0);
    EXPECT_TRUE(proc.GetStream().tapped.empty());
    Chunk second(Junk(80));
    proc.Process(40, second.data.get(), second.size, 0);
    ASSERT_EQ(proc.GetStream().tapped.size(), 1u);
    EXPECT_EQ(proc.GetStream().tapped[0], std::make_pair(std::uint64_t(40), std::uint64_t(80)));
    EXPECT_EQ(proc.GetConsumedBytes(), 76u);  // 60 skipped, then up to the last 4 bytes

    std::unique_ptr<SPL::ParserProcessorBase> fresh(proc.CreateNew());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetConsumedBytes(), 0u);
}
