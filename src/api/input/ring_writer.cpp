/*
 * Moves one announced chunk from a source into the ring through successive write windows, then
 * records where it landed.
 */
#include "api/input/ring_writer.h"

#include "api/input/read_buffer.h"
#include "api/mux_input.h"

uint64_t WriteFromSource(CRingBufferBase& ring, TimestampRing& timestamps, ChunkRing& chunks,
                         const input_chunk& chunk, ReadBufferBase& source)
{
    if (chunk.size == 0 || (chunk.timestamp_valid && ring.GetFreeSpace() < chunk.size))
        return 0;
    const uint64_t start = ring.GetConsumed() + ring.GetFill();
    uint64_t written = 0;
    while (written < chunk.size) {
        RingWindow window;
        ring.GetWriteWindow(window);
        const uint64_t want = chunk.size - written < window.length ? chunk.size - written : window.length;
        if (want == 0)
            break;
        const uint64_t got = source.Read(window.data, want);
        // CommitWrite needs only the cursor lock, so the window can go first.
        window.Release();
        if (got == 0 || ring.CommitWrite(got) != 0)
            break;
        written += got;
        // A short read ends the chunk; a full one loops, as when the free space continues at the
        // head room.
        if (got < want)
            break;
    }
    if (written == 0)
        return 0;
    if (chunk.timestamp_valid)
        timestamps.Push(timestamp_entry{start, chunk.timestamp, 0, 0, 0, 0});
    // The end is where writing stopped, so a partly written chunk is recorded with its real
    // length.
    chunks.Push(chunk_entry{start, start + written, 0, {}});
    return written;
}
