#include "spl/h264/h264_stream.h"

namespace SPL_H264 {

template <typename H>
bool H264Stream::Handle(E_H264StreamState state, SPL::BaseEventParser<H>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    skip->skip = event->GetHeader() != nullptr ? event->GetHeader()->start_code_length : 1;
    return true;
}

bool H264Stream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSeqParSet>*>(event))
        return OnSps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSubSetSeqParSet>*>(event))
        return OnSubsetSps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPictParSet>*>(event))
        return OnPps(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSEI>*>(event))
        return OnSei(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(event))
        return OnSlice(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrAccessUD>*>(event))
        return OnAccessUnitDelimiter(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrFiller>*>(event))
        return OnFiller(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrPrefix>*>(event))
        return OnPrefix(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrEndOfSeq>*>(event))
        return OnEndOfSequence(e, skip);
    return false;
}

bool H264Stream::OnSubsetSps(SPL::BaseEventParser<H264HdrSubSetSeqParSet>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_SequenceParameterSet, event, skip);
}

bool H264Stream::OnSps(SPL::BaseEventParser<H264HdrSeqParSet>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_SequenceParameterSet, event, skip);
}

bool H264Stream::OnPps(SPL::BaseEventParser<H264HdrPictParSet>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_PictureParameterSet, event, skip);
}

bool H264Stream::OnSei(SPL::BaseEventParser<H264HdrSEI>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_Sei, event, skip);
}

bool H264Stream::OnSlice(SPL::BaseEventParser<H264HdrSlice>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_Slice, event, skip);
}

bool H264Stream::OnAccessUnitDelimiter(SPL::BaseEventParser<H264HdrAccessUD>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_AccessUnitDelimiter, event, skip);
}

bool H264Stream::OnFiller(SPL::BaseEventParser<H264HdrFiller>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_Filler, event, skip);
}

bool H264Stream::OnPrefix(SPL::BaseEventParser<H264HdrPrefix>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_Prefix, event, skip);
}

bool H264Stream::OnEndOfSequence(SPL::BaseEventParser<H264HdrEndOfSeq>* event, SPL::SkipBlock* skip)
{
    return Handle(H264_EndOfSequence, event, skip);
}

}  // namespace SPL_H264
