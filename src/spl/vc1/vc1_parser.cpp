#include "spl/vc1/vc1_parser.h"

namespace SPL_VC1 {

VC1ParserConsumer::VC1ParserConsumer()
    : sequence_event_(nullptr), entry_point_event_(nullptr), picture_event_(nullptr)
{
}

SPL::BaseEvent* VC1ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t size)
{
    const bool against_sequence = sequence_.IsValid();
    if (against_sequence) {
        if (picture_.Parse(unit, size, sequence_)) {
            picture_event_.Fill(position, unit, size, &picture_);
            return &picture_event_;
        }
        if (entry_point_.Parse(unit, size, sequence_)) {
            entry_point_event_.Fill(position, unit, size, &entry_point_);
            return &entry_point_event_;
        }
    }
    VC1HdrSequenceLayer fresh;
    if (fresh.Parse(unit, size)) {
        sequence_ = fresh;
        sequence_event_.Fill(position, unit, size, &sequence_);
        return &sequence_event_;
    }
    if (against_sequence && (picture_.NeedsMoreData() || entry_point_.NeedsMoreData()))
        return &m_needMoreDataEvent;
    return fresh.NeedsMoreData() ? &m_needMoreDataEvent : nullptr;
}

bool VC1Stream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VC1HdrEntryPoint>*>(event))
        return OnEntryPoint(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VC1HdrPictureLayer>*>(event))
        return OnFrameHeader(e, skip);
    if (auto* e = dynamic_cast<SPL::BaseEventParser<VC1HdrSequenceLayer>*>(event))
        return OnSequenceHeader(e, skip);
    return false;
}

bool VC1Stream::Deliver(E_VC1StreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    skip->skip = 1;
    return true;
}

bool VC1Stream::OnEntryPoint(SPL::BaseEventParser<VC1HdrEntryPoint>* event, SPL::SkipBlock* skip)
{
    return Deliver(VC1_EntryPoint, event, skip);
}

bool VC1Stream::OnFrameHeader(SPL::BaseEventParser<VC1HdrPictureLayer>* event, SPL::SkipBlock* skip)
{
    return Deliver(VC1_FrameHeader, event, skip);
}

bool VC1Stream::OnSequenceHeader(SPL::BaseEventParser<VC1HdrSequenceLayer>* event,
                                 SPL::SkipBlock* skip)
{
    return Deliver(VC1_SequenceHeader, event, skip);
}

}  // namespace SPL_VC1
