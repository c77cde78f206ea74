/*
 * Parses the VC-1 sequence, entry-point and picture headers, each from a unit that begins with its
 * start code. The sequence header comes first: the other two take it as an argument, refuse it
 * unless it is valid, and use its flags to know which bits are present. Every Parse clears the
 * status, checks size and start code, reads fields in bitstream order and reports the outcome
 * through the status helpers. Optional fields are stored only when their flag is set, so readers
 * must test the flag before the field.
 */
#include "spl/vc1/vc1_headers.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/framework/header_status.h"
#include "spl/vc1/vc1_aspect_table.h"

namespace SPL_VC1 {

namespace {

// Subtracted from an unsigned size, so each Parse checks its minimum size before using it.
constexpr std::uint64_t kStartCodeLength = 4;

// Reads four bytes unchecked; the caller must have made sure that the unit holds them.
bool HasStartCode(const std::uint8_t* unit, std::uint8_t code)
{
    return unit[0] == 0 && unit[1] == 0 && unit[2] == 1 && unit[3] == code;
}

// The result is narrowed to T, so bits must not exceed the width of T.
template <typename T>
T Read(SPL::BitstreamReader& r, unsigned bits)
{
    return static_cast<T>(r.ReadBits(bits));
}

// The simple- and main-profile STRUCT_C behind PROFILE. False when a
// reserved bit has the wrong value.
bool ReadStructC(SPL::BitstreamReader& r, VC1HdrSequenceLayer& h)
{
    // These reads take 30 bits. With the 2 bits of PROFILE they fill the four bytes behind the
    // start code, which is the 8-byte minimum of the sequence Parse.
    h.RES_SM = Read<std::uint8_t>(r, 2);
    h.FRMRTQ_POSTPROC = Read<std::uint8_t>(r, 3);
    h.BITRTQ_POSTPROC = Read<std::uint8_t>(r, 5);
    h.LOOPFILTER = r.ReadBit();
    h.RESERVED3 = r.ReadBit();
    h.MULTIRES = r.ReadBit();
    h.RESERVED4 = r.ReadBit();
    h.FASTUVMC = r.ReadBit();
    h.EXTENDED_MV = r.ReadBit();
    h.DQUANT = Read<std::uint8_t>(r, 2);
    h.VSTRANSFORM = r.ReadBit();
    h.RESERVED5 = r.ReadBit();
    h.OVERLAP = r.ReadBit();
    h.SYNCMARKER = r.ReadBit();
    h.RANGERED = r.ReadBit();
    h.MAXBFRAMES = Read<std::uint8_t>(r, 3);
    h.QUANTIZER = Read<std::uint8_t>(r, 2);
    h.FINTERPFLAG = r.ReadBit();
    h.RESERVED6 = r.ReadBit();
    // The fields are already stored when this fails, so the caller has to go by the status, not by
    // the values.
    return h.RESERVED3 == 0 && h.RESERVED4 == 1 && h.RESERVED5 == 0 && h.RESERVED6 == 1;
}

// The display extension of an advanced sequence header.
void ReadDisplayExtension(SPL::BitstreamReader& r, VC1HdrSequenceLayer& h)
{
    // Both sizes are kept as coded, one less than the real size: 1919 stands for 1920.
    h.DISP_HORIZ_SIZE = Read<std::uint16_t>(r, 14);
    h.DISP_VERT_SIZE = Read<std::uint16_t>(r, 14);
    h.ASPECT_RATIO_FLAG = r.ReadBit();
    if (h.ASPECT_RATIO_FLAG) {
        h.ASPECT_RATIO = Read<std::uint8_t>(r, 4);
        // Example: code 2 takes 12:11 from the table, while code 15 reads two more bytes. The
        // table has 14 rows, so the bound in the next branch also keeps the index inside it.
        if (h.ASPECT_RATIO == 15) {
            h.ASPECT_HORIZ_SIZE = Read<std::uint8_t>(r, 8);
            h.ASPECT_VERT_SIZE = Read<std::uint8_t>(r, 8);
        } else if (h.ASPECT_RATIO < 14) {
            h.ASPECT_HORIZ_SIZE = kVC1SampleAspects[h.ASPECT_RATIO].horizontal;
            h.ASPECT_VERT_SIZE = kVC1SampleAspects[h.ASPECT_RATIO].vertical;
        }
        // 14 is reserved: the sizes keep their preset 1:1.
    }
    h.FRAMERATE_FLAG = r.ReadBit();
    if (h.FRAMERATE_FLAG) {
        h.FRAMERATEIND = r.ReadBit();
        // The rate is either one 16-bit value in steps of 1/32 Hz, coded minus one (799 means 800
        // / 32 = 25 Hz), or a pair of numerator and denominator codes. Only the form that was read
        // is updated.
        if (h.FRAMERATEIND) {
            h.FRAMERATEEXP = Read<std::uint16_t>(r, 16);
        } else {
            h.FRAMERATENR = Read<std::uint8_t>(r, 8);
            h.FRAMERATEDR = Read<std::uint8_t>(r, 4);
        }
    }
    h.COLOR_FORMAT_FLAG = r.ReadBit();
    if (h.COLOR_FORMAT_FLAG) {
        h.COLOR_PRIM = Read<std::uint8_t>(r, 8);
        h.TRANSFER_CHAR = Read<std::uint8_t>(r, 8);
        h.MATRIX_COEF = Read<std::uint8_t>(r, 8);
    }
}

}  // namespace

bool VC1HdrSequenceLayer::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    BaseHeaderSimple::Reset();
    if (unit == nullptr || size < 8)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasStartCode(unit, kSequenceStartCode))
        return SPL::ParseInvalid(*this);

    SPL::BitstreamReader r;
    r.Init(unit + kStartCodeLength, size - kStartCodeLength);
    PROFILE = Read<std::uint8_t>(r, 2);
    // The object may be reused, so fields that the chosen profile does not carry are preset. An
    // advanced header, for example, never assigns RANGERED or MAXBFRAMES, and a simple or main one
    // never assigns DISPLAY_EXT.
    RES_SM = LOOPFILTER = RESERVED3 = MULTIRES = RESERVED4 = FASTUVMC = EXTENDED_MV = DQUANT = 0;
    FRMRTQ_POSTPROC = BITRTQ_POSTPROC = 0;
    VSTRANSFORM = RESERVED5 = OVERLAP = SYNCMARKER = RANGERED = MAXBFRAMES = QUANTIZER = RESERVED6 = 0;
    FINTERPFLAG = 0;
    DISPLAY_EXT = 0;
    ASPECT_RATIO_FLAG = 0;
    // Gives square samples when no aspect ratio is coded.
    ASPECT_RATIO = ASPECT_HORIZ_SIZE = ASPECT_VERT_SIZE = 1;
    FRAMERATE_FLAG = 0;
    COLOR_FORMAT_FLAG = 0;

    if (PROFILE == kProfileSimple || PROFILE == kProfileMain) {
        if (!ReadStructC(r, *this))
            return SPL::ParseInvalid(*this);
        return SPL::ParseFinished(*this, r);
    }
    if (PROFILE != kProfileAdvanced)
        return false;  // reserved profile: neither valid, nor waiting, nor invalid

    LEVEL = Read<std::uint8_t>(r, 3);
    COLORDIFF_FORMAT = Read<std::uint8_t>(r, 2);
    if (r.HasError())
        return SPL::ParseNeedsMoreData(*this);
    // Advanced profile defines levels 0 to 4, and colour-difference format 1 (4:2:0) is the only
    // one accepted.
    if (LEVEL >= 5 || COLORDIFF_FORMAT != 1)
        return SPL::ParseInvalid(*this);
    // The shortest advanced header is 48 bits, from PROFILE to HRD_PARAM_FLAG, plus the start
    // code: 10 bytes.
    if (size <= 9)
        return SPL::ParseNeedsMoreData(*this);
    FRMRTQ_POSTPROC = Read<std::uint8_t>(r, 3);
    BITRTQ_POSTPROC = Read<std::uint8_t>(r, 5);
    POSTPROCFLAG = r.ReadBit();
    // Width and height are coded in units of two, minus one: 959 stands for 959 * 2 + 2 = 1920.
    MAX_CODED_WIDTH = Read<std::uint16_t>(r, 12);
    MAX_CODED_HEIGHT = Read<std::uint16_t>(r, 12);
    PULLDOWN = r.ReadBit();
    INTERLACE = r.ReadBit();
    TFCNTRFLAG = r.ReadBit();
    FINTERPFLAG = r.ReadBit();
    r.SkipBits(1);  // reserved
    PSF = r.ReadBit();
    DISPLAY_EXT = r.ReadBit();
    if (DISPLAY_EXT) {
        // Up to DISPLAY_EXT 47 bits are read, and the extension adds at most 92. With the start
        // code that is 171 bits, or 22 bytes, so 33 bytes cover it.
        if (size < 33)
            return SPL::ParseNeedsMoreData(*this);
        ReadDisplayExtension(r, *this);
    }
    HRD_PARAM_FLAG = r.ReadBit();
    if (HRD_PARAM_FLAG) {
        HRD_NUM_LEAKY_BUCKETS = Read<std::uint8_t>(r, 5);
        BIT_RATE_EXPONENT = Read<std::uint8_t>(r, 4);
        BUFFER_SIZE_EXPONENT = Read<std::uint8_t>(r, 4);
        // Without a display extension, the start code and the fields up to here take 93 bits,
        // rounded up to 12 bytes. Each bucket adds a 16-bit rate and a 16-bit buffer size, so two
        // buckets need 20 bytes.
        if (size < 4u * HRD_NUM_LEAKY_BUCKETS + 12)
            return SPL::ParseNeedsMoreData(*this);
        for (unsigned i = 0; i < HRD_NUM_LEAKY_BUCKETS; ++i) {
            HRD_RATE[i] = Read<std::uint16_t>(r, 16);
            HRD_BUFFER[i] = Read<std::uint16_t>(r, 16);
        }
    }
    return SPL::ParseFinished(*this, r);
}

