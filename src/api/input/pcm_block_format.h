// Sample layouts of a PCM block and the conversions between them.
//
// Planar: all samples of channel 0, then all of channel 1, and so on, each
// channel holding size / channels bytes (the sound element layout of the
// AES3 packing as the input side delivers it). Interleaved: one sample of
// every channel after the other (the wave layout). Samples are 2 bytes at
// 16 bits and 3 bytes at 20 and 24 bits and are copied byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

// The packings the packer tells apart (declared media types).
inline constexpr uint32_t kPcmPackingAes3_382M = 212;
inline constexpr uint32_t kPcmPackingAes3_331M = 213;
inline constexpr uint32_t kPcmPackingBwf = 214;

// The packing of a declared PCM media type: plain PCM (201) is taken as
// wave samples, every other type is its own packing.
inline constexpr uint32_t PcmInputPacking(uint32_t media_type)
{
    return media_type == 201 ? kPcmPackingBwf : media_type;
}

// Bytes of one sample of the given width: 2 at 16 bits, 3 at 20 and 24 bits,
// 0 for any other width.
uint32_t PcmSampleBytes(uint32_t bits_per_sample);

// Planar to interleaved, 16, 20 and 24 bits. Returns the bytes written to
// out (at most size); 0 for another width or no channels. Whole sample
// frames only: a size that does not split into them leaves a short result.
size_t PcmPlanarToInterleaved(const uint8_t* in, uint8_t* out, size_t size, uint32_t channels,
                              uint32_t bits_per_sample);

// Interleaved to planar, 16 and 24 bits only (20-bit blocks give 0).
size_t PcmInterleavedToPlanar(const uint8_t* in, uint8_t* out, size_t size, uint32_t channels,
                              uint32_t bits_per_sample);

enum class PcmConversion { None, PlanarToInterleaved, InterleavedToPlanar };

// Which conversion a block needs on its way from the input packing to the
// output packing; split: the audio goes out as one track per channel.
PcmConversion ChoosePcmConversion(uint32_t input_packing, uint32_t output_packing, bool split);
