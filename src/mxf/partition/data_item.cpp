/*
 * Turns one block of essence into a KLV item that can be measured, aligned and written. The key
 * decides the alignment grid and the value length decides the size of the BER field, so a change
 * of payload, key or settings calls for a new measurement before the item's total length is used
 * again.
 */
#include "mxf/partition/data_item.h"

#include <cstring>

#include "common/base_stream.h"
#include "common/ber_length.h"
#include "common/mux_data_block.h"
#include "mxf/partition/essence_element_keys.h"

namespace {

bool TailIs(const uint8_t* key, const ElementKeyTail& t)
{
    return key[12] == t.item_type && key[13] == t.element_count && key[14] == t.element_type &&
           key[15] == t.element_number;
}

// Whatever matches no known picture, ANC or VBI tail, or lacks the essence element prefix, counts
// as sound.
ElementGrid GridOfKey(const uint8_t* key)
{
    if (std::memcmp(key, kEssenceElementKeyPrefix, sizeof(kEssenceElementKeyPrefix)) != 0)
        return ElementGrid::kSound;
    if (std::memcmp(key + 12, kMpegPictureTail, sizeof(kMpegPictureTail)) == 0)
        return ElementGrid::kPicture;
    for (const ElementKeyTail& t : kPictureGridTails)
        if (TailIs(key, t))
            return ElementGrid::kPicture;
    if (TailIs(key, kAncElementKey))
        return ElementGrid::kAnc;
    if (TailIs(key, kVbiElementKey))
        return ElementGrid::kVbi;
    return ElementGrid::kSound;
}

}  // namespace

CDataItem::CDataItem(const uint8_t* key, mux_data_block* block, uint32_t size, uint32_t essenceKind,
                     uint32_t trackNumber, uint32_t slice, CKLVObject* owner)
    : CKLVObject(key, owner), essenceKind_(essenceKind), trackNumber_(trackNumber), slice_(slice)
{
    // Clearing the block's pointer leaves one owner for the bytes. Without a free function they
    // are only borrowed and must outlive the item's use of them.
    if (block && block->data) {
        payload_ = OwnedBytes(block->data, block->free_fn ? block->free_fn : &ReleaseNothing);
        block->data = nullptr;
    }
    valueLength_ = size;
    UseLongBERWhenNeeded();
}

CDataItem::~CDataItem() = default;

void CDataItem::UseLongBERWhenNeeded()
{
    settings_.ber_length_size = BERLengthSizeForValue(valueLength_, settings_.ber_length_size);
}

int CDataItem::SetPayload(const uint8_t* key, const uint8_t* data, uint32_t size)
{
    // The cast only fits the holder's type; the release function leaves the caller's bytes alone.
    payload_ = OwnedBytes(const_cast<uint8_t*>(data), &ReleaseNothing);
    valueLength_ = size;
    UseLongBERWhenNeeded();
    SetKey(key);
    return 0;
}

void CDataItem::SetSettings(const mxf_layout_settings* settings)
{
    CKLVObject::SetSettings(settings);
    // The new settings may bring a length field too short for this value, so the choice is made
    // again.
    UseLongBERWhenNeeded();
}

uint32_t CDataItem::AlignmentGrid() const
{
    if (!key_)
        return settings_.sound_item_grid;
    switch (GridOfKey(key_->Data())) {
    case ElementGrid::kPicture:
        return settings_.picture_item_grid;
    case ElementGrid::kAnc:
        return settings_.anc_item_grid;
    case ElementGrid::kVbi:
        return settings_.vbi_item_grid;
    case ElementGrid::kSound:
        break;
    }
    return settings_.sound_item_grid;
}

uint64_t CDataItem::CalcTotalLength(bool)
{
    // With a 4-byte length field, a 900-byte value gives 16 + 4 + 900 = 920 bytes before
    // alignment. A grid of 0 or 1 means no alignment.
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    const uint32_t grid = AlignmentGrid();
    if (grid > 1)
        totalLength_ = AlignToKAG(totalLength_, grid, &settings_);
    return totalLength_;
}

int CDataItem::Write(CBaseStream* stream)
{
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    // An item without payload bytes still writes its announced length. A
    // gathering stream takes the payload over: the item is written once.
    result = stream->LendBytes(payload_, valueLength_);
    if (result < 0)
        return result;
    return WriteFill(stream);
}
