/*
 * Builds MPEG video access units from header events, with stage_ recording the last unit-starting
 * header. The codes fall from sequence (60) over group (50) to picture (30): headers in falling
 * order share a unit, while a higher code, or a new picture after a picture, closes the open unit
 * at its position. The handlers close before they store, because FillAccessUnit reads the kept
 * headers for the closing picture. Groups and pictures are ignored until a sequence header is
 * known.
 */
#include "api/consumers/event_consumer_ves.h"

#include "api/consumers/consumer_events.h"

using namespace SPL_VES;

namespace {

// Codes of the last header class handled, deciding where units start.
constexpr uint32_t kStageSequence = 60;
constexpr uint32_t kStageGop = 50;
constexpr uint32_t kStagePicture = 30;
constexpr uint8_t kFramePicture = 3;

}  // namespace

// Presentation order follows display_index, which FillAccessUnit takes from the temporal
// reference.
CEventConsumerVES::CEventConsumerVES(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, true, false)
{
}

void CEventConsumerVES::SetFrameDurationFrom(const VESSeqHdr& header)
{
    // Without a rate, the factor 2.7 turns 100 ns units into 27 MHz ticks: 400000 becomes 1080000.
    frame_duration_ = header.frame_rate > 0.0 ? kTicksPerSecond / header.frame_rate
                                              : static_cast<double>(header.frame_duration) * 2.7;
}

void CEventConsumerVES::CloseAt(int64_t position)
{
    // EmitAccessUnit does nothing while pending_ is 0, and no header handler here sets it
    // otherwise.
    pending_ = 1;
    EmitAccessUnit(position);
}

void CEventConsumerVES::InitFromDescriptor(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext)
{
    seq_hdr_ = seq_hdr;
    seq_ext_ = seq_ext;
    SetFrameDurationFrom(seq_hdr);
}

void CEventConsumerVES::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    if (event == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (const auto* h = EventHeader<VESSeqHdr>(event))
        OnSequenceHeader(*h, position);
    else if (const auto* e = EventHeader<VESSeqExt>(event))
        seq_ext_ = *e;
    else if (const auto* g = EventHeader<VESGop>(event))
        OnGroupOfPictures(*g, position);
    else if (const auto* p = EventHeader<VESPictureHdr>(event))
        OnPictureHeader(*p, position);
    else if (const auto* c = EventHeader<VESPictureCodingExt>(event))
        picture_coding_ext_ = *c;
    else if (const auto* d = EventHeader<VESHdrSeqDisplayExt>(event))
        seq_display_ext_ = *d;
}

void CEventConsumerVES::OnSequenceHeader(const VESSeqHdr& header, int64_t position)
{
    if (stage_ < kStageSequence)
        CloseAt(position);
    // Compared before seq_hdr_ is replaced; a header from InitFromDescriptor counts as the earlier
    // one.
    if (seq_hdr_.IsValid() && seq_hdr_.bit_rate != header.bit_rate)
        SignalBitrateChange(header.bit_rate);
    seq_header_seen_ = 1;
    seq_hdr_ = header;
    seq_header_start_ = position;
    seq_header_end_ = 0;
    SetFrameDurationFrom(header);
    stage_ = kStageSequence;
}

void CEventConsumerVES::OnGroupOfPictures(const VESGop& gop, int64_t position)
{
    if (!seq_hdr_.IsValid())
        return;
    // The sequence header's length runs to the first group or picture header, extensions included.
    if (seq_header_end_ == 0)
        seq_header_end_ = position;
    if (stage_ < kStageGop)
        CloseAt(position);
    // Raised after CloseAt, so the mark goes to the unit this header opens.
    gop_seen_ = 1;
    gop_ = gop;
    closed_gop_ = gop.closed_gop;
    stage_ = kStageGop;
}

void CEventConsumerVES::OnPictureHeader(const VESPictureHdr& picture, int64_t position)
{
    if (!seq_hdr_.IsValid())
        return;
    if (seq_header_end_ == 0)
        seq_header_end_ = position;
    // The second field of a field-coded frame: same temporal reference, a
    // coding type not below the first field's.
    if (picture_.IsValid() && picture_coding_ext_.IsValid() &&
        picture_coding_ext_.picture_structure != kFramePicture &&
        picture.temporal_reference == picture_.temporal_reference &&
        picture.picture_coding_type >= picture_.picture_coding_type) {
        stage_ = kStagePicture;
        return;
    }
    if (stage_ <= kStagePicture)
        CloseAt(position);
    picture_ = picture;
    picture_start_ = position;
    stage_ = kStagePicture;
}

bool CEventConsumerVES::FillAccessUnit(au_struct& record)
{
    if (!picture_.IsValid())
        return true;
    // Other coding types leave the type at 0, neither anchor nor B picture.
    if (picture_.picture_coding_type >= 1 && picture_.picture_coding_type <= 3)
        record.type = picture_.picture_coding_type;
    record.vbv_delay = picture_.vbv_delay;
    // These defaults hold for a picture without a coding extension, as in MPEG-1.
    record.picture_structure = 0;
    record.progressive_frame = 1;
    if (picture_coding_ext_.IsValid()) {
        record.repeat_first_field = picture_coding_ext_.repeat_first_field;
        record.top_field_first = picture_coding_ext_.top_field_first;
        record.progressive_frame = picture_coding_ext_.progressive_frame;
        record.picture_structure = picture_coding_ext_.picture_structure;
    }
    record.display_index = static_cast<int16_t>(picture_.temporal_reference);
    return false;
}

double CEventConsumerVES::GetFrameDuration(const au_struct& record)
{
    const double d = frame_duration_;
    if (!seq_ext_.IsValid())
        return d;
    if (seq_ext_.progressive_sequence != 0) {
        // In a progressive sequence a repeat adds whole frames: at 1080000 ticks per frame the
        // picture lasts 2160000 or 3240000.
        if (record.repeat_first_field != 0)
            return record.top_field_first != 0 ? 3.0 * d : 2.0 * d;
        return d;
    }
    // A repeated field makes three fields: 1.5 * 1080000 = 1620000 ticks.
    if (record.progressive_frame != 0)
        return record.repeat_first_field != 0 ? 1.5 * d : d;
    return record.picture_structure != kFramePicture ? d / 2.0 : d;
}
