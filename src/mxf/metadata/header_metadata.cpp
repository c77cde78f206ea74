/*
 * Builds the tree of header metadata sets for one file, then searches, updates, measures and
 * writes it. The constructor creates the sets as children in file order and only then links them
 * by UID, since a link needs both ends to exist; the typed members are plain pointers to those
 * children. Searches go by package UMID, reservation id or P2 entry id, and updates replace
 * payloads in the sets already in place. Measuring records the length of the children apart from
 * the aligned total, and writing turns the difference into one filler.
 */
#include "mxf/metadata/header_metadata.h"

#include <cstring>
#include <list>
#include <new>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/meta_records.h"
#include "common/profile_index.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/dark_metadata_packet.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/dm_frameworks.h"
#include "mxf/metadata/package_labels.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/primer_pack.h"
#include "mxf/metadata/primer_tables.h"
#include "mxf/metadata/structural_sets.h"
#include "mxf/partition/base_partition.h"

namespace {

const uint8_t* Key(const char* name)
{
    return KeyDictionary::GetKeyByName(name);
}

// The grid that the header partition pack and the header metadata together
// end on, counted from the pack; 0 for profiles aligned on their KAG.
uint32_t PartitionGrid(uint32_t profile)
{
    if (profile == kProfileXavcHdIntra)
        return 65536;
    // A range test: it holds only while the profile numbers between these two constants all belong
    // to this grid.
    if (profile >= kProfileXavc4kIntra && profile <= kProfileXavcMelLongGop)
        return 524288;
    return 0;
}

// Copies by memcpy because an entry need not be aligned for T. There is no bounds test, so callers
// check entry_size against kDescriptiveEntryMinSize first.
template <class T>
T ReadField(const uint8_t* entry, uint32_t at)
{
    T value;
    std::memcpy(&value, entry + at, sizeof value);
    return value;
}

}  // namespace

CHeaderMetadata::CHeaderMetadata(CKLVObject* owner, const std::vector<const BasicUMID*>& materialPackages,
                                 const std::vector<const BasicUMID*>& filePackages, CBasePartition* headerPartition)
    : CKLVObjectsContainer(owner), headerPartition_(headerPartition)
{
    const uint32_t profile = settings_.profile_index;
    materialCount_ += static_cast<uint32_t>(materialPackages.size());
    fileCount_ += static_cast<uint32_t>(filePackages.size());

    primer_ = Link(new CPrimerPack(Key("PrimerPack"), this));
    // Type 0 leaves the primer with the type it was built with.
    if (const uint32_t type = PrimerTypeForProfile(profile); type != 0)
        primer_->SetPrimerType(type);
    preface_ = Link(new CPrefaceSet(Key("PrefaceSet"), this));
    if (IsVersion12Profile(profile))
        preface_->SetVersion(kPrefaceVersionLegacy);
    identification_ = Link(new CIdentificationSet(Key("IdentificationSet"), this));
    contentStorage_ = Link(new CContentStorageSet(Key("ContentStorageSet"), this));
    // These come before the packages among the children, so their links and SIDs are filled in
    // further down, once the packages exist.
    for (size_t i = 0; i < filePackages.size(); ++i)
        essenceContainers_.push_back(Link(new CEssenceContainerSet(Key("EssenceContainerDataSet"), this)));

    for (const BasicUMID* umid : materialPackages) {
        CPackageSet* package = Link(new CPackageSet(kMaterialPackageKey.data(), this));
        materialPackages_.push_back(package);
        package->SetHeaderPartition(headerPartition_);
        package->SetPackageUID(umid ? umid->Data() : nullptr);
    }
    // Body SIDs run on in file package order: a first SID of 1 gives 1, 2 and 3 to three packages.
    uint32_t bodySID = FirstBodySid(profile);
    for (const BasicUMID* umid : filePackages) {
        CPackageSet* package = Link(new CPackageSet(kFilePackageKey.data(), this));
        filePackages_.push_back(package);
        package->SetHeaderPartition(headerPartition_);
        package->SetPackageUID(umid ? umid->Data() : nullptr);
        package->SetBodySID(bodySID++);
    }

    // Linking takes the front of both lists, so with either list empty the sets are made but stay
    // unlinked.
    if (!materialPackages_.empty() && !filePackages_.empty()) {
        materialPackages_.front()->SetFilePackageUID(filePackages_.front()->GetPackageUID().Data());
        preface_->AddIdentification(identification_->GetInstanceUID());
        preface_->SetContentStorage(contentStorage_->GetInstanceUID());
        for (CPackageSet* p : materialPackages_)
            contentStorage_->AddPackage(p->GetInstanceUID());
        for (CPackageSet* p : filePackages_)
            contentStorage_->AddPackage(p->GetInstanceUID());
        const uint32_t firstIndexSID = FirstIndexSid(profile);
        // Both vectors were filled from filePackages, so index i is valid in each and pairs a
        // container set with its package. The index SIDs count up in step with the body SIDs.
        for (size_t i = 0; i < essenceContainers_.size(); ++i) {
            CEssenceContainerSet* set = essenceContainers_[i];
            contentStorage_->AddEssenceContainerData(set->GetInstanceUID());
            set->SetLinkedPackage(&filePackages_[i]->GetPackageUID());
            set->SetBodySID(filePackages_[i]->GetBodySID());
            set->SetIndexSID(firstIndexSID + static_cast<uint32_t>(i));
        }
    }
    SetName(kHeaderMetadataName);
    // The profile's own rules apply from the start, as they do for later
    // settings.
    SetSettings(&settings_);
}

