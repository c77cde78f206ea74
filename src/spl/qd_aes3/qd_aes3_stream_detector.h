#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/framework/base_stream_detector.h"

// AES3 audio described from the format the caller declares; no bitstream is
// parsed.
namespace SPL_QD_AES3 {

// The declared format; valid from construction on.
class QD_AES3Hdr : public SPL::BaseHeaderSimple {
public:
    QD_AES3Hdr(std::uint32_t aes3_kind_, std::uint32_t sample_rate_,
               std::uint32_t bits_per_sample_, std::uint32_t channels_)
        : aes3_kind(aes3_kind_),
          sample_rate(sample_rate_),
          bits_per_sample(bits_per_sample_),
          channels(channels_)
    {
        SetStatusValid();
    }

    std::uint32_t aes3_kind;  // 11 or 12, by the input's audio packing
    std::uint32_t sample_rate;  // Hz
    std::uint32_t bits_per_sample;
    std::uint32_t channels;
};

// Built once per AES3 input and never reset. Nothing sets the detected flag.
class QD_AES3StreamDetector : public SPL::BaseStreamDetector {
public:
    QD_AES3StreamDetector(std::uint32_t aes3_kind, std::uint32_t sample_rate,
                          std::uint32_t bits_per_sample, std::uint32_t channels)
        : header(aes3_kind, sample_rate, bits_per_sample, channels)
    {
    }

    QD_AES3Hdr header;
    std::uint64_t reserved = 0;
};

}  // namespace SPL_QD_AES3
