// Layout choices of one output file, copied into every KLV object so that an
// object may differ from its file's defaults (a larger BER length size, for
// instance).
#ifndef QD_MXF_KLV_LAYOUT_SETTINGS_H
#define QD_MXF_KLV_LAYOUT_SETTINGS_H

#include <cstdint>
#include <vector>

#include "mxf/klv/identifier.h"

struct mxf_layout_settings {
    // A new record lays objects out without alignment: 16-byte keys, 4-byte
    // BER lengths, 4-byte local item headers, KAG and item grids 1. Profile,
    // wrapping and the random index pack switch are 0 until the file writer
    // fills them.
    mxf_layout_settings() = default;
    mxf_layout_settings(const mxf_layout_settings&) = default;
    mxf_layout_settings& operator=(const mxf_layout_settings&) = default;

    // Copies every field; the record keeps its own storage. Null does nothing.
    void Assign(const mxf_layout_settings* source)
    {
        if (source && source != this)
            *this = *source;
    }

    uint32_t profile_index = 0;          // 1 to 22
    uint32_t wrapping = 0;               // 1 frame wrapping, 2 clip wrapping
    uint32_t kag = 1;                    // KLV alignment grid; 1 = none
    uint8_t item_header_size = 4;        // local tag + local length
    uint8_t key_length = 16;
    uint8_t ber_length_size = 4;         // 4, or 8 for values past 16 MiB
    UL operational_pattern;
    uint32_t write_random_index_pack = 0;
    uint32_t picture_item_grid = 1;      // "PictureItem"
    uint32_t sound_item_grid = 1;        // "SoundItem"
    uint32_t anc_item_grid = 1;          // "ANCDataItem"
    uint32_t vbi_item_grid = 1;          // "VBIDataItem"
    std::vector<uint8_t> company_name;   // UTF-16BE
    std::vector<uint8_t> product_name;   // UTF-16BE
    std::vector<uint8_t> version_string; // UTF-16BE
    Identifier<16> product_uid;
};

#endif
