/*
 * Holds the properties of a track, its sequence and the sequence's components, and turns them into
 * local set items when ListItems runs. The fields keep their full-rate values; the Written methods
 * halve rates, durations and timecode values and add start durations on the way out, so writing a
 * set twice converts nothing twice. Sets refer to one another by InstanceUID, which each
 * constructor assigns.
 */
#include "mxf/metadata/track_sets.h"

#include "common/text_utf16.h"

namespace {

// Numerators of the rates whose half-rate form is written (50/1 as 25/1,
// 60000/1001 as 30000/1001).
bool HalvableNumerator(uint32_t numerator)
{
    return numerator == 50 || numerator == 60000;
}

}  // namespace

uint16_t RoundedTimecodeBase(uint32_t numerator, uint32_t denominator)
{
    if (numerator == 0 || denominator == 0)
        return 0;
    // Half the denominator is added first so that the division rounds to nearest: 30000/1001
    // becomes 30500/1001, which gives 30. The 64-bit sum cannot wrap for large numerators.
    const uint64_t rounded = (static_cast<uint64_t>(numerator) + denominator / 2) / denominator;
    return rounded > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(rounded);
}

// ---- Track -----------------------------------------------------------------

CDataTrackSet::CDataTrackSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CDataTrackSet::SetTrackName(const char* text)
{
    AssignUtf16BE(trackName_, text);
}

void CDataTrackSet::SetSequence(const MXF_UUID* uid)
{
    sequence_.SetBytes(uid ? uid->Data() : nullptr);
}

uint64_t CDataTrackSet::WrittenEditRate() const
{
    // The low 32 bits hold the numerator and only they are replaced, so 60000/1001 keeps its 1001.
    // A rate such as 30000/1001 passes unchanged even with halfRate set.
    const uint32_t numerator = static_cast<uint32_t>(editRate);
    if (halfRate && HalvableNumerator(numerator))
        return (editRate & 0xFFFFFFFF00000000ull) | (numerator / 2);
    return editRate;
}

void CDataTrackSet::ListItems(LocalItemWriter& items) const
{
    if (!trackName_.empty())
        items.Text(0x4802, trackName_);
    items.U32(0x4801, trackID).U32(0x4804, trackNumber);
    if (event)
        items.Rational(0x4901, eventEditRate);
    // An event track writes its own rate and no origin; a static track that is no event writes
    // neither.
    if (!event && !isStatic)
        items.Rational(0x4B01, WrittenEditRate()).I64(0x4B02, origin);
    items.Id(0x4803, sequence_);
}

// ---- Sequence --------------------------------------------------------------

CDataSequenceSet::CDataSequenceSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CDataSequenceSet::AddComponent(CKLVObject* component)
{
    // A null component or one without a UID is skipped silently.
    if (component && component->GetInstanceUID())
        components_.Add(component->GetInstanceUID()->Data());
}

int64_t CDataSequenceSet::WrittenDuration() const
{
    if (!addStartDuration)
        return duration;
    const int64_t sum = duration + startDuration;
    // Only a timecode sequence is halved. The shift rounds down: 100 + 21 gives 60, and a sum of
    // -1 stays -1 where a division by 2 would give 0.
    return timecode && halfRate ? sum >> 1 : sum;
}

void CDataSequenceSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x0201, dataDefinition);
    if (!isStatic)
        items.I64(0x0202, WrittenDuration());
    items.Batch(0x1001, components_);
}

// ---- Source clip and timecode component ------------------------------------

CDataSourceClipSet::CDataSourceClipSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

bool CDataSourceClipSet::Halved() const
{
    // Either flag is enough. Duration, base and start all ask this one test, so they change
    // together; a base of 25 or 30 is left as it is.
    return (halfRateFirst || halfRateSecond) && (roundedTimecodeBase == 50 || roundedTimecodeBase == 60);
}

int64_t CDataSourceClipSet::WrittenDuration() const
{
    if (!timecode)
        return duration;
    const int64_t sum = duration + startDuration;
    return Halved() ? sum >> 1 : sum;
}

uint16_t CDataSourceClipSet::WrittenBase() const
{
    return Halved() ? static_cast<uint16_t>(roundedTimecodeBase >> 1) : roundedTimecodeBase;
}

int64_t CDataSourceClipSet::WrittenStartTimecode() const
{
    return Halved() ? startTimecode >> 1 : startTimecode;
}

void CDataSourceClipSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x0201, dataDefinition);
    if (timecode) {
        items.I64(0x0202, WrittenDuration())
            .U16(0x1502, WrittenBase())
            .I64(0x1501, WrittenStartTimecode())
            .U8(0x1503, dropFrame);
    } else {
        // A source clip writes its stored duration, without the start duration or any halving.
        items.I64(0x1201, startPosition)
            .I64(0x0202, duration)
            .Id(0x1101, sourcePackageID)
            .U32(0x1102, sourceTrackID);
    }
}

// ---- Filler ----------------------------------------------------------------

CDataSourceClipFillerSet::CDataSourceClipFillerSet(const uint8_t* key, CKLVObject* owner)
    : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CDataSourceClipFillerSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x0201, dataDefinition).I64(0x0202, duration);
}

// ---- DM segment ------------------------------------------------------------

CDMSegmentSet::CDMSegmentSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CDMSegmentSet::SetDMFramework(CKLVObject* framework)
{
    framework_ = framework;
    // The UID is read once, here, so a framework given a new UID later must be set again. The
    // pointer is kept without ownership.
    const MXF_UUID* uid = framework ? framework->GetInstanceUID() : nullptr;
    dmFramework_.SetBytes(uid ? uid->Data() : nullptr);
}

void CDMSegmentSet::ListItems(LocalItemWriter& items) const
{
    items.Id(0x0201, dataDefinition);
    if (!isStatic)
        items.I64(0x0202, duration);
    items.Id(0x6101, dmFramework_);
    if (event)
        items.I64(0x0601, eventStartPosition);
}

void SetDataDefinition(CKLVObject* component, const uint8_t* label)
{
    // Each class declares its own dataDefinition, so the type is found by casting, and a new
    // component class needs a branch here. A null component matches none.
    if (auto* sequence = dynamic_cast<CDataSequenceSet*>(component))
        sequence->dataDefinition.SetBytes(label);
    else if (auto* clip = dynamic_cast<CDataSourceClipSet*>(component))
        clip->dataDefinition.SetBytes(label);
    else if (auto* filler = dynamic_cast<CDataSourceClipFillerSet*>(component))
        filler->dataDefinition.SetBytes(label);
    else if (auto* segment = dynamic_cast<CDMSegmentSet*>(component))
        segment->dataDefinition.SetBytes(label);
}
