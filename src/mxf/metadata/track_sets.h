// The sets of one track: the track set, its sequence and the components the
// sequence lists (source clip or timecode component, filler, DM segment).
// A track container (CDataTrack) creates and links them.
#ifndef QD_MXF_METADATA_TRACK_SETS_H
#define QD_MXF_METADATA_TRACK_SETS_H

#include <cstdint>
#include <optional>
#include <vector>

#include "mxf/klv/identifier.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/metadata/local_set.h"

// Timeline, event or static track.
class CDataTrackSet : public CLocalSet {
public:
    // Fresh InstanceUID.
    CDataTrackSet(const uint8_t* key, CKLVObject* owner);

    // TrackName becomes the UTF-16BE form of the UTF-8 text (null: empty,
    // which is not written).
    virtual void SetTrackName(const char* text);
    void SetSequence(const MXF_UUID* uid);

    uint32_t trackID = 0;
    uint32_t trackNumber = 0;
    uint64_t editRate = 0;       // packed: numerator low, denominator high
    uint64_t eventEditRate = 0;  // packed
    int64_t origin = 0;
    bool timecode = false;
    bool event = false;
    bool isStatic = false;
    bool descriptiveMetadata = false;
    bool halfRate = false;
    // Id of the reservation a DM track was made for (not written).
    uint32_t reservationId = 0;

    const std::vector<uint8_t>& GetTrackName() const { return trackName_; }
    // The edit rate as written: 50 and 60000 numerators halved on a
    // half-rate track.
    uint64_t WrittenEditRate() const;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    std::vector<uint8_t> trackName_;
    MXF_UUID sequence_;
};

class CDataSequenceSet : public CLocalSet {
public:
    // Fresh InstanceUID, Duration -1.
    CDataSequenceSet(const uint8_t* key, CKLVObject* owner);

    // Appends the component's InstanceUID to StructuralComponents.
    void AddComponent(CKLVObject* component);

    UL dataDefinition;
    int64_t duration = -1;
    int64_t startDuration = 0;
    bool addStartDuration = false;
    bool timecode = false;
    bool event = false;
    bool isStatic = false;
    bool halfRate = false;

    const ULBatch& GetComponents() const { return components_; }
    // Duration as written (start duration added in material packages).
    int64_t WrittenDuration() const;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    ULBatch components_;
};

// Source clip (SourceClip key) or timecode component (Timecode Component
// key): one class, the timecode flag picks the items written.
class CDataSourceClipSet : public CLocalSet {
public:
    // Fresh InstanceUID, Duration -1, zero source package.
    CDataSourceClipSet(const uint8_t* key, CKLVObject* owner);

    UL dataDefinition;
    int64_t duration = -1;
    int64_t startDuration = 0;
    bool timecode = false;
    uint16_t roundedTimecodeBase = 0;
    int64_t startTimecode = 0;
    uint8_t dropFrame = 0;
    int64_t startPosition = 0;
    Identifier<32> sourcePackageID;
    uint32_t sourceTrackID = 0;
    bool halfRateFirst = false;
    bool halfRateSecond = false;

    // Timecode values as written: at 50 and 60 frames a half-rate component
    // halves its duration (with the start duration), base and start.
    int64_t WrittenDuration() const;
    uint16_t WrittenBase() const;
    int64_t WrittenStartTimecode() const;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    bool Halved() const;
};

class CDataSourceClipFillerSet : public CLocalSet {
public:
    // Fresh InstanceUID, Duration -1.
    CDataSourceClipFillerSet(const uint8_t* key, CKLVObject* owner);

    UL dataDefinition;
    int64_t duration = -1;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

// A segment of a DM track: a stretch of the timeline (or a static segment)
// that points at one DM framework.
class CDMSegmentSet : public CLocalSet {
public:
    // Fresh InstanceUID, Duration 0.
    CDMSegmentSet(const uint8_t* key, CKLVObject* owner);

    // DMFramework := the framework's InstanceUID; the segment remembers the
    // framework (which stays a child of the track).
    void SetDMFramework(CKLVObject* framework);
    CKLVObject* GetFramework() const { return framework_; }

    UL dataDefinition;
    int64_t duration = 0;
    uint32_t entryId = 0;  // P2 entry id, not written
    bool isStatic = false;
    bool event = false;
    int64_t eventStartPosition = 0;

    const MXF_UUID& GetDMFramework() const { return dmFramework_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    MXF_UUID dmFramework_;
    CKLVObject* framework_ = nullptr;
};

// Copies label (16 bytes, zeros for null) into the DataDefinition of a
// sequence, source clip, filler or DM segment; other objects are left alone.
void SetDataDefinition(CKLVObject* component, const uint8_t* label);

// RoundedTimecodeBase of an edit rate: the frame rate rounded to the nearest
// whole number (30000/1001 gives 30, 30/1 gives 30); 0 for a zero rate.
uint16_t RoundedTimecodeBase(uint32_t numerator, uint32_t denominator);

#endif
