/*
 * Collects the fields, delta entries and index entries of index table segments and writes them as
 * local items. ListItems is the one place that lays out the items and it runs twice:
 * CalcValueLength runs it on a writer without a stream to get the length, then Write runs it on
 * the real stream. Both passes must therefore list the same items with the same lengths. The two
 * arrays are optional and created on demand, and the index entry array takes its slice count from
 * the segment.
 */
#include "mxf/partition/index_table.h"

#include <new>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/profile_index.h"
#include "mxf/klv/local_item_writer.h"

namespace {

// One byte of table index, one of slice and four of offset.
constexpr uint32_t kDeltaEntryLength = 6;
// Count and element length ahead of the entries of an array item.
constexpr uint64_t kArrayHeaderLength = 8;
constexpr uint64_t kLocalItemLimit = 0xFFFF;

// Most significant byte first: 0x01020304 is appended as 01 02 03 04.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    PutU32(out, static_cast<uint32_t>(v >> 32));
    PutU32(out, static_cast<uint32_t>(v));
}

}  // namespace

// ---- Delta entries ---------------------------------------------------------

uint8_t CDeltaEntryArray::AddDelta(uint32_t elementSize, bool newSlice, bool reordered)
{
    const uint8_t slice = currentSlice_;
    // The entry takes the running delta before this element's size is added. Sizes 100 and 50 in
    // one slice give deltas 0 and 100 and leave the running delta at 150.
    entries_.push_back(DeltaEntry{static_cast<int8_t>(reordered ? -1 : 0), slice, runningDelta_});
    // The new slice begins after this element, which still belongs to the old one. Its size is not
    // needed then, as the next slice counts from 0.
    if (newSlice) {
        ++currentSlice_;
        runningDelta_ = 0;
    } else {
        runningDelta_ += elementSize;
    }
    return slice;
}

void CDeltaEntryArray::Clear()
{
    entries_.clear();
    runningDelta_ = 0;
}

uint32_t CDeltaEntryArray::GetSliceCount() const
{
    if (entries_.size() < 2)
        return 0;
    // Two elements that both end their slice leave the current slice at 2 and the running delta at
    // 0, so the count is 1. If only the first ends its slice and the second has 50 bytes, the
    // current slice is 1 and is returned as it is.
    if (currentSlice_ != 0 && runningDelta_ == 0)
        return currentSlice_ - 1u;
    return currentSlice_;
}

// ---- Index entries ---------------------------------------------------------

bool CIndexEntryArray::ExceedsLocalSetLimit() const
{
    const uint64_t l = GetEntryLength();
    // With no slice offsets an entry has 11 bytes, so this turns true at 5956 entries: 12 + 11 +
    // 65516 = 65539. It is four bytes stricter than the check in ListItems, which counts only the
    // 8-byte array header.
    return 12 + l + l * entries_.size() > kLocalItemLimit;
}

// ---- Segment ---------------------------------------------------------------

CIndexTable::CIndexTable(const uint8_t* key, CKLVObject* owner) : CKLVObject(key, owner)
{
    CKLVObject::SetInstanceUID(nullptr);
}

CIndexTable::CIndexTable(const CIndexTable* previous)
    : CKLVObject(previous && previous->GetKey() ? previous->GetKey()->Data() : nullptr,
                 previous ? previous->GetOwner() : nullptr)
{
    CKLVObject::SetInstanceUID(nullptr);
    if (!previous)
        return;
    settings_.Assign(previous->GetSettings());
    name_ = previous->GetName();
    editRate_ = previous->editRate_;
    indexSID_ = previous->indexSID_;
    bodySID_ = previous->bodySID_;
    sliceCount_ = previous->sliceCount_;
    // A segment starting at 100 with duration 25 is continued at 125. The new duration stays 0
    // until entries are added or a duration is set.
    startPosition_ = previous->startPosition_ + previous->duration_;
    if (previous->deltas_)
        deltas_.reset(new (std::nothrow) CDeltaEntryArray(*previous->deltas_));
}

CIndexTable::~CIndexTable() = default;

void CIndexTable::SetInstanceUID(const MXF_UUID* uid)
{
    CKLVObject::SetInstanceUID(uid);
    changed_ = true;
}

int CIndexTable::CreateDeltaEntryArray()
{
    // An existing array keeps its entries, so a repeated call only marks the segment changed.
    if (!deltas_) {
        deltas_.reset(new (std::nothrow) CDeltaEntryArray());
        if (!deltas_)
            return MUX_E_NO_MEMORY;
    }
    changed_ = true;
    return 0;
}

int CIndexTable::CreateIndexEntryArray()
{
    if (!entries_) {
        // The slice count fixes the length of each written entry; SetSliceCount passes later
        // changes on to the array.
        entries_.reset(new (std::nothrow) CIndexEntryArray(sliceCount_));
        if (!entries_)
            return MUX_E_NO_MEMORY;
    }
    changed_ = true;
    return 0;
}

