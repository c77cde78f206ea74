// The MPEG-1/2 video (and D-10) event consumer: turns the header events of
// the MPEG video stream into access units. An access unit runs from a
// sequence header, group-of-pictures header or picture header up to the next
// one that starts a new unit; the second field of a field-coded frame stays
// in its first field's unit. Pictures are ordered by temporal reference.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/ves/ves_headers.h"

class CEventConsumerVES : public CEventConsumerVideo {
public:
    CEventConsumerVES(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    bool FillAccessUnit(au_struct& record) override;
    // Accounts for repeated fields and frames and for field pictures.
    double GetFrameDuration(const au_struct& record) override;

    // The detector's sequence header and extension, taken before parsing.
    void InitFromDescriptor(const SPL_VES::VESSeqHdr& seq_hdr, const SPL_VES::VESSeqExt& seq_ext);

    const SPL_VES::VESSeqHdr& GetSeqHdr() const { return seq_hdr_; }

private:
    void OnSequenceHeader(const SPL_VES::VESSeqHdr& header, int64_t position);
    void OnGroupOfPictures(const SPL_VES::VESGop& gop, int64_t position);
    void OnPictureHeader(const SPL_VES::VESPictureHdr& picture, int64_t position);
    void SetFrameDurationFrom(const SPL_VES::VESSeqHdr& header);
    // Closes the open unit at position.
    void CloseAt(int64_t position);

    SPL_VES::VESSeqHdr seq_hdr_;
    SPL_VES::VESSeqExt seq_ext_;
    SPL_VES::VESGop gop_;
    SPL_VES::VESPictureHdr picture_;
    SPL_VES::VESPictureCodingExt picture_coding_ext_;
    SPL_VES::VESHdrSeqDisplayExt seq_display_ext_;
};
