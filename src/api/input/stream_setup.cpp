/*
 * Turns an input's declared format and its detected properties into the stream description that
 * the muxer takes. DeclareStreamFormat copies and checks the host's format; the set-up function
 * for the kind of stream then completes input->stream_info from an init_struct, and
 * RegisterInputStream passes it on. The instance's settings are shared by all inputs, and a video
 * set-up writes its frame rate and profile index back into them. DeclareStreamFormat and
 * RegisterInputStream set the sticky error when they fail, while the set-up functions only return
 * kStreamSetupFailed.
 */
#include "api/input/stream_setup.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/settings_check.h"
#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/frame_rate.h"
#include "common/media_type.h"
#include "common/profile_index.h"
#include "common/rational.h"
#include "common/shared_field.h"
#include "engine/imuxer.h"
#include "engine/muxer.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/h264/h264_aspect.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"
#include "spl/vc3/vc3_stream_descriptor.h"
#include "spl/ves/ves_aspect.h"
#include "spl/ves/ves_stream_detector.h"

namespace {

// Bits of mux_stream_info::stream_flags.
constexpr uint32_t kStreamFlagFieldBased = 0x1;
// Has an effect only together with kStreamFlagFieldBased, see CommonStreamFlags.
constexpr uint32_t kStreamFlagFieldBased2 = 0x2;
// Selects essence types 41 and 51 instead of 40 and 50 for ANC and VBI, and makes the detected
// element size the frame size.
constexpr uint32_t kStreamFlagFixedSizeData = 0x4;
// Set for declared audio of two or more channels when the engine settings ask for split audio.
constexpr uint32_t kStreamFlagSplitAudio = 0x80;
constexpr uint32_t kStreamFlagContainerConstraint = 0x200;

// The AVC-Intra frame sizes that the settings' class choices stand for.
constexpr uint32_t kAvcIntraClass101FrameSize = 462848;
// Like the other two sizes, this is without the 5632 or 9728 bytes that SetupAvcStreamInfo adds at
// its end.
constexpr uint32_t kAvcIntraClass300FrameSize = 1250304;
constexpr uint32_t kAvcIntraClass480FrameSize = 1999872;

qd_callbacks_t& Hooks(mux_input* input)
{
    return input->owner->callbacks;
}

// Stores the ratio in lowest terms: 1920 by 1080 has the common divisor 120 and becomes 16:9. A
// zero on either side clears the pair to 0:0.
void ReduceAspect(mux_stream_info& info, uint64_t num, uint64_t den)
{
    if (num == 0 || den == 0) {
        info.aspect_num = 0;
        info.aspect_den = 0;
        return;
    }
    const uint64_t g = std::gcd(num, den);
    info.aspect_num = static_cast<uint16_t>(num / g);
    info.aspect_den = static_cast<uint16_t>(den / g);
}

// Aspect pairs of the parsing library: numerator in the low, denominator in
// the high 32 bits.
void AspectFromPair(mux_stream_info& info, uint64_t pair)
{
    // For example 0x0000000900000010 gives 16:9.
    ReduceAspect(info, pair & 0xFFFFFFFFu, pair >> 32);
}

// Bits are only added, so those set when the format was declared stay. The second field bit alone
// passes nothing on.
void CommonStreamFlags(mux_input* input)
{
    mux_stream_info& info = input->stream_info;
    if (input->owner->engine_settings.container_constraint)
        info.stream_flags |= kStreamFlagContainerConstraint;
    if (input->stream_flags & kStreamFlagFieldBased) {
        info.stream_flags |= kStreamFlagFieldBased;
        if (input->stream_flags & kStreamFlagFieldBased2)
            info.stream_flags |= kStreamFlagFieldBased2;
    }
}

// The media-type check of the settings with the input's declared format
// block and the given media type. 0 accepted; other values as the check
// gives them (it has printed its own messages).
int CheckMedia(mux_input* input, uint32_t media_type)
{
    // The check gets a copy, so a detected media type can be tried without changing what the input
    // declared.
    qd_stream_format_t format = input->format;
    format.media_type = media_type;
    mux_instance* inst = input->owner;
    return CheckMediatypeSupport(inst->callbacks.context, inst->callbacks.error_hook, &inst->settings,
                                 &input->stream_info, &format, true);
}

// Indexed by the enum below, so both must keep the same order. Each text takes the stream index
// first and the media type second.
const char* const kUnsupportedForProfile[] = {
    "MXF Error: Stream %d, Unsupported video input mediatype (%d) for this multiplex type.",
    "MXF Error: Stream %d, Unsupported audio input mediatype (%d) for this multiplex type.",
    "MXF Error: Stream %d, Unsupported input mediatype (%d) for this multiplex type.",
};

enum { kVideoText, kAudioText, kDataText };

// Only prints; the sticky error and the return value are left to the caller.
void ReportUnsupported(mux_input* input, int text, uint32_t media_type)
{
    Hooks(input).error_hook(Hooks(input).context, kUnsupportedForProfile[text], static_cast<int>(input->index),
                            static_cast<int>(media_type));
}

// Edit rate of a PCM stream by its frame-rate code.
Rational AudioEditRate(uint32_t code)
{
    // Fractions keep the 1001 rates exact: code 4 is 30000/1001, about 29.97. A code outside 1 to
    // 8, zero included, gives 48/1.
    switch (code) {
    case 1: return {24000, 1001};
    case 2: return {24, 1};
    case 3: return {25, 1};
    case 4: return {30000, 1001};
    case 5: return {30, 1};
    case 6: return {50, 1};
    case 7: return {60000, 1001};
    case 8: return {60, 1};
    default: return {48, 1};
    }
}

bool IsDataMediaType(uint32_t type)
{
    return type == VBI_Data || type == ANC_Data;
}

// Starts from plain MPEG-2 and narrows to D-10 only when every condition holds. Without a VES
// detector the type stays MPEG-2 and the aspect stays the one that SetupVideoStreamInfo took from
// width and height.
void SetupMpeg2StreamInfo(mux_input* input, const init_struct& r)
{
    mux_stream_info& info = input->stream_info;
    const auto* ves = dynamic_cast<const SPL_VES::VESStreamDetector*>(r.detector);
    info.essence_type = kEssenceMpeg2;
    if (ves != nullptr) {
        // D-10: intra-only 4:2:2 profile at main level with the fixed
        // picture coding of the format, at 25 or 29.97 frames per second.
        const auto& pce = ves->picture_coding_ext;
        // Durations are in units of 100 ns: 333667 x 9 / 1000 gives 3003 and 400000 x 9 / 1000
        // gives 3600, the picture periods on a 90 kHz clock.
        const int64_t period90k = r.frame_duration * 9 / 1000;
        const bool rate_ok =
            (info.frame_rate_code == 4 && period90k == 3003) || (info.frame_rate_code == 3 && period90k == 3600);
        const bool picture_ok = pce.intra_dc_precision == 2 && pce.top_field_first == 1 &&
                                pce.frame_pred_frame_dct == 0 && pce.q_scale_type == 1 &&
                                pce.intra_vlc_format == 1 && pce.alternate_scan == 0 &&
                                pce.repeat_first_field == 0 && pce.progressive_frame == 0;
        // A GOP setting of 2 or more asks for more than intra pictures, which rules D-10 out.
        if (r.profile == 6 && r.level == 2 && rate_ok && picture_ok && input->owner->settings.gop < 2)
            info.essence_type = kEssenceD10;
        AspectFromPair(info, SPL_VES::ComputeDisplayAspectRatio(ves->seq_hdr, ves->seq_ext));
    }
    info.frame_period = static_cast<double>(r.frame_duration);
}

// Recognises AVC-Intra by the sequence parameters alone: no reference frames, only constraint flag
// 3 set among flags 0 to 3, 10-bit samples (8 + 2), and a listed combination of profile, level,
// chroma format and picture size. One mismatch leaves the stream ordinary H.264.
bool MatchesAvcIntra(const SPL_H264::H264HdrSeqParSet& s)
{
    if (s.max_num_ref_frames != 0 || s.constraint_set0_flag || s.constraint_set1_flag || s.constraint_set2_flag ||
        !s.constraint_set3_flag || s.log2_max_frame_num_minus4 != 0 || s.pic_order_cnt_type != 0 ||
        s.bit_depth_luma_minus8 != 2 || s.bit_depth_chroma_minus8 != 2)
        return false;
    // Both sizes count 16-sample units less one: 79 and 44 mean 1280 by 720, 119 and 67 mean 1920
    // by 1088. A height of 33 is the field-capable form, where each unit covers two macroblock
    // rows: 34 x 2 x 16 is 1088 again.
    const uint32_t w = s.pic_width_in_mbs_minus1;
    const uint32_t h = s.pic_height_in_map_units_minus1;
    if (s.profile_idc == 122 && (s.level_idc == 41 || s.level_idc == 42 || s.level_idc == 50) &&
        s.chroma_format_idc == 2)
        return (w == 79 && h == 44) || (w == 119 && h == 33) || (w == 119 && h == 67);
    // The 4:2:0 list has narrower coded pictures: 59 means a width of 960 and 89 one of 1440.
    if (s.profile_idc == 110 && (s.level_idc == 32 || s.level_idc == 40 || s.level_idc == 42) &&
        s.chroma_format_idc == 1)
        return (w == 59 && h == 44) || (w == 89 && h == 33) || (w == 89 && h == 67);
    return false;
}

// Settles the essence type first, then picture size and class, and last writes the profile index
// back for RegisterInputStream to send. The local p carries each change on to the tests after it,
// so the order of the blocks matters.
void SetupAvcStreamInfo(mux_input* input, const init_struct& r)
{
    mux_instance* inst = input->owner;
    mux_stream_info& info = input->stream_info;
    // The engine settings are packed: work on a copy of the profile index.
    uint32_t p = inst->engine_settings.profile_index;
    const auto* desc = dynamic_cast<const SPL_H264::H264StreamDescriptor*>(r.detector);
    const SPL_H264::H264HdrSeqParSet* sps = desc != nullptr ? &desc->sps : nullptr;

    info.essence_type = kEssenceH264;
    // Long-GOP XAVC: the profile becomes its long-GOP form.
    if ((p == kProfileXavcSxs || p == kProfileXavcMel) && sps != nullptr && sps->max_num_ref_frames > 0) {
        // The new value no longer matches the intra profiles tested below, and MatchesAvcIntra
        // refuses streams with reference frames, so the type stays kEssenceH264. Without a
        // sequence parameter set the profile is left in its intra form.
        p = p == kProfileXavcMel ? kProfileXavcMelLongGop : kProfileXavcSxsLongGop;
        info.secondary_code = p;
    }
    if (p == kProfileP2AvcUltra) {
        if (sps != nullptr && sps->max_num_ref_frames == 0)
            info.essence_type = kEssenceAvcIntra;
    } else if (p == kProfileXavcSxs || p == kProfileXavcMel || p == kProfileP2AvcIntra) {
        info.essence_type = kEssenceAvcIntra;
    } else if (sps != nullptr && MatchesAvcIntra(*sps)) {
        info.essence_type = kEssenceAvcIntra;
    }

    if (info.essence_type == kEssenceAvcIntra && p != kProfileP2AvcUltra) {
        if (info.width <= 1920) {
            if (p == kProfileXavcSxs) {
                p = kProfileXavcHdIntra;
                info.secondary_code = kProfileXavcHdIntra;
            }
            // The size estimate is one picture's share of the signalled byte
            // rate: compared with the per-picture sizes of the classes, the
            // rate per second itself would always give the largest class.
            uint64_t estimate = 0;
            if (r.byte_rate_valid && info.frame_rate_num != 0) {
                const uint64_t num = info.frame_rate_num;
                const uint64_t den = info.frame_rate_den;
                // This is byte rate x den / num, split into quotient and remainder to keep the
                // products small. 12,500,000 bytes per second at 25/1 give 500,000 bytes per
                // picture.
                estimate = r.byte_rate / num * den + r.byte_rate % num * den / num;
            }
            // With that estimate at a width of 1920, 9728 bytes come off, the remaining 490,272
            // fit into 559,104, and the class is 100.
            info.frame_size = AvcIntraFrameSize(info.width, info.frame_rate_den, estimate);
            // Must be looked up before the addition further down, because only the bare sizes are
            // in the table. A class of 0 makes AllInputsSetUp keep waiting for this input.
            info.avc_intra_class = AvcIntraClassFromSize(info.frame_size);
        } else if (p == kProfileXavcSxs || p == kProfileXavcMel) {
            info.essence_type = kEssenceAvcIntraUhd;
            if (p == kProfileXavcSxs && inst->engine_settings.xavc_multi_essence)
                p = kProfileXavc4kMultiEssence;
            else
                p = p == kProfileXavcSxs ? kProfileXavc4kIntra : kProfileXavcMel4kIntra;
            info.secondary_code = p;
            switch (inst->engine_settings.avci_class) {
            case 101: info.frame_size = kAvcIntraClass101FrameSize; info.avc_intra_class = 101; break;
            case 300: info.frame_size = kAvcIntraClass300FrameSize; info.avc_intra_class = 300; break;
            case 480: info.frame_size = kAvcIntraClass480FrameSize; info.avc_intra_class = 480; break;
            default: info.avc_intra_class = 0; break;
            }
            // Reached with class 0 when the setting is none of the three values above; the size
            // then follows from the width alone and the class becomes 1.
            if (info.avc_intra_class < 2) {
                info.frame_size = AvcIntraDefaultFrameSize(info.width);
                info.avc_intra_class = 1;
            }
        }
    }
    if (p == kProfileP2AvcUltra) {
        info.essence_type = kEssenceAvcIntraUhd;
        info.avc_intra_class = 1000;
    }
    // Puts back what AvcIntraFrameSize took off its estimate, 5120 + 512 or 9216 + 512: 559,104
    // becomes 568,832 at 1080 lines. A size of 0 stays 0, so an unknown size can still be told
    // apart.
    if (info.frame_size != 0)
        info.frame_size += info.height == 720 ? 5632 : 9728;
    inst->engine_settings.profile_index = p;
    if (sps != nullptr)
        AspectFromPair(info, SPL_H264::ComputeDisplayAspectRatio(*sps, false));
    info.frame_period = static_cast<double>(r.frame_duration);
}

// The frame size is the detected element size. A complete rate from the DV descriptor replaces the
// edit rate and the floating-point frame rate, while frame_rate_num and frame_rate_den keep the
// values of the frame-rate code.
void SetupDvStreamInfo(mux_input* input, const init_struct& r)
{
    mux_stream_info& info = input->stream_info;
    info.essence_type = kEssenceDv;
    info.secondary_code = r.dv_type_code;
    info.dv_header_value = r.dv_header_value;
    info.frame_size = r.element_size;
    info.frame_period = static_cast<double>(r.frame_duration);
    if (const auto* dv = dynamic_cast<const SPL_DV::DVStreamDescriptor*>(r.detector)) {
        if (dv->video.rate_num != 0 && dv->video.rate_den != 0) {
            info.edit_rate_num = dv->video.rate_num;
            info.edit_rate_den = dv->video.rate_den;
            info.frame_rate = static_cast<double>(dv->video.rate_num) / dv->video.rate_den;
        }
    }
    ReduceAspect(info, r.dar_num, r.dar_den);
}

// Picture size, frame size and aspect come from the parsed header. Without a VC-3 descriptor only
// the type and the compression id are set, and the values filled in by SetupVideoStreamInfo stand.
void SetupVc3StreamInfo(mux_input* input, const init_struct& r)
{
    mux_stream_info& info = input->stream_info;
    info.essence_type = kEssenceVc3;
    info.compression_id = r.compression_id;
    info.secondary_code = r.compression_id;
    const auto* vc3 = dynamic_cast<const SPL_VC3::VC3StreamDescriptor*>(r.detector);
    if (vc3 == nullptr)
        return;
    const SPL_VC3::VC3Hdr& h = vc3->GetHeader();
    info.width = SPL_VC3::GetFrameWidth(h);
    info.height = SPL_VC3::GetFrameHeight(h);
    // For ids from 1270 on, the frame size is left as it was.
    if (h.compression_id < 1270) {
        const bool interlaced = (h.interlace_code & 0x2) != 0;
        // The 644 bytes are added for each coded picture, and an interlaced frame holds two: a
        // payload of 100,000 gives 100,644 progressive and 201,288 interlaced.
        const uint64_t frame = uint64_t{h.payload_length} + 644;
        info.frame_size = static_cast<uint32_t>(interlaced ? 2 * frame : frame);
    }
    const Rational dar = SPL_VC3::ComputeDisplayAspectRatio(h);
    // ReduceAspect would clear the aspect on a zero, so an unusable ratio is held back and the one
    // from width and height stays.
    if (dar.num > 0 && dar.den > 0)
        ReduceAspect(info, static_cast<uint64_t>(dar.num), static_cast<uint64_t>(dar.den));
}

// The jxes frame-rate word: low 16 bits the numerator, bits 24..29 the
// denominator code (1: 1, 2: 1.001). A zero numerator or another code
// leaves the rate as the settings gave it.
void SetupJpegXsStreamInfo(mux_input* input, const init_struct& r)
{
    mux_stream_info& info = input->stream_info;
    info.essence_type = kEssenceJpegXs;
    info.secondary_code = r.jxs_extra;
    uint32_t word = 0;
    // Copied because the header bytes need not be aligned for a 32-bit read; the word is taken in
    // the host's byte order.
    std::memcpy(&word, r.jxs_header + 4, sizeof word);
    const uint32_t num = word & 0xFFFF;
    const uint32_t den_code = (word >> 24) & 0x3F;
    if (num != 0 && (den_code == 1 || den_code == 2)) {
        // A numerator of 30 with code 2 becomes 30000/1001, and with code 1 it stays 30/1.
        const int32_t n = den_code == 2 ? static_cast<int32_t>(num * 1000) : static_cast<int32_t>(num);
        const int32_t d = den_code == 2 ? 1001 : 1;
        LookupFrameRateByRatio(n, d, &info);
    }
    // The comparison is true when either of the two bits above the denominator code is set. The
    // height is then doubled for the aspect only: 1920 by 540 counts as 1920 by 1080 and gives
    // 16:9.
    const uint64_t height = word >= 0x40000000u ? uint64_t{info.height} * 2 : info.height;
    ReduceAspect(info, info.width, height);
}

}  // namespace

