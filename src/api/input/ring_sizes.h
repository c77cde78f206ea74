// Sizes of the input rings per kind of input, and the limits of their
// growth.
#pragma once

#include <cstdint>

struct RingSize {
    uint64_t size;       // bytes of the whole buffer
    uint64_t head_room;  // bytes reserved in front of the data
};

// Video (any video media type or none declared) and ANC/VBI data.
inline constexpr RingSize kVideoRing{120000000, 1200000};
// PCM declared with the AES3 (SMPTE 331M) packing, media type 213.
inline constexpr RingSize kAes3PcmRing{256000000, 2560000};
// PCM without an audio format block.
inline constexpr RingSize kPcmRingWithoutBlock{96000000, 960000};

// PCM with an audio block and any other packing: 100 x H with head room H,
// H = bits per sample / 8 x channels x 10,000 bytes.
constexpr RingSize PcmRing(uint32_t bits_per_sample, uint32_t channels)
{
    const uint64_t h = uint64_t{bits_per_sample} / 8 * channels * 10000;
    return {100 * h, h};
}

// A ring may grow up to this size while its stream format is not known.
inline constexpr uint64_t kUndetectedGrowthLimit = 419430400;
// JPEG 2000 wider than 4096 pixels may grow its ring up to this size once.
inline constexpr uint64_t kWideJpeg2000GrowthLimit = 838860800;
