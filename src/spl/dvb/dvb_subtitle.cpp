/*
 * Walks a subtitle data field segment by segment until the end marker, adding up its length.
 * Running out of bytes asks for more data, and the next Parse starts again from the first byte,
 * because Reset drops the segments gathered so far.
 */
#include "spl/dvb/dvb_subtitle.h"

namespace SPL_DVB {

bool DVBSubtitlingSegment::Parse(const std::uint8_t* segment, std::uint64_t available)
{
    Reset();
    if (segment == nullptr || available < 6) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsSubtitlingSegmentStart(segment)) {
        SetStatusInvalid(true);
        return false;
    }
    page_id = static_cast<std::uint16_t>((segment[2] << 8) | segment[3]);
    segment_length = static_cast<std::uint16_t>((segment[4] << 8) | segment[5]);
    return true;
}

bool DVBSubtitleStreamHdr::Parse(const std::uint8_t* data, std::uint64_t available)
{
    Reset();
    if (data == nullptr || available < 3) {
        SetStatusNeedMoreData();
        return false;
    }
    if (data[0] != 0x20 || data[1] != 0x00 || !IsSubtitlingSegmentStart(data + 2)) {
        SetStatusInvalid(true);
        return false;
    }
    std::uint64_t at = 2;
    for (;;) {
        if (at >= available) {
            SetStatusNeedMoreData();
            return false;
        }
        // Tested before the segment parse, which would reject 0xFF as a wrong sync byte. The start
        // test has already required a segment at offset 2, so a valid field holds at least one.
        if (data[at] == 0xFF)
            break;
        DVBSubtitlingSegment segment;
        if (!segment.Parse(data + at, available - at)) {
            if (segment.NeedsMoreData())
                SetStatusNeedMoreData();
            else
                SetStatusInvalid(true);
            return false;
        }
        // Six header bytes precede the payload: a segment_length of 10 gives 16 bytes, and a field
        // with just that segment has a data_length of 19.
        const std::uint64_t size = std::uint64_t{segment.segment_length} + 6;
        if (available - at < size) {
            SetStatusNeedMoreData();
            return false;
        }
        segments.push_back(segment);
        data_length += size;
        at += size;
    }
    data_length += 3;  // data_identifier, subtitle_stream_id, end marker
    SetStatusValid();
    return true;
}

}  // namespace SPL_DVB