// Chooses the PCM packing from the multiplex type; only type 300 also looks at the flags.
// DeclareStreamFormat stores the result as the format tag and SetupAudioStreamInfo maps it to an
// essence type, so a new value here needs a case there too.
uint32_t PcmPackingForProfile(uint32_t mplex_type, uint32_t settings_flags)
{
    switch (mplex_type) {
    case 28:
    case 51:
    case 250:
        return 213;
    case 201:
    case 202:
    case 251:
        return 214;
    case 300:
        return (settings_flags & MXF_MUX_FLAG_PCM_AES3_382M) ? 212 : 214;
    default:
        return 212;
    }
}

void SetStickyError(mux_instance* instance)
{
    instance->sticky_error = 1;
}

// Takes the host's format into memory owned by the input, checks it and fills the fields that are
// known before any data arrives. A null format is accepted and changes nothing. Returns 0, or 1
// with the sticky error set.
int DeclareStreamFormat(const qd_stream_format_t* format, mux_instance* inst, mux_input* input)
{
    if (format == nullptr)
        return 0;
    qd_callbacks_t& cb = inst->callbacks;
    mux_stream_info& info = input->stream_info;

    // A second declaration replaces the first, so the old extra data is freed before the format
    // that points to it is cleared.
    std::free(input->extra_data);
    input->extra_data = nullptr;
    std::memset(&input->format, 0, sizeof input->format);
    input->format.major_type = format->major_type;
    // PCM is stored as BWF, so the steps after this see one media type for both.
    input->format.media_type = format->media_type == PCM ? static_cast<uint32_t>(BWF) : format->media_type;
    if (format->cbExtraBytes != 0 && format->pbExtraData != nullptr) {
        input->extra_data = static_cast<uint8_t*>(std::malloc(format->cbExtraBytes));
        if (input->extra_data != nullptr) {
            std::memcpy(input->extra_data, format->pbExtraData, format->cbExtraBytes);
            // Size and pointer are set together and only after the copy, so the format never
            // announces extra bytes that it does not hold.
            input->format.cbExtraBytes = format->cbExtraBytes;
            input->format.pbExtraData = input->extra_data;
        }
    }
    info.id = input->index;
    const uint32_t media = input->format.media_type;

    // Replaces the input's format block by its own copy, so input->format does not depend on the
    // host's memory. The host's block must hold at least size bytes, the size of the structure
    // that belongs to the media type.
    auto copy_block = [&](size_t size) -> bool {
        std::free(input->format_block);
        input->format_block = std::malloc(size);
        if (input->format_block == nullptr) {
            cb.error_hook(cb.context, "M424: Unable to allocate %zu bytes for input stream.", size);
            SetStickyError(inst);
            return false;
        }
        std::memcpy(input->format_block, format->pbFormat, size);
        input->format.pbFormat = input->format_block;
        return true;
    };
    // The media-type check sees the host's block as it was given.
    auto supported = [&](int text) -> bool {
        // input->format.pbFormat is still null here, because copy_block runs only after the check
        // has passed; the host's pointer therefore goes into a temporary copy.
        qd_stream_format_t check = input->format;
        check.pbFormat = format->pbFormat;
        if (CheckMediatypeSupport(cb.context, cb.error_hook, &inst->settings, &info, &check, true) == 0)
            return true;
        ReportUnsupported(input, text, media);
        SetStickyError(inst);
        return false;
    };

    if (IsAudioMediaType(static_cast<int32_t>(media))) {
        if (!supported(kAudioText))
            return 1;
        input->audio_declared = 1;
        if (format->pbFormat != nullptr) {
            if (!copy_block(sizeof(stream_audio_format)))
                return 1;
            auto* audio = static_cast<stream_audio_format*>(input->format_block);
            info.audio_sampling_rate_num = audio->samples_per_sec;
            info.audio_sampling_rate_den = 1;
            info.bits_per_sample = audio->bits_per_sample;
            info.channels = static_cast<uint8_t>(audio->channels);
            if (audio->channels >= 2 && inst->engine_settings.split_audio)
                info.stream_flags |= kStreamFlagSplitAudio;
            // Changes the input's copy only, the host's block keeps its tag. Multiplex type 28,
            // for example, turns it into 213.
            audio->format_tag = static_cast<uint16_t>(PcmPackingForProfile(inst->settings.mplex_type,
                                                                           inst->settings.flags));
        }
    } else if (IsDataMediaType(media)) {
        const bool vbi = media == VBI_Data;
        info.kind = vbi ? MUX_KIND_VBI : MUX_KIND_ANC;
        if (input->stream_flags & kStreamFlagFixedSizeData) {
            info.stream_flags |= kStreamFlagFixedSizeData;
            info.essence_type = vbi ? 51 : 41;
        } else {
            info.essence_type = vbi ? 50 : 40;
        }
        if (CheckMedia(input, media) != 0) {
            ReportUnsupported(input, kDataText, media);
            SetStickyError(inst);
            return 1;
        }
    } else if (IsVideoMediaType(static_cast<int32_t>(media))) {
        if (!supported(kVideoText))
            return 1;
        if (inst->engine_settings.container_constraint)
            info.stream_flags |= kStreamFlagContainerConstraint;
        if (format->pbFormat != nullptr) {
            if (!copy_block(sizeof(stream_video_format)))
                return 1;
            const auto* video = static_cast<const stream_video_format*>(input->format_block);
            info.width = video->width;
            info.height = video->height;
            ReduceAspect(info, video->aspect_num, video->aspect_den);
            info.frame_period = static_cast<double>(video->frame_duration);
            if (video->flags & 0x1)
                info.flags |= kMuxStreamInterlaced;
            // Only an unset frame rate is filled, so a host's setting or an earlier video input
            // wins. A duration of 400,000 gives 1e7 / 400,000 = 25 frames per second.
            if (inst->settings.framerate == 0 && video->frame_duration > 0) {
                const int32_t code =
                    LookupFrameRateByFps(static_cast<float>(1e7 / static_cast<double>(video->frame_duration)), nullptr);
                if (code > 0)
                    inst->settings.framerate = static_cast<uint32_t>(code);
            }
        }
    } else if (media != 0) {
        // Compressed audio and private types have no set-up in this library:
        // refuse them before any byte is buffered for them.
        ReportUnsupported(input, kDataText, media);
        SetStickyError(inst);
        return 1;
    }
    // Comes after the branches because a video format may just have supplied the frame rate.
    if (inst->settings.framerate != 0)
        LookupFrameRateByCode(static_cast<int32_t>(inst->settings.framerate), &info);
    return 0;
}

