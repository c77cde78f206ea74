/*
 * Looks up essence types in the constant table and builds element key tails from its rows. A row
 * from FindEssenceKind goes into TrackElementKey with the track and the element's place; the clip
 * key is tried first, then the variant key, then the frame key. No state is kept, and returned
 * rows point into the static table.
 */
#include "mxf/model/essence_kind.h"

#include "common/media_type.h"
#include "common/profile_index.h"

namespace {

bool IsZero(const ElementKeyTail& k)
{
    return k.item_type == 0 && k.element_count == 0 && k.element_type == 0 && k.element_number == 0;
}

bool VariantApplies(const EssenceKind& kind, const mux_track_info& track)
{
    switch (kind.variant) {
    case EssenceKeyVariant::kInterlaced:
        return IsInterlacedStream(&track);
    case EssenceKeyVariant::kP2OP1b:
        return track.profile == kProfileP2AvcUltra;
    case EssenceKeyVariant::kP2Aes3Label:
        return track.essence_container_label &&
               track.essence_container_label->Equals(kAes3P2OP1bEssenceContainer);
    case EssenceKeyVariant::kNone:
        break;
    }
    return false;
}

}  // namespace

const EssenceKind* FindEssenceKind(uint32_t essence_type)
{
    for (const EssenceKind& k : kEssenceKinds)
        if (k.essence_type == essence_type)
            return &k;
    return nullptr;
}

ElementKeyTail TrackElementKey(const EssenceKind& kind, const mux_track_info& track, const ElementPlace& place)
{
    const bool numbered = kind.numbering != SoundNumbering::kFixed;
    // Kinds without a clip key, such as D-10, fall through to the keys below even in clip
    // wrapping.
    if (place.clip && !IsZero(kind.clip_key)) {
        ElementKeyTail key = kind.clip_key;
        if (numbered)
            key.element_number = place.number;
        return key;
    }
    if (VariantApplies(kind, track)) {
        ElementKeyTail key = kind.variant_key;
        // The variant keeps its own element number: AES3 with the P2 label and four sound elements
        // gets 16 04 0C 01.
        if (numbered && !place.atom)
            key.element_count = place.count;
        return key;
    }
    ElementKeyTail key = kind.frame_key;
    // In OP-Atom the count and number bytes stay as the row has them.
    if (numbered && !place.atom) {
        key.element_count = place.count;
        key.element_number = place.number;
    }
    return key;
}

ElementPlace DciSoundPlace(uint32_t essence_type)
{
    ElementPlace place;
    place.atom = essence_type != kEssenceWaveSound;
    place.count = 1;
    place.number = 1;
    return place;
}

ElementKeyTail ClipElementKey(const EssenceKind& kind)
{
    return kind.clip_key;
}

bool IsVariableSizeEssence(uint32_t essence_type)
{
    const EssenceKind* k = FindEssenceKind(essence_type);
    // An unknown type counts as not variable in size.
    return k && k->variable_size;
}

bool IsLongGopEssence(uint32_t essence_type)
{
    const EssenceKind* k = FindEssenceKind(essence_type);
    return k && k->long_gop;
}
