/*
 * Keeps a partition's pack, header metadata and index segments consistent while the partition is
 * measured, written and rewritten. The container base holds the children in writing order, while
 * segments_ lists the index tables a second time for access by number, so both must change
 * together. Write measures first, since the byte counts stored in the pack come from the
 * children's measured lengths and the pack goes out ahead of them. The first successful write
 * records the length that later writes must fill exactly.
 */
#include "mxf/partition/base_partition.h"

#include <algorithm>
#include <new>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/index_table.h"

namespace {

// The dictionary is searched on the first call only. The same key makes new segments and
// recognises them among the children in SetByteCounts.
const uint8_t* IndexSegmentKey()
{
    static const uint8_t* key = KeyDictionary::GetKeyByName("IndexTableSegment");
    return key;
}

}  // namespace

CBasePartition::CBasePartition(CKLVObject* owner, const char* name, const uint8_t* packKey)
    : CKLVObjectsContainer(owner)
{
    SetName(name);
    pack_ = new CPartitionPack(packKey, this);
    AddChild(pack_);
}

CBasePartition::~CBasePartition() = default;

// The pack is the first child, so it starts at the partition's own offset.
void CBasePartition::SetOffset(uint64_t offset)
{
    CKLVObject::SetOffset(offset);
    pack_->SetOffset(offset);
}

uint64_t CBasePartition::CalcTotalLength(bool reset)
{
    return CKLVObjectsContainer::CalcTotalLength(reset);
}

int CBasePartition::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    const uint64_t total = CalcTotalLength(true);
    uint64_t pad = 0;
    // Zero means that no write has fixed a length yet, so the partition may take any size.
    if (firstWrittenLength_ != 0) {
        if (total > firstWrittenLength_)
            return MUX_E_BAD_VALUE;
        pad = firstWrittenLength_ - total;
        // A fill item needs at least its key and length field. With a 16-byte key and a 4-byte
        // length, a gap of 1 to 19 bytes cannot be filled.
        if (pad != 0 && pad < kKLVKeyLength + settings_.ber_length_size)
            return MUX_E_BAD_VALUE;
    }
    // Must come before the children are written, because the pack among them carries these counts.
    SetByteCounts(pad);

    int result = CKLVObjectsContainer::Write(stream);
    if (result < 0)
        return result;
    if (pad != 0) {
        const uint8_t* fillKey = KeyDictionary::GetKeyByName("Filler");
        // The fill's own key and length use up part of the gap: with a 4-byte length, a gap of 100
        // bytes leaves a fill value of 80.
        const uint64_t n = pad - kKLVKeyLength - settings_.ber_length_size;
        result = stream->WriteBytes(fillKey, kKLVKeyLength);
        if (result >= 0)
            result = WriteBERLength(stream, n);
        if (result >= 0)
            result = stream->WriteBytes(nullptr, n);
        if (result < 0)
            return result;
    }
    // Set only after everything went out, so a failed first write fixes no length.
    if (firstWrittenLength_ == 0)
        firstWrittenLength_ = total;
    return result;
}

void CBasePartition::UpdateByteCounts()
{
    CalcTotalLength(true);
    SetByteCounts(0);
}

// Uses the lengths from the last measurement, so CalcTotalLength must run first. With 3000 bytes
// of segments and a pad of 100, IndexByteCount becomes 3100 and the header count stays as
// measured.
void CBasePartition::SetByteCounts(uint64_t pad)
{
    uint64_t indexBytes = 0;
    bool hasIndex = false;
    for (const auto& child : children_) {
        const UL* key = child->GetKey();
        if (key && key->Equals(IndexSegmentKey())) {
            indexBytes += child->GetTotalLength();
            hasIndex = true;
        }
    }
    // Fill at the end of the partition belongs to the last thing before it.
    uint64_t headerBytes = 0;
    if (headerMetadata_)
        headerBytes = headerMetadata_->GetTotalLength() + (hasIndex ? 0 : pad);
    if (hasIndex)
        indexBytes += pad;
    pack_->UpdateByteCounts(headerBytes, indexBytes);
}