// Fills the fields common to all video, settles the frame rate, lets the function for the media
// type add its part, and checks the result last. Detected values replace declared ones only when
// they are not zero.
int SetupVideoStreamInfo(mux_input* input, const init_struct& r)
{
    mux_instance* inst = input->owner;
    qd_callbacks_t& cb = inst->callbacks;
    mux_stream_info& info = input->stream_info;

    CommonStreamFlags(input);
    info.afd = input->active_format_descriptor;
    info.kind = MUX_KIND_VIDEO;
    input->media_type = r.media_type;

    if (r.profile) info.profile = static_cast<uint8_t>(r.profile);
    if (r.level) info.level = static_cast<uint8_t>(r.level);
    if (r.width) info.width = r.width;
    if (r.height) info.height = r.height;
    if (r.constant_bit_rate) info.constant_bit_rate = r.constant_bit_rate;
    if (r.bit_rate) info.bit_rate = r.bit_rate;
    if (r.chroma_format) info.chroma_format = r.chroma_format;
    if (r.bit_depth) info.bit_depth = static_cast<uint16_t>(r.bit_depth);
    if (r.compression_id) info.compression_id = r.compression_id;
    // The bit is set but never cleared, so a stream declared interlaced stays so even when the
    // detector reports progressive.
    if (!r.progressive)
        info.flags |= kMuxStreamInterlaced;
    // Taken as a set: one value already present keeps all three, so that two sources are not
    // mixed.
    if (info.transfer_characteristics == 0 && info.colour_primaries == 0 && info.matrix_coefficients == 0) {
        info.transfer_characteristics = r.transfer_characteristics;
        info.colour_primaries = r.colour_primaries;
        info.matrix_coefficients = r.matrix_coefficients;
    }
    // The flag set below makes a repeated set-up keep the levels found first.
    if (!info.use_custom_values && (r.black_ref_level || r.white_ref_level || r.color_range)) {
        info.black_ref_level = r.black_ref_level;
        info.white_ref_level = r.white_ref_level;
        info.colour_range = r.color_range;
        info.use_custom_values = 1;
    }
    // Assumes square pixels; the codec functions may replace it with the ratio found in the
    // stream.
    ReduceAspect(info, info.width, info.height);

    // The first source that gives a code wins: the setting, the detector's code, its picture
    // duration, and at last 25 frames per second. The result goes back into the settings, so the
    // next video input finds the rate already fixed.
    int32_t code = static_cast<int32_t>(inst->settings.framerate);
    if (code == 0)
        code = r.frame_rate_code;
    if (code == 0 && r.frame_duration > 0)
        code = LookupFrameRateByFps(static_cast<float>(1e7 / static_cast<double>(r.frame_duration)), nullptr);
    if (code == 0)
        code = FRAMERATE25;
    if (LookupFrameRateByCode(code, &info) == 0) {
        cb.error_hook(cb.context, "MXF Error: Invalid framerate.");
        return kStreamSetupFailed;
    }
    inst->settings.framerate = static_cast<uint32_t>(code);
    inst->engine_settings.framerate = static_cast<uint32_t>(code);
    // For field-based JPEG 2000 the engine counts fields: 25/1 is looked up as 50/1, and a start
    // time code of 100 becomes 200. The stream info and the host's settings keep the frame rate.
    if ((input->stream_flags & kStreamFlagFieldBased) && r.media_type == J2K) {
        const int32_t field_code = LookupFrameRateByRatio(static_cast<int32_t>(info.frame_rate_num * 2),
                                                          static_cast<int32_t>(info.frame_rate_den), nullptr);
        if (field_code > 0)
            inst->engine_settings.framerate = static_cast<uint32_t>(field_code);
        inst->engine_settings.start_timecode *= 2;
    }
    // Overrides the bit rate taken above: 12,500,000 bytes per second are stored as 100,000,000
    // bits.
    if (r.byte_rate_valid)
        info.bit_rate = r.byte_rate * 8;

    // The frame rate must be settled by now: the D-10 test reads its code, and the AVC-Intra size
    // estimate reads its fraction.
    switch (r.media_type) {
    case MPEG2V: SetupMpeg2StreamInfo(input, r); break;
    case H264: SetupAvcStreamInfo(input, r); break;
    case DV: SetupDvStreamInfo(input, r); break;
    case J2K:
        info.essence_type = kEssenceJpeg2000;
        info.secondary_code = 0;
        break;
    case VC3: SetupVc3StreamInfo(input, r); break;
    case JPEGXS_JXES:
    case JPEGXS: SetupJpegXsStreamInfo(input, r); break;
    default:
        cb.error_hook(cb.context, "MXF Error: Stream %d, Unsupported video input mediatype (%d).",
                      static_cast<int>(input->index), static_cast<int>(r.media_type));
        return kStreamSetupFailed;
    }

    // Runs after the switch, so the check sees the finished stream info.
    const int check = CheckMedia(input, r.media_type);
    if (check == MXF_MEDIA_SUPPORTED)
        return 0;
    if (check == MXF_MEDIA_NOT_SUPPORTED)
        ReportUnsupported(input, kVideoText, r.media_type);
    return kStreamSetupFailed;
}

