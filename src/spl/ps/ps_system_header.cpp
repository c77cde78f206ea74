/*
 * Decodes a system header bit by bit: six fixed bytes after the length field, then three-byte
 * buffer entries. Parse waits until header_length is covered, but the reader spans all available
 * bytes, because the entry loop is ended by a 0 bit and not by the length. When it returns false,
 * entries already read stay in the list until the next Parse or Reset.
 */
#include "spl/ps/ps_system_header.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/ps/ps_pack_header.h"

namespace SPL_PS {

void PSHdrSysPack::Reset()
{
    entries.clear();
    SPL_TS::TSTable::Reset();
}

bool PSHdrSysPack::Parse(const std::uint8_t* unit, std::uint64_t available)
{
    Reset();
    // Twelve bytes are the start code, the length and the 48 bits read before the loop.
    if (unit == nullptr || available < 12) {
        SetStatusNeedMoreData();
        return false;
    }
    if (unit[0] != 0 || unit[1] != 0 || unit[2] != 1 || unit[3] != kSystemHeaderStartCode) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader r;
    r.Init(unit, available);
    r.SkipBits(32);
    header_length = static_cast<std::uint16_t>(r.ReadBits(16));
    const std::uint64_t end = static_cast<std::uint64_t>(header_length) + 6;
    if (available < end) {
        SetStatusNeedMoreData();
        return false;
    }
    if (r.ReadBit() != 1) {
        SetStatusInvalid(true);
        return false;
    }
    rate_bound = r.ReadBits(22);
    // A unit of 50 bytes/s is 400 bit/s. The largest 22-bit value gives 1677721200, which still
    // fits 32 bits.
    rate_bound_bps = rate_bound * 400;
    if (r.ReadBit() != 1) {
        SetStatusInvalid(true);
        return false;
    }
    audio_bound = static_cast<std::uint8_t>(r.ReadBits(6));
    fixed_flag = r.ReadBit();
    CSPS_flag = r.ReadBit();
    system_audio_lock_flag = r.ReadBit();
    system_video_lock_flag = r.ReadBit();
    if (r.ReadBit() != 1) {
        SetStatusInvalid(true);
        return false;
    }
    video_bound = static_cast<std::uint8_t>(r.ReadBits(5));
    packet_rate_restriction_flag = r.ReadBit();
    r.SkipBits(7);

    for (;;) {
        if (r.GetRemainingBits() == 0) {
            // The bytes end here: a header that ends exactly with them is
            // complete; one that ends earlier still waits for its next bit.
            if (r.GetBitPosition() == 8 * end)
                break;
            SetStatusNeedMoreData();
            return false;
        }
        // A following start code begins with a zero byte, so its first bit ends the loop.
        if (r.PeekBits(1) != 1)
            break;
        if (r.GetRemainingBits() < 3) {
            SetStatusInvalid(true);
            return false;
        }
        EntryPSTD entry;
        entry.stream_id = static_cast<std::uint8_t>(r.ReadBits(8));
        const std::uint32_t fixed = r.ReadBits(2);
        entry.P_STD_buffer_bound_scale = r.ReadBit();
        entry.P_STD_buffer_size_bound = static_cast<std::uint16_t>(r.ReadBits(13));
        // This comes before the test of the fixed bits, since an entry cut short cannot be judged
        // yet.
        if (r.HasError()) {
            SetStatusNeedMoreData();
            return false;
        }
        if (fixed != 3) {
            SetStatusInvalid(true);
            return false;
        }
        entries.push_back(entry);
    }
    SetStatusValid();
    return true;
}

}  // namespace SPL_PS
