// The payload of one access unit handed to the engine. The block owns its
// bytes through its free function (the queue processor's blocks come from
// the instance's CBlockPool); the engine takes them over by copying the
// function and the pointer and clearing data, and they travel on uncopied
// to the host's output. Whatever the block still holds after the call is
// released by its owner.
#pragma once

#include <cstdint>

#include "common/owned_bytes.h"

struct mux_data_block {
    ReleaseFn free_fn;        // releases data
    uint8_t* data;            // the unit's bytes, owned by the block
    uint64_t size;            // the unit's size in bytes
    uint64_t position;        // byte position of the unit in the input stream
};