bool VC1HdrEntryPoint::Parse(const std::uint8_t* unit, std::uint64_t size,
                             const VC1HdrSequenceLayer& sequence)
{
    BaseHeaderSimple::Reset();
    // The fields without a condition take 16 bits, which makes 6 bytes with the start code.
    if (unit == nullptr || size < 6)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasStartCode(unit, kEntryPointStartCode) || !sequence.IsValid())
        return SPL::ParseInvalid(*this);

    SPL::BitstreamReader r;
    r.Init(unit + kStartCodeLength, size - kStartCodeLength);
    BROKEN_LINK = r.ReadBit();
    CLOSED_ENTRY = r.ReadBit();
    PANSCAN_FLAG = r.ReadBit();
    REFDIST_FLAG = r.ReadBit();
    LOOPFILTER = r.ReadBit();
    FASTUVMC = r.ReadBit();
    EXTENDED_MV = r.ReadBit();
    DQUANT = Read<std::uint8_t>(r, 2);
    VSTRANSFORM = r.ReadBit();
    OVERLAP = r.ReadBit();
    QUANTIZER = Read<std::uint8_t>(r, 2);
    // The entry point does not carry the bucket count itself. With two buckets in the sequence
    // header CODED_SIZE_FLAG sits at bit 29 instead of 13, so the wrong sequence header would
    // shift every later field.
    if (sequence.HRD_PARAM_FLAG) {
        // HRD_NUM_LEAKY_BUCKETS has 5 bits: at most 31 of the 32 slots.
        for (unsigned i = 0; i < sequence.HRD_NUM_LEAKY_BUCKETS && i < 32; ++i)
            HRD_FULLNESS[i] = Read<std::uint8_t>(r, 8);
    }
    CODED_SIZE_FLAG = r.ReadBit();
    if (CODED_SIZE_FLAG) {
        CODED_WIDTH = Read<std::uint16_t>(r, 12);
        CODED_HEIGHT = Read<std::uint16_t>(r, 12);
    }
    // EXTENDED_DMV keeps its earlier value when EXTENDED_MV is 0, so it has meaning only together
    // with that flag.
    if (EXTENDED_MV)
        EXTENDED_DMV = r.ReadBit();
    RANGE_MAPY_FLAG = r.ReadBit();
    if (RANGE_MAPY_FLAG)
        RANGE_MAPY = Read<std::uint8_t>(r, 3);
    RANGE_MAPUV_FLAG = r.ReadBit();
    if (RANGE_MAPUV_FLAG)
        RANGE_MAPUV = Read<std::uint8_t>(r, 3);
    return SPL::ParseFinished(*this, r);
}

