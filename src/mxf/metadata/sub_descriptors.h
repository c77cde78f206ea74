// Sub-descriptors: codec parameters of a picture track (AVC, JPEG 2000,
// JPEG XS) in local sets of their own, children of their CDCI or RGBA
// descriptor and listed in its SubDescriptors item; and the container
// constraint of a multiple descriptor.
#ifndef QD_MXF_METADATA_SUB_DESCRIPTORS_H
#define QD_MXF_METADATA_SUB_DESCRIPTORS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "mxf/metadata/local_set.h"

struct mux_gop_statistics;
struct mux_track_info;

class CSubDescriptorSet : public CLocalSet {
public:
    // Fresh InstanceUID.
    CSubDescriptorSet(const uint8_t* key, CKLVObject* owner);
};

class CAVCSubDescriptor : public CSubDescriptorSet {
public:
    using CSubDescriptorSet::CSubDescriptorSet;

    // End-of-stream corrections from the GOP statistics; null changes
    // nothing.
    void UpdateFromStreamStats(const mux_gop_statistics* stats);

    uint8_t constantBPictureFlag = 0;
    uint8_t codedContentKind = 0;
    uint8_t closedGOPIndicator = 0;
    uint8_t identicalGOPIndicator = 0;
    uint16_t maximumGOPSize = 0;
    uint16_t maximumBPictureCount = 0;
    uint32_t maximumBitrate = 0;  // written when not 0
    uint32_t averageBitrate = 0;  // written when not 0
    uint8_t profile = 0;
    uint8_t profileConstraint = 0;
    uint8_t level = 0;
    uint8_t decodingDelay = 0;
    uint8_t maximumRefFrames = 0;
    uint8_t sequenceParameterSetFlag = 0;
    uint8_t pictureParameterSetFlag = 0;

    // Working values, not written.
    uint32_t profileIndex = 0;
    uint64_t editRate = 1 | (uint64_t{1} << 32);  // packed, 1/1
    uint32_t pictureWidth = 0;
    uint32_t essenceType = 13;
    uint32_t avcIntraClass = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    // AVC-Intra in a P2 OP1b file: profile index 18, essence type 14 or 15.
    bool IsP2AVCUltra() const;
};

// Component sizing entries of a JPEG 2000 picture.
class J2KComponentSizingArray {
public:
    struct Entry {
        uint8_t ssiz;
        uint8_t xrsiz;
        uint8_t yrsiz;
    };

    virtual ~J2KComponentSizingArray() = default;

    void Append(Entry entry) { entries_.push_back(entry); }
    uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
    const std::vector<Entry>& GetEntries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

class JPEG2000SubDescriptor : public CSubDescriptorSet {
public:
    // Creates the empty component sizing array.
    JPEG2000SubDescriptor(const uint8_t* key, CKLVObject* owner);

    // Appends count entries: on the DCI profile indices 19 and 20 always
    // {11, 1, 1}; otherwise entry i from bytes 3i to 3i + 2 (Ssiz, XRsiz,
    // YRsiz of the SIZ marker's component list), nothing for null bytes.
    void SetComponentSizing(uint32_t count, const uint8_t* bytes);
    const J2KComponentSizingArray* GetComponentSizing() const { return componentSizing_.get(); }

    uint16_t rsiz = 0;
    uint32_t xsiz = 0;
    uint32_t ysiz = 0;
    uint32_t xosiz = 0;
    uint32_t yosiz = 0;
    uint32_t xtsiz = 0;
    uint32_t ytsiz = 0;
    uint32_t xtosiz = 0;
    uint32_t ytosiz = 0;
    uint16_t csiz = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    std::unique_ptr<J2KComponentSizingArray> componentSizing_;
};

class CJPEGXSSubDescriptor : public CSubDescriptorSet {
public:
    using CSubDescriptorSet::CSubDescriptorSet;

    // Two bytes per component, written when not empty.
    std::vector<uint8_t> componentTable;
    uint16_t ppih = 0;
    uint16_t plev = 0;
    uint16_t wf = 0;
    uint16_t hf = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

// Writes only its InstanceUID.
class ContainerConstraintSubDescriptor : public CSubDescriptorSet {
public:
    using CSubDescriptorSet::CSubDescriptorSet;

protected:
    void ListItems(LocalItemWriter&) const override {}
};

// Add a new sub-descriptor to a CDCI or RGBA descriptor: it becomes the
// descriptor's last child, its UID is listed in the descriptor's
// SubDescriptors item and it is the one GetSubDescriptorAt gives for index
// 0. 0; MUX_E_BAD_PARAMETER for a null descriptor, MUX_E_NO_MEMORY when the
// object cannot be made or the descriptor is of another class. The new
// sub-descriptor comes back in *added when added is not null.
int AddAVCSubDescriptor(CKLVObject* descriptor, CAVCSubDescriptor** added = nullptr);
int AddJPEG2000SubDescriptor(CKLVObject* descriptor, JPEG2000SubDescriptor** added = nullptr);
// Filled from the track's bare-codestream JPEG XS detector: profile, level
// without sublevel, width, height (doubled for an interlaced stream, whose
// codestreams are fields) and the component table. MUX_E_BAD_PARAMETER also
// for a null track, MUX_E_NO_MEMORY also when the track has no such
// detector.
int AddJPEGXSSubDescriptor(CKLVObject* descriptor, const mux_track_info* track,
                           CJPEGXSSubDescriptor** added = nullptr);

// The sub-descriptor added last for index 0; null for any other index, a
// descriptor without sub-descriptors or one of another class.
CKLVObject* GetSubDescriptorAt(CKLVObject* descriptor, uint32_t index);

#endif
