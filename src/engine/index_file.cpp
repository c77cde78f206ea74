/*
 * Gathers index entries per stream and turns them into the bytes of the index file. Record fills a
 * pending list, whose newest entry SetLastSliceOffset can still change. Collect then appends the
 * pending entries to the table, and Write serialises that table alone, so entries not yet
 * collected stay out of the output. One mutex guards both maps; Write works on its own table once
 * it has taken it, so recording can go on while the sink runs.
 */
#include "engine/index_file.h"

#include <cstring>

#include "common/error_codes.h"

namespace {

// Shifting fixes the byte order whatever the host's: 258 in 4 bytes becomes 02 01 00 00. bytes
// must not exceed 8, the width of value.
void PutLE(uint8_t* out, uint64_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t PictureCode(bool key_frame, uint8_t flags)
{
    // Indexed by the low two flag bits: flags 0x32 without a key frame gives 0x32 & 3 = 2, hence
    // code 2.
    static constexpr uint8_t kByFlags[4] = {1, 3, 2, 3};
    return key_frame ? 1 : kByFlags[flags & 3];
}

// The sink takes at most 32 bits of length per call; larger blocks go in
// pieces (in practice a block of entries is one call).
bool Emit(const index_byte_sink& sink, const uint8_t* bytes, std::size_t size)
{
    constexpr std::size_t kPiece = 0x40000000;
    while (size) {
        const auto n = static_cast<uint32_t>(size < kPiece ? size : kPiece);
        if (sink(bytes, n) != n)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

bool EmitHeader(const index_byte_sink& sink, uint32_t stream_id, int64_t count)
{
    uint8_t header[kIndexFileHeaderSize];
    SerializeIndexHeader(header, stream_id, count);
    return Emit(sink, header, sizeof header);
}

} // namespace

uint64_t IndexEntryDuration(uint32_t num, uint32_t den)
{
    // Multiplying first, in 64 bits, keeps fractional rates exact where possible: 30000/1001 gives
    // 27000000 * 1001 / 30000 = 900900 ticks. Any remainder is cut off.
    return num ? 27000000ull * den / num : 0;
}

void SerializeIndexHeader(uint8_t out[kIndexFileHeaderSize], uint32_t stream_id, int64_t count)
{
    std::memset(out, 0, kIndexFileHeaderSize);
    std::memcpy(out, kIndexFileHeaderId, sizeof kIndexFileHeaderId);
    PutLE(out + 16, 258, 4);
    PutLE(out + 28, static_cast<uint64_t>(count), 8);
    PutLE(out + 36, 16, 4);
    // The field holds 16 bits, so a stream id of 0x10002 is written as 2.
    PutLE(out + 46, stream_id & 0xFFFF, 2);
}

void SerializeIndexEntry(uint8_t out[kIndexFileEntrySize], const mux_index_entry& e)
{
    std::memset(out, 0, kIndexFileEntrySize);
    out[0] = static_cast<uint8_t>(e.temporal_offset);
    out[1] = static_cast<uint8_t>(e.key_frame_offset);
    out[2] = e.flags;
    PutLE(out + 3, e.byte_offset, 8);
    PutLE(out + 11, e.slice_offset, 4);
    out[31] = e.picture_code;
    PutLE(out + 32, static_cast<uint64_t>(e.time_stamp), 8);
    PutLE(out + 40, e.duration, 8);
}

void CIndexFileTables::Record(uint32_t stream_id, uint64_t byte_offset, uint64_t duration,
                              int64_t time_stamp, bool key_frame, const mux_index_triple& triple,
                              bool picture)
{
    mux_index_entry e{};
    e.flags = triple.flags;
    e.byte_offset = byte_offset;
    e.time_stamp = time_stamp;
    e.duration = duration;
    if (picture) {
        e.temporal_offset = triple.temporal_offset;
        e.key_frame_offset = triple.key_frame_offset;
        e.picture_code = PictureCode(key_frame, triple.flags);
    }
    std::lock_guard<std::mutex> guard(lock_);
    pending_[stream_id].push_back(e);
}

void CIndexFileTables::SetLastSliceOffset(uint32_t stream_id, uint32_t slice_offset)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = pending_.find(stream_id);
    // Collect empties the pending list, so a slice offset that arrives after it changes nothing;
    // it has to be set between Record and Collect.
    if (it != pending_.end() && !it->second.empty())
        it->second.back().slice_offset = slice_offset;
}

void CIndexFileTables::Collect()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [stream, entries] : pending_) {
        auto& target = table_[stream];
        target.insert(target.end(), entries.begin(), entries.end());
        entries.clear();
    }
}

int CIndexFileTables::Write(const index_byte_sink& sink, bool move, bool all_ended)
{
    Table taken;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (move)
            taken.swap(table_);
        else
            taken = table_;
    }
    std::vector<int64_t> reordered;
    std::vector<uint8_t> block;
    for (auto& [stream, entries] : taken) {
        const std::size_t n = entries.size();
        // Collect creates a table slot even for a stream with nothing pending, for example after a
        // move, and such a stream gets no header.
        if (n == 0)
            continue;
        if (!EmitHeader(sink, stream, static_cast<int64_t>(n)))
            return MUX_E_WRITE_FAILED;
        // Time stamps follow the pictures into display order: entry i's
        // stamp goes to position i + its temporal offset; positions that
        // receive none get 0.
        reordered.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto j = static_cast<int64_t>(i) + entries[i].temporal_offset;
            // Offsets 0, 2, -1, -1 with stamps 0, 30, 10, 20 fill positions 0, 3, 1, 2 and give 0,
            // 10, 20, 30. A target outside the table is dropped, and if two entries share a target
            // the later one wins.
            if (j >= 0 && j < static_cast<int64_t>(n))
                reordered[static_cast<std::size_t>(j)] = entries[i].time_stamp;
        }
        block.resize(n * kIndexFileEntrySize);
        for (std::size_t i = 0; i < n; ++i) {
            mux_index_entry e = entries[i];
            e.time_stamp = reordered[i];
            SerializeIndexEntry(block.data() + i * kIndexFileEntrySize, e);
        }
        if (!Emit(sink, block.data(), block.size()))
            return MUX_E_WRITE_FAILED;
    }
    // The count of -1 is serialised as eight FF bytes, which no stream header above can carry.
    if (all_ended && !EmitHeader(sink, 0, -1))
        return MUX_E_WRITE_FAILED;
    return 0;
}
