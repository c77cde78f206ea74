/*
 * Builds a content package element by element and answers size questions about it. Each add method
 * checks the block, works out the four-byte key tail from the track's essence kind or a fixed key,
 * and passes both to AddItem, which makes the CDataItem and appends it. Order matters: children
 * are written as they were added, and adding a picture restarts the sound numbering. The system
 * and picture pointers are shortcuts to children that the container holds.
 */
#include "mxf/partition/edit_unit.h"

#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/media_type.h"
#include "common/mux_data_block.h"
#include "mxf/model/essence_kind.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/data_item.h"
#include "mxf/partition/essence_element_keys.h"
#include "mxf/partition/system_item.h"

namespace {

// The order is that of key bytes 12 to 15, which the size queries below read back.
void StoreTail(uint8_t out[4], const ElementKeyTail& t)
{
    out[0] = t.item_type;
    out[1] = t.element_count;
    out[2] = t.element_type;
    out[3] = t.element_number;
}

// The picture key tail of a track; false when its essence type has none.
bool PictureTail(const mux_track_info& track, uint8_t out[4])
{
    const EssenceKind* kind = FindEssenceKind(track.essence_type);
    if (!kind || kind->track_kind != MUX_TRACK_PICTURE)
        return false;
    StoreTail(out, TrackElementKey(*kind, track, ElementPlace{}));
    return true;
}

bool IsElementKey(const UL* key)
{
    return key && std::memcmp(key->Data(), kEssenceElementKeyPrefix, sizeof(kEssenceElementKeyPrefix)) == 0;
}

}  // namespace

CEditUnit::CEditUnit(CKLVObject* owner) : CKLVObjectsContainer(owner)
{
    name_ = "EditUnit";
}

CEditUnit::~CEditUnit() = default;

int CEditUnit::AddSystemItem(const uint8_t* label, const BasicUMID* packageUMID, uint16_t continuityCount,
                             bool packageMetadata)
{
    auto* item = new (std::nothrow) CSystemMetadataPack(KeyDictionary::GetKeyByName("SystemMetadataPack"), this);
    if (!item)
        return MUX_E_NO_MEMORY;
    // From here on the pack belongs to the edit unit, so it stays there even when adding the
    // package metadata fails.
    AddChild(item);
    systemItem_ = item;
    item->SetContinuityCount(continuityCount);
    if (label)
        item->SetLabel(label);
    if (packageMetadata)
        return item->AddPackageMetadata(packageUMID);
    return 0;
}

int CEditUnit::AddItem(const uint8_t tail[4], const mux_track_info* track, mux_data_block* block, uint32_t size,
                       const char* name, CDataItem** added)
{
    uint8_t key[16];
    // The common prefix fills the key up to byte 12 and the tail supplies the last four bytes.
    std::memcpy(key, kEssenceElementKeyPrefix, sizeof(kEssenceElementKeyPrefix));
    std::memcpy(key + 12, tail, 4);
    // When the allocation fails the constructor never runs, so the block still has its bytes.
    auto* item = new (std::nothrow)
        CDataItem(key, block, size, track->essence_type, track->track_number, track->slice_number, this);
    if (!item)
        return MUX_E_NO_MEMORY;
    item->SetName(name);
    AddChild(item);
    CalcTotalLength(true);
    // The new item is the last child, so it starts where the earlier ones end: a total of 6144
    // with an item of 1024 gives offset 5120. The whole unit is measured again for each item
    // added.
    lastItemOffset_ = GetTotalLength() - item->GetTotalLength();
    if (added)
        *added = item;
    return 0;
}

namespace {

// A block the item can take over: it has data and, when it tells its size,
// at least size bytes (a block without a size field is taken at its word).
bool UsableBlock(const mux_track_info* track, const mux_data_block* block, uint32_t size)
{
    return track && block && block->data && (block->size == 0 || size <= block->size);
}

}  // namespace

int CEditUnit::AddPictureItem(const mux_track_info* track, mux_data_block* block, uint32_t size,
                              const mux_picture_info* info)
{
    if (!UsableBlock(track, block, size))
        return MUX_E_BAD_PARAMETER;
    uint8_t tail[4];
    // Checked before any item is made, so the block keeps its bytes when the essence type has no
    // picture key.
    if (!PictureTail(*track, tail))
        return MUX_E_NO_MEMORY;
    CDataItem* item = nullptr;
    const int result = AddItem(tail, track, block, size, "PictureItem", &item);
    if (result < 0)
        return result;
    pictureItem_ = item;
    // Sound items added after this picture are numbered from 0 again.
    soundItemCount_ = 0;
    // Without new information, what an earlier picture left stays in place.
    if (info)
        pictureInfo_ = *info;
    return 0;
}

int CEditUnit::AddSoundItem(const mux_track_info* track, mux_data_block* block, uint32_t size,
                            uint8_t elementCount, uint8_t elementNumber)
{
    ElementPlace place;
    place.count = elementCount;
    place.number = elementNumber;
    return AddSoundItem(track, block, size, place);
}

