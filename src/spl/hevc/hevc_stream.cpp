/*
 * Sorts parsed HEVC units by header type and reports each to the listeners. ReceiveEvent finds the
 * concrete event type and calls the matching virtual On... method, and these all end in Handle,
 * which notifies and then sets how far the scan moves on. An event of another type is refused and
 * leaves the skip block untouched.
 */
#include "spl/hevc/hevc_stream.h"

namespace SPL_HEVC {

// Only the start code is skipped, not the whole unit, because the unit's end is not known here;
// the scan finds the next start code by running through the payload.
template <typename H>
bool HEVCStream::Handle(_tagEventHEVCStreamState state, SPL::BaseEventParser<H>* event,
                        SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    skip->skip = event->GetHeader()->start_code_length;
    return true;
}

// A null event fails every cast and so returns false as well.
bool HEVCStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSPS>*>(event))
        return OnSps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrPPS>*>(event))
        return OnPps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSEI>*>(event))
        return OnSei(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSlice>*>(event))
        return OnSlice(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrAUD>*>(event))
        return OnAccessUnitDelimiter(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrVPS>*>(event))
        return OnVps(e, skip);
    return false;
}

// An override of this or a sibling method replaces both the notification and the skip, so it
// should call the base method or do both itself.
bool HEVCStream::OnVps(SPL::BaseEventParser<HEVCHdrVPS>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_VideoParameterSet, event, skip);
}

bool HEVCStream::OnSps(SPL::BaseEventParser<HEVCHdrSPS>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_SequenceParameterSet, event, skip);
}

bool HEVCStream::OnPps(SPL::BaseEventParser<HEVCHdrPPS>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_PictureParameterSet, event, skip);
}

bool HEVCStream::OnSei(SPL::BaseEventParser<HEVCHdrSEI>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_Sei, event, skip);
}

bool HEVCStream::OnSlice(SPL::BaseEventParser<HEVCHdrSlice>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_Slice, event, skip);
}

bool HEVCStream::OnAccessUnitDelimiter(SPL::BaseEventParser<HEVCHdrAUD>* event, SPL::SkipBlock* skip)
{
    return Handle(HEVC_AccessUnitDelimiter, event, skip);
}

}  // namespace SPL_HEVC
