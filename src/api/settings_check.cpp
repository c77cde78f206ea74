/*
 * Judges a muxer configuration in two stages: CheckMuxSettings tests the settings record by
 * itself, and CheckMediatypeSupport tests one stream against the multiplex type in that record.
 * The first goes from broad to narrow (profile, multiplex type, their pairing, operational
 * pattern, then single fields) and stops at the first refusal. The second branches on the
 * multiplex type and hands the stream's format block to a size or audio helper. Helpers report
 * through the error hook they receive, and their reason code is returned unchanged. Neither stage
 * calls the other, so the stream check cannot assume that the settings have passed.
 */
#include "api/settings_check.h"

#include <algorithm>
#include <span>

#include "api/media_size_tables.h"
#include "common/frame_rate.h"
#include "common/mux_stream_info.h"

namespace {

// Stream-info stream_flags bit: ANC or VBI elements have a fixed size.
constexpr uint32_t kFixedSizeDataFlag = 0x4;

// The array is taken by reference so that its length is deduced, and a list can gain values
// without a count to update.
template <size_t N>
bool OneOf(uint32_t value, const uint32_t (&set)[N])
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

// PairAllowed and the switch in CheckMediatypeSupport name these types again. A type added only
// here would still be refused by both.
constexpr uint32_t kMplexTypes[] = {28, 32, 99, 51, 50, 52, 100, 101, 102, 201, 202, 300, 53, 54, 250, 251};

// Two values that are valid alone can still be refused together: profile 3 with type 32 fails,
// since that profile takes only 100 to 102.
bool PairAllowed(uint32_t profile, uint32_t type)
{
    switch (profile) {
    case MXF_PROF_SONY_XDCAM: {
        // Types 53 and 54 also belong to profile 10. The profile decides which engine index they
        // get: 8 and 13 here, 12 and 15 there.
        constexpr uint32_t ok[] = {28, 32, 99, 50, 51, 52, 53, 54};
        return OneOf(type, ok);
    }
    case MXF_PROF_PANASONIC_P2: return type >= 100 && type <= 102;
    case MXF_PROF_DCI_2K: return type == MXF_MUX_TYPE_J2K_DCI_2K;
    case MXF_PROF_DCI_4K: return type == MXF_MUX_TYPE_J2K_DCI_4K;
    case MXF_PROF_DEFAULT: return type == MXF_MUX_TYPE_DEFAULT;
    case MXF_PROF_AS11_DPP: return type == MXF_MUX_TYPE_AS11_DPP_SD || type == MXF_MUX_TYPE_AS11_DPP_HD;
    case MXF_PROF_XAVC: return type == MXF_MUX_TYPE_XAVC_SXS || type == MXF_MUX_TYPE_XAVC_MEL;
    default: return false;
    }
}

// Operational pattern rule of step 4; true when the pattern is allowed.
bool PatternAllowed(void* ctx, qd_message_hook error, const mxf_m_settings& s)
{
    // A pattern of 0 passes for every profile. Apart from the default profile, which takes any
    // value, the one other accepted pattern is the one the profile index table gives for the pair.
    const uint32_t op = s.operation_pattern;
    const int value = static_cast<int>(op);
    switch (s.profile) {
    case MXF_PROF_SONY_XDCAM:
    case MXF_PROF_AS11_DPP:
        if (op == 0 || op == 2)
            return true;
        error(ctx, "Invalid operational pattern (%d) for this profile, must be (%d) or 0", value, 2);
        return false;
    case MXF_PROF_XAVC:
        if (op == 0 || op == 2)
            return true;
        error(ctx, "Invalid operational pattern (%d) for this profile and multiplexer type, must be (%d)",
              value, 2);
        return false;
    case MXF_PROF_DCI_2K:
    case MXF_PROF_DCI_4K:
        if (op == 0 || op == 1)
            return true;
        error(ctx, "Invalid operational pattern (%d) for this profile, must be (%d) or 0", value, 1);
        return false;
    case MXF_PROF_PANASONIC_P2: {
        // Type 102 requires pattern 3, while 100 and 101 require 1. Type 102 with pattern 1 is
        // therefore refused, and the message prints 1 and 3.
        const uint32_t want = s.mplex_type == MXF_MUX_TYPE_P2_AVC_ULTRA ? 3 : 1;
        if (op == 0 || op == want)
            return true;
        error(ctx, "Invalid operational pattern (%d) for this profile and mux type, must be (%d)", value,
              static_cast<int>(want));
        return false;
    }
    default: return true;  // DEFAULT: any pattern
    }
}

// This is only a cast, so the caller must have matched media_type to video first. A null pbFormat
// gives a null result.
const stream_video_format* VideoBlock(const qd_stream_format_t& f)
{
    return static_cast<const stream_video_format*>(f.pbFormat);
}

const stream_audio_format* AudioBlock(const qd_stream_format_t& f)
{
    return static_cast<const stream_audio_format*>(f.pbFormat);
}

// Frame-rate code of a video stream: the settings' code, else the code of
// the block's frame duration (single precision), else 0.
int32_t StreamFrameRateCode(const mxf_m_settings& s, const stream_video_format* v)
{
    // The settings' code wins even when the stream's own frame duration disagrees, so such a
    // mismatch goes unnoticed here.
    if (s.framerate != 0)
        return static_cast<int32_t>(s.framerate);
    // The duration counts units of 100 nanoseconds: 400000 gives 10000000 / 400000 = 25 frames per
    // second. The test for a positive value also keeps zero out of the division.
    if (v && v->frame_duration > 0)
        return LookupFrameRateByFps(10000000.0f / static_cast<float>(v->frame_duration), nullptr);
    return 0;
}

// Finds the size first and judges the rate second, so the reason code tells which of the two was
// wrong. v is read without a null test, so callers come here only when a format block is present.
int CheckSizeTable(void* ctx, qd_message_hook error, const mxf_m_settings& s, const stream_video_format* v,
                   std::span<const MediaSizeRow> rows, const char* dimension_message)
{
    // 1088 is 1080 rounded up to whole 16-line macroblocks, so 1920x1088 is compared as 1920x1080.
    // The size message below still prints the height as received.
    const uint32_t height = v->height == 1088 ? 1080 : v->height;
    for (const MediaSizeRow& row : rows) {
        if (row.height != height || row.width != v->width)
            continue;
        const int32_t code = StreamFrameRateCode(s, v);
        // Zero entries in a row's code list must be skipped: StreamFrameRateCode returns 0 for an
        // unknown rate, which would otherwise match such an entry and pass.
        for (uint8_t allowed : row.codes)
            if (allowed != 0 && static_cast<int32_t>(allowed) == code)
                return MXF_MEDIA_SUPPORTED;
        // The first row of the right size decides. A second row with the same dimensions would
        // never be reached, so all rates of a size have to stand in one row.
        error(ctx, "Incorrect frame rate (%d) for this profile", static_cast<int>(code));
        return MXF_MEDIA_BAD_FRAME_RATE;
    }
    error(ctx, dimension_message, static_cast<int>(v->width), static_cast<int>(v->height));
    return MXF_MEDIA_BAD_SIZE;
}

int CheckVariableAnc(void* ctx, qd_message_hook error, const mux_stream_info* stream)
{
    // Without stream info the element size is unknown and the stream passes. A clear flag means
    // variable size, so a zeroed stream_flags is refused.
    if (stream && (stream->stream_flags & kFixedSizeDataFlag) == 0) {
        error(ctx, "Variable size ANC elements not supported for this profile");
        return MXF_MEDIA_VARIABLE_ANC;
    }
    return MXF_MEDIA_SUPPORTED;
}

bool IsPcm382OrBwf(uint32_t m)
{
    return m == AES3_382M || m == BWF;
}

// Adds AES3_331M to the set of IsPcm382OrBwf. The IMX types accept it, while the other XDCAM types
// do not.
bool IsAnyPcm(uint32_t m)
{
    return m == AES3_382M || m == AES3_331M || m == BWF;
}

// The channel limit depends on the sample depth, so the depth is looked at first: eight channels
// pass at 16 bits but are refused at 24, where the limit is four.
int CheckImxAudio(void* ctx, qd_message_hook error, const stream_audio_format& a)
{
    const int ch = a.channels;
    if (a.bits_per_sample == 16) {
        if (ch <= 8)
            return MXF_MEDIA_SUPPORTED;
        error(ctx, "Incorrect channels number (%d) for XDCAM IMX profile. Must be <= 8", ch);
        return MXF_MEDIA_BAD_CHANNELS;
    }
    if (a.bits_per_sample == 24) {
        if (ch <= 4)
            return MXF_MEDIA_SUPPORTED;
        error(ctx, "Incorrect channels number (%d) for XDCAM IMX profile. Must be <= 4", ch);
        return MXF_MEDIA_BAD_CHANNELS;
    }
    error(ctx, "Incorrect bits per sample (%d) for XDCAM HD profile. Must be: 16, 24",
          static_cast<int>(a.bits_per_sample));
    return MXF_MEDIA_BAD_BITS;
}

int CheckHdAudio(void* ctx, qd_message_hook error, const stream_audio_format& a)
{
    const int ch = a.channels;
    // Only these exact counts pass, so 6 is refused although 8 is accepted. A stream that is wrong
    // in both channels and depth reports the channels.
    if (ch != 1 && ch != 2 && ch != 4 && ch != 8) {
        error(ctx, "Incorrect number of channels (%d) for XDCAM HD profile. Must be: 1, 2, 4, 8", ch);
        return MXF_MEDIA_BAD_CHANNELS;
    }
    if (a.bits_per_sample != 16 && a.bits_per_sample != 24) {
        error(ctx, "Incorrect bits per sample (%d) for XDCAM HD profile. Must be: 16, 24",
              static_cast<int>(a.bits_per_sample));
        return MXF_MEDIA_BAD_BITS;
    }
    return MXF_MEDIA_SUPPORTED;
}

// Narrower than CheckHdAudio: 2 or 8 channels and 24-bit samples pass there but are refused here.
int CheckDvAudio(void* ctx, qd_message_hook error, const stream_audio_format& a)
{
    const int ch = a.channels;
    if (ch != 1 && ch != 4) {
        error(ctx, "Incorrect channels number (%d) for XDCAM HD profile. Must be: 1, 4", ch);
        return MXF_MEDIA_BAD_CHANNELS;
    }
    if (a.bits_per_sample != 16) {
        error(ctx, "Incorrect bits per sample (%d) for XDCAM HD profile. Must be: 16",
              static_cast<int>(a.bits_per_sample));
        return MXF_MEDIA_BAD_BITS;
    }
    return MXF_MEDIA_SUPPORTED;
}

int CheckXavcAudio(void* ctx, qd_message_hook error, const stream_audio_format& a)
{
    const int ch = a.channels;
    // Counts between the usual ones pass as well: 3 channels are accepted here, though
    // CheckHdAudio refuses them.
    if (ch > 32) {
        error(ctx, "Incorrect number of (%d) for XAVC profile. Must be 32 or less", ch);
        return MXF_MEDIA_BAD_CHANNELS;
    }
    if (a.bits_per_sample != 16 && a.bits_per_sample != 24) {
        error(ctx, "Incorrect bits per sample (%d) for XAVC profile. Must be: 16, 24",
              static_cast<int>(a.bits_per_sample));
        return MXF_MEDIA_BAD_BITS;
    }
    return MXF_MEDIA_SUPPORTED;
}

int CheckDci2k(void* ctx, qd_message_hook error, const mxf_m_settings& s, const stream_video_format& v)
{
    // No size table is used: any even size within the limits passes, such as 1998x1080, while
    // 2048x1082 is too tall and 1999x1080 is odd.
    if (v.width > 2048 || v.height > 1080 || (v.width % 2) != 0 || (v.height % 2) != 0) {
        error(ctx, kDimensionMessage, static_cast<int>(v.width), static_cast<int>(v.height));
        return MXF_MEDIA_BAD_SIZE;
    }
    const int32_t code = StreamFrameRateCode(s, &v);
    constexpr uint32_t ok[] = {2, 3, 5, 6, 8, 9};
    // A negative code would turn into a very large unsigned number and match nothing, so the cast
    // cannot let one through.
    if (!OneOf(static_cast<uint32_t>(code), ok)) {
        error(ctx, "Incorrect frame rate (%d) for this profile", static_cast<int>(code));
        return MXF_MEDIA_BAD_FRAME_RATE;
    }
    return MXF_MEDIA_SUPPORTED;
}

int CheckDci4k(void* ctx, qd_message_hook error, const mxf_m_settings& s, const stream_video_format& v)
{
    // The ranges start just above 2048 and 1080, so a 2048x1080 picture matches neither and is
    // refused. One match is enough: 4096x1080 passes on its width, as both dimensions divide by
    // four.
    const bool wide = v.width >= 2049 && v.width <= 4096;
    const bool tall = v.height >= 1081 && v.height <= 2160;
    if ((!wide && !tall) || (v.width % 4) != 0 || (v.height % 4) != 0) {
        error(ctx, kDimensionMessage, static_cast<int>(v.width), static_cast<int>(v.height));
        return MXF_MEDIA_BAD_SIZE;
    }
    const int32_t code = StreamFrameRateCode(s, &v);
    if (code != 2 && code != 3 && code != 5) {
        error(ctx, "Incorrect frame rate (%d) for this profile", static_cast<int>(code));
        return MXF_MEDIA_BAD_FRAME_RATE;
    }
    return MXF_MEDIA_SUPPORTED;
}

}  // namespace

