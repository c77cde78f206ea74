/*
 * Reorders PCM samples between planar and interleaved layout and decides which of the two a block
 * needs. Both converters work alike: the width gives the bytes per sample, the size gives the
 * whole sample frames, and a loop over frames and channels walks the interleaved side in sequence
 * while jumping from plane to plane on the other. The copies use memcpy, so in and out must be
 * separate buffers.
 */
#include "api/input/pcm_block_format.h"

#include <cstring>

uint32_t PcmSampleBytes(uint32_t bits_per_sample)
{
    if (bits_per_sample == 16)
        return 2;
    if (bits_per_sample == 20 || bits_per_sample == 24)
        return 3;
    return 0;
}

namespace {

// Whole sample frames of size bytes, or 0 when the layout is unusable.
size_t SampleFrames(size_t size, uint32_t channels, uint32_t sample_bytes)
{
    if (channels == 0 || sample_bytes == 0)
        return 0;
    return size / (static_cast<size_t>(channels) * sample_bytes);
}

}  // namespace

size_t PcmPlanarToInterleaved(const uint8_t* in, uint8_t* out, size_t size, uint32_t channels,
                              uint32_t bits_per_sample)
{
    const uint32_t sample_bytes = PcmSampleBytes(bits_per_sample);
    const size_t frames = SampleFrames(size, channels, sample_bytes);
    if (frames == 0)
        return 0;
    // The plane stride comes from the block size. With 12 bytes, 2 channels and 24 bits there are
    // 2 frames and a stride of 6, so frame 1 of channel 1 is read at 6 + 3 = 9.
    const size_t plane = size / channels;
    uint8_t* dst = out;
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            std::memcpy(dst, in + c * plane + i * sample_bytes, sample_bytes);
            dst += sample_bytes;
        }
    return static_cast<size_t>(dst - out);
}

size_t PcmInterleavedToPlanar(const uint8_t* in, uint8_t* out, size_t size, uint32_t channels,
                              uint32_t bits_per_sample)
{
    // Tested here because PcmSampleBytes would accept 20 bits as 3 bytes.
    if (bits_per_sample != 16 && bits_per_sample != 24)
        return 0;
    const uint32_t sample_bytes = PcmSampleBytes(bits_per_sample);
    const size_t frames = SampleFrames(size, channels, sample_bytes);
    if (frames == 0)
        return 0;
    const size_t plane = frames * sample_bytes;
    const uint8_t* src = in;
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            std::memcpy(out + c * plane + i * sample_bytes, src, sample_bytes);
            src += sample_bytes;
        }
    return frames * channels * sample_bytes;
}

PcmConversion ChoosePcmConversion(uint32_t input_packing, uint32_t output_packing, bool split)
{
    if (input_packing == kPcmPackingAes3_382M && output_packing == kPcmPackingBwf)
        return PcmConversion::PlanarToInterleaved;
    if (input_packing == kPcmPackingBwf && output_packing == kPcmPackingAes3_382M)
        return split ? PcmConversion::InterleavedToPlanar : PcmConversion::None;
    // Equal packings still need a reorder here: the input is planar, and one unsplit track takes
    // interleaved samples.
    if (input_packing == kPcmPackingAes3_382M && output_packing == kPcmPackingAes3_382M && !split)
        return PcmConversion::PlanarToInterleaved;
    return PcmConversion::None;
}
