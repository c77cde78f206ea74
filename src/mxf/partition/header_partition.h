// The header partition: its pack, then the header metadata built from the
// file's package UMIDs, then any index segments.
#ifndef QD_MXF_PARTITION_HEADER_PARTITION_H
#define QD_MXF_PARTITION_HEADER_PARTITION_H

#include <vector>

#include "mxf/klv/identifier.h"
#include "mxf/partition/base_partition.h"

class CHeaderMetadata;

class CHeaderPartition : public CBasePartition {
public:
    // A pack with the header key, the settings for the pack and every set,
    // then the header metadata of the two package lists. Allocation failures
    // throw.
    CHeaderPartition(CKLVObject* owner, const mxf_layout_settings* settings,
                     const std::vector<const BasicUMID*>& materialPackages,
                     const std::vector<const BasicUMID*>& filePackages);

    CHeaderMetadata* GetHeaderMetadata() const { return metadata_; }

    // The pack and the preface list the label; 1 when the pack had it.
    int AddEssenceContainer(const uint8_t* label) override;
    // The header metadata's packages take the rate as well.
    void SetEditRate(uint64_t packedRate) override;

private:
    CHeaderMetadata* metadata_ = nullptr;
};

#endif
