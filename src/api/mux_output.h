// The library's record of one output.
#pragma once

#include <cstdint>

struct bufstream;
struct mux_instance;

struct mux_output {
    uint32_t index;           // position in the instance's output table
    uint32_t user_bufstream;  // 1: the host's bufstream, 0: opened by the library
    bufstream* bs;
    mux_instance* owner;
};
