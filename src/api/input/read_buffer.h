// Sources from which bytes are read into an input's ring.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

class ReadBufferBase {
public:
    virtual ~ReadBufferBase() = default;
    // Delivers up to n bytes into destination; returns the bytes delivered.
    virtual uint64_t Read(uint8_t* destination, uint64_t n) = 0;
};

// Reads from a host bufstream, at most its chunk size per copybytes call.
class ReadBufferBS : public ReadBufferBase {
public:
    explicit ReadBufferBS(bufstream* bs) : bs_(bs) {}
    uint64_t Read(uint8_t* destination, uint64_t n) override;

private:
    bufstream* bs_;
};
