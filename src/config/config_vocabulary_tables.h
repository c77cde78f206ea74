// The words a configuration text may use for profiles, frame rates,
// operational patterns, multiplex types, container types, colour standards
// and media types, with the numbers of the public enumerations they stand
// for. Names compare exactly (case-sensitive).
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

namespace qd_config {

struct ConfigName {
    const char* name;
    int32_t value;
};

// Profile families. The XAVC family has no name: hosts reach it through the
// presets.
inline constexpr ConfigName kProfileNames[] = {
    {"SONY_XDCAM", MXF_PROF_SONY_XDCAM}, {"PANASONIC_P2", MXF_PROF_PANASONIC_P2},
    {"DCI_2K", MXF_PROF_DCI_2K},         {"DCI_4K", MXF_PROF_DCI_4K},
    {"DEFAULT", MXF_PROF_DEFAULT},       {"AS11_DPP", MXF_PROF_AS11_DPP},
};

// The names of the entries below are the enumerators' own spellings.
#define QD_CONFIG_NAME(e) {#e, e}

inline constexpr ConfigName kFrameRateNames[] = {
    QD_CONFIG_NAME(FRAMERATE23), QD_CONFIG_NAME(FRAMERATE24), QD_CONFIG_NAME(FRAMERATE25),
    QD_CONFIG_NAME(FRAMERATE29), QD_CONFIG_NAME(FRAMERATE30), QD_CONFIG_NAME(FRAMERATE50),
    QD_CONFIG_NAME(FRAMERATE59), QD_CONFIG_NAME(FRAMERATE60), QD_CONFIG_NAME(FRAMERATE48),
};

inline constexpr ConfigName kOperationalPatternNames[] = {
    QD_CONFIG_NAME(OPERATIONAL_PATTERN_OPATOM),
    QD_CONFIG_NAME(OPERATIONAL_PATTERN_OP1A),
    QD_CONFIG_NAME(OPERATIONAL_PATTERN_OP1B),
};

inline constexpr ConfigName kMultiplexTypeNames[] = {
    {"XDCAM_HD", MXF_MUX_TYPE_XDCAM_HD},
    {"XDCAM_IMX", MXF_MUX_TYPE_XDCAM_IMX},
    {"XDCAM_DV", MXF_MUX_TYPE_XDCAM_DV},
    {"XDCAM_SXS_HD", MXF_MUX_TYPE_XDCAM_SXS_HD},
    {"XDCAM_SXS_IMX", MXF_MUX_TYPE_XDCAM_SXS_IMX},
    {"XDCAM_SXS_DV", MXF_MUX_TYPE_XDCAM_SXS_DV},
    {"XAVC_SXS", MXF_MUX_TYPE_XAVC_SXS},
    {"XAVC_MEL", MXF_MUX_TYPE_XAVC_MEL},
    {"P2_DVCPRO", MXF_MUX_TYPE_P2_DVCPRO},
    {"P2_AVCI", MXF_MUX_TYPE_P2_AVCI},
    {"P2_AVC_ULTRA", MXF_MUX_TYPE_P2_AVC_ULTRA},
    {"J2K_DCI_2K", MXF_MUX_TYPE_J2K_DCI_2K},
    {"J2K_DCI_4K", MXF_MUX_TYPE_J2K_DCI_4K},
    {"AS11_DPP_SD", MXF_MUX_TYPE_AS11_DPP_SD},
    {"AS11_DPP_HD", MXF_MUX_TYPE_AS11_DPP_HD},
    {"TYPE_DEFAULT", MXF_MUX_TYPE_DEFAULT},
};

// Major (container) types of qd_stream_format_t.major_type.
inline constexpr ConfigName kMajorTypeNames[] = {
    {"Elementary", 0},   {"PES", 1}, {"PVA", 2}, {"MPEG1System", 3}, {"MPEG2Program", 4},
    {"MPEG2Transport", 5}, {"MXF", 6}, {"MP4", 7}, {"ASF", 10},
};

// Colour standards. A number packs the transfer characteristics, colour
// primaries and matrix coefficients codes (see SplitColourStandard); from
// 999 on the transfer code takes two digits.
inline constexpr ConfigName kColourStandardNames[] = {
    {"BT.709", 111},  {"BT.601_565", 565},    {"BT.601_625", 666},   {"SMPTE240", 777},
    {"BT.2020", 1499}, {"BT.2100_PQ10", 1699}, {"BT.2100_HLG", 1899},
};

// Every media type of the public enumeration, the range bounds included.
inline constexpr ConfigName kMediaTypeNames[] = {
    QD_CONFIG_NAME(Unknown),          QD_CONFIG_NAME(MinVideoType),     QD_CONFIG_NAME(MPEG1V),
    QD_CONFIG_NAME(MPEG2V),           QD_CONFIG_NAME(MPEG4V),           QD_CONFIG_NAME(H263),
    QD_CONFIG_NAME(H264),             QD_CONFIG_NAME(MVCSub),           QD_CONFIG_NAME(MVCMux),
    QD_CONFIG_NAME(HEVC),             QD_CONFIG_NAME(ProRes),           QD_CONFIG_NAME(VC1),
    QD_CONFIG_NAME(DV),               QD_CONFIG_NAME(J2K),              QD_CONFIG_NAME(MotionJPEG),
    QD_CONFIG_NAME(VC3),              QD_CONFIG_NAME(DIV3),             QD_CONFIG_NAME(DIV4),
    QD_CONFIG_NAME(MPEG4V3),          QD_CONFIG_NAME(AV1),              QD_CONFIG_NAME(VVC),
    QD_CONFIG_NAME(JPEGXS_JXES),      QD_CONFIG_NAME(JPEGXS),           QD_CONFIG_NAME(EVC),
    QD_CONFIG_NAME(LCEVC),            QD_CONFIG_NAME(MaxVideoType),     QD_CONFIG_NAME(MinAudioType),
    QD_CONFIG_NAME(MPEG1A),           QD_CONFIG_NAME(MPEG2A),           QD_CONFIG_NAME(AES3_337M_MPEG1A),
    QD_CONFIG_NAME(AES3_337M_MPEG2A), QD_CONFIG_NAME(AAC_Generic),      QD_CONFIG_NAME(AAC_RAW),
    QD_CONFIG_NAME(AAC_LATM),         QD_CONFIG_NAME(AAC_ADTS),         QD_CONFIG_NAME(AC3),
    QD_CONFIG_NAME(AC3_DDPlus),       QD_CONFIG_NAME(AES3_337M_AC3),    QD_CONFIG_NAME(AES3_337M_DDPlus),
    QD_CONFIG_NAME(AES3_337M_DOLBYE), QD_CONFIG_NAME(AMR),              QD_CONFIG_NAME(WMA),
    QD_CONFIG_NAME(WMAPro),           QD_CONFIG_NAME(WMALossless),      QD_CONFIG_NAME(SDDS),
    QD_CONFIG_NAME(DTS),              QD_CONFIG_NAME(MPEGH),            QD_CONFIG_NAME(MaxAudioType),
    QD_CONFIG_NAME(MinPCMType),       QD_CONFIG_NAME(PCM),              QD_CONFIG_NAME(DVD_LPCM),
    QD_CONFIG_NAME(HDMV_LPCM),        QD_CONFIG_NAME(AES3_302M),        QD_CONFIG_NAME(AES3_382M),
    QD_CONFIG_NAME(AES3_331M),        QD_CONFIG_NAME(BWF),              QD_CONFIG_NAME(TWOS_LPCM),
    QD_CONFIG_NAME(QT_PCM),           QD_CONFIG_NAME(Intel_ADPCM),      QD_CONFIG_NAME(MS_ADPCM),
    QD_CONFIG_NAME(AIFF),             QD_CONFIG_NAME(ALAW),             QD_CONFIG_NAME(ULAW),
    QD_CONFIG_NAME(MaxPCMType),       QD_CONFIG_NAME(MinPrivateType),   QD_CONFIG_NAME(DVB_Teletext),
    QD_CONFIG_NAME(PrivateBinary),    QD_CONFIG_NAME(DVD_Subtitles),    QD_CONFIG_NAME(UTF8_Subtitles),
    QD_CONFIG_NAME(DVB_Subtitles),    QD_CONFIG_NAME(CFF_ImgSubtitles), QD_CONFIG_NAME(CFF_TxtSubtitles),
    QD_CONFIG_NAME(WebVTT_Subtitles), QD_CONFIG_NAME(VBI_Data),         QD_CONFIG_NAME(ANC_Data),
    QD_CONFIG_NAME(DVB_VBI_Data),     QD_CONFIG_NAME(SCTE35_Data),      QD_CONFIG_NAME(AES3_337M_DATA),
    QD_CONFIG_NAME(MaxPrivateType),
};

#undef QD_CONFIG_NAME

}  // namespace qd_config
