#include "api/stream_settings_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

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

    auto* base = static_cast<uint8_t*>(std::malloc(total ? total : 1));
    if (!base)
        return nullptr;
    auto* out = reinterpret_cast<mxf_stream_settings*>(base);
    if (count)
        std::memcpy(out, records, count * sizeof(mxf_stream_settings));
    uint8_t* tail = base + Align8(count * sizeof(mxf_stream_settings));
    for (size_t i = 0; i < count; ++i) {
        const mxf_stream_settings& src = records[i];
        mxf_stream_settings& dst = out[i];
        const size_t block = BlockSize(src);
        dst.format.pbFormat = nullptr;
        if (block) {
            std::memcpy(tail, src.format.pbFormat, block);
            dst.format.pbFormat = tail;
            tail += Align8(block);
        }
        const size_t extra = ExtraSize(src);
        dst.format.pbExtraData = nullptr;
        if (extra) {
            std::memcpy(tail, src.format.pbExtraData, extra);
            dst.format.pbExtraData = tail;
            tail += Align8(extra);
        }
        const size_t name = NameSize(src);
        dst.stream_name = nullptr;
        if (name) {
            std::memcpy(tail, src.stream_name, name);
            dst.stream_name = reinterpret_cast<char*>(tail);
            tail += Align8(name);
        }
    }
    return out;
}

extern "C" QD_MUX_API void mxfMuxFreeSettings(mxf_stream_settings** streams)
{
    // The array's block holds everything its records point to.
    if (streams && *streams)
        std::free(*streams);
}
