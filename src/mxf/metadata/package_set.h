// A material or file package: its own set (UMID, name, dates, the track
// references, the descriptor reference) written before its children, the
// tracks and descriptors. DM tracks are linked into the header metadata
// instead, after everything else, so that their reserved fill can place them.
#ifndef QD_MXF_METADATA_PACKAGE_SET_H
#define QD_MXF_METADATA_PACKAGE_SET_H

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "mxf/klv/identifier.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/metadata/local_set_container.h"

class CBasePartition;
class CDataTrack;
class CMultipleDescriptor;
struct mux_track_info;

class CPackageSet : public CLocalSetContainer {
public:
    // key: the material or the file package key. Fresh InstanceUID, dates
    // now, zero UMIDs, no tracks.
    CPackageSet(const uint8_t* key, CKLVObject* owner);

    // 32 bytes each (zeros for null). Always 0.
    int SetPackageUID(const uint8_t* umid);
    // The file package a material package refers to (not written).
    void SetFilePackageUID(const uint8_t* umid);
    // The header partition whose header metadata holds this package.
    void SetHeaderPartition(CBasePartition* partition) { headerPartition_ = partition; }
    // Name := UTF-16BE form of the UTF-8 text; null or empty gives an empty
    // name, which is written with length 0.
    void SetName(const char* text);
    // Stores the rate and gives it to every track set of the track map.
    void SetEditRate(uint64_t packed);
    void SetDescriptor(const MXF_UUID* uid);
    // The multiple descriptor of a file package with several tracks (the
    // descriptor builder links it as a child); null for none.
    void SetMultipleDescriptor(CMultipleDescriptor* descriptor) { multipleDescriptor_ = descriptor; }
    CMultipleDescriptor* GetMultipleDescriptor() const { return multipleDescriptor_; }
    void SetBodySID(uint32_t sid) { bodySID_ = sid; }
    // Gives a track of this file package its essence descriptor (the
    // descriptor builder): a single descriptor linked at the back, or with
    // inMultiple the track's file descriptor in the package's multiple
    // descriptor, made by the first such call and linked at the front when
    // front is set. The Descriptor reference names the new descriptor or the
    // multiple descriptor. gopLength: the engine's GOP length, 0 when not
    // given. 0 or positive on success; MUX_E_BAD_PARAMETER for a null
    // track; MUX_E_NO_MEMORY (see the builder) otherwise.
    int CreateDescriptor(mux_track_info* track, bool inMultiple, bool front, uint32_t gopLength);

    // Builds the track of a record and registers it under the record's
    // TrackID (an earlier track with that id leaves the map but stays
    // linked). Writes the record's source track id and in-material-package
    // flag first. 0; MUX_E_BAD_PARAMETER for a null record; MUX_E_NOT_FOUND
    // for a DM track when there is no header metadata to hold it;
    // MUX_E_BAD_VALUE for DM values too long for an item; MUX_E_NO_MEMORY.
    // Nothing is linked on failure.
    int AddTrack(mux_track_info* record);
    // Duration of the track with that TrackID, or of every track for a
    // negative id.
    void SetTrackDuration(uint64_t duration, int32_t trackID);
    // With a multiple descriptor, its descriptor of that name and track;
    // otherwise the direct child whose key is the dictionary key of name.
    // Null for a null or unknown name.
    CKLVObject* FindDescriptor(const char* name, uint32_t trackID);

    bool IsMaterialPackage() const;
    const BasicUMID& GetPackageUID() const { return packageUID_; }
    const BasicUMID& GetFilePackageUID() const { return filePackageUID_; }
    CBasePartition* GetHeaderPartition() const { return headerPartition_; }
    const ULBatch& GetTracks() const { return tracks_; }
    uint64_t GetEditRate() const { return editRate_; }
    uint32_t GetBodySID() const { return bodySID_; }
    const std::map<uint32_t, CDataTrack*>& GetTrackMap() const { return trackMap_; }
    CDataTrack* FindTrack(uint32_t trackID) const;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    BasicUMID packageUID_{static_cast<const uint8_t*>(nullptr)};
    BasicUMID filePackageUID_{static_cast<const uint8_t*>(nullptr)};
    CBasePartition* headerPartition_ = nullptr;
    std::optional<std::vector<uint8_t>> name_;
    uint8_t creationDate_[8] = {};
    uint8_t modifiedDate_[8] = {};
    ULBatch tracks_;
    uint64_t editRate_ = 0;
    CMultipleDescriptor* multipleDescriptor_ = nullptr;
    std::optional<MXF_UUID> descriptor_;
    std::map<uint32_t, CDataTrack*> trackMap_;
    uint32_t bodySID_ = 0;
};

#endif
