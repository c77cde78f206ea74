#pragma once

#include <cstdint>

#include "spl/h264/h264_parser.h"
#include "spl/hevc/hevc_parser_consumer.h"

// The NAL-unit walk of HEVC stream detection: a buffer cut into NAL units
// at start codes, each parsed into its header and handed to a consumer.
namespace SPL_HEVC {

using HEVCHdrNU = THEVCHdrNU<SPL::BitstreamReader>;

// Receives the units of a walk. data points at the unit's start code and
// length counts its bytes up to the next start code.
class NALConsumer {
public:
    virtual ~NALConsumer() = default;
    virtual void OnSEI(const HEVCHdrSEI& sei, const std::uint8_t* data, std::uint64_t length) = 0;
    virtual void OnSlice(const HEVCHdrSlice& slice, const std::uint8_t* data, std::uint64_t length) = 0;
    virtual void OnPPS(const HEVCHdrPPS& pps, const std::uint8_t* data, std::uint64_t length) = 0;
    virtual void OnSPS(const HEVCHdrSPS& sps, const std::uint8_t* data, std::uint64_t length) = 0;
    virtual void OnVPS(const HEVCHdrVPS& vps, const std::uint8_t* data, std::uint64_t length) = 0;
    // A unit of a type the walk does not parse further (AUD, end of
    // sequence or bitstream, filler, reserved types).
    virtual void OnOther(const HEVCHdrNU& nal, const std::uint8_t* data, std::uint64_t length) = 0;
    // A unit whose header did not parse.
    virtual void OnInvalid(const std::uint8_t* position) = 0;
    virtual void OnEndOfData() = 0;
    // The walk stops once this holds.
    virtual bool IsDetected() const = 0;
};

// Parses units into one reusable header of each kind. Each returns the
// header, whatever its status. A reused header keeps, in every field that a
// later unit does not carry, the value of the earlier one.
class NUCreator {
public:
    virtual ~NUCreator() = default;
    virtual const HEVCHdrNU& NalHeader(const std::uint8_t* data, std::uint64_t length);
    virtual const HEVCHdrVPS& VPS(const std::uint8_t* data, std::uint64_t length);
    virtual const HEVCHdrSPS& SPS(const std::uint8_t* data, std::uint64_t length);
    virtual const HEVCHdrPPS& PPS(const std::uint8_t* data, std::uint64_t length);
    virtual const HEVCHdrSEI& SEI(const std::uint8_t* data, std::uint64_t length, const THEVCSpsStore<>& sps);
    virtual const HEVCHdrSlice& Slice(const std::uint8_t* data, std::uint64_t length, const THEVCPpsStore<>& pps,
                                      const THEVCSpsStore<>& sps);

private:
    HEVCHdrNU nal_;
    HEVCHdrVPS vps_;
    HEVCHdrSPS sps_;
    HEVCHdrPPS pps_;
    HEVCHdrSlice slice_;
    HEVCHdrSEI sei_;
};

// Walks a buffer: cuts it into NAL units, parses each by its type through
// the creator and hands it to the consumer. Keeps the latest valid
// parameter sets by id, against which slices and SEI units are read.
class HEVCParserNAL {
public:
    explicit HEVCParserNAL(NALConsumer& consumer) : consumer_(consumer) {}

    // mode 0: a unit that no further start code ends is not handed on (it
    // may be cut); otherwise the last unit runs to the buffer's end.
    void Run(const std::uint8_t* buffer, std::uint64_t length, NUCreator& creator, int mode);

    // The unit being handed on, or the last one.
    const std::uint8_t* GetCurrentNal() const { return current_; }

private:
    void Dispatch(const std::uint8_t* unit, std::uint64_t size, NUCreator& creator);

    NALConsumer& consumer_;
    SPL_H264::H264Parser scanner_;
    const std::uint8_t* current_ = nullptr;
    THEVCVpsStore<> vps_;
    THEVCSpsStore<> sps_;
    THEVCPpsStore<> pps_;
};

}  // namespace SPL_HEVC
