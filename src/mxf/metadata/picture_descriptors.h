// File descriptor and picture descriptors: the local sets that describe a
// video track (generic geometry and layout, colour-difference, RGB and MPEG
// video forms). Which optional items a set writes depends on the profile
// index of its layout settings, its essence container label and its class;
// the value length is measured from the very list that is written.
#ifndef QD_MXF_METADATA_PICTURE_DESCRIPTORS_H
#define QD_MXF_METADATA_PICTURE_DESCRIPTORS_H

#include <cstdint>

#include "mxf/klv/identifier.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/metadata/local_set_container.h"

struct mux_gop_statistics;

// The four properties every file descriptor carries.
class CFileDescriptor : public CLocalSetContainer {
public:
    // Fresh InstanceUID; every property 0, the label all zero.
    CFileDescriptor(const uint8_t* key, CKLVObject* owner);

    uint32_t linkedTrackID = 0;
    // Numerator in the low, denominator in the high 32 bits.
    uint64_t sampleRate = 0;
    uint64_t containerDuration = 0;
    UL essenceContainer;

protected:
    void ListItems(LocalItemWriter& items) const override;

    uint32_t Profile() const { return settings_.profile_index; }
    // Tests on the essence container label.
    bool IsMPEGES() const;
    bool IsAVC() const;          // AVC mapping, label version 0A
    bool IsAVCVersion1() const;  // AVC mapping, label version 01
    bool IsVC3() const;
};

class CGenericPictureDescriptor : public CFileDescriptor {
public:
    CGenericPictureDescriptor(const uint8_t* key, CKLVObject* owner);

    void SetVideoLineMap(int32_t first, int32_t second)
    {
        videoLineMap[0] = first;
        videoLineMap[1] = second;
    }
    // Null changes nothing.
    void SetVideoLineMap(const int32_t* pair)
    {
        if (pair)
            SetVideoLineMap(pair[0], pair[1]);
    }

    uint8_t activeFormatDescriptor = 0;  // 0 means absent
    uint8_t signalStandard = 0;
    uint8_t frameLayout = 0;
    uint32_t storedWidth = 0;
    uint32_t storedHeight = 0;
    int32_t storedF2Offset = 0;
    uint32_t sampledWidth = 0;
    uint32_t sampledHeight = 0;
    int32_t sampledXOffset = 0;
    int32_t sampledYOffset = 0;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    int32_t displayXOffset = 0;
    int32_t displayYOffset = 0;
    int32_t displayF2Offset = 0;
    uint64_t aspectRatio = 0;  // packed like sampleRate
    int32_t videoLineMap[2] = {0, 0};
    // A label whose first byte is 0 is not written.
    UL transferCharacteristic;
    UL colorPrimaries;
    UL codingEquations;
    uint32_t imageAlignmentOffset = 1;
    uint32_t imageStartOffset = 0;
    uint32_t imageEndOffset = 0;
    uint8_t fieldDominance = 1;  // written only with frame layout 1
    UL pictureEssenceCoding;

protected:
    void ListItems(LocalItemWriter& items) const override;

    // The run-time class decides some of the generic items.
    virtual bool IsCDCI() const { return false; }
    virtual bool IsMPEGVideo() const { return false; }
};

// The sub-descriptors of a CDCI or RGBA descriptor: their instance UIDs in
// the order they were added, and the one added last, which decides the tag
// of the reference item. The sub-descriptors themselves are children of the
// descriptor.
class CSubDescriptorList {
public:
    // Appends sub to owner's children, lists its instance UID and makes it
    // the last one added. MUX_E_BAD_PARAMETER for a null sub.
    int Add(CKLVObjectsContainer& owner, CKLVObject* sub);
    // The sub-descriptor added last for index 0, else null.
    CKLVObject* At(uint32_t index) const { return index == 0 ? last_ : nullptr; }
    const ULBatch& GetUIDs() const { return uids_; }

    // The reference item: FFFF after a JPEG 2000 sub-descriptor, 8100 after
    // an AVC or JPEG XS one; nothing for none or any other kind.
    void ListItem(LocalItemWriter& items) const;

private:
    ULBatch uids_;
    CKLVObject* last_ = nullptr;
};

// Component and colour-siting fields of the colour-difference forms (CDCI
// and MPEG video), all 0 by default.
struct ColorDifferenceFields {
    uint32_t componentDepth = 0;
    uint32_t horizontalSubsampling = 0;
    uint32_t verticalSubsampling = 0;
    uint8_t colorSiting = 0;
    uint8_t reversedByteOrder = 0;
    uint16_t paddingBits = 0;
    uint32_t blackRefLevel = 0;
    uint32_t whiteRefLevel = 0;
    uint32_t colorRange = 0;

    // ComponentDepth and the two subsampling items, always written.
    void ListComponentItems(LocalItemWriter& items) const;
    // ColorSiting to ColorRange.
    void ListColorSitingItems(LocalItemWriter& items) const;
};

class CDCIPictureDescriptor : public CGenericPictureDescriptor, public ColorDifferenceFields {
public:
    CDCIPictureDescriptor(const uint8_t* key, CKLVObject* owner);

    CSubDescriptorList subDescriptors;

protected:
    void ListItems(LocalItemWriter& items) const override;
    bool IsCDCI() const override { return true; }
};

class CRGBAEssenceDescriptor : public CGenericPictureDescriptor {
public:
    CRGBAEssenceDescriptor(const uint8_t* key, CKLVObject* owner);

    // 16 bytes; null changes nothing.
    void SetPixelLayout(const uint8_t* layout);

    CSubDescriptorList subDescriptors;
    uint32_t componentMaxRef = 255;
    uint32_t componentMinRef = 0;
    Identifier<16> pixelLayout;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

class CMPEGVideoDescriptor : public CGenericPictureDescriptor, public ColorDifferenceFields {
public:
    // SignalStandard 1.
    CMPEGVideoDescriptor(const uint8_t* key, CKLVObject* owner);

    // End-of-stream corrections from the GOP statistics; null changes
    // nothing.
    void UpdateFromStreamStats(const mux_gop_statistics* stats);

    uint8_t singleSequence = 0;
    uint8_t constantBFrames = 0;
    uint8_t codedContentType = 0;
    uint8_t lowDelay = 0;
    uint8_t closedGOP = 0;
    uint8_t identicalGOP = 0;
    uint16_t maxGOP = 0;
    uint16_t bPictureCount = 0;
    uint32_t bitRate = 0;
    uint8_t profileAndLevel = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;
    bool IsMPEGVideo() const override { return true; }
};

#endif
