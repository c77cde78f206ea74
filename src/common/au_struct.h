// One access unit as the event consumers publish it and as it travels, by
// value, through the access-unit queue to the engine and the output samples.
#pragma once

#include <cstddef>
#include <cstdint>

struct au_struct {
    uint8_t valid;                  // 1 when the record describes bytes to be muxed
    int64_t size;                   // length of the access unit in bytes
    uint8_t type;                   // picture type: 1 I, 2 P, 3 B, 4 other
    uint64_t position;              // byte position of the unit in the input stream
    uint32_t picture_offset;        // offset of the first picture data from position
    uint32_t seq_header_offset;     // offset of the sequence header from position
    uint32_t seq_header_length;     // 0 when the header's end was not seen
    int64_t dts;                    // 27 MHz ticks, negative when absent
    int64_t pts;                    // 27 MHz ticks, negative when absent
    int64_t source_dts;             // -1 when none
    int64_t duration;               // 27 MHz ticks
    int16_t display_index;          // presentation order key within a batch of pictures
    uint32_t field_order_count;     // H.264: picture order count halved
    uint32_t flags;                 // bit 0 sequence header, 1 GOP header, 2 closed GOP, 3 PPS
    uint32_t vbv_delay;             // MPEG-2 vbv_delay
    uint64_t payload_size;          // equal to size
    int32_t sound_track_count;      // sound tracks carried by the unit
    uint8_t picture_structure;      // 1 top field, 2 bottom field, 3 frame
    uint8_t progressive_frame;
    uint8_t top_field_first;
    uint8_t repeat_first_field;
    uint8_t nal_ref_idc;
    uint8_t nal_unit_type;
    uint8_t random_access;
    uint8_t field_picture;
    uint32_t payload_offset;        // PES header length in front of the payload
    uint8_t second_field_present;
    uint8_t second_field_type;      // picture type of the second field
    uint64_t second_field_position;
    int64_t second_field_duration;
    uint8_t marker;
    uint8_t end_of_sequence;
    uint32_t side_info_flags;
    uint8_t side_info[16];          // valid when bit 26 of side_info_flags is set
};

static_assert(sizeof(au_struct) == 168, "au_struct is a 168-byte record");
static_assert(offsetof(au_struct, side_info) == 152);

// The default record: zero except both picture types, which are 4 (other).
inline au_struct DefaultAuStruct()
{
    au_struct au{};
    au.type = 4;
    au.second_field_type = 4;
    return au;
}