bool IsKnownMplexType(uint32_t mplex_type)
{
    return OneOf(mplex_type, kMplexTypes);
}

// Both hooks are called without a null test, so a caller must supply callable ones.
int CheckMuxSettings(void* ctx, qd_message_hook error, qd_message_hook warning, const mxf_m_settings* settings)
{
    // A null record is refused without a message; mxfMuxChkSettings prints its own before it would
    // get here.
    if (!settings)
        return 1;
    const mxf_m_settings& s = *settings;
    const int profile = static_cast<int>(s.profile);
    const int type = static_cast<int>(s.mplex_type);

    constexpr uint32_t families[] = {0, 3, 6, 7, 8, 9, 10};
    // PairAllowed would refuse an unknown profile too. Testing it first, and the multiplex type
    // next, lets the message name the single bad value instead of the combination.
    if (!OneOf(s.profile, families)) {
        error(ctx, "M426:Invalid format type (%d), must be %d or %d or %d or %d or %d", profile, 0, 3, 6, 7, 8);
        return 1;
    }
    if (!IsKnownMplexType(s.mplex_type)) {
        error(ctx,
              "M433:Invalid multiplex type (%d), must be %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d",
              type, 28, 32, 99, 51, 50, 52, 100, 101, 102, 201, 202, 300, 53, 54);
        return 1;
    }
    if (!PairAllowed(s.profile, s.mplex_type)) {
        error(ctx, "M426:Invalid combination of profile (%d) and mplex_type %d", profile, type);
        return 1;
    }
    if (!PatternAllowed(ctx, error, s))
        return 1;
    // Product info is optional: a null pointer or a size of 0 passes. Any other size must be
    // exactly 100.
    if (s.product_info && s.product_info->product_info_size != 0 && s.product_info->product_info_size != 100) {
        error(ctx, "Incorrect parameter size in mxf_product_info structure");
        return 1;
    }
    // Codes 0 to 9 pass this step. Outside the two DCI profiles 0 stays legal, and
    // StreamFrameRateCode then works from the stream's frame duration.
    if (s.framerate >= 10) {
        error(ctx, "Incorrect frame rate parameter");
        return 1;
    }
    if (s.profile == MXF_PROF_DCI_2K) {
        constexpr uint32_t ok[] = {2, 3, 5, 6, 8, 9};
        // 0 is not in the list, so DCI settings must name their rate, even though CheckDci2k could
        // derive one from the stream.
        if (!OneOf(s.framerate, ok)) {
            error(ctx,
                  "Incorrect frame rate parameter for DCI 2K profile, must be (%d),(%d),(%d),(%d),(%d) or (%d)",
                  2, 3, 5, 9, 6, 8);
            return 1;
        }
    } else if (s.profile == MXF_PROF_DCI_4K) {
        if (s.framerate != 2 && s.framerate != 3 && s.framerate != 5) {
            error(ctx, "Incorrect frame rate parameter for DCI 4K profile, must be (%d), (%d) or (%d)", 2, 3, 5);
            return 1;
        }
    }
    if (s.mplex_type == MXF_MUX_TYPE_XDCAM_SXS_HD && s.user_duration == 0) {
        error(ctx, "User duration parameter must be set for XDCAM SxS multiplex types");
        return 1;
    }
    // The check goes on after this warning, so the partition rule below can still refuse the same
    // settings.
    if (s.mplex_type == MXF_MUX_TYPE_XAVC_SXS && s.user_duration == 0)
        warning(ctx, "User duration parameter should be set for XAVC multiplex type");
    // The pattern must be given as 2 here. PatternAllowed accepts 0, but 0 is refused once either
    // partition field is set: a partition_limit of 10 with pattern 0 fails, and with pattern 2 it
    // passes.
    if ((s.disable_segmentation != 0 || s.partition_limit != 0) && s.operation_pattern != 2) {
        error(ctx, "Disable partitioning and setting custom partition duration avaialbe only  for operation "
                   "pattern 1a");
        return 1;
    }
    return 0;
}

