#include "api/input/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Byte k of the stream is k mod 251, so any misplaced byte shows.
uint8_t StreamByte(uint64_t k)
{
    return static_cast<uint8_t>(k % 251);
}

// Writes n stream bytes through write windows; returns the bytes written.
uint64_t WriteStream(CRingBufferBase& ring, uint64_t n)
{
    uint64_t written = 0;
    while (written < n) {
        RingWindow window;
        ring.GetWriteWindow(window);
        const uint64_t piece = window.length < n - written ? window.length : n - written;
        if (piece == 0)
            break;
        for (uint64_t i = 0; i < piece; ++i)
            window.data[i] = StreamByte(window.position + i);
        window.Release();
        EXPECT_EQ(ring.CommitWrite(piece), 0);
        written += piece;
    }
    return written;
}

void ReadStream(CRingBufferBase& ring, uint64_t n)
{
    if (n == 0)
        return;
    const uint64_t first = ring.GetConsumed();
    std::vector<uint8_t> out(n);
    ASSERT_EQ(ring.Read(out.data(), n), 0);
    for (uint64_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], StreamByte(first + i)) << "byte " << first + i;
}

// Advances the parse position by n, checking every window on the way.
void ParseStream(CRingBufferBase& ring, uint64_t n)
{
    while (n > 0) {
        RingWindow window;
        ASSERT_EQ(ring.GetReadWindow(window), 0);
        ASSERT_GT(window.length, 0u);
        const uint64_t piece = window.length < n ? window.length : n;
        for (uint64_t i = 0; i < window.length; ++i)
            ASSERT_EQ(window.data[i], StreamByte(window.position + i)) << "byte " << window.position + i;
        window.Release();
        ASSERT_EQ(ring.AdvanceParsePosition(piece), 0);
        n -= piece;
    }
}

// A ring of 100 data bytes behind 10 bytes of head room.
struct Ring110 : CRingBufferBase {
    Ring110() : CRingBufferBase(110, 10, false) {}
};

}  // namespace

TEST(RingBuffer, FreeSpaceAndWriteWindowAfterWritesAndReads)
{
    struct Case {
        uint64_t write1, read1, write2;
        uint64_t free, window;
        uint64_t read_pos, write_pos;
    } cases[] = {
        // Empty at the head room: all 100 bytes, no free byte kept.
        {0, 0, 0, 100, 100, 10, 10},
        // Read position one byte further: one byte stays free.
        {1, 1, 0, 99, 99, 11, 11},
        // Full without wrap.
        {100, 0, 0, 0, 0, 10, 110},
        // 50 bytes read from a full ring: the writer moves to the head room
        // and may fill up to one byte before the read position.
        {100, 50, 0, 49, 49, 60, 10},
        // Wrapped data: the window ends one byte before the read position.
        {100, 50, 20, 29, 29, 60, 30},
    };
    for (const Case& c : cases) {
        Ring110 ring;
        ASSERT_EQ(WriteStream(ring, c.write1), c.write1);
        ReadStream(ring, c.read1);
        ASSERT_EQ(WriteStream(ring, c.write2), c.write2);
        EXPECT_EQ(ring.GetFreeSpace(), c.free) << c.write1 << "/" << c.read1 << "/" << c.write2;
        RingWindow window;
        ring.GetWriteWindow(window);
        EXPECT_EQ(window.length, c.window) << c.write1 << "/" << c.read1 << "/" << c.write2;
        EXPECT_EQ(window.position, c.write1 + c.write2);
        window.Release();
        EXPECT_EQ(ring.ReadPos(), c.read_pos);
        EXPECT_EQ(ring.WritePos(), c.write_pos);
        // Exactly the free space is accepted; one byte more is refused.
        EXPECT_EQ(ring.CommitWrite(c.free + 1), 1);
        EXPECT_EQ(ring.CommitWrite(c.free), 0);
        EXPECT_EQ(ring.GetFreeSpace(), 0u);
    }
}

