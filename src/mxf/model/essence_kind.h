// Look-ups in the essence-kind table and the one rule that makes an
// element's key tail, from which a track's TrackNumber is also taken.
#pragma once

#include <cstdint>

#include "mxf/model/essence_kind_table.h"

// The row of an essence type; null for a type the table does not know.
const EssenceKind* FindEssenceKind(uint32_t essence_type);

// Where an element sits: the file's wrapping and layout and, for sound, the
// element count and number of its content package.
struct ElementPlace {
    bool clip = false;  // clip wrapping
    bool atom = false;  // OP-Atom: one element per content package
    uint8_t count = 1;  // sound: element count
    uint8_t number = 0;  // sound: element number
};

// The place of a sound element in a DCI file: a wave element is the first
// of one (16 01 01 01), an AES3 element keeps the OP-Atom key (16 01 03 00).
ElementPlace DciSoundPlace(uint32_t essence_type);

// The key tail of the elements of a track of this kind at that place.
ElementKeyTail TrackElementKey(const EssenceKind& kind, const mux_track_info& track, const ElementPlace& place);

// The key of the clip element of a clip-wrapped track of this kind.
ElementKeyTail ClipElementKey(const EssenceKind& kind);

// A track's TrackNumber: its element key tail, most significant byte first.
constexpr uint32_t TrackNumberOfKey(const ElementKeyTail& key)
{
    return static_cast<uint32_t>(key.item_type) << 24 | static_cast<uint32_t>(key.element_count) << 16 |
           static_cast<uint32_t>(key.element_type) << 8 | key.element_number;
}

// The essence type's rule for whether a track sets a file-wide value.
constexpr bool RuleApplies(EssenceRule rule, bool picture_with_essence)
{
    return rule == EssenceRule::kAlways || (rule == EssenceRule::kWithoutPicture && !picture_with_essence);
}

// Edit units of the type differ in size (each element ends an index slice,
// the file is indexed edit unit by edit unit).
bool IsVariableSizeEssence(uint32_t essence_type);
// Long-GOP video: coded order, queued and cut by GOP.
bool IsLongGopEssence(uint32_t essence_type);