// Checks the detected media type, then describes the sound by the packing of the multiplex type.
// That is why input->media_type ends up as 212, 213 or 214 and not as the detected type.
int SetupAudioStreamInfo(mux_input* input, const init_struct& r)
{
    mux_instance* inst = input->owner;
    qd_callbacks_t& cb = inst->callbacks;
    mux_stream_info& info = input->stream_info;

    info.kind = MUX_KIND_AUDIO;
    if (CheckMedia(input, r.media_type) != 0) {
        ReportUnsupported(input, kAudioText, r.media_type);
        return kStreamSetupFailed;
    }
    const uint32_t packing = PcmPackingForProfile(inst->settings.mplex_type, inst->settings.flags);
    input->media_type = packing;
    switch (packing) {
    case 212: info.essence_type = kEssenceAes3Sound; break;
    case 213:
        info.essence_type = kEssenceD10Sound;
        if (r.media_type == BWF)
            info.secondary_code = 23;
        break;
    case 214: info.essence_type = kEssenceWaveSound; break;
    default:
        cb.error_hook(cb.context, "Unsupported audio media type");
        return kStreamSetupFailed;
    }
    info.sample_rate = r.sample_rate;
    info.bits_per_sample = r.bits_per_sample;
    // Every depth other than 16 counts as three bytes, so 20-bit samples take as much as 24-bit
    // ones.
    info.bytes_per_sample = r.bits_per_sample == 16 ? 2 : 3;
    info.channels = static_cast<uint8_t>(r.channels);
    info.frame_rate_code = r.audio_frame_rate_code;
    // These rates are the frame rate that the sound is divided by; the sampling rate is kept apart
    // in its own fields.
    const Rational rate = AudioEditRate(r.audio_frame_rate_code);
    info.edit_rate_num = info.frame_rate_num = static_cast<uint32_t>(rate.num);
    info.edit_rate_den = info.frame_rate_den = static_cast<uint32_t>(rate.den);
    info.frame_rate = static_cast<double>(rate.num) / rate.den;
    // A sampling rate from the declared format stays; the detected one only fills the gap.
    if (info.audio_sampling_rate_num == 0) {
        info.audio_sampling_rate_num = r.sample_rate;
        info.audio_sampling_rate_den = 1;
    }
    // A detector already present is kept. One from the init_struct is taken without setting
    // detector_owned, while one created here sets it, to mark that it belongs to this stream info.
    if (info.detector == nullptr) {
        if (r.detector != nullptr) {
            info.detector = r.detector;
        } else {
            const uint32_t kind = info.essence_type == kEssenceD10Sound ? 11 : 12;
            info.detector = new (std::nothrow)
                SPL_QD_AES3::QD_AES3StreamDetector(kind, r.sample_rate, r.bits_per_sample, r.channels);
            if (info.detector == nullptr) {
                cb.error_hook(cb.context, "M002: Out of memory");
                return kStreamSetupFailed;
            }
            info.detector_owned = 1;
        }
    }
    return 0;
}