// Outside field interlace the type is a prefix code: 0 is P, 10 is B, 110 is I, 1110 is BI and
// 1111 is skipped. The reader must stand exactly on its first bit.
VC1PictureType ReadAdvancedPictureType(SPL::BitstreamReader& r, bool field_interlace)
{
    if (field_interlace) {
        static constexpr VC1PictureType kFirstField[8] = {
            VC1_PICTURE_I, VC1_PICTURE_I, VC1_PICTURE_P,  VC1_PICTURE_P,
            VC1_PICTURE_B, VC1_PICTURE_B, VC1_PICTURE_BI, VC1_PICTURE_BI,
        };
        return kFirstField[r.ReadBits(3) & 7];
    }
    if (r.ReadBit() == 0)
        return VC1_PICTURE_P;
    if (r.ReadBit() == 0)
        return VC1_PICTURE_B;
    if (r.ReadBit() == 0)
        return VC1_PICTURE_I;
    return r.ReadBit() == 0 ? VC1_PICTURE_BI : VC1_PICTURE_SKIPPED;
}

bool VC1HdrPictureLayer::Parse(const std::uint8_t* unit, std::uint64_t size,
                               const VC1HdrSequenceLayer& sequence)
{
    BaseHeaderSimple::Reset();
    if (unit == nullptr || size < 4)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasStartCode(unit, kFrameStartCode) || !sequence.IsValid())
        return SPL::ParseInvalid(*this);

    SPL::BitstreamReader r;
    r.Init(unit + kStartCodeLength, size - kStartCodeLength);
    // The returns above leave the previous picture's values in place, so the status must be
    // checked before picture_type is used.
    picture_type = VC1_PICTURE_NOT_SET;
    RPTFRM = TFF = RFF = 0;

    if (!sequence.IsAdvanced()) {
        if (sequence.FINTERPFLAG)
            INTERPFRM = r.ReadBit();
        FRMCNT = Read<std::uint8_t>(r, 2);
        if (sequence.RANGERED)
            RANGEREDFRM = r.ReadBit();
        if (r.ReadBit() == 1)
            picture_type = VC1_PICTURE_P;
        else if (sequence.MAXBFRAMES == 0)
            picture_type = VC1_PICTURE_I;
        else
            picture_type = r.ReadBit() == 1 ? VC1_PICTURE_I : VC1_PICTURE_B;
        return SPL::ParseFinished(*this, r);
    }

    FCM = kFcmProgressive;
    // The code is 0 for progressive, 10 for frame and 11 for field interlace. Adding the second
    // bit relies on kFcmFieldInterlace being kFcmFrameInterlace + 1. Without INTERLACE no bit is
    // present and none may be read.
    if (sequence.INTERLACE && r.ReadBit() == 1)
        FCM = kFcmFrameInterlace + r.ReadBit();
    picture_type = ReadAdvancedPictureType(r, FCM == kFcmFieldInterlace);
    if (sequence.TFCNTRFLAG)
        TFCNTR = Read<std::uint8_t>(r, 8);
    if (sequence.PULLDOWN) {
        // True interlaced material signals field order and a repeated field; progressive or
        // segmented-frame material signals a count of 0 to 3 repeated frames. Both forms take 2
        // bits, and the one not read keeps the 0 set above.
        if (sequence.INTERLACE && sequence.PSF != 1) {
            TFF = r.ReadBit();
            RFF = r.ReadBit();
        } else {
            RPTFRM = Read<std::uint8_t>(r, 2);
        }
    }
    return SPL::ParseFinished(*this, r);
}

}  // namespace SPL_VC1
