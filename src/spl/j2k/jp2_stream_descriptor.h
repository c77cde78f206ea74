#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/j2k/jp2_box.h"

namespace SPL_J2K {

// Detects a JP2 file: a signature box, a file type box, a JP2 header box and
// a contiguous codestream box, one right after the other from the buffer
// start. The codestream box must lie whole in the buffer unless it runs to
// the end of the data.
class JP2StreamDescriptor : public SPL::BaseStreamDetector {
public:
    // The mode is not used: one file is enough.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const JP2SignatureBox& GetSignatureBox() const { return m_signature; }
    const JP2FileTypeBox& GetFileTypeBox() const { return m_fileType; }
    const JP2HeaderBox& GetHeaderBox() const { return m_header; }
    const JP2CodestreamBox& GetCodestreamBox() const { return m_codestream; }
    const J2kHdrSIZ& GetSIZ() const { return m_codestream.siz; }

private:
    JP2SignatureBox m_signature;
    JP2FileTypeBox m_fileType;
    JP2HeaderBox m_header;
    JP2CodestreamBox m_codestream;
};

}  // namespace SPL_J2K
