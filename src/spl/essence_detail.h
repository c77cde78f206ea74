// What the detectors found about a stream, as plain values. The input side
// reads it from the stream's detector once, when the stream is registered;
// the MXF descriptors and the engine's label choices read this record, never
// a parser object. At most one of the parts is present: the one of the
// detector that described the stream.
#pragma once

#include <cstdint>
#include <optional>

#include "spl/dv/dv_info.h"
#include "spl/h264/h264_sps.h"
#include "spl/j2k/j2k_hdr_siz.h"
#include "spl/jpegxs/jpegxs_hdr.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"
#include "spl/vc3/vc3_hdr.h"
#include "spl/ves/ves_headers.h"

namespace SPL {
class BaseStreamDetector;
}

// MPEG-2 video: the sequence header and its extension, the first picture
// header and its coding extension.
struct VesDetail {
    SPL_VES::VESSeqHdr seq_hdr;
    SPL_VES::VESSeqExt seq_ext;
    SPL_VES::VESPictureHdr picture;
    SPL_VES::VESPictureCodingExt picture_coding_ext;
};

// H.264: the active sequence parameter set and the first slice's field flag.
struct H264Detail {
    SPL_H264::H264HdrSeqParSet sps;
    uint8_t bottom_field_flag = 0;
};

struct EssenceDetail {
    std::optional<VesDetail> ves;
    std::optional<H264Detail> h264;
    std::optional<SPL_DV::DVVideoParams> dv;
    std::optional<SPL_VC3::VC3Hdr> vc3;
    std::optional<SPL_J2K::J2kHdrSIZ> j2k_siz;        // bare codestreams or JP2 files
    std::optional<SPL_JPEGXS::JPEGXSHdr> jpegxs;      // bare JPEG XS codestreams
    std::optional<SPL_JPEGXS::JPEGXSJxesRecord> jxes;  // jxes-framed JPEG XS
    std::optional<SPL_QD_AES3::QD_AES3Hdr> aes3;

    const VesDetail* Ves() const { return ves ? &*ves : nullptr; }
    const H264Detail* H264() const { return h264 ? &*h264 : nullptr; }
    const SPL_DV::DVVideoParams* Dv() const { return dv ? &*dv : nullptr; }
    const SPL_VC3::VC3Hdr* Vc3() const { return vc3 ? &*vc3 : nullptr; }
    const SPL_J2K::J2kHdrSIZ* J2kSiz() const { return j2k_siz ? &*j2k_siz : nullptr; }
    const SPL_JPEGXS::JPEGXSHdr* JpegXs() const { return jpegxs ? &*jpegxs : nullptr; }
    const SPL_JPEGXS::JPEGXSJxesRecord* Jxes() const { return jxes ? &*jxes : nullptr; }
    const SPL_QD_AES3::QD_AES3Hdr* Aes3() const { return aes3 ? &*aes3 : nullptr; }
};

// The record of what detector found; empty for null or a detector of
// another kind.
EssenceDetail ReadEssenceDetail(const SPL::BaseStreamDetector* detector);
