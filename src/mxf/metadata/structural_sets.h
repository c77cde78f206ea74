// The local sets at the top of the header metadata: the preface, the
// identification set of the writing application, the content storage set
// and one essence container data set per file package. The header metadata
// builder creates and links them.
#ifndef QD_MXF_METADATA_STRUCTURAL_SETS_H
#define QD_MXF_METADATA_STRUCTURAL_SETS_H

#include <cstdint>
#include <optional>

#include "mxf/klv/identifier.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/metadata/local_set.h"

inline constexpr uint16_t kPrefaceVersion = 0x0103;
// Version written for profile indices 2, 3, 4, 19 and 20.
inline constexpr uint16_t kPrefaceVersionLegacy = 0x0102;

class CPrefaceSet : public CLocalSet {
public:
    // New InstanceUID, version 0x0103, LastModifiedDate = now.
    CPrefaceSet(const uint8_t* key, CKLVObject* owner);

    // Appends the UID to Identifications (no duplicate check).
    void AddIdentification(const MXF_UUID* uid);
    // Replace an earlier reference.
    void SetContentStorage(const MXF_UUID* uid);
    void SetPrimaryPackage(const MXF_UUID* uid);
    // 1 when the batch already holds the label (nothing added), else 0.
    int AddEssenceContainer(const uint8_t* label);
    // Appends unless present; 1 when it was present.
    int AddDMScheme(const uint8_t* label);

    void SetVersion(uint16_t version) { version_ = version; }
    uint16_t GetVersion() const { return version_; }
    const ULBatch& GetEssenceContainers() const { return essenceContainers_; }
    const ULBatch& GetIdentifications() const { return identifications_; }
    const MXF_UUID* GetPrimaryPackage() const { return primaryPackage_ ? &*primaryPackage_ : nullptr; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    uint8_t lastModifiedDate_[8] = {};
    uint16_t version_ = kPrefaceVersion;
    std::optional<MXF_UUID> primaryPackage_;
    ULBatch identifications_;
    MXF_UUID contentStorage_;
    ULBatch essenceContainers_;
    ULBatch dmSchemes_;
};

class CIdentificationSet : public CLocalSet {
public:
    // New InstanceUID and ThisGenerationUID, ModificationDate = now. The
    // names, version string and product UID come from the layout settings.
    CIdentificationSet(const uint8_t* key, CKLVObject* owner);

    const MXF_UUID& GetThisGenerationUID() const { return thisGenerationUID_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    MXF_UUID thisGenerationUID_;
    uint8_t modificationDate_[8] = {};
};

class CContentStorageSet : public CLocalSet {
public:
    CContentStorageSet(const uint8_t* key, CKLVObject* owner);

    // Appends (no duplicate check).
    void AddPackage(const MXF_UUID* uid);
    // Appends unless present; 1 when it was present.
    int AddEssenceContainerData(const MXF_UUID* uid);

    const ULBatch& GetPackages() const { return packages_; }
    const ULBatch& GetEssenceContainerData() const { return essenceContainerData_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    ULBatch packages_;
    ULBatch essenceContainerData_;
};

class CEssenceContainerSet : public CLocalSet {
public:
    // New InstanceUID, IndexSID 1, BodySID 2, no linked package.
    CEssenceContainerSet(const uint8_t* key, CKLVObject* owner);

    // Copies the package's 32 bytes (zeros for null).
    void SetLinkedPackage(const BasicUMID* umid);
    void SetIndexSID(uint32_t sid) { indexSID_ = sid; }
    void SetBodySID(uint32_t sid) { bodySID_ = sid; }
    uint32_t GetIndexSID() const { return indexSID_; }
    uint32_t GetBodySID() const { return bodySID_; }
    const Identifier<32>& GetLinkedPackage() const { return linkedPackage_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    Identifier<32> linkedPackage_;
    uint32_t indexSID_ = 1;
    uint32_t bodySID_ = 2;
};

#endif
