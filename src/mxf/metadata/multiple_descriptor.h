// The descriptor of a file package with several tracks: it lists one file
// descriptor per track by instance UID. The file descriptors (and the
// container-constraint sub-descriptor of AVC tracks) are its children and
// are written right behind it in the order they were added.
#ifndef QD_MXF_METADATA_MULTIPLE_DESCRIPTOR_H
#define QD_MXF_METADATA_MULTIPLE_DESCRIPTOR_H

#include <cstdint>
#include <map>

#include "mxf/klv/identifier.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/metadata/local_set_container.h"

struct mux_track_info;

class CMultipleDescriptor : public CLocalSetContainer {
public:
    // Track id that FindDescriptor matches with any track.
    static constexpr uint32_t kAnyTrack = 0xFFFFFFFF;

    // Fresh InstanceUID, rate 0/0, the multiple-wrappings label.
    CMultipleDescriptor(const uint8_t* key, CKLVObject* owner);

    // Creates the file descriptor of a track, chosen by its essence type and
    // profile index, as the next child; it is listed in FileDescriptors and
    // found again by FindDescriptor. An AVC track that is described as
    // colour-difference (or, for CAVLC 4:4:4 Intra, RGB) pictures first gets
    // a container-constraint sub-descriptor, listed in SubDescriptors; the
    // class is the one the descriptor builder looks for. A video track sets this
    // set's SampleRate to its edit rate, an audio track only while no video
    // track has. 0; MUX_E_BAD_PARAMETER for a null track, MUX_E_NO_MEMORY
    // when an object cannot be made or a VC-3 or JPEG XS track has no
    // detector of its format, MUX_E_NOT_IMPLEMENTED for an essence type
    // without a descriptor.
    int AddFileDescriptor(const mux_track_info* track);

    // The first descriptor added for a track (in ascending track-id order)
    // whose dictionary name is name and whose LinkedTrackID is trackID
    // (kAnyTrack: any). Only the picture, sound and data descriptor names
    // match; null for any other name or when none fits.
    CKLVObject* FindDescriptor(const char* name, uint32_t trackID) const;

    // Replaces the label; null changes nothing.
    void SetEssenceContainer(const uint8_t* label)
    {
        if (label)
            essenceContainer.SetBytes(label);
    }

    // Numerator in the low, denominator in the high 32 bits.
    uint64_t sampleRate = 0;
    UL essenceContainer;
    const ULBatch& GetFileDescriptors() const { return fileDescriptors_; }
    const ULBatch& GetSubDescriptors() const { return subDescriptors_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

    // Links a new child file descriptor for a track and lists it.
    void RegisterFileDescriptor(uint32_t trackID, CKLVObject* descriptor);

    ULBatch fileDescriptors_;
    ULBatch subDescriptors_;
    // Track id to the file descriptor made for it; children of this set.
    std::map<uint32_t, CKLVObject*> descriptors_;
    // Set once a video track has given its edit rate.
    bool videoRateSet_ = false;
};

#endif
