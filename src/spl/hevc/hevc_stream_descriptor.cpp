/*
 * Runs the HEVC detection over one buffer and keeps what it finds. Detect empties the stores, lets
 * a NAL walk drive a state machine that works on those stores, then copies the verdict and the
 * restart position out of the machine.
 */
#include "spl/hevc/hevc_stream_descriptor.h"

namespace SPL_HEVC {

namespace {

// Bytes left before the buffer's end for a later run when the machine gives no position.
constexpr std::uint64_t kEndMargin = 100;

}  // namespace

// Leaves end_ alone; Detect sets it right after this call.
void HEVCStreamDescriptor::Reset()
{
    SPL::BaseStreamDetector::Reset();
    vps_store.clear();
    sps_store.clear();
    pps_store.clear();
    sei_list.clear();
}

bool HEVCStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, int mode)
{
    return RunGuarded([&] {
        Reset();
        end_ = buffer;
        if (buffer == nullptr || length == 0)
            return false;
        // A buffer of 250 bytes puts end_ at offset 150; one shorter than 100 bytes keeps end_ at
        // its start, so the pointer never falls before the buffer.
        if (length >= kEndMargin)
            end_ = buffer + (length - kEndMargin);
        NUCreator creator;
        DetectorStateMachine machine(vps_store, sps_store, pps_store, sei_list);
        HEVCParserNAL walk(machine);
        walk.Run(buffer, length, creator, mode);
        // The machine is local to this run, so its results must be taken before the lambda
        // returns.
        if (machine.GetNalPosition() != nullptr)
            end_ = machine.GetNalPosition();
        SetDetected(machine.IsDetected());
        return machine.IsDetected();
    });
}

}  // namespace SPL_HEVC
