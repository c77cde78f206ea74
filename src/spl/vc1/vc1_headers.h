#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL {
class BitstreamReader;
}

// The VC-1 (SMPTE 421M) headers the multiplexer reads: the sequence header
// (start code 00 00 01 0F), the entry-point header (00 00 01 0E) and the
// frame header (00 00 01 0D). Each parse takes a unit that begins with its
// start code; the unit size counts the start code. The bits behind the start
// code are read as they stand (no emulation-prevention removal).
namespace SPL_VC1 {

inline constexpr std::uint8_t kFrameStartCode = 0x0D;
inline constexpr std::uint8_t kEntryPointStartCode = 0x0E;
inline constexpr std::uint8_t kSequenceStartCode = 0x0F;

// PROFILE codes.
inline constexpr std::uint8_t kProfileSimple = 0;
inline constexpr std::uint8_t kProfileMain = 1;
inline constexpr std::uint8_t kProfileAdvanced = 3;

// The sequence header. The advanced profile has a sequence header of its
// own; for the simple and main profiles the 32-bit sequence layer structure
// (STRUCT_C) stands behind the same start code.
class VC1HdrSequenceLayer : public SPL::BaseHeaderSimple {
public:
    VC1HdrSequenceLayer() = default;
    VC1HdrSequenceLayer(const VC1HdrSequenceLayer&) = default;
    VC1HdrSequenceLayer& operator=(const VC1HdrSequenceLayer&) = default;
    ~VC1HdrSequenceLayer() override = default;

    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    bool IsAdvanced() const { return PROFILE == kProfileAdvanced; }

    std::uint8_t RES_SM = 0;  // low two bits of the 4-bit STRUCT_C profile
    std::uint8_t LOOPFILTER = 0;
    std::uint8_t RESERVED3 = 0;
    std::uint8_t MULTIRES = 0;
    std::uint8_t RESERVED4 = 0;
    std::uint8_t FASTUVMC = 0;
    std::uint8_t EXTENDED_MV = 0;
    std::uint8_t DQUANT = 0;
    std::uint8_t VSTRANSFORM = 0;
    std::uint8_t RESERVED5 = 0;
    std::uint8_t OVERLAP = 0;
    std::uint8_t SYNCMARKER = 0;
    std::uint8_t RANGERED = 0;
    std::uint8_t MAXBFRAMES = 0;
    std::uint8_t QUANTIZER = 0;
    std::uint8_t RESERVED6 = 0;
    std::uint8_t PROFILE = 0;  // 0 simple, 1 main, 3 advanced
    std::uint8_t LEVEL = 0;
    std::uint8_t COLORDIFF_FORMAT = 0;
    std::uint8_t FRMRTQ_POSTPROC = 0;
    std::uint8_t BITRTQ_POSTPROC = 0;
    std::uint8_t POSTPROCFLAG = 0;
    std::uint16_t MAX_CODED_WIDTH = 0;   // coded width / 2 - 1
    std::uint16_t MAX_CODED_HEIGHT = 0;  // coded height / 2 - 1
    std::uint8_t PULLDOWN = 0;
    std::uint8_t INTERLACE = 0;
    std::uint8_t TFCNTRFLAG = 0;
    std::uint8_t FINTERPFLAG = 0;
    std::uint8_t PSF = 0;
    std::uint8_t DISPLAY_EXT = 0;
    std::uint16_t DISP_HORIZ_SIZE = 0;  // display width - 1
    std::uint16_t DISP_VERT_SIZE = 0;   // display height - 1
    std::uint8_t ASPECT_RATIO_FLAG = 0;
    std::uint8_t ASPECT_RATIO = 0;
    std::uint8_t ASPECT_HORIZ_SIZE = 0;
    std::uint8_t ASPECT_VERT_SIZE = 0;
    std::uint8_t FRAMERATE_FLAG = 0;
    std::uint8_t FRAMERATEIND = 0;
    std::uint8_t FRAMERATENR = 0;
    std::uint8_t FRAMERATEDR = 0;
    std::uint16_t FRAMERATEEXP = 0;
    std::uint8_t COLOR_FORMAT_FLAG = 0;
    std::uint8_t COLOR_PRIM = 0;
    std::uint8_t TRANSFER_CHAR = 0;
    std::uint8_t MATRIX_COEF = 0;
    std::uint8_t HRD_PARAM_FLAG = 0;
    std::uint8_t HRD_NUM_LEAKY_BUCKETS = 0;
    std::uint8_t BIT_RATE_EXPONENT = 0;
    std::uint8_t BUFFER_SIZE_EXPONENT = 0;
    std::uint16_t HRD_RATE[32] = {};
    std::uint16_t HRD_BUFFER[32] = {};
};

// The advanced-profile entry-point header, read against the sequence header
// that precedes it.
class VC1HdrEntryPoint : public SPL::BaseHeaderSimple {
public:
    VC1HdrEntryPoint() = default;
    VC1HdrEntryPoint(const VC1HdrEntryPoint&) = default;
    VC1HdrEntryPoint& operator=(const VC1HdrEntryPoint&) = default;
    ~VC1HdrEntryPoint() override = default;

