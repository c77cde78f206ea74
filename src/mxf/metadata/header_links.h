// What the package and DM sets reach through the header partition that owns
// their header metadata: the partition's pack, the header metadata, and in
// the header metadata the primer pack and the preface. Each lookup gives
// null when the object is missing or of another type.
#ifndef QD_MXF_METADATA_HEADER_LINKS_H
#define QD_MXF_METADATA_HEADER_LINKS_H

#include "mxf/klv/klv_container.h"
#include "mxf/metadata/primer_pack.h"
#include "mxf/metadata/structural_sets.h"
#include "mxf/partition/base_partition.h"

inline CKLVObjectsContainer* HeaderMetadataOf(const CBasePartition* partition)
{
    return partition ? dynamic_cast<CKLVObjectsContainer*>(partition->GetHeaderMetadataObject()) : nullptr;
}

inline CPrimerPack* PrimerOf(CKLVObjectsContainer* headerMetadata)
{
    return headerMetadata ? dynamic_cast<CPrimerPack*>(headerMetadata->FindByName("PrimerPack")) : nullptr;
}

inline CPrefaceSet* PrefaceOf(CKLVObjectsContainer* headerMetadata)
{
    return headerMetadata ? dynamic_cast<CPrefaceSet*>(headerMetadata->FindByName("PrefaceSet")) : nullptr;
}

#endif
