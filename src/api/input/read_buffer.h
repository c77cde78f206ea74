// Sources from which bytes are read into an input's ring.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

class CParserManager;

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

// Reads the bytes of another parser manager's queued access units: the
// manager's read-access-unit-block operation fills the destination and takes
// the units it covers off that manager's queue.
class ReadBufferPM : public ReadBufferBase {
public:
    explicit ReadBufferPM(CParserManager* manager) : manager_(manager) {}
    // n when the manager delivered n bytes; 0 when it holds fewer (nothing is
    // taken then) or the destination is null.
    uint64_t Read(uint8_t* destination, uint64_t n) override;

private:
    CParserManager* manager_;
};