int CIndexTable::AddIndexEntry(const IndexEntry& entry)
{
    int result = CreateIndexEntryArray();
    if (result < 0)
        return result;
    // Copying the entry can throw, and callers expect an error code instead.
    try {
        entries_->GetEntries().push_back(entry);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    // The duration only rises here, so a larger one set beforehand stays.
    if (duration_ < entries_->GetCount())
        duration_ = entries_->GetCount();
    return 0;
}

void CIndexTable::SetIndexDuration(uint64_t n)
{
    // The size follows n, not the entries present: with duration 10, 3 entries and n = 5, two
    // zeroed entries are appended. A larger n leaves the array alone.
    if (entries_ && n < duration_)
        entries_->GetEntries().resize(n);
    duration_ = n;
    changed_ = true;
}

void CIndexTable::ReserveIndexEntries(uint32_t n)
{
    if (entries_)
        entries_->GetEntries().reserve(n);
}

void CIndexTable::SetSliceCount(uint8_t sliceCount)
{
    sliceCount_ = sliceCount;
    // Offsets stored in the entries are not touched; on writing, surplus ones are ignored and
    // absent ones become 0.
    if (entries_)
        entries_->SetSliceCount(sliceCount);
    changed_ = true;
}

bool CIndexTable::WritesSliceCount() const
{
    const uint32_t p = settings_.profile_index;
    return !IsP2AtomProfile(p) && p != kProfileP2AvcUltra;
}

void CIndexTable::ListItems(LocalItemWriter& items, bool writing) const
{
    items.Rational(0x3F0B, editRate_)
        .U64(0x3F0C, startPosition_)
        .U64(0x3F0D, duration_)
        .U32(0x3F05, editUnitByteCount_)
        .U32(0x3F06, indexSID_)
        .U32(0x3F07, bodySID_);
    // Only this item depends on the profile; the slice offsets inside the index entries are
    // written either way.
    if (WritesSliceCount())
        items.U8(0x3F08, sliceCount_);

    std::vector<uint8_t> bytes;
    if (deltas_ && !deltas_->GetEntries().empty()) {
        const auto& deltas = deltas_->GetEntries();
        // Three delta entries take 8 + 3 * 6 = 26 bytes. The length is computed even when only
        // measuring, while the buffer then stays empty.
        const uint64_t length = kArrayHeaderLength + kDeltaEntryLength * deltas.size();
        if (writing) {
            bytes.reserve(length);
            PutU32(bytes, static_cast<uint32_t>(deltas.size()));
            PutU32(bytes, kDeltaEntryLength);
            for (const DeltaEntry& d : deltas) {
                bytes.push_back(static_cast<uint8_t>(d.pos_table_index));
                bytes.push_back(d.slice);
                PutU32(bytes, d.element_delta);
            }
        }
        items.Bytes(0x3F09, bytes.data(), length);
    }
    // Unlike the delta array, an index entry array without entries is still listed, as 8 bytes
    // holding count 0 and element length 0.
    if (entries_) {
        const auto& entries = entries_->GetEntries();
        const uint32_t l = entries_->GetEntryLength();
        const uint32_t slices = entries_->GetSliceCount();
        const uint64_t length = kArrayHeaderLength + static_cast<uint64_t>(l) * entries.size();
        // The buffer may still hold the delta entries.
        bytes.clear();
        if (writing && length <= kLocalItemLimit) {
            bytes.reserve(length);
            PutU32(bytes, static_cast<uint32_t>(entries.size()));
            PutU32(bytes, entries.empty() ? 0 : l);
            for (const IndexEntry& e : entries) {
                bytes.push_back(static_cast<uint8_t>(e.temporal_offset));
                bytes.push_back(static_cast<uint8_t>(e.key_frame_offset));
                bytes.push_back(e.flags);
                PutU64(bytes, e.stream_offset);
                // Exactly one offset per slice, whatever the entry holds.
                for (uint32_t s = 0; s < slices; ++s)
                    PutU32(bytes, s < e.slice_offsets.size() ? e.slice_offsets[s] : 0);
            }
        }
        // A length past the two-byte item length fails the write.
        items.Bytes(0x3F0A, bytes.data(), length);
    }
}

void CIndexTable::CalcValueLength()
{
    LocalItemWriter measure(nullptr);
    ListItems(measure, false);
    // ListItems leaves out the InstanceUID, so its item is added here.
    valueLength_ = InstanceUIDItemLength() + measure.Length();
    changed_ = false;
}

uint64_t CIndexTable::CalcTotalLength(bool)
{
    CalcValueLength();
    totalLength_ = AlignToKAG(kKLVKeyLength + settings_.ber_length_size + valueLength_, settings_.kag,
                              &settings_);
    return totalLength_;
}

int CIndexTable::Write(CBaseStream* stream)
{
    // Recalculated whatever changed_ says, because the length goes out ahead of the items and has
    // to match them.
    CalcTotalLength(true);
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    LocalItemWriter writer(stream);
    ListItems(writer, true);
    if (writer.Result() < 0)
        return writer.Result();
    return WriteFill(stream);
}
