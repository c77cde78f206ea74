#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sei.h"
#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"

namespace SPL_H264 {

// Detects H.264 (with AVC-Intra and MVC): an SPS (or subset SPS), a PPS and
// a first slice that parses against them. On success the configuration
// bytes hold the parameter-set units, from the SPS (or an MVC/SVC SEI in
// front of it) up to the first unit after them.
class H264StreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: the first slice must parse; without it a stream whose
    // parameter sets are followed by other units is accepted.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    SpsMap sps_map;
    PpsMap pps_map;
    // The SPS of the stream (a subset SPS when the stream starts with one).
    H264HdrSeqParSet sps;
    H264HdrSubSetSeqParSet subset_sps;
    // The first PPS found.
    H264HdrPictParSet pps;
    H264HdrSlice slice;
    H264HdrSEI sei;
    H264HdrEndOfSeq end_of_seq;

private:
    bool Run(const std::uint8_t* buffer, std::uint64_t length, bool strict);
};

}  // namespace SPL_H264