namespace {

// Shared by ANC and VBI, which differ only in kind and essence type. input->media_type is set
// after the check, so a refused stream leaves it as it was.
int SetupDataStreamInfo(mux_input* input, const init_struct& r, bool vbi)
{
    mux_stream_info& info = input->stream_info;
    info.kind = vbi ? MUX_KIND_VBI : MUX_KIND_ANC;
    const bool fixed = (input->stream_flags & kStreamFlagFixedSizeData) != 0;
    if (fixed) {
        info.stream_flags |= kStreamFlagFixedSizeData;
        info.essence_type = vbi ? 51 : 41;
    } else {
        info.essence_type = vbi ? 50 : 40;
    }
    if (CheckMedia(input, r.media_type) != 0) {
        ReportUnsupported(input, kDataText, r.media_type);
        return kStreamSetupFailed;
    }
    input->media_type = r.media_type;
    if (fixed)
        info.frame_size = r.element_size;
    return 0;
}

}  // namespace

int SetupAncStreamInfo(mux_input* input, const init_struct& r)
{
    return SetupDataStreamInfo(input, r, false);
}

int SetupVbiStreamInfo(mux_input* input, const init_struct& r)
{
    return SetupDataStreamInfo(input, r, true);
}

// Returns the picture size without the fixed part, which is 5632 bytes up to a width of 1280 and
// 9728 above. Widths 960 and 1440 have one size per rate family; 1280 and 1920 choose between two
// by the estimate. 0 means another width or no usable estimate.
uint32_t AvcIntraFrameSize(uint32_t width, uint32_t rate_den, uint64_t estimate)
{
    int64_t d = 0;
    if (estimate != 0)
        d = static_cast<int64_t>(estimate) - (width <= 1280 ? 5120 : 9216) - 512;
    const bool ntsc = rate_den == 1001;
    switch (width) {
    case 960: return ntsc ? 111104 : 135168;
    case 1440: return ntsc ? 223232 : 271360;
    case 1280:
        if (d <= 0)
            return 0;
        if (ntsc)
            return d <= 230912 ? 230912 : 471040;
        return d <= 279040 ? 279040 : 566784;
    case 1920:
        if (d <= 0)
            return 0;
        // An estimate of 900,000 leaves 890,272, which is more than 462,848, so the result is
        // 943,104.
        if (ntsc)
            return d <= 462848 ? 462848 : 943104;
        return d <= 559104 ? 559104 : 1134592;
    default: return 0;
    }
}

