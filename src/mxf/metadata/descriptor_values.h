// Values the descriptor builder derives from a stream before it puts them
// into a descriptor: sound block sizes, picture coding labels per codec and
// profile, AVC geometry and bit rates, and the JPEG XS profile table. Each
// is a pure function of what the parsing library found.
#ifndef QD_MXF_METADATA_DESCRIPTOR_VALUES_H
#define QD_MXF_METADATA_DESCRIPTOR_VALUES_H

#include <cstdint>
#include <vector>

#include "mxf/klv/identifier.h"

struct mux_track_info;
namespace SPL_H264 {
class H264HdrSeqParSet;
struct H264HrdParameters;
}  // namespace SPL_H264
namespace SPL_J2K {
class J2kHdrSIZ;
}

namespace DescriptorValues {

// Channel count, sample size and rate of a PCM track from its AES3
// detector.
struct SoundValues {
    uint32_t channels = 0;       // 1 for a track of a split stream
    uint32_t sampleRate = 0;     // Hz
    uint32_t bitsPerSample = 0;
    uint16_t blockAlign = 0;     // channels x (3 for 20 and 24 bits, else 2)
    uint32_t avgBps = 0;         // blockAlign x sample rate
};
// 0; MUX_E_BAD_PARAMETER for null arguments, MUX_E_NO_MEMORY when the
// track's detector is not an AES3 one.
int ComputeSoundValues(const mux_track_info* track, SoundValues* out);

// The SampleRate of a sound track's descriptor: the whole hertz of the
// stream's sampling rate over 1; 0/0 for other kinds or without a usable
// rate.
uint64_t TrackSoundRate(const mux_track_info& track);

// Which class describes an AVC track: MPEG video on most profiles;
// colour-difference pictures with an AVC sub-descriptor on profile indices
// 10 to 15 and 18 and on the generic profile with the container-constraint
// flag, where CAVLC 4:4:4 Intra (profile_idc 44) is described as RGB.
// The one choice serves the single descriptor and the multiple descriptor's
// file descriptor, so that the builder finds what was made.
enum class AvcDescriptorForm { MpegVideo, Cdci, Rgba };
AvcDescriptorForm ChooseAvcDescriptorForm(const mux_track_info& track, uint8_t profileIdc);

// Reference levels of a picture of the given component depth: 16/235/225 at
// 8 bits, 64/940/897 otherwise.
struct RefLevels {
    uint32_t black;
    uint32_t white;
    uint32_t range;
};
RefLevels LevelsForDepth(uint32_t depth);

// MPEG-2 video. Profile codes 1 Simple .. 5 High, 6 4:2:2, 7 multi-view;
// level codes 1 Low, 2 Main, 3 High-1440, 4 High.
//
// The coding label by profile and level; the intra-only form when
// intraOnly is set (a GOP length of 1).
const uint8_t* Mpeg2Coding(uint32_t profile, uint32_t level, bool intraOnly);
// The profile_and_level_indication byte the descriptor carries.
uint8_t Mpeg2ProfileAndLevel(uint32_t profile, uint32_t level);
// The XDCAM coding label by bit rate and picture form; null when the
// combination has none. variableRate: the first picture's vbv_delay is
// 0xFFFF.
const uint8_t* Mpeg2XdcamCoding(uint32_t bitRate, bool variableRate, uint32_t width, bool interlaced,
                                uint32_t displayHeight);

// AVC picture sizes from a sequence parameter set.
struct AvcGeometry {
    uint32_t width = 0;        // (pic_width_in_mbs_minus1 + 1) x 16
    uint32_t h16 = 0;          // pic_height_in_map_units_minus1 x 16
    uint32_t codedHeight = 0;  // h16 + 16
    uint32_t visibleHeight = 0;  // 540 for a 544-line and 1080 for a 1088-line picture
    bool interlaced = false;   // frame_mbs_only_flag 0; heights are per field then
    uint32_t depth = 8;        // luma bit depth
};
AvcGeometry ComputeAvcGeometry(const SPL_H264::H264HdrSeqParSet& sps);

// The AVC-Intra coding label: classes 50, 100 and 200 by rate numerator,
// width and scan; any other class by profile_idc.
UL MakeAvcIntraCodingLabel(uint8_t profileIdc, uint32_t rateNum, uint32_t width, bool interlaced,
                           uint32_t avcIntraClass);
// The long-GOP AVC coding label by profile_idc.
UL MakeAvcCodingLabel(uint8_t profileIdc);

// (bit_rate_value_minus1[0] + 1) x 2^(6 + bit_rate_scale) of an HRD
// parameter set, computed in 64 bits and saturated to 0xFFFFFFFF.
uint32_t HrdBitRate(const SPL_H264::H264HrdParameters& hrd);
// The AVC sub-descriptor's maximum and average bit rates from an HRD rate:
// both 0 below 1024; on profile index 18 the maximum rounded to 10 kbit/s and
// the average two thirds of it; elsewhere the rate and 0.
struct AvcBitRates {
    uint32_t maximum = 0;
    uint32_t average = 0;
};
AvcBitRates AvcBitRatesFromHrd(uint32_t rate, uint32_t profileIndex);
// Maximum bit rate of AVC-Intra on profile indices 10 and 11 from the frame
// size of the class.
uint32_t AvcIntraSonyMaximumBitRate(int32_t avcIntraClass, uint32_t editRateNum, uint32_t editRateDen);

// DV codings. By the mapping byte (byte 14) of a DV essence container label
// (06.0e.2b.34.04.01.01.01.0d.01.03.01.02.02.xx.ww): false when the label is
// not a DV one or the mapping has no coding.
bool DvCodingForContainer(const uint8_t* container, UL* coding);
// The P2 coding and essence container (clip wrapped) of a DV stream by its
// format kind (1 IEC, 2 DVCPRO 25, 3 DVCPRO 50, 4 HD 720-line, 5 HD
// 1080-line) and system rate code; false when the pair has none.
bool DvP2Labels(uint32_t formatKind, uint32_t systemCode, UL* coding, UL* container);
// The number n (1 to 6) of a D-10 essence container label
// 06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.0n.01; 0 for any other label.
uint32_t D10ContainerNumber(const uint8_t* container);
UL D10Coding(uint32_t number);

// VC-3 coding label by compression ID; false for an ID without one.
bool Vc3Coding(uint32_t compressionId, UL* coding);

// JPEG 2000: the number of component entries that a SIZ marker really
// carries (Csiz, bounded by the components parsed).
uint32_t J2kComponentCount(const SPL_J2K::J2kHdrSIZ& siz);

// JPEG XS profile (Ppih) to component depth, sub-sampling (0 for "keep")
// and coding label.
struct JpegXsProfileCoding {
    uint32_t depth = 10;
    uint32_t vertical = 0;
    uint32_t horizontal = 0;
    UL label;
};
JpegXsProfileCoding GetJpegXsProfileCoding(uint16_t ppih);

// PixelLayout and ComponentMaxRef of an RGB JPEG XS picture from its
// component table (two bytes per component, the first the bit depth): 'R'
// 'G' 'B' with their depths, 'A' for a fourth component.
// MUX_E_NO_MEMORY when the table holds fewer than three components; depths
// past 16 count as 16 for the maximum reference.
int JpegXsPixelLayout(const std::vector<uint8_t>& componentTable, uint8_t layout[16], uint32_t* maxRef);

}  // namespace DescriptorValues

#endif
