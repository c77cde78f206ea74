/*
 * Adapts two byte sources to the ReadBufferBase interface: a host stream read in pieces until
 * enough has come, and another parser manager that delivers all or nothing.
 */
#include "api/input/read_buffer.h"

#include "api/input/parser_manager.h"
#include "common/mux_data_block.h"

uint64_t ReadBufferBS::Read(uint8_t* destination, uint64_t n)
{
    if (destination == nullptr || bs_ == nullptr || bs_->copybytes == nullptr)
        return 0;
    // A missing, zero or over-large chunk size becomes UINT32_MAX, the most one copybytes call can
    // be asked for.
    uint64_t piece = bs_->chunk_size != nullptr ? bs_->chunk_size(bs_) : 0;
    if (piece == 0 || piece > UINT32_MAX)
        piece = UINT32_MAX;
    uint64_t delivered = 0;
    while (delivered < n) {
        const uint64_t want = n - delivered < piece ? n - delivered : piece;
        const uint32_t got = bs_->copybytes(bs_, destination + delivered, static_cast<uint32_t>(want));
        if (got == 0)
            break;
        // The clamp keeps delivered from passing n, so n - delivered cannot wrap.
        delivered += got > want ? want : got;
    }
    return delivered;
}

uint64_t ReadBufferPM::Read(uint8_t* destination, uint64_t n)
{
    if (destination == nullptr || manager_ == nullptr || n == 0)
        return 0;
    // The destination belongs to the caller: the block's free function does
    // nothing.
    mux_data_block block{};
    block.free_fn = &ReleaseNothing;
    block.data = destination;
    block.size = n;
    return manager_->ReadAccessUnitBlock(block) == 0 ? n : 0;
}
