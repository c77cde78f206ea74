// One track of a package as written: a keyless container holding the track
// set, its sequence and its components (source clip or timecode component,
// fillers, DM segments and their frameworks), built from the engine's track
// record. A reserved DM track also writes the KLV fill that puts its sets at
// a fixed offset in the header partition.
#ifndef QD_MXF_METADATA_DATA_TRACK_H
#define QD_MXF_METADATA_DATA_TRACK_H

#include <cstdint>
#include <vector>

#include "mxf/klv/klv_container.h"
#include "mxf/metadata/track_sets.h"

class CBasePartition;
class CPackageSet;
struct mux_track_info;
struct mxf_meta_record;

class CDataTrack : public CKLVObjectsContainer {
public:
    // The record must stay valid for Build; the track keeps what it needs.
    CDataTrack(CPackageSet* package, CBasePartition* headerPartition, const mux_track_info* record);

    // Creates and links the sets. 0; MUX_E_BAD_VALUE when a DM value is too
    // long for its two-byte item length; allocation failures throw.
    int Build();

    // The sequence's and the component's Duration; the pending trailing
    // filler of a segmentation track takes what the parts leave over.
    void SetDuration(uint64_t duration);
    // A filler linked as the next child and appended to the sequence.
    CDataSourceClipFillerSet* AddFiller(const uint8_t* dataDefinition, uint64_t duration);

    // The children, plus the reserved fill of a DM track.
    uint64_t CalcTotalLength(bool reset) override;
    // The reserved fill, if any, then the children.
    int Write(CBaseStream* stream) override;
    // A track has no value of its own.
    void CalcValueLength() override {}

    // Track set's EditRate.
    void SetEditRate(uint64_t packed);

    CPackageSet* GetPackage() const { return package_; }
    CDataTrackSet* GetTrackSet() const { return trackSet_; }
    CDataSequenceSet* GetSequence() const { return sequence_; }
    CDataSourceClipSet* GetComponent() const { return component_; }
    CDataSourceClipFillerSet* GetStartFiller() const { return startFiller_; }
    const std::vector<CDMSegmentSet*>& GetDMSegments() const { return dmSegments_; }
    CDataSourceClipFillerSet* GetTrailingFiller() const { return trailingFiller_; }
    uint64_t GetAccumulatedDuration() const { return accumulated_; }
    bool IsTrailingFillerPending() const { return trailingPending_; }
    bool IsDescriptiveMetadata() const { return descriptiveMetadata_; }
    // Bytes of the reserved fill item (0 without one).
    uint64_t GetReservedFill() const { return fill_; }

private:
    // Links set as the next child (the track owns it) and returns it.
    template <class T>
    T* Link(T* set)
    {
        AddChild(set);
        return set;
    }
    // The DM segments and frameworks of the reservation.
    int BuildDescriptiveMetadata(const mxf_meta_record& reservation);
    void BuildSegmentation(const mxf_meta_record& reservation);
    int BuildP2Entries(const mxf_meta_record& reservation);
    // A segment linked, given the data definition and listed in the
    // sequence, with its framework linked right after it.
    CDMSegmentSet* AddSegment(CKLVObject* framework);
    // Fill that moves the track's sets to their target offset.
    uint64_t ReservedFill() const;

    CPackageSet* package_;
    CBasePartition* headerPartition_;
    const mux_track_info* record_;  // valid during Build only
    UL dataDefinition_;
    CDataTrackSet* trackSet_ = nullptr;
    CDataSequenceSet* sequence_ = nullptr;
    CDataSourceClipSet* component_ = nullptr;
    CDataSourceClipFillerSet* startFiller_ = nullptr;
    std::vector<CDMSegmentSet*> dmSegments_;
    uint64_t accumulated_ = 0;
    CDataSourceClipFillerSet* trailingFiller_ = nullptr;
    bool trailingPending_ = false;
    bool descriptiveMetadata_ = false;
    bool reserveFill_ = false;
    bool isStatic_ = false;
    uint64_t fill_ = 0;
};

#endif
