// The facts of each profile index: the layout values of its output files
// (wrapping source, KAG, random index pack switch, item grids, operational
// pattern label), the file writer class that writes them and how the generic
// edit-unit writer indexes and cuts them. A new profile gets a value in
// common/profile_index.h and a row here (docs/ARCHITECTURE.md).
#pragma once

#include <cstdint>

// The file writer class of an output (mxf_file_factory.h creates it).
enum class MxfFileClass {
    kGeneric,         // CMXFFile
    kOp1B,            // CMXFFileOp1B
    kSony,            // CMXFFileSony
    kPanasonic,       // CMXFFilePanasonic
    kPanasonicOp1B,   // CMXFFilePanasonicOp1B
    kDCI,             // CMXFFileDCI
    kAS11,            // CMXFFileAS11
};

// Which operational pattern label a profile's files start with.
enum class LayoutOpLabel : uint8_t {
    kFromSettings,  // the settings' operation_pattern (profile 1)
    kOp1a,
    kOp1b,
    kOpAtom,        // linked-clip form when the file continues a clip
    kOpAtomPlain,   // never the linked-clip form
};

struct layout_profile_row {
    uint32_t first_profile;
    uint32_t last_profile;
    bool wrapping_from_settings;
    uint32_t kag;
    uint32_t write_random_index_pack;
    uint32_t picture_item_grid;
    uint32_t sound_item_grid;
    uint32_t anc_item_grid;
    uint32_t vbi_item_grid;
    LayoutOpLabel op_label;
    // The file writer class (the generic and AS-11 classes give way to the
    // OP1b writer when the settings ask for OP1b).
    MxfFileClass file_class;
    // The generic edit-unit writer indexes every edit unit's picture, also
    // where the stream's own rules would not.
    bool index_each_edit_unit;
    // Indexed video starts a new body partition at each key frame.
    bool cuts_at_key_frames;
};

inline constexpr layout_profile_row kLayoutProfileRows[] = {
    {1, 1, true, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kFromSettings, MxfFileClass::kGeneric, false, true},
    {2, 2, true, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, true, true},
    {3, 4, true, 512, 0, 512, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, false, true},
    {5, 5, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, true, false},
    {6, 7, false, 512, 0, 512, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, false, false},
    {8, 9, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, false, false},
    {10, 10, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, true, false},
    {11, 11, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, false, false},
    {12, 12, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, true, false},
    {13, 13, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, false, true},
    {14, 15, false, 512, 1, 2048, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kSony, true, true},
    {16, 17, true, 1, 0, 1, 1, 1, 512, LayoutOpLabel::kOpAtom, MxfFileClass::kPanasonic, false, true},
    {18, 18, true, 1, 1, 4, 4, 512, 512, LayoutOpLabel::kOp1b, MxfFileClass::kPanasonicOp1B, false, true},
    {19, 20, true, 1, 1, 1, 1, 1, 512, LayoutOpLabel::kOpAtomPlain, MxfFileClass::kDCI, false, false},
    {21, 21, true, 512, 1, 512, 512, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kAS11, false, true},
    {22, 22, true, 1, 1, 1, 1, 512, 512, LayoutOpLabel::kOp1a, MxfFileClass::kAS11, false, true},
};

// The row of a profile index; null outside 1 to 22.
inline constexpr const layout_profile_row* FindLayoutRow(uint32_t profile)
{
    for (const layout_profile_row& row : kLayoutProfileRows)
        if (profile >= row.first_profile && profile <= row.last_profile)
            return &row;
    return nullptr;
}

// Operational pattern labels.
inline constexpr uint8_t kOp1aLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                           0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
inline constexpr uint8_t kOp1bLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                           0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x09, 0x00};
inline constexpr uint8_t kOpAtomLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                                             0x0D, 0x01, 0x02, 0x01, 0x10, 0x02, 0x00, 0x00};
inline constexpr uint8_t kOpAtomLinkedClipLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01,
                                                       0x01, 0x02, 0x0D, 0x01, 0x02, 0x01,
                                                       0x10, 0x03, 0x00, 0x00};
// Byte of the OP-Atom label that carries the qualifier.
inline constexpr uint32_t kOpAtomQualifierByte = 13;

// Identification defaults.
inline constexpr const char kDefaultCompanyName[] = "Quindarosta";
inline constexpr const char kDefaultProductName[] = "MXF Multiplexer";
// Product UID of this library when the host gives none.
inline constexpr uint8_t kDefaultProductUID[16] = {0x51, 0x44, 0x4D, 0x58, 0x46, 0x4D, 0x55, 0x58,
                                                   0x8A, 0x31, 0x4C, 0x0E, 0x9B, 0x27, 0x5D, 0xF3};
