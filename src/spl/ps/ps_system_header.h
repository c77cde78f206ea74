#pragma once

#include <cstdint>
#include <vector>

#include "spl/ts/ts_table.h"

namespace SPL_PS {

// The system header of a program stream (00 00 01 BB) with its P-STD
// buffer entries in the order they stand.
class PSHdrSysPack : public SPL_TS::TSTable {
public:
    class EntryPSTD : public SPL_TS::TSTableEntry {
    public:
        void Reset() override
        {
            stream_id = 0;
            SPL_TS::TSTableEntry::Reset();
        }
        void WriteTo(SPL::ByteWriter&) const override {}
        std::uint32_t GetSize() const override { return 3; }
        std::uint16_t GetKey() const override { return stream_id; }
        std::uint16_t GetSubKey() const override { return 0; }

        std::uint8_t stream_id = 0;
        std::uint8_t P_STD_buffer_bound_scale = 0;
        std::uint16_t P_STD_buffer_size_bound = 0;
    };

    // Destroys the entries and clears the table.
    void Reset() override;
    // unit: from the start code on; available: the bytes from there. The
    // entry loop runs while the next bit is 1, past header_length if it must:
    // with fewer bytes than that it needs more data.
    bool Parse(const std::uint8_t* unit, std::uint64_t available) override;

    std::uint16_t header_length = 0;
    std::uint32_t rate_bound = 0;       // units of 50 bytes/s
    std::uint32_t rate_bound_bps = 0;   // rate_bound x 400
    std::uint8_t audio_bound = 0;
    std::uint8_t fixed_flag = 0;
    std::uint8_t CSPS_flag = 0;
    std::uint8_t system_audio_lock_flag = 0;
    std::uint8_t system_video_lock_flag = 0;
    std::uint8_t video_bound = 0;
    std::uint8_t packet_rate_restriction_flag = 0;
    std::vector<EntryPSTD> entries;
};

}  // namespace SPL_PS