// Matches the exact values that AvcIntraFrameSize returns, so a size added there needs a case
// here. Anything else, 0 included, gives class 0.
int32_t AvcIntraClassFromSize(uint64_t frame_size)
{
    switch (frame_size) {
    case 111104:
    case 135168:
    case 223232:
    case 271360: return 50;
    case 230912:
    case 279040:
    case 462848:
    case 559104: return 100;
    case 471040:
    case 943104:
    case 1134592:
    case 566784: return 200;
    default: return 0;
    }
}

// The same sizes as for class settings 101 and 480: a width of 2048 takes the smaller one, any
// other width the larger.
uint32_t AvcIntraDefaultFrameSize(uint32_t width)
{
    return width == 2048 ? 462848 : 1999872;
}

int RegisterInputStream(mux_input* input)
{
    mux_instance* inst = input->owner;
    // The muxer works on a local copy, and only the id it assigns is brought back.
    mux_stream_info stream{};
    stream = input->stream_info;
    stream.origin = input->origin;
    stream.stream_detector = input->stream_info.detector;
    // The stream's set-up may have changed the engine settings (frame-rate
    // code, field rate and start time code of field-based JPEG 2000, profile
    // index): the muxer gets them before the stream, and its engine takes
    // them when it sets up its outputs.
    if (const int code = inst->muxer->SetSettings(&inst->engine_settings); code != 0) {
        PrintEngineError(inst, code);
        SetStickyError(inst);
        return code;
    }
    const int rc = inst->muxer->AddStream(&stream);
    // Only a negative result is a failure here, whereas SetSettings above fails with any non-zero
    // code.
    if (rc < 0) {
        PrintEngineError(inst, rc);
        inst->callbacks.error_hook(inst->callbacks.context, "M455: Unable to add input stream info, ID %d",
                                   static_cast<int>(input->index));
        SetStickyError(inst);
        return rc;
    }
    input->stream_info.id = stream.id;
    // Set last, so that an input is not marked registered while it still has its old id.
    StoreShared(input->registered, 1);
    return 0;
}

