/*
 * Packs stream records and all they point to into one malloc block, in two passes: the first adds
 * up the sizes, the second copies with a moving tail. Both passes must use the same size
 * functions, or the tail would run past the allocation. The records come first, followed by each
 * record's format block, extra data and name.
 */
#include "api/stream_settings_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Rounds up to a multiple of 8, which keeps each part aligned: 52 becomes 56, and 0 stays 0.
constexpr size_t Align8(size_t n)
{
    return (n + 7) & ~size_t{7};
}

size_t NameSize(const mxf_stream_settings& r)
{
    return r.stream_name ? std::strlen(r.stream_name) + 1 : 0;
}

size_t BlockSize(const mxf_stream_settings& r)
{
    return r.format.pbFormat ? StreamFormatBlockSize(r.format.media_type) : 0;
}

size_t ExtraSize(const mxf_stream_settings& r)
{
    return r.format.pbExtraData ? r.format.cbExtraBytes : 0;
}

}  // namespace

size_t StreamFormatBlockSize(uint32_t media_type)
{
    if (media_type >= 2 && media_type <= 127)
        return sizeof(stream_video_format);
    if (media_type >= 201 && media_type <= 258)
        return sizeof(stream_audio_format);
    return 0;
}

mxf_stream_settings* PackStreamSettings(const mxf_stream_settings* records, size_t count)
{
    if (!records)
        count = 0;
    // Measure and copy from the same three sizes per record.
    size_t total = Align8(count * sizeof(mxf_stream_settings));
    for (size_t i = 0; i < count; ++i)
        total += Align8(BlockSize(records[i])) + Align8(ExtraSize(records[i])) + Align8(NameSize(records[i]));

    // malloc(0) may return null, which would look like a lack of memory.
    auto* base = static_cast<uint8_t*>(std::malloc(total ? total : 1));
    if (!base)
        return nullptr;
    auto* out = reinterpret_cast<mxf_stream_settings*>(base);
    if (count)
        std::memcpy(out, records, count * sizeof(mxf_stream_settings));
    uint8_t* tail = base + Align8(count * sizeof(mxf_stream_settings));
    // Copies size bytes to the tail of the block; null for nothing.
    auto place = [&tail](const void* from, size_t size) -> uint8_t* {
        // A format block whose media type has no known size also ends here, so its copy gets a
        // null pointer.
        if (size == 0)
            return nullptr;
        uint8_t* at = tail;
        std::memcpy(at, from, size);
        tail += Align8(size);
        return at;
    };
    for (size_t i = 0; i < count; ++i) {
        const mxf_stream_settings& src = records[i];
        mxf_stream_settings& dst = out[i];
        // The record copy left the caller's pointers in dst; all three are replaced here.
        dst.format.pbFormat = place(src.format.pbFormat, BlockSize(src));
        dst.format.pbExtraData = place(src.format.pbExtraData, ExtraSize(src));
        dst.stream_name = reinterpret_cast<char*>(place(src.stream_name, NameSize(src)));
    }
    return out;
}

extern "C" QD_MUX_API void mxfMuxFreeSettings(mxf_stream_settings** streams)
{
    // The array's block holds everything its records point to.
    if (streams && *streams)
        std::free(*streams);
}
