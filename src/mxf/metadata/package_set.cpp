#include "mxf/metadata/package_set.h"

#include <memory>
#include <new>

#include "common/error_codes.h"
#include "common/mxf_time.h"
#include "common/text_utf16.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/descriptor_builder.h"
#include "mxf/metadata/header_links.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/package_labels.h"

CPackageSet::CPackageSet(const uint8_t* key, CKLVObject* owner) : CLocalSetContainer(key, owner)
{
    SetInstanceUID(nullptr);
    GetMXFTimestampNow(creationDate_);
    GetMXFTimestampNow(modifiedDate_);
}

int CPackageSet::SetPackageUID(const uint8_t* umid)
{
    packageUID_.SetBytes(umid);
    return 0;
}

void CPackageSet::SetFilePackageUID(const uint8_t* umid)
{
    filePackageUID_.SetBytes(umid);
}

void CPackageSet::SetName(const char* text)
{
    name_.emplace();
    AssignUtf16BE(*name_, text);
}

void CPackageSet::SetEditRate(uint64_t packed)
{
    editRate_ = packed;
    for (const auto& [id, track] : trackMap_)
        track->SetEditRate(packed);
}

void CPackageSet::SetDescriptor(const MXF_UUID* uid)
{
    if (uid)
        descriptor_.emplace(uid->Data());
    else
        descriptor_.reset();
}

bool CPackageSet::IsMaterialPackage() const
{
    const UL* key = GetKey();
    return key && key->Equals(kMaterialPackageKey.data());
}

int CPackageSet::AddTrack(mux_track_info* record)
{
    if (!record)
        return MUX_E_BAD_PARAMETER;
    const bool material = IsMaterialPackage();
    record->source_track_id = material ? record->track_id : 0;
    record->in_material_package = material ? 1 : 0;

    // A DM track lives in the header metadata; without one it would be
    // listed here but never written.
    CKLVObjectsContainer* headerMetadata = nullptr;
    if (record->descriptive_metadata) {
        headerMetadata = HeaderMetadataOf(headerPartition_);
        if (!headerMetadata)
            return MUX_E_NOT_FOUND;
    }
    try {
        auto track = std::make_unique<CDataTrack>(this, headerPartition_, record);
        if (int rc = track->Build(); rc < 0)
            return rc;
        CDataTrack* built = track.get();
        CKLVObjectsContainer* parent = headerMetadata ? headerMetadata : this;
        parent->AddChild(track.release());
        tracks_.Add(built->GetTrackSet()->GetInstanceUID()->Data());
        trackMap_[record->track_id] = built;
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

void CPackageSet::SetTrackDuration(uint64_t duration, int32_t trackID)
{
    for (const auto& [id, track] : trackMap_)
        if (trackID < 0 || id == static_cast<uint32_t>(trackID))
            track->SetDuration(duration);
}

CDataTrack* CPackageSet::FindTrack(uint32_t trackID) const
{
    auto it = trackMap_.find(trackID);
    return it == trackMap_.end() ? nullptr : it->second;
}

CKLVObject* CPackageSet::FindDescriptor(const char* name, uint32_t trackID)
{
    if (!name)
        return nullptr;
    if (multipleDescriptor_)
        return multipleDescriptor_->FindDescriptor(name, trackID);
    const uint8_t* key = KeyDictionary::GetKeyByName(name);
    if (!key)
        return nullptr;
    const UL ul(key);
    return FindChildByUL(&ul);
}

void CPackageSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x4401, packageUID_);
    if (name_)
        items.Text(0x4402, *name_);
    items.Bytes(0x4405, creationDate_, sizeof(creationDate_))
        .Bytes(0x4404, modifiedDate_, sizeof(modifiedDate_))
        .Batch(0x4403, tracks_);
    if (descriptor_)
        items.Id(0x4701, *descriptor_);
}

int CPackageSet::CreateDescriptor(mux_track_info* track, bool inMultiple, bool front, uint32_t gopLength)
{
    const DescriptorPackage view{this, &multipleDescriptor_, &descriptor_};
    return CreateTrackDescriptor(view, track, inMultiple, front, gopLength);
}
