/*
 * Sorts parsed unit events by the header type they carry and passes each to its own virtual
 * handler. The handlers here differ only in the state they name: they all end in one shared
 * template that notifies first and then sets how far the scan moves. An event of no listed type
 * returns false and leaves the skip block untouched.
 */
#include "spl/vvc/vvc_stream.h"

namespace SPL_VVC {

template <typename H>
bool VVCStream::Handle(_tagEventVVCStreamState state, SPL::BaseEventParser<H>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    // The skip covers the start code and not the unit behind it: a 4-byte start code gives 4,
    // whatever the unit's size.
    skip->skip = event->GetHeader()->start_code_length;
    return true;
}

bool VVCStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    // The cast gives null for a parser of another header type, and for a null event too, so
    // control falls through the tests to the false return.
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSPS>*>(event))
        return OnSps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrPPS>*>(event))
        return OnPps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSEI>*>(event))
        return OnSei(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrPicture>*>(event))
        return OnPictureHeader(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSlice>*>(event))
        return OnSlice(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrAUD>*>(event))
        return OnAccessUnitDelimiter(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrVPS>*>(event))
        return OnVps(e, skip);
    return false;
}

bool VVCStream::OnVps(SPL::BaseEventParser<VVCHdrVPS>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_VideoParameterSet, event, skip);
}

bool VVCStream::OnSps(SPL::BaseEventParser<VVCHdrSPS>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_SequenceParameterSet, event, skip);
}

bool VVCStream::OnPps(SPL::BaseEventParser<VVCHdrPPS>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_PictureParameterSet, event, skip);
}

bool VVCStream::OnSei(SPL::BaseEventParser<VVCHdrSEI>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_Sei, event, skip);
}

bool VVCStream::OnPictureHeader(SPL::BaseEventParser<VVCHdrPicture>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_PictureHeader, event, skip);
}

bool VVCStream::OnSlice(SPL::BaseEventParser<VVCHdrSlice>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_Slice, event, skip);
}

bool VVCStream::OnAccessUnitDelimiter(SPL::BaseEventParser<VVCHdrAUD>* event, SPL::SkipBlock* skip)
{
    return Handle(VVC_AccessUnitDelimiter, event, skip);
}

}  // namespace SPL_VVC
