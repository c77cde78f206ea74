// The system item of a content package: a system metadata pack (content
// package rate, continuity count, label, time stamps) followed by a package
// metadata set carrying the package's extended UMID. KLV fill after the set
// aligns the pack and the set together on the KAG.
#ifndef QD_MXF_PARTITION_SYSTEM_ITEM_H
#define QD_MXF_PARTITION_SYSTEM_ITEM_H

#include <cstdint>
#include <memory>

#include "mxf/klv/identifier.h"
#include "mxf/klv/klv_container.h"

// Bytes of the system metadata pack's value.
inline constexpr uint64_t kSystemMetadataPackValueLength = 57;
// Bytes of the package metadata set's value: tag, length, 64-byte UMID.
inline constexpr uint64_t kPackageMetadataSetValueLength = 67;

// The content-package rate byte for an edit rate numerator (rate code << 1,
// plus 1 for the 1.001 rates); 0 for a numerator without a code.
uint8_t ContentPackageRateCode(uint32_t numerator);

class CPackageMetadataSet : public CKLVObject {
public:
    // The extended UMID is made from basic (zeros for null).
    CPackageMetadataSet(const uint8_t* key, const BasicUMID* basic, CKLVObject* owner);

    void CalcValueLength() override;
    uint64_t CalcTotalLength(bool reset) override;
    // Key (element count 1), BER length 67, then 83, 00 40 and the UMID.
    int Write(CBaseStream* stream) override;

    ExtendedUMID& GetUMID() { return umid_; }

private:
    uint8_t itemTag_ = 0x83;
    uint16_t itemLength_ = 64;
    uint8_t elementCount_ = 1;
    ExtendedUMID umid_;
};

class CSystemMetadataPack : public CKLVObjectsContainer {
public:
    CSystemMetadataPack(const uint8_t* key, CKLVObject* owner);

    // The stored rate gives the content-package rate byte and the time snap
    // of the package UMID.
    void SetEditRate(uint64_t packedRate);
    // The user date/time stamp as SMPTE 12M timecode of the frame count.
    void SetTimecode(uint32_t frameCount, uint32_t dropFrame);

    void SetContinuityCount(uint16_t count) { continuityCount_ = count; }
    void SetLabel(const uint8_t* label) { label_.SetBytes(label); }
    // Adds the package metadata set unless there is one; MUX_E_NO_MEMORY
    // when it cannot be made.
    int AddPackageMetadata(const BasicUMID* basic);
    CPackageMetadataSet* GetPackageMetadataSet() { return packageMetadata_; }

    uint8_t GetContentPackageRate() const { return contentPackageRate_; }
    const Identifier<17>& GetUserDateTimeStamp() const { return userDateTimeStamp_; }

    void CalcValueLength() override;
    // Pack and set, aligned on the KAG.
    uint64_t CalcTotalLength(bool reset) override;
    int Write(CBaseStream* stream) override;
    // Fill from the end of the package metadata set to the aligned total.
    int WriteFill(CBaseStream* stream) override;

private:
    uint64_t PackageMetadataLength();

    uint8_t systemMetadataBitmap_ = 0x5C;
    uint8_t contentPackageRate_ = 0x07;
    uint8_t contentPackageType_ = 0;
    uint16_t channelHandle_ = 0;
    uint16_t continuityCount_ = 0;
    UL label_;  // multiple essence containers unless replaced
    Identifier<17> creationDateTimeStamp_;
    Identifier<17> userDateTimeStamp_;
    uint32_t editRateNum_ = 30000;
    uint32_t editRateDen_ = 1001;
    uint32_t frameCount_ = 0;
    uint32_t dropFrame_ = 0;
    CPackageMetadataSet* packageMetadata_ = nullptr;  // owned as the only child
};

#endif