TEST(RingBuffer, ReadWindowAcrossTheWrapUsesTheHeadRoom)
{
    struct Case {
        uint64_t parsed_before_read;  // parse and read this many, then write 20 more
        uint64_t window_start;        // buffer offset of the first window
        uint64_t first_length;
        bool first_wrapped;
    } cases[] = {
        // 5 bytes left before the end, head room 10: copied below the head
        // room, one contiguous window of 25 bytes.
        {95, 5, 25, false},
        // Exactly the head room left: the window stops at the end.
        {100 - 10, 100, 10, true},
        // 20 bytes left: the window stops at the end.
        {80, 90, 20, true},
        // Nothing left before the end: the window starts at the head room.
        {100, 10, 20, false},
    };
    for (const Case& c : cases) {
        Ring110 ring;
        WriteStream(ring, 100);
        ParseStream(ring, c.parsed_before_read);
        ReadStream(ring, c.parsed_before_read);
        ASSERT_EQ(WriteStream(ring, 20), 20u);
        RingWindow window;
        bool wrapped = false;
        ASSERT_EQ(ring.GetReadWindow(window, &wrapped), 0);
        EXPECT_EQ(ring.ParsePos(), c.window_start) << c.parsed_before_read;
        EXPECT_EQ(window.length, c.first_length) << c.parsed_before_read;
        EXPECT_EQ(wrapped, c.first_wrapped) << c.parsed_before_read;
        EXPECT_EQ(window.position, c.parsed_before_read);
        for (uint64_t i = 0; i < window.length; ++i)
            ASSERT_EQ(window.data[i], StreamByte(c.parsed_before_read + i));
        window.Release();
        EXPECT_EQ(ring.GetUnparsedBytes(), 100 - c.parsed_before_read + 20);
        ParseStream(ring, ring.GetUnparsedBytes());
        EXPECT_EQ(ring.GetUnparsedBytes(), 0u);
        EXPECT_EQ(ring.GetParseStreamPosition(), 120u);
    }
}

TEST(RingBuffer, LongRunKeepsEveryByteAndPosition)
{
    // Uneven write, parse and read steps wrap the ring many times.
    CRingBufferBase ring(1000, 64, false);
    uint64_t written = 0, parsed = 0, read = 0;
    const uint64_t writes[] = {700, 13, 333, 64, 1, 500, 999, 77};
    const uint64_t parses[] = {650, 51, 2, 300, 63, 411, 10};
    const uint64_t reads[] = {600, 70, 5, 123, 456, 64};
    for (int step = 0; step < 400; ++step) {
        const uint64_t w = writes[step % 8] < ring.GetFreeSpace() ? writes[step % 8] : ring.GetFreeSpace();
        ASSERT_EQ(WriteStream(ring, w), w);
        written += w;
        uint64_t p = parses[step % 7];
        if (p > written - parsed)
            p = written - parsed;
        ParseStream(ring, p);
        parsed += p;
        uint64_t r = reads[step % 6];
        if (r > parsed - read)
            r = parsed - read;
        if (r > 0)
            ReadStream(ring, r);
        read += r;
        ASSERT_EQ(ring.GetFill(), written - read);
        ASSERT_EQ(ring.GetConsumed(), read);
        ASSERT_EQ(ring.GetParseStreamPosition(), parsed);
        ASSERT_EQ(ring.GetUnparsedBytes(), written - parsed);
    }
    EXPECT_GT(written, 20000u);
}

TEST(RingBuffer, ReadSkipAndParseLimits)
{
    Ring110 ring;
    WriteStream(ring, 60);
    std::vector<uint8_t> out(61);
    EXPECT_EQ(ring.Read(out.data(), 61), 1);  // more than the fill
    EXPECT_EQ(ring.Read(out.data(), 0), 1);
    EXPECT_EQ(ring.Read(nullptr, 10), 1);
    EXPECT_EQ(ring.GetFill(), 60u);
    EXPECT_EQ(ring.AdvanceParsePosition(61), 1);  // past the write position
    EXPECT_EQ(ring.GetUnparsedBytes(), 60u);
    ParseStream(ring, 60);
    ReadStream(ring, 60);  // exactly the fill empties the ring
    EXPECT_EQ(ring.GetFill(), 0u);
    EXPECT_EQ(ring.Read(out.data(), 1), 1);

    WriteStream(ring, 30);
    EXPECT_EQ(ring.Skip(10), 10u);
    EXPECT_EQ(ring.Skip(100), 20u);  // no more than the fill
    EXPECT_EQ(ring.GetConsumed(), 90u);
    // The parse position cannot stay behind skipped bytes.
    EXPECT_EQ(ring.GetParseStreamPosition(), 90u);
    EXPECT_FALSE(ring.Reset());
    EXPECT_EQ(ring.GetConsumed(), 0u);
    EXPECT_EQ(ring.GetFreeSpace(), 100u);
}

