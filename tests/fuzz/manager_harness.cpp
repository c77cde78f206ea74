/*
 * Runs one parser manager over a byte stream held in memory. Each piece is copied into the ring,
 * detection is tried until it succeeds, and the parser is drained; the units it publishes go
 * through Queueing onto the manager's own queue, and TakeUnits reads them out before the next
 * piece. Failure at any of these steps ends the run quietly, because malformed input is expected
 * here.
 */
#include "manager_harness.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "api/input/parser_manager.h"
#include "common/au_struct.h"
#include "common/mux_data_block.h"
#include "fuzz_target.h"

namespace fuzz {

namespace {

constexpr uint64_t kRing = 4u << 20;
constexpr uint64_t kHeadRoom = 1u << 16;
constexpr uint32_t kQueue = 1000;

// Queues every access unit the consumer publishes, as the input's event
// subscriber does.
class Queueing : public SPL::BaseNotify {
public:
    CParserManager* manager = nullptr;
    void Notify(SPL::StreamStateHelper* source) override
    {
        // The cast gives null for a missing event or another event type, so those are ignored.
        // Empty units are not queued, since TakeUnits treats size 0 as a failure.
        auto* unit = dynamic_cast<SPL::BaseEventParser<au_struct>*>(source ? source->GetEvent() : nullptr);
        if (unit && unit->GetHeader() && unit->GetHeader()->size > 0 && manager)
            manager->Push(*unit->GetHeader());
    }
};

// Takes the queued units out of the ring, skipping the bytes between them.
// False when the ring cannot give a unit its bytes.
bool TakeUnits(CParserManager& m)
{
    while (m.GetCount() > 0) {
        const au_struct unit = *m.Peek(0);
        // The size comes from parsed input and decides the allocation below, so it is bounded
        // first; a unit larger than the ring could not be held there anyway.
        if (unit.size <= 0 || static_cast<uint64_t>(unit.size) > kRing)
            return false;
        mux_data_block block{};
        block.size = static_cast<uint64_t>(unit.size);
        block.data = static_cast<uint8_t*>(std::malloc(block.size));
        block.free_fn = [](void* p) { std::free(p); };
        block.position = unit.position;
        const uint64_t consumed = m.GetConsumed();
        // With 300 bytes consumed and a unit at 500, 200 bytes are skipped. A unit at or before
        // the consumed position needs no skip, and the unsigned subtraction must not run then.
        if (unit.position > consumed)
            m.Skip(unit.position - consumed);
        const int rc = m.ReadAccessUnitBlock(block);
        // Freed before rc is examined, so that a failed read does not leak the block.
        if (block.data)
            std::free(block.data);
        if (rc != 0)
            return false;
    }
    return true;
}

bool Write(CParserManager& m, const uint8_t* data, size_t size)
{
    while (size > 0) {
        RingWindow w;
        m.GetWriteWindow(w);
        // The window may be shorter than what is left, so the copy takes as many rounds as needed;
        // an empty window ends it instead of looping forever.
        const size_t n = w.length < size ? static_cast<size_t>(w.length) : size;
        if (n == 0)
            return false;
        std::memcpy(w.data, data, n);
        w.Release();
        if (m.CommitWrite(n) != 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

void RunManager(ManagerKind kind, uint32_t media_type, const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    static constexpr size_t kPieces[] = {188, 1000, 4096, 65536};
    const size_t piece = kPieces[data[0] & 3];
    const bool declare = (data[0] & 4) == 0 || kind == ManagerKind::Data;
    ++data;
    --size;

    qd_stream_format_t format{};
    format.media_type = media_type;
    Queueing subscriber;
    std::unique_ptr<CParserManager> m;
    if (kind == ManagerKind::Data)
        m = std::make_unique<CMXFDataParserManager>(kRing, kHeadRoom, &subscriber, &format, kQueue);
    else
        m = std::make_unique<CMXFVideoParserManager>(kRing, kHeadRoom, &subscriber, declare ? &format : nullptr, kQueue);
    if (!m->HasBuffer())
        return;
    // The manager needs the subscriber's address when it is constructed, so the link back is made
    // afterwards. The subscriber is declared first and therefore outlives the manager.
    subscriber.manager = m.get();

    for (size_t at = 0; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        if (m->GetFreeSpace() <= n || !Write(*m, data + at, n))
            break;  // the pump would grow the ring; a small ring ends here
        // Undetected bytes stay in the ring, and the next piece gives detection more to work with.
        if (!m->IsDetected() && m->Detect() != 0)
            continue;
        if (m->DrainParser(0) != 0 || !TakeUnits(*m))
            return;
    }
    if (!m->IsDetected()) {
        m->RelaxDetection();
        m->Detect();
    }
    m->DrainParser(0);
    m->Finish();
    TakeUnits(*m);
}

}  // namespace fuzz
