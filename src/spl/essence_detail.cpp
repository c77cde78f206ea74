/*
 * Finds out which kind of detector it was given and copies that detector's headers into the
 * matching part of a plain record.
 */
#include "spl/essence_detail.h"

#include "spl/dv/dv_stream_descriptor.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/j2k/jp2_stream_descriptor.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/vc3/vc3_stream_descriptor.h"
#include "spl/ves/ves_stream_detector.h"

// The first cast that succeeds ends the chain, so a detector class derived from another one listed
// here must be tested before its base. Both JPEG 2000 detectors fill j2k_siz, so the record does
// not tell a bare codestream from a JP2 file. The two JPEG XS class names differ by one letter but
// fill different parts.
EssenceDetail ReadEssenceDetail(const SPL::BaseStreamDetector* detector)
{
    EssenceDetail d;
    // A dynamic_cast of null yields null, so a null detector falls through every branch to the
    // empty record.
    if (const auto* ves = dynamic_cast<const SPL_VES::VESStreamDetector*>(detector))
        d.ves = VesDetail{ves->seq_hdr, ves->seq_ext, ves->picture, ves->picture_coding_ext};
    else if (const auto* h264 = dynamic_cast<const SPL_H264::H264StreamDescriptor*>(detector))
        d.h264 = H264Detail{h264->sps, h264->slice.bottom_field_flag};
    else if (const auto* dv = dynamic_cast<const SPL_DV::DVStreamDescriptor*>(detector))
        d.dv = dv->video;
    else if (const auto* vc3 = dynamic_cast<const SPL_VC3::VC3StreamDescriptor*>(detector))
        d.vc3 = vc3->GetHeader();
    else if (const auto* j2k = dynamic_cast<const SPL_J2K::J2kStreamDescriptor*>(detector))
        d.j2k_siz = j2k->GetSIZ();
    else if (const auto* jp2 = dynamic_cast<const SPL_J2K::JP2StreamDescriptor*>(detector))
        d.j2k_siz = jp2->GetSIZ();
    else if (const auto* xs = dynamic_cast<const SPL_JPEGXS::JPEGXSEFrameDescriptor*>(detector))
        d.jpegxs = xs->GetHeader();
    else if (const auto* jxes = dynamic_cast<const SPL_JPEGXS::JPEGXSFrameDescriptor*>(detector))
        d.jxes = jxes->GetJxes();
    else if (const auto* aes3 = dynamic_cast<const SPL_QD_AES3::QD_AES3StreamDetector*>(detector))
        d.aes3 = aes3->header;
    return d;
}
