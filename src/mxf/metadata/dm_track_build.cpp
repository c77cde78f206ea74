// The descriptive-metadata branch of the track build: the DM segments of a
// reservation's track and the frameworks they point at.
#include <cstring>
#include <memory>

#include "common/error_codes.h"
#include "common/meta_records.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/dm_frameworks.h"
#include "mxf/metadata/header_links.h"
#include "mxf/metadata/package_labels.h"

namespace {

// Fields of a P2 entry, at these offsets in the engine's copy of the entry.
constexpr uint32_t kEntryIdAt = 0;
constexpr uint32_t kEntryDurationAt = 16;
constexpr uint32_t kEntryEventStartAt = 20;
constexpr uint32_t kEntryA011At = 24;
constexpr uint32_t kEntryA012At = 28;
constexpr uint32_t kEntryA013At = 32;

// A host-order field of an entry of entrySize bytes; 0 when the field lies
// past the end of the entry.
template <class T>
T EntryField(const uint8_t* entry, uint32_t entrySize, uint32_t at)
{
    T value = 0;
    // The sum is taken in 64 bits so a large offset cannot wrap past the test. With entrySize 34 a
    // 16-bit field at 32 is read (34 <= 34); with entrySize 33 it stays 0. memcpy also copes with
    // an unaligned entry.
    if (static_cast<uint64_t>(at) + sizeof(T) <= entrySize)
        std::memcpy(&value, entry + at, sizeof(T));
    return value;
}

// Unlike EntryField this has no length test, so the entry must already be known to reach
// kDescriptiveEntryMinSize, which BuildP2Entries checks once before its loop.
const uint8_t* EntryPayload(const uint8_t* entry)
{
    const uint8_t* p;
    std::memcpy(&p, entry + kDescriptiveEntryPointerAt, sizeof p);
    return p;
}

}  // namespace

// Takes ownership of framework, which may be null for a segment that stands alone. The unique_ptr
// holds it until AddChild takes over, so an exception while the segment is made or linked still
// frees it.
CDMSegmentSet* CDataTrack::AddSegment(CKLVObject* framework)
{
    std::unique_ptr<CKLVObject> owned(framework);
    auto* segment = Link(new CDMSegmentSet(kDMSegmentKey.data(), this));
    segment->dataDefinition = dataDefinition_;
    dmSegments_.push_back(segment);
    sequence_->AddComponent(segment);
    if (owned) {
        AddChild(owned.release());
        segment->SetDMFramework(framework);
    }
    return segment;
}

// Picks the builder by reservation type: AS-11 core and UK DPP give one segment with one
// framework, segmentation gives a segment per part, and whatever is left goes to BuildP2Entries. A
// negative return is an error.
int CDataTrack::BuildDescriptiveMetadata(const mxf_meta_record& reservation)
{
    const mux_track_info& r = *record_;
    CKLVObjectsContainer* headerMetadata = HeaderMetadataOf(headerPartition_);
    const as11_framework_labels* as11 = AS11LabelsFor(reservation.type);
    const uint8_t* key = as11 ? as11->framework_key.data() : nullptr;

    if (reservation.type == kMetaAs11Core || reservation.type == kMetaUkDpp) {
        if (!reservation.payload)
            return MUX_E_BAD_PARAMETER;
        std::unique_ptr<CDMFrameworkAS11> framework;
        if (reservation.type == kMetaAs11Core)
            framework = std::make_unique<CDMFrameworkAS11Core>(
                key, *static_cast<const as11_core_record*>(reservation.payload), this, headerMetadata);
        else
            framework = std::make_unique<CDMFrameworkAS11DPP>(
                key, *static_cast<const ukdpp_record*>(reservation.payload), this, headerMetadata);
        // Checked while the unique_ptr still owns the framework: a refusal frees it and leaves the
        // track without a segment for it.
        if (int rc = framework->CheckValueSizes(); rc < 0)
            return rc;
        CDMSegmentSet* segment = AddSegment(framework.release());
        segment->isStatic = r.is_static != 0;
        segment->event = false;
        segment->duration = 0;
        sequence_->duration = 0;
        return 0;
    }
    if (reservation.type == kMetaAs11Segmentation) {
        if (!reservation.payload)
            return MUX_E_BAD_PARAMETER;
        BuildSegmentation(reservation);
        return 0;
    }
    return BuildP2Entries(reservation);
}

