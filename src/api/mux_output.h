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
    // 1: a host bufstream of mxfMuxAddOutputFileBS, which was never promised
    // positioned writes: a refused one leaves the file valid (closed footer,
    // random index pack) and is a warning, not a failure.
    uint32_t rewrites_optional;
    uint32_t rewrites_refused;  // such a refusal was reported; no more are sent
    char* file_name;            // owned copy of the name the library opened, or null
};