CHeaderMetadata::~CHeaderMetadata() = default;

// The constructor calls this last, because it needs preface_ and the file packages. Other profiles
// leave the primary package as it is, so a change away from these four does not clear it here.
void CHeaderMetadata::SetSettings(const mxf_layout_settings* settings)
{
    CKLVObjectsContainer::SetSettings(settings);
    switch (settings_.profile_index) {
    case kProfileP2Dvcpro: case kProfileP2AvcIntra: case kProfileDci2k: case kProfileDci4k:
        if (!filePackages_.empty())
            preface_->SetPrimaryPackage(filePackages_.front()->GetInstanceUID());
        break;
    default:
        break;
    }
}

void CHeaderMetadata::SetEditRate(uint64_t packedRate)
{
    for (CPackageSet* p : materialPackages_)
        p->SetEditRate(packedRate);
    for (CPackageSet* p : filePackages_)
        p->SetEditRate(packedRate);
}

// Material and file packages share one class, so the key tells them apart before the UMID is
// compared. When two packages of a kind have the same UMID, the earlier child wins.
CPackageSet* CHeaderMetadata::FindPackage(const uint8_t* key, const BasicUMID* umid) const
{
    if (!umid)
        return nullptr;
    for (const auto& child : children_) {
        const UL* childKey = child->GetKey();
        if (!childKey || !childKey->Equals(key))
            continue;
        auto* package = dynamic_cast<CPackageSet*>(child.get());
        if (package && package->GetPackageUID() == *umid)
            return package;
    }
    return nullptr;
}

CPackageSet* CHeaderMetadata::FindFilePackage(const BasicUMID* umid) const
{
    return FindPackage(kFilePackageKey.data(), umid);
}

CPackageSet* CHeaderMetadata::FindMaterialPackage(const BasicUMID* umid) const
{
    return FindPackage(kMaterialPackageKey.data(), umid);
}

CDarkMetadataPacket* CHeaderMetadata::GetReservedPacket(uint32_t id) const
{
    auto it = reserved_.find(id);
    return it == reserved_.end() ? nullptr : it->second;
}