int CEditUnit::AddSoundItem(const mux_track_info* track, mux_data_block* block, uint32_t size,
                            const ElementPlace& given)
{
    if (!UsableBlock(track, block, size))
        return MUX_E_BAD_PARAMETER;
    const EssenceKind* kind = FindEssenceKind(track->essence_type);
    // The result 0 does not tell whether an item was added; the sound item count does.
    if (!kind || kind->track_kind != MUX_TRACK_SOUND)
        return 0;
    // The element number counts the sound items of the edit unit, unless
    // the kind takes the caller's (its channel) when one is given.
    ElementPlace place = given;
    // Overrides whatever clip value the caller passed.
    place.clip = false;
    const auto n = static_cast<uint8_t>(soundItemCount_);
    // The third sound item gets number 2 under kItemOrdinal. Under kChannelOrItem a given number 5
    // stays 5, while a given 0 counts as none and yields the ordinal. Other kinds keep the given
    // number, even 0.
    if (kind->numbering == SoundNumbering::kItemOrdinal ||
        (kind->numbering == SoundNumbering::kChannelOrItem && given.number == 0))
        place.number = n;
    uint8_t tail[4];
    StoreTail(tail, TrackElementKey(*kind, *track, place));
    const int result = AddItem(tail, track, block, size, "SoundItem", nullptr);
    if (result < 0)
        return result;
    // Counted only on success, so a failed add leaves no gap in the numbers.
    ++soundItemCount_;
    return 0;
}

// The tail is fixed, so several elements of one kind in an edit unit share the same key. ANC and
// VBI elements also share one counter.
int CEditUnit::AddDataElement(const mux_track_info* track, mux_data_block* block, uint32_t size,
                              const ElementKeyTail& key, const char* name)
{
    if (!UsableBlock(track, block, size))
        return MUX_E_BAD_PARAMETER;
    uint8_t tail[4];
    StoreTail(tail, key);
    const int result = AddItem(tail, track, block, size, name, nullptr);
    if (result < 0)
        return result;
    ++dataItemCount_;
    return 0;
}

int CEditUnit::AddANCDataItem(const mux_track_info* track, mux_data_block* block, uint32_t size)
{
    return AddDataElement(track, block, size, kAncElementKey, "ANCDataItem");
}

int CEditUnit::AddVBIDataItem(const mux_track_info* track, mux_data_block* block, uint32_t size)
{
    return AddDataElement(track, block, size, kVbiElementKey, "VBIDataItem");
}

// The rate is not remembered here: set before AddSystemItem, it is lost. The same holds for
// SetTimecode.
int CEditUnit::SetEditRate(uint64_t packedRate)
{
    if (systemItem_)
        systemItem_->SetEditRate(packedRate);
    return 0;
}

void CEditUnit::SetTimecode(uint32_t frameCount, uint32_t dropFrame)
{
    if (systemItem_)
        systemItem_->SetTimecode(frameCount, dropFrame);
}

uint64_t CEditUnit::GetSystemItemSize()
{
    return systemItem_ ? systemItem_->CalcTotalLength(true) : 0;
}

uint64_t CEditUnit::GetPictureItemSize()
{
    return pictureItem_ ? pictureItem_->CalcTotalLength(true) : 0;
}

// Gives the size of one element, not the sum. AES3 and wave elements match only when the count
// byte in their key equals the number of sound items added so far: with two of four added and keys
// that say 4, the result is 0. Call it once all sound is in.
uint64_t CEditUnit::GetSoundItemSize()
{
    const auto count = static_cast<uint8_t>(soundItemCount_);
    for (const auto& child : children_) {
        const UL* key = child->GetKey();
        if (!IsElementKey(key))
            continue;
        const uint8_t* k = key->Data();
        const bool aes3 = k[12] == kSoundItemType && k[13] == count && k[14] == kAes3ElementType;
        // A wave element must also have number 0, while an AES3 element matches with any number.
        const bool wave =
            k[12] == kSoundItemType && k[13] == count && k[14] == kWaveElementType && k[15] == 0x00;
        // The D-10 key is compared whole against a constant, so the number of sound items plays no
        // part.
        const bool d10 = k[12] == kD10SoundElementKey.item_type && k[13] == kD10SoundElementKey.element_count &&
                         k[14] == kD10SoundElementKey.element_type &&
                         k[15] == kD10SoundElementKey.element_number;
        if (aes3 || wave || d10)
            return child->CalcTotalLength(true);
    }
    return 0;
}

// With a system item of 512 and a picture of 10000 bytes in slice 0 and sound of 2000 bytes in
// slice 1, the results are 10512 and 2000.
uint64_t CEditUnit::GetSliceSize(uint32_t slice)
{
    uint64_t size = slice == 0 ? GetSystemItemSize() : 0;
    for (const auto& child : children_) {
        // Already counted above for slice 0.
        if (child.get() == static_cast<CKLVObject*>(systemItem_))
            continue;
        // Children that are not essence items have no slice and add nothing.
        auto* item = dynamic_cast<CDataItem*>(child.get());
        if (item && item->GetSlice() == slice)
            size += item->CalcTotalLength(true);
    }
    return size;
}