TEST(RingBuffer, EmptiedFullRingStartsOverAtTheHeadRoom)
{
    Ring110 ring;
    WriteStream(ring, 100);
    ParseStream(ring, 100);
    ReadStream(ring, 100);
    EXPECT_EQ(ring.GetFreeSpace(), 100u);
    EXPECT_EQ(WriteStream(ring, 100), 100u);
    ParseStream(ring, 100);
    ReadStream(ring, 100);
}

TEST(RingBuffer, GrowLinearisesTheData)
{
    struct Case {
        uint64_t extra, maximum, new_head_room;
        bool grows;
        uint64_t end, head_room;
    } cases[] = {
        {100, 1000, 0, true, 210, 10},
        {100, 210, 0, false, 110, 10},   // the new size must stay below the maximum
        {100, 211, 0, true, 210, 10},
        {40, 1000, 64, true, 150, 64},   // new head room; 86 bytes still hold the 70 held
        {0, 1000, 50, false, 110, 10},   // 60 bytes after the head room cannot hold 70
    };
    for (const Case& c : cases) {
        Ring110 ring;
        WriteStream(ring, 100);
        ParseStream(ring, 80);
        ReadStream(ring, 70);
        WriteStream(ring, 40);  // wraps: 70 bytes held, 10 of them parsed
        ASSERT_EQ(ring.GetFill(), 70u);
        EXPECT_EQ(ring.Grow(c.extra, c.maximum, c.new_head_room), c.grows) << c.extra << "/" << c.maximum;
        EXPECT_EQ(ring.GetEnd(), c.end);
        EXPECT_EQ(ring.GetHeadRoom(), c.head_room);
        if (c.grows) {
            EXPECT_EQ(ring.ReadPos(), c.head_room);
            EXPECT_EQ(ring.WritePos(), c.head_room + 70);
            EXPECT_EQ(ring.ParsePos(), c.head_room + 10);
        }
        EXPECT_EQ(ring.GetParseStreamPosition(), 80u);
        ParseStream(ring, 60);
        WriteStream(ring, ring.GetFreeSpace());
        ReadStream(ring, 70);
        ParseStream(ring, ring.GetUnparsedBytes());
    }
}

TEST(RingBuffer, WriterAndParserOnTwoThreads)
{
    // The hook appends on one thread while another parses and reads; the
    // locks keep every byte and position consistent.
    CRingBufferBase ring(4096, 256, false);
    constexpr uint64_t kTotal = 300000;
    std::thread writer([&] {
        uint64_t written = 0;
        uint64_t step = 1;
        while (written < kTotal) {
            RingWindow window;
            ring.GetWriteWindow(window);
            uint64_t piece = window.length < step ? window.length : step;
            if (piece > kTotal - written)
                piece = kTotal - written;
            for (uint64_t i = 0; i < piece; ++i)
                window.data[i] = StreamByte(window.position + i);
            window.Release();
            if (piece > 0)
                ring.CommitWrite(piece);
            else
                std::this_thread::yield();
            written += piece;
            step = step * 7 % 1499 + 1;
        }
    });
    uint64_t done = 0;
    bool ok = true;
    std::vector<uint8_t> out(4096);
    while (done < kTotal && ok) {
        RingWindow window;
        ring.GetReadWindow(window);
        const uint64_t length = window.length;
        for (uint64_t i = 0; i < length && ok; ++i)
            ok = window.data[i] == StreamByte(window.position + i);
        ok = ok && window.position == done;
        window.Release();
        if (length == 0) {
            std::this_thread::yield();
            continue;
        }
        ring.AdvanceParsePosition(length);
        ok = ok && ring.Read(out.data(), length) == 0;
        done += length;
    }
    writer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(done, kTotal);
    EXPECT_EQ(ring.GetConsumed(), kTotal);
}

#include "api/input/ring_sizes.h"

TEST(RingBuffer, SizesPerInputKind)
{
    // 24-bit stereo PCM: H = 3 x 2 x 10,000 bytes.
    static_assert(PcmRing(24, 2).head_room == 60000 && PcmRing(24, 2).size == 6000000);
    static_assert(PcmRing(16, 8).head_room == 160000 && PcmRing(16, 8).size == 16000000);
    static_assert(kVideoRing.size == 100 * kVideoRing.head_room);
    CRingBufferBase ring(PcmRing(16, 2).size, PcmRing(16, 2).head_room, true);
    EXPECT_EQ(ring.GetFreeSpace(), 4000000u - 40000u);
}
