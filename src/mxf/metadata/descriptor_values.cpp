/*
 * Works out the numbers and labels that essence descriptors carry, from track records, parsed
 * stream headers and plain codes. The functions keep no state: the results depend on the arguments
 * alone, and the tables are constant. Most labels are made by copying a base label or prefix and
 * then setting single bytes by index, so the byte positions are the part to change with care.
 * Input that fits no table row gives false, null, 0 or a default, depending on the function.
 * DvP2Labels builds a container label and passes it to DvCodingForContainer, so both rely on one
 * mapping table.
 */
#include "mxf/metadata/descriptor_values.h"

#include <algorithm>
#include <cstring>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_coding_labels.h"
#include "spl/h264/h264_sps.h"
#include "spl/j2k/j2k_hdr_siz.h"

namespace DescriptorValues {

namespace L = BuilderLabels;

int ComputeSoundValues(const mux_track_info* track, SoundValues* out)
{
    if (!track || !out)
        return MUX_E_BAD_PARAMETER;
    const SPL_QD_AES3::QD_AES3Hdr* aes3 = track->Detail().Aes3();
    if (!aes3)
        return MUX_E_NO_MEMORY;
    const auto& h = *aes3;
    // A split track carries a single channel whatever the stream has, and the block size and byte
    // rate below follow from that.
    out->channels = track->split_audio ? 1 : h.channels;
    out->sampleRate = h.sample_rate;
    out->bitsPerSample = h.bits_per_sample;
    // Samples are stored in whole bytes: 20 and 24 bits take 3, any other depth 2. One split
    // channel of 24 bits at 48000 Hz gives block align 3 and 144000 bytes per second.
    const uint32_t bytes = (h.bits_per_sample == 20 || h.bits_per_sample == 24) ? 3 : 2;
    out->blockAlign = static_cast<uint16_t>(out->channels * bytes);
    out->avgBps = static_cast<uint32_t>(out->blockAlign) * h.sample_rate;
    return 0;
}

uint64_t TrackSoundRate(const mux_track_info& track)
{
    if (track.kind != MUX_TRACK_SOUND || !track.stream)
        return 0;
    const double rate = track.stream->sample_rate;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // bounds also keep the cast below defined.
    if (!(rate >= 1.0 && rate < 2147483648.0))
        return 0;
    // Numerator in the low half, denominator 1 in the high half; a fraction is cut off. 48000.0
    // becomes 0x10000BB80.
    return uint64_t{static_cast<uint32_t>(rate)} | (uint64_t{1} << 32);
}

// Order matters little here, but the inputs do: profile_idc counts only for the first group of
// profiles, and a generic track joins that group only when a container constraint is set.
AvcDescriptorForm ChooseAvcDescriptorForm(const mux_track_info& track, uint8_t profileIdc)
{
    const uint32_t p = track.profile;
    if (p == kProfileP2AvcUltra || (p == kProfileGeneric && track.avc_container_constraint != 0))
        return profileIdc == 44 ? AvcDescriptorForm::Rgba : AvcDescriptorForm::Cdci;
    // A range over profile indices, so an index added between these two also becomes CDCI.
    if (p >= kProfileXavc4kIntra && p <= kProfileXavcMelLongGop)
        return AvcDescriptorForm::Cdci;
    return AvcDescriptorForm::MpegVideo;
}

RefLevels LevelsForDepth(uint32_t depth)
{
    // Black level, white level and colour range. The second triple is the first on a 10-bit scale:
    // 16 and 235 times 4 give 64 and 940, and 224 steps times 4, plus 1, give 897.
    if (depth == 8)
        return {16, 235, 225};
    return {64, 940, 897};
}

const uint8_t* Mpeg2Coding(uint32_t profile, uint32_t level, bool intraOnly)
{
    struct Row {
        uint32_t profile, level;  // level 0: any other level
        const uint8_t* intra;
        const uint8_t* longGop;
    };
    // The first matching row wins, so within a profile the row with level 0 has to come last;
    // placed earlier it would hide the exact levels.
    static constexpr Row kRows[] = {
        {6, 4, L::kMpeg422HighIntra, L::kMpeg422HighLongGop},
        {6, 0, L::kMpeg422MainIntra, L::kMpeg422MainLongGop},
        {2, 3, L::kMpegMainHigh1440Intra, L::kMpegMainHigh1440LongGop},
        {2, 4, L::kMpegMainHighIntra, L::kMpegMainHighLongGop},
        {2, 0, L::kMpegMainMainIntra, L::kMpegMainMainLongGop},
        {5, 3, L::kMpegHighHigh1440Intra, L::kMpegHighHigh1440LongGop},
        {5, 4, L::kMpegHighHighIntra, L::kMpegHighHighLongGop},
        {5, 0, L::kMpegHighMainIntra, L::kMpegHighMainLongGop},
    };
    // Profile 6 at level 2 passes over the level 4 row and takes the level 0 one, giving the 4:2:2
    // main level label. A profile with no row falls through to the main profile, main level label.
    for (const Row& row : kRows)
        if (row.profile == profile && (row.level == level || row.level == 0))
            return intraOnly ? row.intra : row.longGop;
    return L::kMpegMainMainLongGop;
}

uint8_t Mpeg2ProfileAndLevel(uint32_t profile, uint32_t level)
{
    // Profiles 7 and 6 have whole-byte codes with the top bit set, so they are answered before the
    // scheme below, which joins a profile part and a level part.
    if (profile == 7) {
        switch (level) {
        case 1: return 0x8E;
        case 2: return 0x8D;
        case 3: return 0x8B;
        default: return 0x8A;
        }
    }
    if (profile == 6)
        return level == 2 ? 0x85 : 0x82;
    // The starting values double as the answers for profile 2 and level 3, and for values not
    // listed. Profile 2 at level 4 gives 0x40 | 0x04 = 0x44; profile 5 at level 3 gives 0x10 |
    // 0x06 = 0x16.
    uint8_t p = 0x40;
    switch (profile) {
    case 1: p = 0x50; break;
    case 3: p = 0x30; break;
    case 4: p = 0x20; break;
    case 5: p = 0x10; break;
    default: break;
    }
    uint8_t l = 0x06;
    switch (level) {
    case 1: l = 0x0A; break;
    case 2: l = 0x08; break;
    case 4: l = 0x04; break;
    default: break;
    }
    return static_cast<uint8_t>(p | l);
}

// Bit rates are matched exactly: a stream at 24999999 fits no case. Null means that no label fits
// the combination, so callers must test for it.
const uint8_t* Mpeg2XdcamCoding(uint32_t bitRate, bool variableRate, uint32_t width, bool interlaced,
                                uint32_t displayHeight)
{
    switch (bitRate) {
    case 50000000:
        return L::kMpeg422HighLongGop;
    case 35000000:
        return L::kMpegMainHighLongGop;
    case 25000000:
        // 25 Mbit/s is accepted only at constant rate, and 17.5 and 8.75 only at variable rate;
        // the same rate in the other mode gives null.
        if (variableRate)
            return nullptr;
        if (width == 1280)
            return L::kMpegMainHighLongGop;
        if (width == 1440)
            return L::kMpegMainHigh1440LongGop;
        if (width == 1920)
            return L::kMpegXdcam1920;
        return nullptr;
    case 17500000:
        if (!variableRate)
            return nullptr;
        if (displayHeight == 540)
            return interlaced ? L::kMpegMainHighLongGop : L::kMpegXdcam540;
        if (displayHeight == 1080 && !interlaced)
            return L::kMpegMainHighLongGop;
        return nullptr;
    case 8750000:
        return variableRate && !interlaced && displayHeight == 540 ? L::kMpegXdcam540 : nullptr;
    case 12500000:
        return !variableRate && !interlaced && displayHeight == 540 ? L::kMpegXdcam540At12M5 : nullptr;
    default:
        return nullptr;
    }
}

AvcGeometry ComputeAvcGeometry(const SPL_H264::H264HdrSeqParSet& sps)
{
    AvcGeometry g;
    g.width = (sps.pic_width_in_mbs_minus1 + 1) * 16;
    // One macroblock row short of the coded height, since the header stores the count minus 1; 16
    // is added wherever the full height is needed.
    g.h16 = sps.pic_height_in_map_units_minus1 * 16;
    g.codedHeight = g.h16 + 16;
    // Undoes the padding to whole macroblocks: 67 gives h16 1072, coded 1088, visible 1080, and 33
    // gives 528, 544 and 540. 44 gives 704 and needs no trimming: 720.
    g.visibleHeight = g.h16 == 528 ? 540 : g.h16 == 1072 ? 1080 : g.h16 + 16;
    // With the flag at 0 a map unit spans two macroblock rows of the frame, so the heights above
    // are those of one field: 540 for a 1080-line interlaced picture.
    g.interlaced = sps.frame_mbs_only_flag == 0;
    g.depth = sps.bit_depth_luma_minus8 + 8;
    return g;
}

UL MakeAvcIntraCodingLabel(uint8_t profileIdc, uint32_t rateNum, uint32_t width, bool interlaced,
                           uint32_t avcIntraClass)
{
    UL label(L::kAvcIntraBase);
    // A known class decides the label by itself; profileIdc is used only when the class is none of
    // these three.
    if (avcIntraClass == 50 || avcIntraClass == 100 || avcIntraClass == 200) {
        uint8_t variant = 0;
        // Byte 15 tells rate family, size and scan. Class 100 at 30000, 1920 wide and interlaced
        // gives 1, with byte 14 at 0x31. Widths from 1440 up count as the large format, and a rate
        // numerator in neither list leaves 0.
        if (rateNum == 25 || rateNum == 50)
            variant = width < 1440 ? 9 : interlaced ? 2 : 4;
        else if (rateNum == 24000 || rateNum == 30000 || rateNum == 60000)
            variant = width < 1440 ? 8 : interlaced ? 1 : 3;
        label.SetByte(15, variant);
        if (avcIntraClass == 50) {
            label.SetByte(7, 0x0A);
            label.SetByte(14, 0x21);
        } else if (avcIntraClass == 100) {
            label.SetByte(7, 0x0A);
            label.SetByte(14, 0x31);
        } else {
            label.SetByte(7, 0x0D);
            label.SetByte(14, 0x32);
        }
        return label;
    }
    // Without a class the profile picks bytes 7 and 14; an unlisted profile keeps those of the
    // base label. Byte 15 is 1 in either case.
    switch (profileIdc) {
    case 44: label.SetByte(7, 0x0D); label.SetByte(14, 0x50); break;
    case 110: label.SetByte(7, 0x0A); label.SetByte(14, 0x20); break;
    case 122: label.SetByte(7, 0x0A); label.SetByte(14, 0x30); break;
    case 144: label.SetByte(7, 0x0D); label.SetByte(14, 0x40); break;
    default: break;
    }
    label.SetByte(15, 1);
    return label;
}

UL MakeAvcCodingLabel(uint8_t profileIdc)
{
    UL label(L::kAvcBase);
    // Stays 0 for a profile that is not listed, so the caller still gets a label, one that names
    // no particular profile.
    uint8_t kind = 0;
    switch (profileIdc) {
    case 66: kind = 0x10; break;
    case 77: kind = 0x20; break;
    case 88: kind = 0x30; break;
    case 100: kind = 0x40; break;
    case 110: kind = 0x50; break;
    case 122: kind = 0x60; break;
    case 144: kind = 0x70; break;
    default: break;
    }
    label.SetByte(14, kind);
    label.SetByte(15, 1);
    return label;
}

uint32_t HrdBitRate(const SPL_H264::H264HrdParameters& hrd)
{
    // Widened before adding 1, because the largest 32-bit field value would otherwise wrap to 0.
    const uint64_t value = uint64_t{hrd.bit_rate_value_minus1[0]} + 1;
    // H.264 defines the rate as (value + 1) * 2^(6 + scale). A stored 781249 with scale 0 gives
    // 781250 * 64 = 50000000 bit/s.
    const uint32_t shift = 6 + hrd.bit_rate_scale;
    // value < 2^33; a shift that would carry it past 32 bits saturates.
    if (shift >= 32 || (value >> (32 - shift)) != 0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value << shift);
}

AvcBitRates AvcBitRatesFromHrd(uint32_t rate, uint32_t profileIndex)
{
    AvcBitRates r;
    // A rate this small leaves both fields at their initial values.
    if (rate < 1024)
        return r;
    if (profileIndex != kProfileP2AvcUltra) {
        r.maximum = rate;
        return r;
    }
    // Rounds to the nearest 10000 in 64 bits, as rates near the 32-bit limit round up past it and
    // are capped on the next line. 50003968 becomes 50000000, and the average, two thirds of that,
    // 33333333.
    const uint64_t rounded = (uint64_t{rate} + 5000) / 10000 * 10000;
    r.maximum = static_cast<uint32_t>(std::min<uint64_t>(rounded, 0xFFFFFFFFu));
    r.average = static_cast<uint32_t>(r.maximum / 1.5 + 0.5);
    return r;
}

uint32_t AvcIntraSonyMaximumBitRate(int32_t avcIntraClass, uint32_t editRateNum, uint32_t editRateDen)
{
    const uint64_t frameBytes = avcIntraClass == 101 ? 462848 : avcIntraClass == 300 ? 1250304 : 1999872;
    // A denominator above 1 marks rates such as 60000/1001, which count as their nominal whole
    // rate, here 60. For class 101 that gives 60 * 462848 * 8 = 222167040 bit/s.
    const uint64_t rate = editRateDen > 1 ? editRateNum / 1000 : editRateNum;
    return static_cast<uint32_t>(std::min<uint64_t>(rate * frameBytes * 8, 0xFFFFFFFFu));
}

namespace {

UL DvCoding(uint8_t b13, uint8_t b14)
{
    // Starts from zeros so that bytes outside the prefix and the two set below are defined.
    uint8_t bytes[16] = {};
    std::memcpy(bytes, L::kDVCodingPrefix, sizeof L::kDVCodingPrefix);
    bytes[13] = b13;
    bytes[14] = b14;
    return UL(bytes);
}

bool Is60HzSystem(uint32_t code)
{
    return code == 0x24 || code == 0x30 || code == 0x60;
}

bool Is50HzSystem(uint32_t code)
{
    return code == 0x25 || code == 0x50;
}

}  // namespace

bool DvCodingForContainer(const uint8_t* container, UL* coding)
{
    // A null or non-DV container is a plain false. coding is written only on success and may be
    // null when the caller just wants to know whether the mapping is listed.
    if (!container || std::memcmp(container, L::kECDVPrefix, sizeof L::kECDVPrefix) != 0)
        return false;
    struct Row {
        uint8_t mapping, b13, b14;
    };
    static constexpr Row kRows[] = {{0x01, 1, 1}, {0x02, 1, 2}, {0x40, 2, 1}, {0x41, 2, 2}, {0x50, 2, 3},
                                    {0x51, 2, 4}, {0x60, 2, 5}, {0x61, 2, 6}, {0x62, 2, 7}, {0x63, 2, 8}};
    for (const Row& row : kRows) {
        // Byte 14 of the container label is the mapping: 0x41 finds the row {2, 2}, which sets
        // bytes 13 and 14 of the coding label.
        if (row.mapping == container[14]) {
            if (coding)
                *coding = DvCoding(row.b13, row.b14);
            return true;
        }
    }
    return false;
}

bool DvP2Labels(uint32_t formatKind, uint32_t systemCode, UL* coding, UL* container)
{
    const bool is50 = Is50HzSystem(systemCode);
    const bool is60 = Is60HzSystem(systemCode);
    // SD and 1080-line systems know only 0x25 (50 Hz) and 0x24/0x30 (60 Hz);
    // the 720-line system also 0x50 and 0x60.
    const bool sd50 = systemCode == 0x25;
    const bool sd60 = systemCode == 0x24 || systemCode == 0x30;
    // 0 means no mapping, for an unknown format kind as well as a system code the kind does not
    // take; neither output is written then. Kind 2 with 0x25 gives 0x41, but kind 2 with 0x50
    // gives 0.
    uint8_t mapping = 0;
    switch (formatKind) {
    case 1: mapping = sd50 ? 0x02 : sd60 ? 0x01 : 0; break;
    case 2: mapping = sd50 ? 0x41 : sd60 ? 0x40 : 0; break;
    case 3: mapping = sd50 ? 0x51 : sd60 ? 0x50 : 0; break;
    case 4: mapping = is50 ? 0x63 : is60 ? 0x62 : 0; break;
    case 5: mapping = sd50 ? 0x61 : sd60 ? 0x60 : 0; break;
    default: break;
    }
    if (mapping == 0)
        return false;
    uint8_t ec[16] = {};
    std::memcpy(ec, L::kECDVPrefix, sizeof L::kECDVPrefix);
    ec[14] = mapping;
    ec[15] = 0x02;
    if (container)
        container->SetBytes(ec);
    // Every mapping assigned in the switch has a row in DvCodingForContainer. A new one needs a
    // row there too, or this returns false after the container has been written.
    return DvCodingForContainer(ec, coding);
}

uint32_t D10ContainerNumber(const uint8_t* container)
{
    if (!container || std::memcmp(container, L::kECD10Prefix, sizeof L::kECD10Prefix) != 0 ||
        container[15] != 0x01)
        return 0;
    // 0 doubles as "not a D-10 container", which works because the valid numbers start at 1.
    return container[14] >= 1 && container[14] <= 6 ? container[14] : 0;
}

UL D10Coding(uint32_t number)
{
    uint8_t bytes[16] = {};
    std::memcpy(bytes, L::kD10CodingPrefix, sizeof L::kD10CodingPrefix);
    bytes[15] = static_cast<uint8_t>(number);
    return UL(bytes);
}

bool Vc3Coding(uint32_t compressionId, UL* coding)
{
    // This list also keeps the byte arithmetic below in range: ids run from 1235 to 1274, so byte
    // 13 runs from 1 to 40.
    const bool known = compressionId == 1235 || compressionId == 1237 || compressionId == 1238 ||
                       (compressionId >= 1241 && compressionId <= 1244) ||
                       (compressionId >= 1250 && compressionId <= 1253) || compressionId == 1256 ||
                       (compressionId >= 1258 && compressionId <= 1260) ||
                       (compressionId >= 1270 && compressionId <= 1274);
    if (!known)
        return false;
    if (coding) {
        UL label(L::kVC3Base);
        // The last test covers everything from 1258 on; 1250 to 1253 stay with the older registry
        // version in byte 7.
        const bool newer = compressionId == 1244 || compressionId == 1256 || compressionId >= 1258;
        label.SetByte(7, newer ? 0x0D : 0x0A);
        label.SetByte(13, static_cast<uint8_t>(compressionId - 1234));
        *coding = label;
    }
    return true;
}

uint32_t J2kComponentCount(const SPL_J2K::J2kHdrSIZ& siz)
{
    // The smaller of the count the header states and the entries really held, so a loop over the
    // result stays inside components.
    return static_cast<uint32_t>(std::min<size_t>(siz.Csiz, siz.components.size()));
}

JpegXsProfileCoding GetJpegXsProfileCoding(uint16_t ppih)
{
    struct Row {
        uint16_t ppih;
        uint32_t depth, vertical, horizontal;
        uint8_t variant;
    };
    static constexpr Row kRows[] = {
        {0x1500, 10, 1, 2, 0x05}, {0x1A00, 12, 1, 1, 0x06}, {0x2500, 10, 1, 2, 0x07},
        {0x3540, 10, 1, 2, 0x02}, {0x3A40, 12, 1, 1, 0x03}, {0x3E40, 12, 1, 1, 0x04},
        {0x4A40, 12, 1, 1, 0x08}, {0x4E40, 12, 1, 1, 0x09},
    };
    JpegXsProfileCoding c;
    c.label.SetBytes(L::kJpegXSBase);
    // A Ppih without a row keeps variant 1 and the initial depth and subsampling of the result.
    // 0x3540 gives variant 2, depth 10 and horizontal subsampling 2, that is 4:2:2.
    uint8_t variant = 0x01;
    for (const Row& row : kRows) {
        if (row.ppih == ppih) {
            c.depth = row.depth;
            c.vertical = row.vertical;
            c.horizontal = row.horizontal;
            variant = row.variant;
            break;
        }
    }
    c.label.SetByte(14, variant);
    return c;
}

int JpegXsPixelLayout(const std::vector<uint8_t>& componentTable, uint8_t layout[16], uint32_t* maxRef)
{
    // The table holds two bytes per component, the first being the bit depth. Three components are
    // required because the depth below reads entries 0, 2 and 4.
    const size_t components = componentTable.size() / 2;
    if (components < 3)
        return MUX_E_NO_MEMORY;
    std::memset(layout, 0, 16);
    static constexpr uint8_t kCodes[4] = {'R', 'G', 'B', 'A'};
    // At most four components are used, which fills 8 of the 16 bytes; the rest stay zero and end
    // the layout. Three components of 10 bits give R 10 G 10 B 10.
    const size_t used = std::min<size_t>(components, 4);
    for (size_t i = 0; i < used; ++i) {
        layout[2 * i] = kCodes[i];
        layout[2 * i + 1] = componentTable[2 * i];
    }
    // The deepest of the first three components sets the reference level; a fourth is not counted.
    // 10 bits give 1023, and the cap at 16 limits the result to 65535 and keeps the shift valid.
    const uint32_t depth =
        std::min<uint32_t>(16, std::max({componentTable[0], componentTable[2], componentTable[4]}));
    if (maxRef)
        *maxRef = (uint32_t{1} << depth) - 1;
    return 0;
}

}  // namespace DescriptorValues
