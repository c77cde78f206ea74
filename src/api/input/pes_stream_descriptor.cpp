/*
 * Probes a buffer for a PES packet by trying each start-code candidate until one parses.
 */
#include "api/input/pes_stream_descriptor.h"

bool PESStreamDescriptor::Detect(const uint8_t* buffer, uint64_t length)
{
    packet_.Reset();
    SetDetected(false);
    if (buffer == nullptr)
        return false;
    PESParser parser;
    parser.SetBuffer(buffer, length);
    for (const uint8_t* start = parser.FindNext(); start != nullptr; start = parser.FindNext()) {
        if (packet_.Parse(start, parser.GetRemaining(), true)) {
            SetDetected(true);
            return true;
        }
    }
    // Clears whatever refused candidates may have left in the packet, so a failed probe does not
    // expose it.
    packet_.Reset();
    return false;
}
