/*
 * Parses a frame into the one info object that its event points at, notifies listeners, then sets
 * how far to move on. The next Consume overwrites whatever a listener has not copied.
 */
#include "spl/dv/dv_parser.h"

namespace SPL_DV {

SPL::BaseEvent* DVParserConsumer::Consume(std::uint64_t position, const std::uint8_t* frame,
                                          std::uint64_t size)
{
    if (info.Parse(frame, size)) {
        m_frameEvent.Fill(position, frame, size, &info);
        return &m_frameEvent;
    }
    // Null means the parse failed for some reason other than missing bytes.
    return info.NeedsMoreData() ? &m_needMoreDataEvent : nullptr;
}

bool DVStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* e = dynamic_cast<SPL::BaseEventParser<DVInfo>*>(event))
        return OnFrame(e, skip);
    return false;
}

bool DVStream::OnFrame(SPL::BaseEventParser<DVInfo>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(DV_Frame, event);
    const DVVideoParams& video = event->GetHeader()->video;
    skip->skip = video.format_kind == 4 ? 2ull * video.frame_size : video.frame_size;
    return true;
}

}  // namespace SPL_DV
