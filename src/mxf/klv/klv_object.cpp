/*
 * Writes the common front of a KLV structure and the fill behind it, and keeps the lengths both
 * depend on. Write has CalcValueLength refresh valueLength_, then emits key, BER length and the
 * optional InstanceUID item; a derived set adds its value next. WriteFill comes last and closes
 * the distance to totalLength_, so CalcTotalLength or SetTotalLength has to run before it.
 * AlignToKAG works out such a total in advance.
 */
#include "mxf/klv/klv_object.h"

#include <cstring>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/ber_length.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/klv/umid_generator.h"

namespace {

// The dictionary is searched on the first call only; the pointer is then kept for the rest of the
// process, so the entry must stay in place.
const uint8_t* FillKey()
{
    static const uint8_t* key = KeyDictionary::GetKeyByName("Filler");
    return key;
}

}  // namespace

CKLVObject::CKLVObject(const uint8_t* key, CKLVObject* owner) : owner_(owner), key_(std::in_place, key)
{
    // The lookup uses the stored copy, not the argument, so a null key is looked up as sixteen
    // zeros.
    if (const char* name = KeyDictionary::GetNameByKey(&*key_))
        name_ = name;
    // This is a snapshot: settings changed on the owner later do not reach this object.
    if (owner && owner->GetSettings())
        settings_ = *owner->GetSettings();
}

CKLVObject::CKLVObject(KeylessTag, CKLVObject* owner) : owner_(owner)
{
    if (owner && owner->GetSettings())
        settings_ = *owner->GetSettings();
}

CKLVObject::~CKLVObject() = default;

void CKLVObject::SetOffset(uint64_t offset)
{
    offset_ = offset;
}

uint64_t CKLVObject::GetOffset() const
{
    return offset_;
}

UL* CKLVObject::GetKey()
{
    return key_ ? &*key_ : nullptr;
}

void CKLVObject::SetKey(const uint8_t* key)
{
    key_.emplace(key);
}

const char* CKLVObject::GetName() const
{
    return name_.c_str();
}

void CKLVObject::SetName(std::string name)
{
    name_ = std::move(name);
}

void CKLVObject::SetInstanceUID(const MXF_UUID* uid)
{
    if (uid) {
        instanceUID_.emplace(uid->Data());
    } else {
        // The identifier is created first because the generator writes straight into its storage.
        instanceUID_.emplace();
        UMIDGenerator::Instance()->FillInstanceUID(instanceUID_->GetData());
    }
}

MXF_UUID* CKLVObject::GetInstanceUID()
{
    return instanceUID_ ? &*instanceUID_ : nullptr;
}

uint64_t CKLVObject::InstanceUIDItemLength() const
{
    return instanceUID_ ? kInstanceUIDItemLength : 0u;
}

int CKLVObject::WriteBERLength(CBaseStream* stream, uint64_t value) const
{
    uint8_t ber[16];
    int32_t n = EncodeBERLength(ber, value, settings_.ber_length_size);
    if (n < 0)
        return n;
    return stream->WriteBytes(ber, static_cast<uint64_t>(n));
}

int CKLVObject::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    // This virtual call must precede the length: an override may change both valueLength_ and the
    // BER length size used below. The base version leaves a length from SetValueLength alone.
    CalcValueLength();
    const uint8_t zeros[kKLVKeyLength] = {};
    int result = stream->WriteBytes(key_ ? key_->Data() : zeros, kKLVKeyLength);
    if (result < 0)
        return result;
    result = WriteBERLength(stream, valueLength_);
    // Without a UID the result of the length write is final, success or error.
    if (result < 0 || !instanceUID_)
        return result;
    result = stream->WriteU16BE(kInstanceUIDTag);
    if (result < 0)
        return result;
    result = stream->WriteU16BE(16);
    if (result < 0)
        return result;
    return stream->WriteBytes(instanceUID_->Data(), 16);
}

uint64_t CKLVObject::GetValueLength() const
{
    return valueLength_;
}

void CKLVObject::SetValueLength(uint64_t length)
{
    valueLength_ = length;
}

uint64_t CKLVObject::CalcTotalLength(bool /*reset*/)
{
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + InstanceUIDItemLength();
    return totalLength_;
}

void CKLVObject::SetTotalLength(uint64_t length)
{
    totalLength_ = length;
}

uint64_t CKLVObject::GetTotalLength() const
{
    return totalLength_;
}

void CKLVObject::SetSettings(const mxf_layout_settings* settings)
{
    settings_.Assign(settings);
}

mxf_layout_settings* CKLVObject::GetSettings()
{
    return &settings_;
}

void CKLVObject::SetBERLengthSize(uint8_t size)
{
    settings_.ber_length_size = size;
}

void CKLVObject::SetKAG(uint8_t kag)
{
    settings_.kag = kag;
}

CKLVObject* CKLVObject::FindChild(const uint8_t*, const char*, bool)
{
    return nullptr;
}

CKLVObject* CKLVObject::GetOwner() const
{
    return owner_;
}

void CKLVObject::CalcValueLength() {}

// The choice goes by name, not key, so SetName can change the grid while SetKey cannot.
uint32_t CKLVObject::FillGrid() const
{
    if (name_ == "PictureItem")
        return settings_.picture_item_grid;
    if (name_ == "SoundItem")
        return settings_.sound_item_grid;
    if (name_ == "ANCDataItem")
        return settings_.anc_item_grid;
    if (name_ == "VBIDataItem")
        return settings_.vbi_item_grid;
    return settings_.kag;
}

int CKLVObject::WriteFill(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    const uint64_t header = kKLVKeyLength + settings_.ber_length_size;
    // A total length short of the value means there is no gap to fill.
    if (totalLength_ <= header + valueLength_)
        return 0;
    // With a total of 512, a 4-byte BER length and a value of 400, the gap is 512 - 20 - 400 = 92
    // and the fill value is 72 bytes. An InstanceUID item is not subtracted separately, so
    // valueLength_ must include it.
    const uint64_t gap = totalLength_ - header - valueLength_;
    if (FillGrid() < 2 || gap < header)
        return 0;
    int result = stream->WriteBytes(FillKey(), kKLVKeyLength);
    if (result < 0)
        return result;
    const uint64_t n = gap - header;
    result = WriteBERLength(stream, n);
    if (result < 0)
        return result;
    return stream->WriteBytes(nullptr, n);
}

uint64_t AlignToKAG(uint64_t length, uint32_t grid, const mxf_layout_settings* settings)
{
    // Grid 0 has to leave here, since its mask would be all ones and round every length to 0.
    if (grid < 2)
        return length;
    const uint64_t mask = static_cast<uint64_t>(grid) - 1;
    // Rounding up by mask works only for powers of two: length 1000 on grid 512 gives 1024.
    const uint64_t r = (length + mask) & ~mask;
    if (r == 0 || r == length)
        return r;
    const uint64_t g = settings ? kKLVKeyLength + settings->ber_length_size : kKLVKeyLength + 4;
    // With 20 bytes of fill header, length 1000 keeps 1024 (gap 24), while 1010 leaves only 14 and
    // moves on to 1536.
    if (r - length >= g)
        return r;
    return grid >= g ? r + grid : r + grid + g;
}
