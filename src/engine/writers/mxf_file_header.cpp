// The file writer's header partition: its creation from the file's
// packages, the header metadata and the reservations it carries.
#include <new>

#include "common/error_codes.h"
#include "engine/writers/mxf_file.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/random_index_pack.h"

int CMXFFile::CreateRandomIndexPack()
{
    rip_owned_.reset();
    rip_ = nullptr;
    if (!context_ || !context_->layout || context_->layout->write_random_index_pack != 1)
        return 0;
    rip_owned_.reset(new (std::nothrow)
                         CRandomIndexPack(KeyDictionary::GetKeyByName("RandomIndexPack"), nullptr));
    if (!rip_owned_)
        return MUX_E_NO_MEMORY;
    rip_ = rip_owned_.get();
    return 0;
}

// The header partition is assembled from the header metadata; until that
// assembly is in place no header partition is made and the file starts
// without one.
int CMXFFile::CreateHeaderPartition()
{
    return CreateRandomIndexPack();
}

int CMXFFile::BuildHeaderMetadata(CBasePartition* header)
{
    return header ? 0 : MUX_E_NO_MEMORY;
}

int CMXFFile::AddReservedMetadata(CBasePartition* header)
{
    return header ? 0 : MUX_E_BAD_PARAMETER;
}

int CMXFFile::FinalizeHeaderMetadata(CBasePartition* header)
{
    if (!header)
        return MUX_E_NO_MEMORY;
    header->SetStatus(kPartitionOpenComplete);
    return 0;
}
