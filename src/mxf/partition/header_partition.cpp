/*
 * Ties the partition pack kept by CBasePartition to one header metadata object and passes each
 * label and edit rate to both.
 */
#include "mxf/partition/header_partition.h"

#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/structural_sets.h"

CHeaderPartition::CHeaderPartition(CKLVObject* owner, const mxf_layout_settings* settings,
                                   const std::vector<const BasicUMID*>& materialPackages,
                                   const std::vector<const BasicUMID*>& filePackages)
    : CBasePartition(owner, "HeaderPartition", KeyDictionary::GetKeyByName("HeaderPartitionPack"))
{
    SetSettings(settings);
    metadata_ = new CHeaderMetadata(this, materialPackages, filePackages, this);
    AddChild(metadata_);
    // The inherited pointer and metadata_ name the same object, so they must change together.
    headerMetadata_ = metadata_;
}

int CHeaderPartition::AddEssenceContainer(const uint8_t* label)
{
    const int result = CBasePartition::AddEssenceContainer(label);
    // A label the pack already lists still goes on to the preface; a null one stops here.
    if (label)
        metadata_->GetPreface()->AddEssenceContainer(label);
    return result;
}

void CHeaderPartition::SetEditRate(uint64_t packedRate)
{
    metadata_->SetEditRate(packedRate);
    CBasePartition::SetEditRate(packedRate);
}