// Lays the parts on the timeline behind a running position, filling gaps. With origin 100 and
// parts of 50 at 150 and 30 at 200, the first gets a filler of 50, the second none, and
// accumulated_ ends at 130. The payload must not be null; the caller has checked it.
void CDataTrack::BuildSegmentation(const mxf_meta_record& reservation)
{
    const mux_track_info& r = *record_;
    CKLVObjectsContainer* headerMetadata = HeaderMetadataOf(headerPartition_);
    const uint8_t* key = AS11LabelsFor(kMetaAs11Segmentation)->framework_key.data();
    const auto& parts = *static_cast<const as11_segment_list*>(reservation.payload);
    uint64_t position = r.timecode_origin;
    accumulated_ = 0;
    for (const as11_segment part : parts) {
        // The comparison also keeps the unsigned subtraction from wrapping: a part that starts at
        // or before position gets no filler.
        if (position < part.as11_part_som) {
            AddFiller(dataDefinition_.Data(), part.as11_part_som - position);
            accumulated_ += part.as11_part_som - position;
        }
        auto framework = std::make_unique<CDMFrameworkAS11Segment>(key, this, headerMetadata);
        framework->partNumber = part.as11_part_number;
        framework->partTotal = part.as11_part_total;
        CDMSegmentSet* segment = AddSegment(framework.release());
        segment->isStatic = r.is_static != 0;
        segment->event = r.is_event != 0;
        segment->duration = static_cast<int64_t>(part.as11_part_duration);
        sequence_->duration = static_cast<int64_t>(part.as11_part_duration);
        accumulated_ += part.as11_part_duration;
        position = part.as11_part_som + part.as11_part_duration;
    }
    // The last filler is added with length 0; trailingPending_ marks it as open, and accumulated_
    // holds the length of the fillers and parts before it.
    trailingFiller_ = AddFiller(dataDefinition_.Data(), 0);
    trailingPending_ = true;
}

// An empty table, or one whose entries are too short, counts as nothing to build and gives 0, not
// an error.
int CDataTrack::BuildP2Entries(const mxf_meta_record& reservation)
{
    const mux_track_info& r = *record_;
    const mux_descriptive_record& d = reservation.descriptive_record;
    // Only the engine's copy is read: entry_count entries of entry_size
    // bytes, each payload pointer naming the engine's copy of that payload.
    if (d.entry_count <= 0 || !d.entries || d.entry_size < kDescriptiveEntryMinSize)
        return 0;
    const bool p2 = d.kind == kMetaP2Static || d.kind == kMetaP2Event;
    // A 64-bit index keeps i * d.entry_size from wrapping at 32 bits.
    for (uint64_t i = 0; i < static_cast<uint64_t>(d.entry_count); ++i) {
        const uint8_t* entry = d.entries + i * d.entry_size;
        const uint32_t id = EntryField<uint32_t>(entry, d.entry_size, kEntryIdAt);
        const uint32_t duration = EntryField<uint32_t>(entry, d.entry_size, kEntryDurationAt);
        std::unique_ptr<CDMFrameworkP2> framework;
        // For other kinds framework stays null and the entry yields a segment alone.
        if (p2) {
            framework = std::make_unique<CDMFrameworkP2>(d.set_key, this);
            framework->variantA = d.kind == kMetaP2Static;
            framework->variantB = d.kind == kMetaP2Event;
            framework->valueA011 = EntryField<uint8_t>(entry, d.entry_size, kEntryA011At);
            framework->valueA012 = EntryField<uint16_t>(entry, d.entry_size, kEntryA012At);
            framework->valueA013 = EntryField<uint16_t>(entry, d.entry_size, kEntryA013At);
            framework->entryId = id;
            const uint32_t size = EntryField<uint32_t>(entry, d.entry_size, kDescriptiveEntryLengthAt);
            const uint8_t* payload = EntryPayload(entry);
            // A null payload pointer goes to SetZeroPayload with the stated size instead of being
            // refused. A failure ends the build, with the segments of earlier entries left in the
            // track.
            if (int rc = payload ? framework->SetPayload(payload, size) : framework->SetZeroPayload(size); rc < 0)
                return rc;
        }
        CDMSegmentSet* segment = AddSegment(framework.release());
        segment->isStatic = r.is_static != 0;
        segment->event = r.is_event != 0;
        segment->duration = duration;
        segment->entryId = id;
        segment->eventStartPosition = EntryField<uint32_t>(entry, d.entry_size, kEntryEventStartAt);
        sequence_->duration = duration;
    }
    return 0;
}
