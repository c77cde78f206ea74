// The library's record of one input. It is allocated through the instance's
// malloc slot and zero-filled, so every member must be valid when all its
// bytes are zero (plain data and pointers only).
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/mux_stream_info.h"
#include "common/os_sync.h"
#include "qd_mux_mxf.h"

class CParserManager;
struct mux_instance;
namespace MUX_MXF {
class CEventSubscriber;
}

struct mux_input {
    uint32_t index;             // position in the instance's input table; the stream id
    uint32_t user_bufstream;    // 1: the host's bufstream, 0: opened by the library
    uint32_t ended;             // end of stream has finished the input
    bufstream* bs;
    mux_instance* owner;
    uint32_t pending_bytes;     // announced to the hook, not yet in the ring
    uint32_t data_seen;         // the first non-empty sample arrived
    uint32_t manager_ready;     // the parser manager exists (or the input ended empty)
    uint8_t audio_declared;     // the host declared a PCM audio format

    // The stream description the set-up fills; the engine writes its
    // throttle state and reads its queue limit through it with every unit.
    mux_stream_info stream_info;

    CParserManager* parser_manager;           // owned
    MUX_MXF::CEventSubscriber* subscriber;    // owned
    uint32_t queue_size;        // capacity of the access-unit queue (1000)
    uint8_t ring_grown;         // the one growth of a set-up video ring was tried
    OsCriticalSection lock;
    uint64_t ring_bytes;        // bytes written into the ring so far
    uint8_t set_up;             // the set-up event has been registered
    uint64_t position;          // stream position of the next byte the hook takes
    uint64_t bytes_left;        // pulled inputs: bytes still to pull

    qd_stream_format_t format;  // declared format; media type 0 = none declared
    void* format_block;         // owned copy of the declared video or audio block
    uint8_t* extra_data;        // owned copy of the declared extra data
    uint32_t chunk_size;        // largest piece pulled at once
    uint32_t put_count;         // access units handed to the engine

    int64_t origin;             // from mxf_input_options
    uint32_t stream_flags;
    int32_t anc_element_limit;  // 0 = no limit
    uint8_t active_format_descriptor;

    uint32_t media_type;        // media type of the set-up stream (PCM: the output packing)
    // What the library replaced in a host bufstream; put back when the
    // record is freed, so that the host's bufstream outlives the instance
    // intact.
    uint32_t (*host_auxinfo)(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size);
    void* host_user_data;
    uint8_t pulled;             // mxfMux pulls the bytes (file and file-bufstream inputs)
    uint8_t to_end;             // pulled input of unknown size (a pipe): pulled until it runs dry
    // The engine has the stream (atomic: read by any thread that releases
    // the throttle waiters).
    uint8_t registered;
    char* file_name;            // owned copy of the name the library opened, or null
    uint8_t late_push_reported; // a sample after the end was refused and said so
};

static_assert(std::is_trivially_default_constructible_v<mux_input> &&
                  std::is_trivially_destructible_v<mux_input>,
              "the input record is allocated and zeroed as plain bytes");

// Capacity of every input's access-unit queue.
inline constexpr uint32_t kInputQueueSize = 1000;
// Piece size of inputs opened from a file name, and the buffer of the file
// bufstreams the library opens.
inline constexpr uint32_t kFileInputChunkSize = 0x10000;
inline constexpr uint32_t kFileBufferSize = 0x40000;

// One announced chunk of input bytes.
struct input_chunk {
    int64_t timestamp;       // 27 MHz ticks, -1 when absent
    uint64_t size;           // bytes
    uint8_t timestamp_valid;
    uint64_t position;       // stream position of the first byte
};
