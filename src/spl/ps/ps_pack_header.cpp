/*
 * Reads the clock reference and mux rate of a pack header from a fixed 13-byte layout. Parse first
 * settles whether the bytes are a pack at all, then waits for the full fields, and stores them
 * only once the checked markers hold. After a failed call the three fields therefore still hold
 * the values of the last good header.
 */
#include "spl/ps/ps_pack_header.h"

#include "spl/framework/bitstream_reader.h"

namespace SPL_PS {

namespace {

// Bytes from the start code to the end of program_mux_rate's marker bits.
constexpr std::uint64_t kFieldBytes = 13;

}  // namespace

bool PSPackHeader::Parse(const std::uint8_t* unit, std::uint64_t available)
{
    SPL::BaseHeaderSimple::Reset();
    if (unit == nullptr || available < 9) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsPackHeaderStart(unit)) {
        SetStatusInvalid(true);
        return false;
    }
    if (available < kFieldBytes) {
        SetStatusNeedMoreData();
        return false;
    }
    SPL::BitstreamReader r;
    // The reads below add up to 72 bits, exactly the nine bytes given here.
    r.Init(unit + 4, kFieldBytes - 4);
    bool markers = true;
    r.SkipBits(2);
    const std::uint64_t high = r.ReadBits(3);
    markers &= r.ReadBit() == 1;
    const std::uint64_t middle = r.ReadBits(15);
    markers &= r.ReadBit() == 1;
    const std::uint64_t low = r.ReadBits(15);
    r.ReadBit();  // not checked
    const std::uint32_t extension = r.ReadBits(9);
    markers &= r.ReadBit() == 1;
    const std::uint32_t rate = r.ReadBits(22);
    markers &= r.ReadBit() == 1;
    markers &= r.ReadBit() == 1;
    if (!markers) {
        SetStatusInvalid(true);
        return false;
    }
    // The base is split 3, 15 and 15 bits: high 1, middle 0 and low 5 give 1073741829.
    system_clock_reference_base = high << 30 | middle << 15 | low;
    system_clock_reference_extension = static_cast<std::uint16_t>(extension);
    program_mux_rate = rate;
    SetStatusValid();
    return true;
}

}  // namespace SPL_PS
