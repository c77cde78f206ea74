// The index file: for every stream that has entries, in ascending stream
// id, a 56-byte header and the stream's 48-byte entries, all little-endian;
// once every stream has ended, a closing header with stream id 0 and count
// -1. The tables below collect the entries the generic edit-unit writer
// records, edit unit by edit unit, and write them through a byte sink.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The MXF index values of one element.
struct mux_index_triple {
    int8_t temporal_offset;
    int8_t key_frame_offset;
    uint8_t flags;
};

// One index-file entry, as recorded (serialised little-endian, unpadded).
struct mux_index_entry {
    int8_t temporal_offset;   // picture elements; else 0
    int8_t key_frame_offset;  // picture elements; else 0
    uint8_t flags;            // the element's MXF index flags
    uint64_t byte_offset;     // the element's position in the output
    uint32_t slice_offset;    // the element's slice offset within its edit unit; 0 when unknown
    uint8_t picture_code;     // picture elements: 1 key frame, else from flags & 3; else 0
    int64_t time_stamp;       // 27 MHz ticks
    uint64_t duration;        // edit-unit duration, 27 MHz ticks
};

inline constexpr uint32_t kIndexFileHeaderSize = 56;
inline constexpr uint32_t kIndexFileEntrySize = 48;
inline constexpr char kIndexFileHeaderId[16] = {'Q', 'D', 'I', 'D', 'X', '_', 'I', 'N',
                                                'D', 'X', '_', 'H', 'D', 'R', 'I', 'D'};

// 27 MHz ticks of one edit unit at the given edit rate (0 for a zero rate).
uint64_t IndexEntryDuration(uint32_t edit_rate_num, uint32_t edit_rate_den);

// Takes up to `size` bytes and answers how many it took; anything short of
// `size` is a failed write.
using index_byte_sink = std::function<uint32_t(const uint8_t* bytes, uint32_t size)>;

// Serialisers, exposed for the writer and its tests.
void SerializeIndexHeader(uint8_t out[kIndexFileHeaderSize], uint32_t stream_id, int64_t count);
void SerializeIndexEntry(uint8_t out[kIndexFileEntrySize], const mux_index_entry& entry);

class CIndexFileTables {
public:
    // Builds one entry and appends it to the stream's pending entries.
    void Record(uint32_t stream_id, uint64_t byte_offset, uint64_t duration, int64_t time_stamp,
                bool key_frame, const mux_index_triple& triple, bool picture);

    // Sets the slice offset of the stream's last pending entry, when it has one.
    void SetLastSliceOffset(uint32_t stream_id, uint32_t slice_offset);

    // Moves every stream's pending entries to the end of its table entries.
    void Collect();

    // Writes the table through the sink: 0, or -89 when the sink takes
    // short. With move, the table is handed over and left empty (also on
    // failure); else it is copied and stays as recorded. The closing header
    // follows when all_ended is set. The lock is held only while taking
    // the table, never while the sink runs.
    int Write(const index_byte_sink& sink, bool move, bool all_ended);

private:
    using Table = std::map<uint32_t, std::vector<mux_index_entry>>;
    std::mutex lock_;
    Table pending_;
    Table table_;
};
