/*
 * Sorts the units of an MPEG-1/2 video stream by kind and passes them on as events.
 * VESParserConsumer offers a unit to one header parser after another and returns the event of the
 * first that accepts it. VESStream then recognises the event by its type, calls the matching On
 * method, and through Deliver notifies its listeners and asks for a one-byte skip. The headers and
 * events are members that are reused, so what an event refers to holds only until later units are
 * consumed.
 */
#include "spl/ves/ves_parser.h"

namespace SPL_VES {

// Each event is given the address of the header member of its own kind, so events and headers must
// stay paired.
VESParserConsumer::VESParserConsumer()
    : m_seqHdrEvent(&seq_hdr),
      m_seqExtEvent(&seq_ext),
      m_gopEvent(&gop),
      m_pictureEvent(&picture),
      m_pictureCodingExtEvent(&picture_coding_ext),
      m_seqDisplayExtEvent(&seq_display_ext),
      m_userDataEvent(&user_data),
      m_seqEndEvent(&seq_end)
{
}

SPL::BaseEvent* VESParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t size)
{
    // Each attempt clears that header's status, and this one also sets picture_kind to 0, even
    // when the unit is of another kind. Code that needs a header's status or the picture kind
    // after the next Consume must keep its own copy.
    if (picture.Parse(unit, size)) {
        m_pictureEvent.Fill(position, unit, size, &picture);
        return &m_pictureEvent;
    }
    if (picture_coding_ext.Parse(unit, size)) {
        m_pictureCodingExtEvent.Fill(position, unit, size, &picture_coding_ext);
        return &m_pictureCodingExtEvent;
    }
    if (seq_hdr.Parse(unit, size, true)) {
        m_seqHdrEvent.Fill(position, unit, size, &seq_hdr);
        return &m_seqHdrEvent;
    }
    if (seq_ext.Parse(unit, size, true)) {
        m_seqExtEvent.Fill(position, unit, size, &seq_ext);
        return &m_seqExtEvent;
    }
    // Parsed as strict, so a group header whose marker bit is 0 is not delivered. The display
    // extension below is held to the same rule.
    if (gop.Parse(unit, size, true)) {
        m_gopEvent.Fill(position, unit, size, &gop);
        return &m_gopEvent;
    }
    if (seq_display_ext.Parse(unit, size, true)) {
        m_seqDisplayExtEvent.Fill(position, unit, size, &seq_display_ext);
        return &m_seqDisplayExtEvent;
    }
    if (user_data.Parse(unit, size)) {
        m_userDataEvent.Fill(position, unit, size, &user_data);
        return &m_userDataEvent;
    }
    if (seq_end.Parse(unit, size)) {
        m_seqEndEvent.Fill(position, unit, size, &seq_end);
        return &m_seqEndEvent;
    }
    // Asked only after every kind has refused the unit, because a short unit sets this status in
    // headers it does not belong to. An 8-byte group header leaves seq_hdr wanting 12 bytes, yet
    // gop has accepted it by then.
    if (picture.NeedsMoreData() || picture_coding_ext.NeedsMoreData() ||
        seq_hdr.NeedsMoreData() || seq_ext.NeedsMoreData() || gop.NeedsMoreData() ||
        seq_display_ext.NeedsMoreData() || user_data.NeedsMoreData())
        return &m_needMoreDataEvent;
    return nullptr;  // slices and start codes of no header kind
}

// An event of no listed type, such as the request for more data, returns false and leaves skip
// untouched. A null event ends the same way, as each cast gives null.
bool VESStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESSeqHdr>*>(event))
        return OnSequenceHeader(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESSeqExt>*>(event))
        return OnSequenceExtension(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESGop>*>(event))
        return OnGroupOfPictures(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESPictureHdr>*>(event))
        return OnPictureHeader(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESPictureCodingExt>*>(event))
        return OnPictureCodingExtension(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESHdrSeqDisplayExt>*>(event))
        return OnSequenceDisplayExtension(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESHdrUserData>*>(event))
        return OnUserData(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VESSeqEnd>*>(event))
        return OnSequenceEnd(e, skip);
    return false;
}

// The shared end of all the On methods. skip must not be null, and the result is true whatever the
// listeners do.
bool VESStream::Deliver(E_VESStreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    skip->skip = 1;
    return true;
}

// An override of this or another On method that does not call the base version takes over both the
// notification and the setting of skip.
bool VESStream::OnSequenceHeader(SPL::BaseEventParser<VESSeqHdr>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_SequenceHeader, event, skip);
}

bool VESStream::OnSequenceExtension(SPL::BaseEventParser<VESSeqExt>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_SequenceExtension, event, skip);
}

bool VESStream::OnGroupOfPictures(SPL::BaseEventParser<VESGop>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_GroupOfPictures, event, skip);
}

bool VESStream::OnPictureHeader(SPL::BaseEventParser<VESPictureHdr>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_PictureHeader, event, skip);
}

bool VESStream::OnPictureCodingExtension(SPL::BaseEventParser<VESPictureCodingExt>* event,
                                         SPL::SkipBlock* skip)
{
    return Deliver(VES_PictureCodingExtension, event, skip);
}

bool VESStream::OnSequenceDisplayExtension(SPL::BaseEventParser<VESHdrSeqDisplayExt>* event,
                                           SPL::SkipBlock* skip)
{
    return Deliver(VES_SequenceDisplayExtension, event, skip);
}

bool VESStream::OnUserData(SPL::BaseEventParser<VESHdrUserData>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_UserData, event, skip);
}

bool VESStream::OnSequenceEnd(SPL::BaseEventParser<VESSeqEnd>* event, SPL::SkipBlock* skip)
{
    return Deliver(VES_SequenceEnd, event, skip);
}

}  // namespace SPL_VES
