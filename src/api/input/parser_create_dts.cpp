// The DTS and DTS-HD creators of the parser manager, with the DTS-HD file
// form: a chain of chunks whose "STRMDATA" chunk holds the stream.
#include <cstring>

#include "api/consumers/event_consumer_dts.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/dts/dts_parser.h"

namespace {

using DtsProcessor = SPL::ParserProcessor<SPL_DTS::DTSParser, SPL_DTS::DTSParserConsumer, SPL_DTS::DTSStream>;
using DtsHdProcessor =
    SPL::ParserProcessor<SPL_DTS::DTSHDParser, SPL_DTS::DTSHDParserConsumer, SPL_DTS::DTSHDStream>;

constexpr uint64_t kChunkHeader = 16;  // 8-byte identifier, 64-bit big-endian size

// Builds the value byte by byte, most significant first, so the result does not depend on the
// host's byte order or on alignment. Bytes ending in 01 00 after six zeros give 256.
uint64_t ReadU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// NotAFile means a window without the file header, which is then tried as a bare stream. NeedMore
// means the window ends before the stream chunk is reached, and Broken means an unknown chunk name
// or an impossible size.
enum class FileScan { NotAFile, Found, NeedMore, Broken };

// Walks the chunks of a window that begins "DTSHDHDR" to "STRMDATA".
FileScan FindStreamData(const uint8_t* data, uint64_t length, uint64_t& offset, uint64_t& size)
{
    if (length < 8 || std::memcmp(data, "DTSHDHDR", 8) != 0)
        return FileScan::NotAFile;
    // Position of the current chunk. It stays below length at the top of each round, so length -
    // at cannot wrap.
    uint64_t at = 0;
    for (;;) {
        if (length - at < kChunkHeader)
            return FileScan::NeedMore;
        if (!SPL_DTS::IsDTSHDChunkName(data + at))
            return FileScan::Broken;
        const uint64_t chunk = ReadU64(data + at + 8);
        if (std::memcmp(data + at, "STRMDATA", 8) == 0) {
            // The size is handed on as the chunk states it and may reach beyond the window; the
            // caller limits it.
            offset = at + kChunkHeader;
            size = chunk;
            return FileScan::Found;
        }
        // A size that wraps a 64-bit position ends the walk.
        if (chunk > UINT64_MAX - at - kChunkHeader)
            return FileScan::Broken;
        // A chunk at 0 with size 32 puts the next one at 16 + 32 = 48.
        at += kChunkHeader + chunk;
        if (at >= length)
            return FileScan::NeedMore;
    }
}

}  // namespace

bool CParserManager::CreateDTS(const uint8_t* data, uint64_t length)
{
    dts_.Reset();
    if (!dts_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_DTS::DTSHdr& h = dts_.GetHeader();
    info_.media_type = DTS;
    info_.sample_rate = h.sample_rate;
    // LFF values 1 and 2 signal a low-frequency channel, which the channel count leaves out: 5
    // channels with LFF 1 give 6.
    info_.channels = static_cast<uint16_t>(h.GetChannelCount() + ((h.LFF == 1 || h.LFF == 2) ? 1 : 0));
    info_.bits_per_sample = static_cast<uint8_t>(h.GetBitsPerSample());
    info_.bit_rate = static_cast<uint64_t>(h.bit_rate > 0 ? h.bit_rate : 0);
    info_.byte_rate = info_.bit_rate / 8;
    info_.byte_rate_valid = 1;
    info_.frame_duration = static_cast<int64_t>(h.GetFrameDuration());
    info_.frame_duration_valid = 1;
    return Build<DtsProcessor, CEventConsumerDTS>(&dts_);
}

bool CParserManager::CreateDTSHD(const uint8_t* data, uint64_t length)
{
    uint64_t offset = 0, size = 0;
    const FileScan scan = FindStreamData(data, length, offset, size);
    if (scan == FileScan::NeedMore || scan == FileScan::Broken)
        return true;
    const bool file = scan == FileScan::Found;
    const uint8_t* stream = file ? data + offset : data;
    // Detection sees only bytes of the stream chunk. With a window of 4096, offset 80 and size
    // 1000, it gets 1000 bytes rather than 4016, so later chunks are not parsed as audio.
    uint64_t stream_length = file ? length - offset : length;
    if (file && size < stream_length)
        stream_length = size;
    dtshd_.Reset();
    if (!dtshd_.Detect(stream, stream_length, strict_ != 0))
        return true;
    const SPL_DTS::DTSHDFrame& f = dtshd_.GetFrame();
    info_.media_type = DTS;
    info_.sample_rate = f.GetSampleRate();
    // A frame may carry extension data without a core. Channels and bit depth then come from the
    // first asset of the first sub-stream.
    if (f.core.IsValid()) {
        info_.channels =
            static_cast<uint16_t>(f.core.GetChannelCount() + ((f.core.LFF == 1 || f.core.LFF == 2) ? 1 : 0));
        info_.bits_per_sample = static_cast<uint8_t>(f.core.GetBitsPerSample());
    } else {
        const SPL_DTS::DTSHDAssetDescriptor& asset = f.GetFirstSubStream().assets[0];
        info_.channels = asset.nuTotalNumChs;
        info_.bits_per_sample = asset.nuBitResolution;
    }
    info_.frame_duration = static_cast<int64_t>(f.GetFrameDuration());
    info_.frame_duration_valid = 1;
    const uint64_t duration = f.GetFrameDuration();
    // Guards the division; a duration of 0 leaves the rate fields unset. Durations are in 100 ns
    // units, so 1000 bytes over 100000 units (10 ms) give 800000 bit/s.
    if (duration > 0) {
        info_.bit_rate = uint64_t{f.GetFrameSize()} * 8 * 10000000 / duration;
        info_.byte_rate = info_.bit_rate / 8;
        info_.byte_rate_valid = 1;
    }
    // The offset counts from the start of the window, so the window's own position is added. The
    // parser position is moved here only after the build has succeeded.
    const uint64_t stream_start = create_position_ + offset;
    if (BuildWith<DtsHdProcessor, CEventConsumerDTSHD>(&dtshd_, [&](CEventConsumerDTSHD& consumer) {
            if (file)
                consumer.SetDataWindow(stream_start, size);
            return false;
        }))
        return true;
    // The parser begins at the stream data: the chunks before it are passed over.
    if (file)
        parser_position_ = stream_start;
    return false;
}
