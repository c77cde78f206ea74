#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/ves/ves_headers.h"

namespace SPL_VES {

// Detects MPEG-1/2 video: a sequence header (with its extension for MPEG-2)
// followed, after any further sequence-level units, by an I or P picture. On
// success the headers below describe the stream, and for MPEG-2 the
// configuration bytes hold the sequence-level units from the sequence header
// on.
class VESStreamDetector : public SPL::BaseStreamDetector {
public:
    // strict: group-of-pictures headers must have their marker bit set.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    VESSeqHdr seq_hdr;
    VESSeqExt seq_ext;
    VESHdrSeqDisplayExt seq_display_ext;
    VESPictureHdr picture;
    VESPictureCodingExt picture_coding_ext;

private:
    bool Run(const std::uint8_t* buffer, std::uint64_t length, bool strict);
};

}  // namespace SPL_VES