// Tells whether no input holds up the start any more: each one is set up or has ended, and
// AVC-Intra also needs a known class. Empty slots do not count, so an instance without inputs
// gives true. Ended inputs are excused, since one that ended before its set-up would otherwise
// block the rest for good.
bool AllInputsSetUp(mux_instance* inst)
{
    OsLockEnter(&inst->output_lock);
    bool all = true;
    for (uint32_t i = 0; i < inst->input_count && all; ++i) {
        const mux_input* in = inst->inputs[i];
        if (in == nullptr)
            continue;
        // Other inputs' threads set these; what their set-up wrote before
        // is visible once set_up or ended is.
        const bool ended = LoadShared(in->ended) != 0;
        if (!LoadShared(in->set_up) && !ended)
            all = false;
        else if (in->stream_info.essence_type == kEssenceAvcIntra && in->stream_info.avc_intra_class <= 0 &&
                 !ended)
            all = false;
    }
    OsLockLeave(&inst->output_lock);
    return all;
}

// For the XAVC profile the channels of all audio inputs together must make 8 or 16: two inputs of
// 4 pass, no audio at all gives 0 and fails. It relies on kind, which SetupAudioStreamInfo sets,
// so the audio inputs must be set up before.
bool CheckXavcAudioChannels(mux_instance* inst)
{
    if (inst->settings.profile != MXF_PROF_XAVC)
        return true;
    uint32_t channels = 0;
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        const mux_input* in = inst->inputs[i];
        if (in != nullptr && in->stream_info.kind == MUX_KIND_AUDIO)
            channels += in->stream_info.channels;
    }
    return channels == 8 || channels == 16;
}

