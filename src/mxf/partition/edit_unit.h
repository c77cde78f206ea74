// One edit unit of essence written as a content package: an optional system
// item, then the picture item, the sound items and the data items. The
// edit-unit writers fill it, the file writer measures, indexes and writes it.
#ifndef QD_MXF_PARTITION_EDIT_UNIT_H
#define QD_MXF_PARTITION_EDIT_UNIT_H

#include <cstdint>

#include "mxf/klv/klv_container.h"

class CDataItem;
class CSystemMetadataPack;
struct mux_data_block;
struct mux_track_info;
struct ElementKeyTail;
struct ElementPlace;

// Picture information handed over with a picture element and kept for the
// file writer's GOP statistics.
struct mux_picture_info {
    uint32_t picture_type;
    uint32_t idr;              // 1 for an IDR picture
    uint32_t field_picture;
    uint32_t closed_gop;       // closed GOP flag or IDR
    uint32_t sequence_header;  // a sequence header precedes the picture
    uint32_t parameter_set;    // a parameter set precedes the picture
    uint32_t picture_offset;
};

class CEditUnit : public CKLVObjectsContainer {
public:
    explicit CEditUnit(CKLVObject* owner);
    ~CEditUnit() override;

    // Adds a system metadata pack as the next child (the writers add it
    // first), with the given label (the default for null) and continuity
    // count and, when asked, a package metadata set with the extended UMID
    // of packageUMID. MUX_E_NO_MEMORY when something cannot be made.
    int AddSystemItem(const uint8_t* label, const BasicUMID* packageUMID, uint16_t continuityCount,
                      bool packageMetadata);

    // Essence elements. Each takes the block's bytes over and appends an
    // item whose key follows from the track. MUX_E_BAD_PARAMETER for a block
    // without data, a null track or a size beyond the block's own size
    // field (when that is set);
    // MUX_E_NO_MEMORY when the item cannot be made or (picture) the essence
    // type has no element key. A sound essence type without a key adds
    // nothing and returns 0 (the block keeps its bytes).
    int AddPictureItem(const mux_track_info* track, mux_data_block* block, uint32_t size,
                       const mux_picture_info* info);
    int AddSoundItem(const mux_track_info* track, mux_data_block* block, uint32_t size, uint8_t elementCount,
                     uint8_t elementNumber);
    // The same with the element's place: in an OP-Atom file every sound
    // element is the only one of its package.
    int AddSoundItem(const mux_track_info* track, mux_data_block* block, uint32_t size, const ElementPlace& place);
    int AddANCDataItem(const mux_track_info* track, mux_data_block* block, uint32_t size);
    int AddVBIDataItem(const mux_track_info* track, mux_data_block* block, uint32_t size);

    // Forwarded to the system item; nothing without one.
    int SetEditRate(uint64_t packedRate);
    void SetTimecode(uint32_t frameCount, uint32_t dropFrame);

    // Total lengths, measured anew; 0 without such an item.
    uint64_t GetSystemItemSize();
    uint64_t GetPictureItemSize();
    // The first sound element of the edit unit's element count.
    uint64_t GetSoundItemSize();
    // Slice 0 counts the system item; every slice counts its essence items.
    uint64_t GetSliceSize(uint32_t slice);

    CSystemMetadataPack* GetSystemItem() { return systemItem_; }
    CDataItem* GetPictureItem() { return pictureItem_; }
    uint32_t GetSoundItemCount() const { return soundItemCount_; }
    uint32_t GetDataItemCount() const { return dataItemCount_; }
    uint32_t GetEssenceType() const { return essenceType_; }
    void SetEssenceType(uint32_t type) { essenceType_ = type; }
    const mux_picture_info& GetPictureInfo() const { return pictureInfo_; }
    // Offset within the edit unit of the element added last.
    uint64_t GetLastItemOffset() const { return lastItemOffset_; }

private:
    // Appends an item with the given key tail, named name.
    int AddItem(const uint8_t tail[4], const mux_track_info* track, mux_data_block* block, uint32_t size,
                const char* name, CDataItem** added);
    // An ANC or VBI element.
    int AddDataElement(const mux_track_info* track, mux_data_block* block, uint32_t size,
                       const ElementKeyTail& key, const char* name);

    CSystemMetadataPack* systemItem_ = nullptr;
    CDataItem* pictureItem_ = nullptr;
    uint32_t soundItemCount_ = 0;
    uint32_t dataItemCount_ = 0;
    uint32_t essenceType_ = 0;
    mux_picture_info pictureInfo_{};
    uint64_t lastItemOffset_ = 0;
};

#endif