int CheckMediatypeSupport(void* ctx, qd_message_hook error, const mxf_m_settings* settings,
                          const mux_stream_info* stream, const qd_stream_format_t* format, bool full)
{
    // Null arguments and unknown types are answered with the code alone, without a call to the
    // hook.
    if (!settings || !format)
        return MXF_MEDIA_NOT_SUPPORTED;
    const mxf_m_settings& s = *settings;
    const qd_stream_format_t& f = *format;
    if (s.mplex_type > MXF_MUX_TYPE_DEFAULT || !IsKnownMplexType(s.mplex_type))
        return MXF_MEDIA_NOT_SUPPORTED;

    const uint32_t media = f.media_type;
    // A rule marked full reads the format block only with the full check.
    const bool judge = full && f.pbFormat != nullptr;
    // Both pointers view the same bytes. Only the one that fits the media type may be followed,
    // and only when the block is known to be present.
    const stream_video_format* v = VideoBlock(f);
    const stream_audio_format* a = AudioBlock(f);

    switch (s.mplex_type) {
    case MXF_MUX_TYPE_XDCAM_IMX:
    case MXF_MUX_TYPE_XDCAM_SXS_IMX:
        // With judge false the media type alone decides, so a missing format block does not count
        // as a fault.
        if (media == MPEG2V)
            return judge ? CheckSizeTable(ctx, error, s, v, kImxSizes, kDimensionMessage) : 0;
        if (IsAnyPcm(media))
            return judge ? CheckImxAudio(ctx, error, *a) : 0;
        return MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_XDCAM_HD:
    case MXF_MUX_TYPE_XDCAM_SXS_HD:
        if (media == MPEG2V)
            return judge ? CheckSizeTable(ctx, error, s, v, kXdcamHdSizes, kDimensionMessage) : 0;
        if (IsPcm382OrBwf(media))
            return judge ? CheckHdAudio(ctx, error, *a) : 0;
        // Not tied to judge: the flag comes from the stream info and not from the format block, so
        // the rule also holds when full is clear.
        if (media == ANC_Data)
            return CheckVariableAnc(ctx, error, stream);
        return MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_XDCAM_DV:
    case MXF_MUX_TYPE_XDCAM_SXS_DV:
        if (media == DV)
            return judge ? CheckSizeTable(ctx, error, s, v, kDvSizes, kDimensionMessage) : 0;
        if (IsPcm382OrBwf(media))
            return judge ? CheckDvAudio(ctx, error, *a) : 0;
        if (media == ANC_Data)
            return CheckVariableAnc(ctx, error, stream);
        return MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_XAVC_SXS:
    case MXF_MUX_TYPE_XAVC_MEL:
        if (media == H264)
            return judge ? CheckSizeTable(ctx, error, s, v, kXavcSizes, kXavcDimensionMessage) : 0;
        if (IsPcm382OrBwf(media))
            return judge ? CheckXavcAudio(ctx, error, *a) : 0;
        if (media == ANC_Data)
            return CheckVariableAnc(ctx, error, stream);
        return MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_P2_DVCPRO:
        // Only the DV format number is judged, not size or rate: 1 to 5 pass, 0 and 6 do not. This
        // refusal returns its code without a message.
        if (media == DV)
            return judge && (v->dv_format < 1 || v->dv_format > 5) ? MXF_MEDIA_BAD_DV_FORMAT : 0;
        return IsPcm382OrBwf(media) ? 0 : MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_P2_AVCI:
        if (media == H264)
            return judge ? CheckSizeTable(ctx, error, s, v, kAvcIntraSizes, kDimensionMessage) : 0;
        return IsPcm382OrBwf(media) ? 0 : MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_P2_AVC_ULTRA:
        // H.264 passes without a look at size or rate even when full is set, unlike in the P2_AVCI
        // case above.
        if (media == H264 || IsPcm382OrBwf(media))
            return 0;
        if (media == ANC_Data)
            return CheckVariableAnc(ctx, error, stream);
        return MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_J2K_DCI_2K:
        if (media == J2K)
            return judge ? CheckDci2k(ctx, error, s, *v) : 0;
        return IsPcm382OrBwf(media) ? 0 : MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_J2K_DCI_4K:
        if (media == J2K)
            return judge ? CheckDci4k(ctx, error, s, *v) : 0;
        return IsPcm382OrBwf(media) ? 0 : MXF_MEDIA_NOT_SUPPORTED;
    case MXF_MUX_TYPE_AS11_DPP_SD:
        // AES3_382M is missing on purpose of the rule: this type takes 331M or BWF audio, while
        // the HD case below takes 382M or BWF.
        if (media == MPEG2V || media == AES3_331M || media == BWF)
            return 0;
        error(ctx, "Incorrect input media for AS11UKDPP SD. Accepted MPEG2 video and AES3 331m pcm audio");
        return MXF_MEDIA_BAD_CHANNELS;
    case MXF_MUX_TYPE_AS11_DPP_HD:
        if (media == H264 || IsPcm382OrBwf(media))
            return 0;
        error(ctx, "Incorrect input media for AS11UKDPP HD. Accepted AVC video and AES3 382m pcm audio");
        return MXF_MEDIA_BAD_CHANNELS;
    case MXF_MUX_TYPE_DEFAULT: {
        constexpr uint32_t plain[] = {MPEG2V, H264, DV, AES3_382M, AES3_331M, BWF, VBI_Data, ANC_Data};
        if (OneOf(media, plain))
            return 0;
        if (media == J2K || media == VC3 || media == JPEGXS) {
            // These media types need a rate from one of two places: the settings or the block's
            // frame duration. With both 0 the stream is refused, even when full is clear. Without
            // a format block nothing can be said yet, and the stream passes.
            if (f.pbFormat && s.framerate == 0 && StreamFrameRateCode(s, v) == 0) {
                error(ctx, "A frame rate must be specified for this video type (%d)", static_cast<int>(media));
                return MXF_MEDIA_BAD_FRAME_RATE;
            }
            return 0;
        }
        return MXF_MEDIA_NOT_SUPPORTED;
    }
    default: return MXF_MEDIA_NOT_SUPPORTED;
    }
}
