// Bytes written as pieces: runs the writer produced itself (keys, lengths,
// fill, small items), kept in one buffer, and payloads taken over whole from
// their owners, each with its own release function. A consumer reads the
// pieces in order; together they are the written bytes. This is how a
// content package reaches the host's output without its essence being
// copied into a buffer of its own first.
#ifndef QD_COMMON_GATHERED_BYTES_H
#define QD_COMMON_GATHERED_BYTES_H

#include <cstdint>
#include <vector>

#include "common/owned_bytes.h"

// One piece of gathered bytes.
struct byte_piece {
    const uint8_t* data;
    uint64_t size;
};

class CGatheredBytes {
public:
    CGatheredBytes() = default;
    CGatheredBytes(const CGatheredBytes&) = delete;
    CGatheredBytes& operator=(const CGatheredBytes&) = delete;

    // Ends the run of own bytes that began at `run_start` of `own` (the
    // writer's buffer) at `run_end`. Returns false when out of memory.
    bool AddOwnRun(uint64_t run_start, uint64_t run_end);
    // Takes the payload over as the next piece. False when out of memory
    // (the payload is then left with the caller).
    bool AddPayload(OwnedBytes& payload, uint64_t size);
    // Takes the writer's buffer of own bytes and resolves every piece to a
    // pointer; no piece is added afterwards. False when out of memory.
    bool Finish(OwnedBytes own);

    const byte_piece* Pieces() const { return pieces_.data(); }
    uint32_t PieceCount() const { return static_cast<uint32_t>(pieces_.size()); }
    uint64_t PayloadCount() const { return payloads_.size(); }

    // ReleaseFn for a CGatheredBytes held as an output buffer.
    static void Delete(void* gathered) noexcept;

private:
    struct Run {
        bool payload;
        uint64_t at;  // offset into own bytes, or index of the payload
        uint64_t size;
    };
    std::vector<Run> runs_;
    std::vector<OwnedBytes> payloads_;
    std::vector<byte_piece> pieces_;
    OwnedBytes own_ = MakeEmptyBytes();
};

#endif