// Gives ANC and VBI inputs the rates of the first video input. That input is found by its
// media_type, which SetupVideoStreamInfo sets, so calling this earlier changes nothing.
void FixDataStreamRates(mux_instance* inst)
{
    const mux_input* video = nullptr;
    for (uint32_t i = 0; i < inst->input_count && video == nullptr; ++i) {
        const mux_input* in = inst->inputs[i];
        if (in != nullptr && IsVideoMediaType(static_cast<int32_t>(in->media_type)))
            video = in;
    }
    if (video == nullptr)
        return;
    const mux_stream_info& v = video->stream_info;
    for (uint32_t i = 0; i < inst->input_count; ++i) {
        mux_input* in = inst->inputs[i];
        if (in == nullptr || (in->stream_info.kind != MUX_KIND_ANC && in->stream_info.kind != MUX_KIND_VBI))
            continue;
        mux_stream_info& d = in->stream_info;
        d.edit_rate_num = v.edit_rate_num;
        d.edit_rate_den = v.edit_rate_den;
        d.frame_rate_num = v.frame_rate_num;
        d.frame_rate_den = v.frame_rate_den;
        d.frame_rate = v.frame_rate;
        // VBI takes the rates only; the element limit is set for ANC alone.
        if (d.kind != MUX_KIND_ANC)
            continue;
        switch (inst->settings.mplex_type) {
        case MXF_MUX_TYPE_XAVC_SXS: in->anc_element_limit = 11756; break;
        case MXF_MUX_TYPE_XDCAM_HD: in->anc_element_limit = 5612; break;
        // Depends on the video rate: 59.94 frames per second give 2540, 29.97 give 5612.
        case MXF_MUX_TYPE_XDCAM_SXS_HD: in->anc_element_limit = v.frame_rate >= 50.0 ? 2540 : 5612; break;
        default: in->anc_element_limit = 0; break;
        }
    }
}

// A code without a text prints nothing by itself, but the muxer's detail is still reported.
void PrintEngineError(mux_instance* inst, int code)
{
    if (const char* text = MuxErrorText(code)) {
        if (MuxErrorTextTakesProfile(code))
            inst->callbacks.error_hook(inst->callbacks.context, text, static_cast<int>(inst->settings.profile));
        else
            inst->callbacks.error_hook(inst->callbacks.context, text);
    }
    // What the engine could tell beyond the code (which output, which
    // limit), once.
    if (IMuxer* muxer = inst->muxer; muxer && muxer->FailureDetail()[0] != '\0') {
        // Passed as an argument and not as the format, so a percent sign in the detail is printed
        // as it stands.
        inst->callbacks.error_hook(inst->callbacks.context, "%s", muxer->FailureDetail());
        muxer->ClearFailureDetail();
    }
}
