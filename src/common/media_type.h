// Tests on media types and stream records that sort streams into video,
// audio and data.
#ifndef QD_COMMON_MEDIA_TYPE_H
#define QD_COMMON_MEDIA_TYPE_H

#include <cstdint>

#include "common/mux_stream_info.h"

inline bool IsVideoMediaType(int32_t type)
{
    return type >= 2 && type < 128;
}

inline bool IsAudioMediaType(int32_t type)
{
    return type >= 201 && type < 259;
}

inline bool IsVbiMediaType(int32_t type)
{
    return type == 300;
}

// Bit 0 of the stream's flags; false for a null record. The engine's track
// record reaches this through the stream record it points to.
inline bool IsInterlacedStream(const mux_stream_info* stream)
{
    return stream != nullptr && (stream->flags & kMuxStreamInterlaced) != 0;
}

// The same test on a track record of the engine (any record whose `stream`
// member points to its mux_stream_info); false for a null track.
template <typename Track>
    requires requires(const Track* t) { IsInterlacedStream(t->stream); }
inline bool IsInterlacedStream(const Track* track)
{
    return track != nullptr && IsInterlacedStream(track->stream);
}

#endif