int CHeaderMetadata::AddReservedMetadata(const mxf_meta_record* record)
{
    if (!record)
        return MUX_E_BAD_PARAMETER;
    const uint8_t* key = nullptr;
    uint32_t kind = 0;
    if (record->type == kMetaDarkKlv) {
        key = record->key;
        kind = kDarkPacketCallerKlv;
    } else if (record->type == kMetaDarkKlvOwnKey) {
        key = Key("XMLText");
        kind = kDarkPacketText;
    } else {
        return 0;
    }
    const uint8_t* data = record->data_copy;
    const uint32_t size = record->data_copy_size;
    try {
        auto* packet = new CDarkMetadataPacket(key, data, size, this);
        packet->SetKind(kind);
        AddChild(packet);
        // A second record with the same id takes over this map entry, while the earlier packet
        // stays a child; later updates reach the newer one.
        reserved_[record->id] = packet;
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

int CHeaderMetadata::UpdateReservedMetadata(const mxf_meta_record* record)
{
    if (!record)
        return MUX_E_BAD_PARAMETER;
    CDarkMetadataPacket* packet = GetReservedPacket(record->id);
    // Only the two kinds that AddReservedMetadata sets are rewritten; an unknown id is no error.
    if (!packet || (packet->GetKind() != kDarkPacketCallerKlv && packet->GetKind() != kDarkPacketText))
        return 0;
    if (!record->data_copy)
        return 0;
    return packet->SetPayload(record->data_copy, record->data_copy_size);
}

int CHeaderMetadata::UpdateDescriptiveMetadata(const mxf_meta_record* record)
{
    if (!record || !record->dm_track || !record->dm_track->material_package_umid)
        return MUX_E_BAD_PARAMETER;
    CPackageSet* package = FindMaterialPackage(record->dm_track->material_package_umid.get());
    if (!package)
        return MUX_E_BAD_PARAMETER;
    const mux_descriptive_record& d = record->descriptive_record;
    if (d.kind != kMetaP2Static && d.kind != kMetaP2Event)
        return 0;
    if (d.entry_count <= 0 || !d.entries || d.entry_size < kDescriptiveEntryMinSize)
        return 0;
    for (const auto& [id, track] : package->GetTrackMap()) {
        const CDataTrackSet* set = track ? track->GetTrackSet() : nullptr;
        if (!set || !set->descriptiveMetadata || set->reservationId != record->id)
            continue;
        std::list<CKLVObject*> frameworks;
        // The key and entry id are the ones BuildP2Entries gave each framework, so they lead from
        // a record's entry back to its sets. An entry id that has no framework is passed over.
        track->FindChildrenByKey(d.set_key, &frameworks);
        for (int32_t i = 0; i < d.entry_count; ++i) {
            const uint8_t* entry = d.entries + static_cast<uint64_t>(i) * d.entry_size;
            const uint32_t entryId = ReadField<uint32_t>(entry, 0);
            const uint32_t size = ReadField<uint32_t>(entry, kDescriptiveEntryLengthAt);
            const uint8_t* data = ReadField<const uint8_t*>(entry, kDescriptiveEntryPointerAt);
            if (!data)
                continue;  // nothing to copy: the sets keep their payload
            for (CKLVObject* object : frameworks) {
                auto* framework = dynamic_cast<CDMFrameworkP2*>(object);
                if (!framework || framework->entryId != entryId)
                    continue;
                // There is no break after a match, so frameworks that share an entry id all get
                // the payload. On failure the sets updated before this one keep their new bytes.
                if (const int rc = framework->SetPayload(data, size); rc < 0)
                    return rc;
            }
        }
    }
    return 0;
}

// On a grid the pack counts towards the boundary but not towards the result. With a pack of 200,
// children of 70000 and a grid of 65536, 70200 rounds up to 131072, the total is 130872 and the
// fill 60872.
uint64_t CHeaderMetadata::CalcTotalLength(bool)
{
    const uint64_t sum = CKLVObjectsContainer::CalcTotalLength(true);
    childrenLength_ = sum;
    const uint64_t head = kKLVKeyLength + settings_.ber_length_size;
    valueLength_ = sum >= head ? sum - head : 0;
    const uint32_t grid = PartitionGrid(settings_.profile_index);
    if (grid == 0 || !headerPartition_) {
        totalLength_ = AlignToKAG(sum, settings_.kag, &settings_);
    } else {
        const uint64_t pack = headerPartition_->GetPack()->CalcTotalLength(true);
        totalLength_ = AlignToKAG(pack + sum, grid, &settings_) - pack;
    }
    return totalLength_;
}

int CHeaderMetadata::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    // Measured again so that the gap below fits the children as they are now, not as at an earlier
    // measurement.
    CalcTotalLength(true);
    int result = CKLVObjectsContainer::Write(stream);
    if (result < 0 || totalLength_ <= childrenLength_)
        return result;
    // The fill is written whatever the KAG, so that the bytes always match
    // the measured length.
    const uint64_t gap = totalLength_ - childrenLength_;
    const uint64_t head = kKLVKeyLength + settings_.ber_length_size;
    // A filler needs its own key and BER length. With a head of 20, a gap of 20 gives an empty
    // filler, a gap of 100 a value of 80, and a gap of 19 cannot be filled and fails after the
    // children are out.
    if (gap < head)
        return MUX_E_BAD_VALUE;
    result = stream->WriteBytes(Key("Filler"), kKLVKeyLength);
    if (result >= 0)
        result = WriteBERLength(stream, gap - head);
    if (result >= 0)
        result = stream->WriteBytes(nullptr, gap - head);
    return result;
}