    bool Parse(const std::uint8_t* unit, std::uint64_t size, const VC1HdrSequenceLayer& sequence);

    std::uint8_t BROKEN_LINK = 0;
    std::uint8_t CLOSED_ENTRY = 0;
    std::uint8_t PANSCAN_FLAG = 0;
    std::uint8_t REFDIST_FLAG = 0;
    std::uint8_t LOOPFILTER = 0;
    std::uint8_t FASTUVMC = 0;
    std::uint8_t EXTENDED_MV = 0;
    std::uint8_t DQUANT = 0;
    std::uint8_t VSTRANSFORM = 0;
    std::uint8_t OVERLAP = 0;
    std::uint8_t QUANTIZER = 0;
    std::uint8_t HRD_FULLNESS[32] = {};  // one byte per leaky bucket of the sequence
    std::uint8_t CODED_SIZE_FLAG = 0;
    std::uint16_t CODED_WIDTH = 0;
    std::uint16_t CODED_HEIGHT = 0;
    std::uint8_t EXTENDED_DMV = 0;
    std::uint8_t RANGE_MAPY_FLAG = 0;
    std::uint8_t RANGE_MAPY = 0;
    std::uint8_t RANGE_MAPUV_FLAG = 0;
    std::uint8_t RANGE_MAPUV = 0;
};

// picture_type values of a frame header.
enum VC1PictureType : std::uint32_t {
    VC1_PICTURE_NOT_SET = 0,
    VC1_PICTURE_I = 1,
    VC1_PICTURE_P = 2,
    VC1_PICTURE_B = 3,
    VC1_PICTURE_BI = 4,
    VC1_PICTURE_SKIPPED = 5,
};

// FCM values.
inline constexpr std::uint32_t kFcmProgressive = 0;
inline constexpr std::uint32_t kFcmFrameInterlace = 2;
inline constexpr std::uint32_t kFcmFieldInterlace = 3;

// The picture type of an advanced-profile frame header: for a field-interlaced
// frame the first field's type from the 3-bit FPTYPE, otherwise the PTYPE
// code (0 P, 10 B, 110 I, 1110 BI, 1111 skipped).
VC1PictureType ReadAdvancedPictureType(SPL::BitstreamReader& reader, bool field_interlace);

// The start of a frame header: frame coding mode, picture type, frame
// counter and pull-down fields, read against the sequence header.
class VC1HdrPictureLayer : public SPL::BaseHeaderSimple {
public:
    VC1HdrPictureLayer() = default;
    VC1HdrPictureLayer(const VC1HdrPictureLayer&) = default;
    VC1HdrPictureLayer& operator=(const VC1HdrPictureLayer&) = default;
    ~VC1HdrPictureLayer() override = default;

    bool Parse(const std::uint8_t* unit, std::uint64_t size, const VC1HdrSequenceLayer& sequence);

    std::uint8_t INTERPFRM = 0;
    std::uint8_t FRMCNT = 0;
    std::uint32_t FCM = 0;           // 0 progressive, 2 frame interlace, 3 field interlace
    std::uint8_t RANGEREDFRM = 0;
    std::uint32_t picture_type = 0;  // VC1PictureType
    std::uint8_t TFCNTR = 0;
    std::uint8_t RPTFRM = 0;
    std::uint8_t TFF = 0;
    std::uint8_t RFF = 0;
};

}  // namespace SPL_VC1
