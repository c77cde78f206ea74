/*
 * Builds the item lists of four header metadata sets that refer to each other and to packages by
 * identifier rather than by pointer. Constructors fix the generated identifiers and timestamps
 * once, the adders and setters then collect references, and ListItems emits the current state
 * without changing it. References therefore have to be complete before a set is measured, since a
 * later one would lengthen it.
 */
#include "mxf/metadata/structural_sets.h"

#include "common/mxf_time.h"
#include "mxf/klv/umid_generator.h"

namespace {

// An empty DM scheme batch still names its element size.
constexpr uint8_t kEmptyDMSchemes[8] = {0, 0, 0, 0, 0, 0, 0, 0x10};

// Appends label to batch unless present: 1 when present, else 0.
int AddUnique(ULBatch& batch, const uint8_t* label)
{
    // Neither outcome is negative, so a caller that tests only for errors treats a duplicate as
    // success.
    if (batch.Contains(label))
        return 1;
    batch.Add(label);
    return 0;
}

}  // namespace

// ---- Preface -------------------------------------------------------------

CPrefaceSet::CPrefaceSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
    // The date is that of construction, so listing the items several times yields the same bytes.
    GetMXFTimestampNow(lastModifiedDate_);
}

void CPrefaceSet::AddIdentification(const MXF_UUID* uid)
{
    if (uid)
        identifications_.Add(uid->Data());
}

void CPrefaceSet::SetContentStorage(const MXF_UUID* uid)
{
    if (uid)
        contentStorage_.SetBytes(uid->Data());
}

void CPrefaceSet::SetPrimaryPackage(const MXF_UUID* uid)
{
    if (uid)
        primaryPackage_.emplace(uid->Data());
}

int CPrefaceSet::AddEssenceContainer(const uint8_t* label)
{
    return AddUnique(essenceContainers_, label);
}

int CPrefaceSet::AddDMScheme(const uint8_t* label)
{
    return AddUnique(dmSchemes_, label);
}

void CPrefaceSet::ListItems(LocalItemWriter& items) const
{
    items.Bytes(0x3B02, lastModifiedDate_, sizeof(lastModifiedDate_)).U16(0x3B05, version_);
    // Without a primary package the item is left out entirely, not written as zeros.
    if (primaryPackage_)
        items.Id(0x3B08, *primaryPackage_);
    items.Batch(0x3B06, identifications_)
        .Id(0x3B03, contentStorage_)
        .Id(0x3B09, settings_.operational_pattern)
        .Batch(0x3B0A, essenceContainers_);
    if (dmSchemes_.GetCount() == 0)
        items.Bytes(0x3B0B, kEmptyDMSchemes, sizeof(kEmptyDMSchemes));
    else
        items.Batch(0x3B0B, dmSchemes_);
}

// ---- Identification --------------------------------------------------------

CIdentificationSet::CIdentificationSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
    // This is a second identifier, generated apart from the InstanceUID set above.
    UMIDGenerator::Instance()->FillInstanceUID(thisGenerationUID_.GetData());
    GetMXFTimestampNow(modificationDate_);
}

void CIdentificationSet::ListItems(LocalItemWriter& items) const
{
    // The texts are read from the settings at each listing, so changing a name between measuring
    // and writing would alter the item lengths.
    items.Id(0x3C09, thisGenerationUID_)
        .Text(0x3C01, settings_.company_name)
        .Text(0x3C02, settings_.product_name)
        .Text(0x3C04, settings_.version_string)
        .Id(0x3C05, settings_.product_uid)
        .Bytes(0x3C06, modificationDate_, sizeof(modificationDate_));
}

// ---- Content storage -------------------------------------------------------

CContentStorageSet::CContentStorageSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CContentStorageSet::AddPackage(const MXF_UUID* uid)
{
    if (uid)
        packages_.Add(uid->Data());
}

int CContentStorageSet::AddEssenceContainerData(const MXF_UUID* uid)
{
    // A null UID also gives 0, so 0 does not prove that something was appended.
    return uid ? AddUnique(essenceContainerData_, uid->Data()) : 0;
}

void CContentStorageSet::ListItems(LocalItemWriter& items) const
{
    items.Batch(0x1901, packages_).Batch(0x1902, essenceContainerData_);
}

// ---- Essence container data ------------------------------------------------

CEssenceContainerSet::CEssenceContainerSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CEssenceContainerSet::SetLinkedPackage(const BasicUMID* umid)
{
    // Null clears an earlier link here, whereas the package and storage setters of the other sets
    // ignore it.
    linkedPackage_.SetBytes(umid ? umid->Data() : nullptr);
}

void CEssenceContainerSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x2701, linkedPackage_).U32(0x3F06, indexSID_).U32(0x3F07, bodySID_);
}
