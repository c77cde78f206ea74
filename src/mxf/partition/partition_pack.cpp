/*
 * Holds the fields of a partition pack and writes them big-endian behind key and length, followed
 * by fill. Byte counts come either from a caller, which pins them, or from the owning partition
 * through UpdateByteCounts. Write recalculates the length itself, so labels may be added up to
 * that point.
 */
#include "mxf/partition/partition_pack.h"

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/profile_index.h"

CPartitionPack::CPartitionPack(const uint8_t* key, CKLVObject* owner) : CKLVObject(key, owner)
{
    // Applies the version rule to the settings the object starts with. During construction the
    // call reaches this class's version, not that of a derived class.
    SetSettings(&settings_);
}

void CPartitionPack::SetOffset(uint64_t offset)
{
    CKLVObject::SetOffset(offset);
    thisPartition_ = offset;
}

void CPartitionPack::SetSettings(const mxf_layout_settings* settings)
{
    CKLVObject::SetSettings(settings);
    // This replaces a minor version set earlier, so a caller wanting another one for these
    // profiles must set it afterwards.
    if (IsVersion12Profile(settings_.profile_index))
        minorVersion_ = 2;
}

void CPartitionPack::UpdateByteCounts(uint64_t headerBytes, uint64_t indexBytes)
{
    if (!headerPinned_)
        headerByteCount_ = headerBytes;
    if (!indexPinned_)
        indexByteCount_ = indexBytes;
}

int CPartitionPack::AddEssenceContainer(const uint8_t* label)
{
    if (!label)
        return MUX_E_BAD_PARAMETER;
    if (essenceContainers_.Contains(label))
        return 1;
    essenceContainers_.Add(label);
    return 0;
}

int CPartitionPack::ReplaceEssenceContainer(const uint8_t* oldLabel, const uint8_t* newLabel)
{
    if (!oldLabel || !newLabel || !essenceContainers_.Contains(oldLabel))
        return 0;
    const uint32_t n = essenceContainers_.GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        UL* element = essenceContainers_.GetElement(i);
        // The loop goes on after a match, so repeated labels are all replaced.
        if (element->Equals(oldLabel))
            element->SetBytes(newLabel);
    }
    return static_cast<int>(n);
}

void CPartitionPack::SetStatus(uint8_t status)
{
    // Without a key the status is dropped silently.
    if (UL* key = GetKey())
        key->GetData()[kPartitionStatusByte] = status;
}

void CPartitionPack::CalcValueLength()
{
    // Two labels give 88 + 32 = 120. The fields written one by one in Write take 80 of the 88
    // bytes; the other 8 precede the labels in the batch.
    valueLength_ = kPartitionPackFixedLength + 16 * static_cast<uint64_t>(essenceContainers_.GetCount());
}

uint64_t CPartitionPack::CalcTotalLength(bool)
{
    CalcValueLength();
    totalLength_ = AlignToKAG(kKLVKeyLength + settings_.ber_length_size + valueLength_, settings_.kag, &settings_);
    return totalLength_;
}

int CPartitionPack::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    CalcTotalLength(true);
    int r = CKLVObject::Write(stream);
    // From here r keeps the first failure and skips every later step. The order is the field order
    // of the pack, and a changed field width also changes kPartitionPackFixedLength.
    if (r >= 0) r = stream->WriteU16BE(majorVersion_);
    if (r >= 0) r = stream->WriteU16BE(minorVersion_);
    if (r >= 0) r = stream->WriteU32BE(settings_.kag);
    if (r >= 0) r = stream->WriteU64BE(thisPartition_);
    if (r >= 0) r = stream->WriteU64BE(previousPartition_);
    if (r >= 0) r = stream->WriteU64BE(footerPartition_);
    if (r >= 0) r = stream->WriteU64BE(headerByteCount_);
    if (r >= 0) r = stream->WriteU64BE(indexByteCount_);
    if (r >= 0) r = stream->WriteU32BE(indexSID_);
    if (r >= 0) r = stream->WriteU64BE(bodyOffset_);
    if (r >= 0) r = stream->WriteU32BE(bodySID_);
    if (r >= 0) r = stream->WriteBytes(settings_.operational_pattern.Data(), 16);
    if (r >= 0) r = essenceContainers_.Write(stream);
    if (r >= 0) r = WriteFill(stream);
    return r;
}
