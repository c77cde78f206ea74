#pragma once

#include <cstdint>
#include <vector>

#include "spl/ts/ts_table.h"

namespace SPL_PS {

// The program stream map (00 00 01 BC). The table's section_length holds
// program_stream_map_length, version_number program_stream_map_version.
class PSMap : public SPL_TS::TSTable {
public:
    // One elementary stream; its descriptors are in the first list.
    class EntryPSMap : public SPL_TS::TSTableEntry {
    public:
        void Reset() override {}
        // The descriptors' bytes and the entry's four bytes in front of them.
        std::uint32_t GetSize() const override;
        std::uint16_t GetKey() const override { return elementary_stream_id; }
        std::uint16_t GetSubKey() const override { return 0; }

        std::uint8_t stream_type = 0;
        std::uint8_t elementary_stream_id = 0;
    };

    static constexpr std::uint32_t kMaxInfoBytes = 1018;

    // Destroys the entries, clears program_stream_info_length and the table.
    void Reset() override;
    // Valid for a map whose CRC_32 checks and whose lengths agree.
    bool Parse(const std::uint8_t* unit, std::uint64_t available) override;

    std::uint16_t program_stream_info_length = 0;
    std::uint16_t elementary_stream_map_length = 0;
    std::uint8_t program_stream_info[kMaxInfoBytes] = {};
    std::vector<EntryPSMap> entries;
};

}  // namespace SPL_PS
