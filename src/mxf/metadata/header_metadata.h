// All header metadata of one file, in file order: the primer pack, the
// preface, the identification and content storage sets, one essence
// container data set per file package, the material and file packages (with
// their tracks and descriptors), then the caller's reserved packets. Built
// from the package UMIDs when the header partition is made; it links the
// sets by their UIDs, picks the primer type and the SIDs, aligns the way
// the profile asks, and applies the caller's reservations and updates.
#ifndef QD_MXF_METADATA_HEADER_METADATA_H
#define QD_MXF_METADATA_HEADER_METADATA_H

#include <cstdint>
#include <map>
#include <vector>

#include "mxf/klv/identifier.h"
#include "mxf/klv/klv_container.h"

class CBasePartition;
class CContentStorageSet;
class CDarkMetadataPacket;
class CEssenceContainerSet;
class CIdentificationSet;
class CPackageSet;
class CPrefaceSet;
class CPrimerPack;
struct mxf_meta_record;

inline constexpr const char* kHeaderMetadataName = "HeaderMetadata";

class CHeaderMetadata : public CKLVObjectsContainer {
public:
    // Builds every set; owner and header partition are normally the same
    // partition, whose settings the sets take. Null UMIDs count as zeros.
    // Allocation failures throw.
    CHeaderMetadata(CKLVObject* owner, const std::vector<const BasicUMID*>& materialPackages,
                    const std::vector<const BasicUMID*>& filePackages, CBasePartition* headerPartition);
    ~CHeaderMetadata() override;

    // Every child gets the record; profiles 16, 17, 19 and 20 make the first
    // file package the preface's primary package.
    void SetSettings(const mxf_layout_settings* settings) override;
    // Every material package, then every file package.
    void SetEditRate(uint64_t packedRate);

    // The first package of that kind whose UMID equals all 32 bytes; null
    // for null or no match.
    CPackageSet* FindFilePackage(const BasicUMID* umid) const;
    CPackageSet* FindMaterialPackage(const BasicUMID* umid) const;

    // Type 1: a packet under the record's key; type 2: under the XML text
    // key; the payload is the engine's copy of the bytes. Other types add
    // nothing. 0; MUX_E_BAD_PARAMETER for null; MUX_E_NO_MEMORY.
    int AddReservedMetadata(const mxf_meta_record* record);
    // New bytes over the reserved packet of the record's id (it keeps its
    // length). 0 when there is nothing to update.
    int UpdateReservedMetadata(const mxf_meta_record* record);
    // New payloads for the P2 framework sets of the record's DM track in the
    // material package of its reference. MUX_E_BAD_PARAMETER for a missing
    // record, reference or package; a payload too long for its item gives
    // MUX_E_BAD_VALUE.
    int UpdateDescriptiveMetadata(const mxf_meta_record* record);

    // Children measured afresh; the fill that follows them reaches the
    // profile's alignment.
    uint64_t CalcTotalLength(bool reset) override;
    // The children, then the fill up to the total length.
    int Write(CBaseStream* stream) override;

    CBasePartition* GetHeaderPartition() const { return headerPartition_; }
    CPrimerPack* GetPrimer() const { return primer_; }
    CPrefaceSet* GetPreface() const { return preface_; }
    CIdentificationSet* GetIdentification() const { return identification_; }
    CContentStorageSet* GetContentStorage() const { return contentStorage_; }
    const std::vector<CEssenceContainerSet*>& GetEssenceContainerSets() const { return essenceContainers_; }
    const std::vector<CPackageSet*>& GetMaterialPackages() const { return materialPackages_; }
    const std::vector<CPackageSet*>& GetFilePackages() const { return filePackages_; }
    uint32_t GetMaterialPackageCount() const { return materialCount_; }
    uint32_t GetFilePackageCount() const { return fileCount_; }
    CDarkMetadataPacket* GetReservedPacket(uint32_t id) const;
    // Bytes of the children alone, as last measured.
    uint64_t GetChildrenLength() const { return childrenLength_; }

private:
    template <class T>
    T* Link(T* set)
    {
        AddChild(set);
        return set;
    }
    CPackageSet* FindPackage(const uint8_t* key, const BasicUMID* umid) const;

    CBasePartition* headerPartition_;
    CPrimerPack* primer_ = nullptr;
    CPrefaceSet* preface_ = nullptr;
    CIdentificationSet* identification_ = nullptr;
    CContentStorageSet* contentStorage_ = nullptr;
    std::vector<CEssenceContainerSet*> essenceContainers_;
    std::vector<CPackageSet*> materialPackages_;
    std::vector<CPackageSet*> filePackages_;
    uint32_t materialCount_ = 0;
    uint32_t fileCount_ = 0;
    std::map<uint32_t, CDarkMetadataPacket*> reserved_;
    uint64_t childrenLength_ = 0;
};

#endif
