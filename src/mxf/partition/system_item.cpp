/*
 * Builds a system metadata pack with a fixed 57-byte value and at most one package metadata set
 * behind it. SetEditRate must precede SetTimecode, which counts frames at the stored rate, and
 * must follow AddPackageMetadata if the set's UMID is to take the rate code. The set is a KLV of
 * its own: it counts towards the total length and the fill but not towards the length written for
 * the pack.
 */
#include "mxf/partition/system_item.h"

#include <new>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/timecode.h"
#include "mxf/klv/key_dictionary.h"

namespace {

// SMPTE 326M content-package rates: rate code << 1, bit 0 for the 1.001
// rates, keyed by the edit rate numerator.
struct RateCode {
    uint32_t numerator;
    uint8_t code;
};

constexpr RateCode kContentPackageRates[] = {
    {24, 0x02},   {24000, 0x03}, {25, 0x04}, {30, 0x06},    {30000, 0x07},
    {48, 0x08},   {48000, 0x09}, {50, 0x0A}, {60, 0x0C},    {60000, 0x0D},
};

// One decimal digit per half byte: 59 becomes 0x59. Hundreds are dropped.
uint8_t Bcd(uint32_t v)
{
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

}  // namespace

// Only the numerator is compared; 0 means the rate is not listed.
uint8_t ContentPackageRateCode(uint32_t numerator)
{
    for (const RateCode& r : kContentPackageRates)
        if (r.numerator == numerator)
            return r.code;
    return 0;
}

// ---- Package metadata set --------------------------------------------------

CPackageMetadataSet::CPackageMetadataSet(const uint8_t* key, const BasicUMID* basic, CKLVObject* owner)
    : CKLVObject(key, owner), umid_(basic)
{
    valueLength_ = kPackageMetadataSetValueLength;
}

void CPackageMetadataSet::CalcValueLength()
{
    valueLength_ = kPackageMetadataSetValueLength;
}

uint64_t CPackageMetadataSet::CalcTotalLength(bool)
{
    CalcValueLength();
    // Not aligned here, since the enclosing pack puts its fill after the set.
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    return totalLength_;
}

int CPackageMetadataSet::Write(CBaseStream* stream)
{
    // The last key byte carries the element count, so it has to be in place before the base writes
    // the key.
    if (key_)
        key_->SetByte(15, elementCount_);
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    if ((result = stream->WriteU8(itemTag_)) < 0)
        return result;
    if ((result = stream->WriteU16BE(itemLength_)) < 0)
        return result;
    return stream->WriteBytes(umid_.Data(), 64);
}

// ---- System metadata pack --------------------------------------------------

CSystemMetadataPack::CSystemMetadataPack(const uint8_t* key, CKLVObject* owner)
    : CKLVObjectsContainer(key, owner), label_(KeyDictionary::GetKeyByName("MultipleEC"))
{
    valueLength_ = kSystemMetadataPackValueLength;
}

int CSystemMetadataPack::AddPackageMetadata(const BasicUMID* basic)
{
    // A second call succeeds but keeps the first set and ignores the new UMID.
    if (packageMetadata_)
        return 0;
    auto* set = new (std::nothrow)
        CPackageMetadataSet(KeyDictionary::GetKeyByName("PackageMetadataSet"), basic, this);
    if (!set)
        return MUX_E_NO_MEMORY;
    AddChild(set);
    packageMetadata_ = set;
    return 0;
}

void CSystemMetadataPack::SetEditRate(uint64_t packedRate)
{
    // The numerator sits in the low 32 bits and the denominator in the high ones: 30000/1001 has
    // 30000 low and 1001 high.
    editRateNum_ = static_cast<uint32_t>(packedRate);
    editRateDen_ = static_cast<uint32_t>(packedRate >> 32);
    const uint8_t code = ContentPackageRateCode(editRateNum_);
    // An unlisted rate leaves the pack's rate byte as it was, while the UMID is given code 0.
    if (code != 0)
        contentPackageRate_ = code;
    if (packageMetadata_)
        packageMetadata_->GetUMID().SetTimeSnap(code);
}

void CSystemMetadataPack::SetTimecode(uint32_t frameCount, uint32_t dropFrame)
{
    frameCount_ = frameCount;
    dropFrame_ = dropFrame;
    // True for 60000/1001, about 59.94, and false for exactly 30. A zero denominator counts as
    // false and avoids the division.
    const bool halfRate =
        editRateDen_ != 0 && static_cast<double>(editRateNum_) / static_cast<double>(editRateDen_) > 30.0;
    const auto frames = static_cast<int32_t>(frameCount);
    timecode_fields tc{};
    // Drop frame is tested first, so the halving applies to non-drop counts only. At 60, frame 61
    // becomes frame 30 at rate 30, which is 00:00:01:00; its odd count is marked further down.
    if (dropFrame) {
        FramesToDropFrameTimecode(editRateNum_, &tc, frames, halfRate ? 1 : 0);
    } else if (halfRate && (editRateNum_ == 60 || editRateNum_ == 48)) {
        // Counted as two fields of a 30 or 24 frame timecode, as at 50 and
        // 60000/1001.
        FramesToTimecode(Rational{static_cast<int32_t>(editRateNum_ / 2), static_cast<int32_t>(editRateDen_)},
                         &tc, frames / 2, 0);
    } else {
        FramesToTimecode(Rational{static_cast<int32_t>(editRateNum_), static_cast<int32_t>(editRateDen_)}, &tc,
                         frames, halfRate ? 1 : 0);
    }
    uint8_t stamp[17] = {};
    stamp[0] = 0x81;
    // The tens of a frame number up to 29 need two bits, which leaves 0x40 free for the drop-frame
    // flag: frame 29 becomes 0x69.
    stamp[1] = static_cast<uint8_t>(Bcd(tc.frames) | (dropFrame ? 0x40 : 0));
    stamp[2] = Bcd(tc.seconds);
    stamp[3] = Bcd(tc.minutes);
    stamp[4] = Bcd(tc.hours);
    // Two successive frames share one timecode and the mark tells the odd one apart. Bit 7 is
    // free, as the tens digit is at most 5 for seconds and 2 for hours.
    if (halfRate && (frameCount & 1) != 0) {
        // The field mark: in the seconds byte for the 30 and 24 frame
        // families, in the hours byte at 50.
        if (editRateNum_ == 60000 || editRateNum_ == 60 || editRateNum_ == 48)
            stamp[2] |= 0x80;
        else if (editRateNum_ == 50)
            stamp[4] |= 0x80;
    }
    userDateTimeStamp_.SetBytes(stamp);
}

void CSystemMetadataPack::CalcValueLength()
{
    valueLength_ = kSystemMetadataPackValueLength;
}

uint64_t CSystemMetadataPack::PackageMetadataLength()
{
    return packageMetadata_ ? packageMetadata_->CalcTotalLength(true) : 0;
}

uint64_t CSystemMetadataPack::CalcTotalLength(bool)
{
    CalcValueLength();
    const uint64_t length = kKLVKeyLength + settings_.ber_length_size + valueLength_ + PackageMetadataLength();
    totalLength_ = AlignToKAG(length, settings_.kag, &settings_);
    return totalLength_;
}

int CSystemMetadataPack::Write(CBaseStream* stream)
{
    // The value length is constant and set in the constructor, so the header is right before
    // CalcTotalLength runs below.
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    // These 7 bytes, the 16-byte label and two 17-byte stamps make up the 57.
    const uint8_t head[7] = {systemMetadataBitmap_,
                             contentPackageRate_,
                             contentPackageType_,
                             static_cast<uint8_t>(channelHandle_ >> 8),
                             static_cast<uint8_t>(channelHandle_),
                             static_cast<uint8_t>(continuityCount_ >> 8),
                             static_cast<uint8_t>(continuityCount_)};
    if ((result = stream->WriteBytes(head, sizeof(head))) < 0)
        return result;
    if ((result = stream->WriteBytes(label_.Data(), 16)) < 0)
        return result;
    if ((result = stream->WriteBytes(creationDateTimeStamp_.Data(), 17)) < 0)
        return result;
    if ((result = stream->WriteBytes(userDateTimeStamp_.Data(), 17)) < 0)
        return result;
    if (packageMetadata_ && (result = packageMetadata_->Write(stream)) < 0)
        return result;
    // Brings the total up to date with the set just written, before the fill is worked out.
    CalcTotalLength(true);
    return WriteFill(stream);
}

int CSystemMetadataPack::WriteFill(CBaseStream* stream)
{
    // The pack's BER length covers its 57 bytes only; the fill closes the gap
    // after the package metadata set, so the set counts as written value.
    const uint64_t packValue = valueLength_;
    valueLength_ = packValue + PackageMetadataLength();
    const int result = CKLVObject::WriteFill(stream);
    // Restored because the next Write puts out its header before recalculating and would otherwise
    // include the set in the pack's length.
    valueLength_ = packValue;
    return result;
}
