/*
 * Runs are noted in writing order as offsets or payload indexes; Finish turns them into pointers
 * once the buffer of own bytes is handed over.
 */
#include "common/gathered_bytes.h"

#include <new>
#include <utility>

bool CGatheredBytes::AddOwnRun(uint64_t run_start, uint64_t run_end)
{
    if (run_end <= run_start)
        return true;
    try {
        runs_.push_back(Run{false, run_start, run_end - run_start});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CGatheredBytes::AddPayload(OwnedBytes& payload, uint64_t size)
{
    // An empty payload adds no piece and stays with the caller, despite the true result.
    if (size == 0)
        return true;
    try {
        // Neither vector moves the payload unless both have room.
        runs_.reserve(runs_.size() + 1);
        payloads_.push_back(std::move(payload));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Cannot throw, as the reserve above left room; payload and run are thus added together.
    runs_.push_back(Run{true, payloads_.size() - 1, size});
    return true;
}

bool CGatheredBytes::Finish(OwnedBytes own)
{
    own_ = std::move(own);
    pieces_.clear();
    try {
        pieces_.reserve(runs_.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const Run& r : runs_)
        pieces_.push_back(byte_piece{r.payload ? payloads_[r.at].get() : own_.get() + r.at, r.size});
    return true;
}

// Releases the own bytes and payloads too, so pointers from Pieces() end here.
void CGatheredBytes::Delete(void* gathered) noexcept
{
    delete static_cast<CGatheredBytes*>(gathered);
}