void CBasePartition::SetIndexStartPosition(uint32_t segment, uint64_t position)
{
    if (CIndexTable* t = GetIndexTable(segment))
        t->SetIndexStartPosition(position);
}

void CBasePartition::SetIndexDuration(uint32_t segment, uint64_t duration)
{
    if (CIndexTable* t = GetIndexTable(segment))
        t->SetIndexDuration(duration);
}

void CBasePartition::SetEditUnitByteCount(uint32_t segment, uint32_t count)
{
    if (CIndexTable* t = GetIndexTable(segment))
        t->SetEditUnitByteCount(count);
}

int CBasePartition::AddEssenceContainer(const uint8_t* label)
{
    return pack_->AddEssenceContainer(label);
}

int CBasePartition::AddIndexTable(uint32_t indexSID, uint32_t bodySID)
{
    pack_->SetIndexSID(indexSID);
    CIndexTable* table = new (std::nothrow) CIndexTable(IndexSegmentKey(), this);
    if (int rc = LinkSegment(table); rc < 0)
        return rc;
    table->SetIndexEditRate(editRate_);
    table->SetIndexSID(indexSID);
    table->SetBodySID(bodySID);
    return 0;
}

int CBasePartition::AddIndexTableCopy()
{
    if (segments_.empty())
        return MUX_E_BAD_PARAMETER;
    // The source is the segment that is last now, so repeated calls each continue the one added
    // before.
    return LinkSegment(new (std::nothrow) CIndexTable(segments_.back()));
}

int CBasePartition::InsertIndexTableAfter(CIndexTable* table, uint32_t after)
{
    if (!table || after >= segments_.size()) {
        delete table;
        return MUX_E_BAD_PARAMETER;
    }
    try {
        // Room is made before the child list changes, so the later insert into segments_ needs no
        // allocation and the two lists cannot come apart.
        segments_.reserve(segments_.size() + 1);
    } catch (const std::bad_alloc&) {
        delete table;
        return MUX_E_NO_MEMORY;
    }
    // Segments stand next to each other among the children, so the child
    // reached `after` steps past the first segment is segment `after`.
    const int rc = InsertChildAfter(table, "IndexTableSegment", static_cast<int32_t>(after));
    if (rc < 0) {
        delete table;
        return rc;
    }
    // With segments A, B, C and `after` 0, the new one lands at index 1: A, new, B, C.
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(after) + 1, table);
    return 0;
}

int CBasePartition::LinkSegment(CIndexTable* table)
{
    if (!table)
        return MUX_E_NO_MEMORY;
    try {
        // Reserving first means push_back cannot throw once the container holds the segment, when
        // deleting it here would be wrong.
        segments_.reserve(segments_.size() + 1);
        AddChild(table);
    } catch (const std::bad_alloc&) {
        delete table;
        return MUX_E_NO_MEMORY;
    }
    segments_.push_back(table);
    return 0;
}

uint64_t CBasePartition::GetIndexTablesSize()
{
    uint64_t sum = 0;
    for (CIndexTable* t : segments_)
        sum += t->CalcTotalLength(true);
    return sum;
}

void CBasePartition::SetEditRate(uint64_t packedRate)
{
    editRate_ = packedRate;
    for (CIndexTable* t : segments_)
        t->SetIndexEditRate(packedRate);
}

// Entry counts of 250, 0 and 40 leave two segments, with durations 250 and 40.
void CBasePartition::FinalizeIndexTables()
{
    for (size_t i = 0; i < segments_.size();) {
        CIndexTable* t = segments_[i];
        const CIndexEntryArray* entries = t->GetIndexEntryArray();
        if (!entries)
            break;
        const uint32_t n = entries->GetCount();
        if (n == 0) {
            RemoveChild(t);
            segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(i));
            delete t;
            // The erase moved the next segment to index i, so i must not advance.
            continue;
        }
        t->SetIndexDuration(n);
        t->MarkChanged();
        ++i;
    }
}

CBodyPartition::CBodyPartition(CKLVObject* owner)
    : CBasePartition(owner, "BodyPartition", KeyDictionary::GetKeyByName("BodyPartitionPack"))
{
    pack_->SetBodySID(2);
}
