/*
 * Chooses the essence container label and track edit rate for an input stream, and builds a track
 * record from a label. The choice branches on the stream's kind, then on essence type and profile,
 * and hands back sizes with flags that tell which of them were decided. Building a record runs the
 * other way: the label is looked up in the label table, and the matching row, the stream and the
 * settings fill the record. The one thing carried between calls is the caller's record state,
 * whose timecode origin a start timecode in the settings replaces.
 */
#include "engine/track_records.h"

#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"

namespace {

// Bits of the stream's flag word, which MakeTrackRecord unpacks into separate fields of the
// record.
constexpr uint32_t kStreamFlagInterlaced = 0x1;
constexpr uint32_t kStreamFlagFieldDominance = 0x2;
constexpr uint32_t kStreamFlagSplitAudio = 0x80;
constexpr uint32_t kStreamFlagContainerConstraint = 0x200;

// The tail holds label bytes 8 to 15, so label byte 14 is bytes[6] and byte 15 is bytes[7]. The
// version and the other six bytes stay those of the DV base label.
label_tail WithDVBytes(uint8_t b14, uint8_t b15)
{
    label_tail t = kDVBase;
    t.bytes[6] = b14;
    t.bytes[7] = b15;
    return t;
}

// Bytes 14 and 15 of a DV label in profiles 1, 3 and 6, from the secondary
// code (the DV header's type code) and the DV frame type. -22 in profiles 3
// and 6, -29 or -119 in profile 1 for what has no label.
int DVLabel(uint32_t profile, uint32_t code, uint32_t frame_type, label_tail& out)
{
    // The two XDCAM profiles take code 1 alone. This test comes before the range check, so code 9
    // gives the video type error there, but the unsupported data error in profile 1.
    const bool xdcam = profile == kProfileXdcamDv || profile == kProfileXdcamSxsDv;
    if (xdcam && code != 1)
        return MUX_E_VIDEO_TYPE;
    // One row per code, starting at code 1; the column follows from the frame type. Code 4 with
    // frame type 80 picks row 3, second column, so byte 14 becomes 0x63.
    static constexpr uint8_t kRows[5][2] = {{0x01, 0x02}, {0x40, 0x41}, {0x50, 0x51},
                                            {0x62, 0x63}, {0x60, 0x61}};
    if (code < 1 || code > 5)
        return MUX_E_UNSUPPORTED_DATA;
    const uint8_t* row = kRows[code - 1];
    // Frame types 96 and 80 count only together with code 4. With any other code they match
    // neither column and end in the error below.
    const bool first = frame_type == 36 || frame_type == 48 || (code == 4 && frame_type == 96);
    const bool second = frame_type == 37 || (code == 4 && frame_type == 80);
    if (!first && !second)
        return xdcam ? MUX_E_VIDEO_TYPE : MUX_E_NO_MEMORY;
    out = WithDVBytes(first ? row[0] : row[1], 0x01);
    return 0;
}

int VideoLabel(const mux_stream_info& s, const EssenceDetail& detail, const mux_engine_settings& settings,
               essence_choice& out)
{
    const uint32_t p = settings.profile_index;
    out.edit_rate_num = s.edit_rate_num;
    out.edit_rate_den = s.edit_rate_den;
    switch (s.essence_type) {
    case kEssenceMpeg2:
        if (p == kProfileXdcamHd || p == kProfileXdcamSxsHd)
            out.label = settings.mpeg2_label_v1 == 1 ? kMpeg2FrameV1 : kMpeg2FrameV2;
        else if (p == kProfileGeneric || p == kProfileAs11Sd)
            out.label = kMpeg2FrameV2;
        else
            return MUX_E_VIDEO_TYPE;
        out.sets_time_addend = true;
        // A negative period would turn into a huge unsigned addend, so anything not above zero
        // becomes 0.
        out.time_addend = s.frame_period > 0 ? static_cast<uint64_t>(s.frame_period) : 0;
        return 0;
    case kEssenceD10: {
        // Only the literal pair 25/1 selects the 625 labels; every other rate takes the 525 label
        // of the same bit rate.
        const bool at25 = s.edit_rate_num == 25 && s.edit_rate_den == 1;
        switch (s.bit_rate) {
        case 30000000: out.label = at25 ? kD10_30_625 : kD10_30_525; return 0;
        case 40000000: out.label = at25 ? kD10_40_625 : kD10_40_525; return 0;
        case 50000000: out.label = at25 ? kD10_50_625 : kD10_50_525; return 0;
        default: return MUX_E_UNSUPPORTED_DATA;
        }
    }
    case kEssenceH264:
    case kEssenceAvcIntraUhd:
        out.label = kAvcFrame;
        return 0;
    case kEssenceAvcIntra:
        out.sets_p2_video_frame_bytes = true;
        out.sets_avc_intra_frame_size = true;
        out.avc_intra_frame_size = s.frame_size;
        // Only this profile takes 512 bytes off the P2 frame size: a frame size of 1000 gives 488,
        // and one below 512 gives 0 instead of wrapping around. The AVC-Intra frame size set above
        // keeps the full value in either case.
        if (p == kProfileP2AvcIntra) {
            out.label = kAvcClipP2;
            out.p2_video_frame_bytes = s.frame_size >= 512 ? s.frame_size - 512 : 0;
        } else {
            out.label = kAvcFrame;
            out.p2_video_frame_bytes = s.frame_size;
        }
        return 0;
    case kEssenceJpeg2000:
        out.label = kJpeg2000;
        return 0;
    case kEssenceDv:
        // These profiles derive the label from the stream's DV code and frame type and leave the
        // P2 frame size unset. The others share one clip label and report the frame size.
        if (p == kProfileGeneric || p == kProfileXdcamDv || p == kProfileXdcamSxsDv)
            return DVLabel(p, s.secondary_code, s.dv_header_value, out.label);
        out.label = kDVClip;
        out.sets_p2_video_frame_bytes = true;
        out.p2_video_frame_bytes = s.frame_size;
        return 0;
    case kEssenceVc3:
        out.label = kVC3Frame;
        out.sets_p2_video_frame_bytes = true;
        out.p2_video_frame_bytes = s.frame_size;
        return 0;
    case kEssenceJpegXs: {
        // Interlaced content is told by the frame-rate word of the jxes
        // header; bare codestreams take the progressive label.
        const SPL_JPEGXS::JPEGXSJxesRecord* jxes = detail.Jxes();
        const bool interlaced =
            jxes && jxes->frat >= SPL_JPEGXS::JPEGXSJxesRecord::kInterlacedFrat;
        out.label = interlaced ? kJpegXSInterlaced : kJpegXSProgressive;
        return 0;
    }
    default:
        return MUX_E_UNSUPPORTED_DATA;
    }
}

// Prefers the signed sample rate and falls back to the audio sampling rate numerator when the
// first is zero or negative. The result is 0 when neither is set, and AudioLabel would pass that
// on as an edit rate numerator.
uint32_t SampleRate(const mux_stream_info& s)
{
    if (s.sample_rate > 0)
        return static_cast<uint32_t>(s.sample_rate);
    return s.audio_sampling_rate_num;
}

int AudioLabel(const mux_stream_info& s, const mux_engine_settings& settings, essence_choice& out)
{
    const uint32_t p = settings.profile_index;
    // Sound starts from the frame rate, not from the edit rate fields that VideoLabel reads. The
    // P2 branches below replace it with the sample rate over 1, so 48 kHz sound gets 48000/1, one
    // edit unit per sample.
    out.edit_rate_num = s.frame_rate_num;
    out.edit_rate_den = s.frame_rate_den;
    // Returning before the profile tests gives wave sound the same label in every profile.
    if (s.essence_type == kEssenceWaveSound) {
        out.label = kWaveFrame;
        return 0;
    }
    if (s.essence_type != kEssenceAes3Sound && s.essence_type != kEssenceD10Sound)
        return MUX_E_UNSUPPORTED_DATA;
    if (IsP2AtomProfile(p)) {
        out.label = kAes3Clip;
        out.edit_rate_num = SampleRate(s);
        out.edit_rate_den = 1;
        out.sets_p2_audio_bytes_per_sample = true;
        out.p2_audio_bytes_per_sample = s.bytes_per_sample;
    } else if (p == kProfileP2AvcUltra) {
        out.label = kAes3P2Op1b;
        out.edit_rate_num = SampleRate(s);
        out.edit_rate_den = 1;
    } else if (ProfileIn(p, {4, 7, 21})) {
        out.label = kAes3D10;
    } else if ((p >= kProfileGeneric && p <= kProfileXavcMelLongGop) || p == kProfileAs11Hd) {
        out.label = kAes3Frame;
    } else {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

}  // namespace

int ChooseEssenceContainer(const mux_stream_info& stream, const EssenceDetail& detail,
                           const mux_engine_settings& settings,
                           uint32_t ref_rate_num, uint32_t ref_rate_den, essence_choice& out)
{
    // Clearing first keeps the flags and sizes of an earlier stream out of a reused choice. The
    // edit rate is filled in before the label is settled, so the result is meaningful only when 0
    // is returned.
    out = essence_choice{};
    switch (stream.kind) {
    case MUX_KIND_VIDEO: return VideoLabel(stream, detail, settings, out);
    case MUX_KIND_AUDIO: return AudioLabel(stream, settings, out);
    case MUX_KIND_ANC:
    case MUX_KIND_VBI:
        out.label = stream.kind == MUX_KIND_ANC ? kAncData : kVbiData;
        out.edit_rate_num = ref_rate_num;
        out.edit_rate_den = ref_rate_den;
        return 0;
    default:
        return MUX_E_BAD_PARAMETER;
    }
}

// The Sony and P2 tests come before the ANC setting, so the setting matters only for the remaining
// profiles. CMXFFile uses the base as the first part of its track map key and recognizes a picture
// track by the value 100, so these numbers cannot change here alone.
uint32_t TrackNumberBase(uint32_t kind, uint32_t profile, bool anc_track_600)
{
    switch (kind) {
    case MUX_TRACK_PICTURE: return 100;
    case MUX_TRACK_SOUND: return 300;
    case MUX_TRACK_ANC:
        if (IsSonyProfile(profile))
            return 600;
        if (IsP2Profile(profile))
            return 200;
        return anc_track_600 ? 600 : 1;
    case MUX_TRACK_VBI: return 2;
    case MUX_TRACK_DM: return 1000;
    default: return 0;
    }
}

// Assembles the label from a shared 7-byte prefix, the version at byte 7 and the eight tail bytes
// from byte 8 on.
void LabelBytes(const label_tail& label, uint8_t out[16])
{
    std::memcpy(out, kLabelPrefix, 7);
    out[7] = label.version;
    std::memcpy(out + 8, label.bytes, 8);
}

// The caller owns the returned record. The null returns for an unknown label or failed allocation
// all come before the state is touched, so a failed call leaves the timecode origin as it was.
std::unique_ptr<mux_track_info> MakeTrackRecord(const label_tail& label,
                                                const mux_stream_info& stream,
                                                uint32_t edit_rate_num, uint32_t edit_rate_den,
                                                const mux_engine_settings& settings,
                                                track_record_state& state)
{
    const uint32_t profile = settings.profile_index;
    const track_label_row* row = nullptr;
    // The search stops at the first row that fits, so table order decides when a label fits more
    // than one. Each row accepts two versions.
    for (const track_label_row& r : kTrackLabelRows) {
        if (label.version != r.versions[0] && label.version != r.versions[1])
            continue;
        bool same = true;
        // Bit i of the mask makes bytes[i] count; a clear bit lets that byte hold anything. A mask
        // of 0x3F, for instance, would ignore bytes[6] and bytes[7], the pair that varies between
        // DV labels.
        for (int i = 0; i < 8 && same; ++i)
            if ((r.mask >> i) & 1)
                same = label.bytes[i] == r.bytes[i];
        if (same) {
            row = &r;
            break;
        }
    }
    if (!row)
        return nullptr;

    std::unique_ptr<mux_track_info> t(new (std::nothrow) mux_track_info());
    if (!t)
        return nullptr;
    uint8_t bytes[16];
    LabelBytes(label, bytes);
    t->essence_container_label.reset(new (std::nothrow) UL(bytes));
    if (!t->essence_container_label)
        return nullptr;

    t->kind = row->kind;
    // The marker value in a row means that the label does not settle the essence type, so the
    // stream's own is taken.
    t->essence_type = row->essence_type == kStreamEssenceType ? stream.essence_type
                                                              : row->essence_type;
    t->umid_material_type = 15;
    for (const auto& rule : row->rules) {
        // Each rule holds a set of profiles as bits: profile 16 tests bit 16. The bound comes
        // first because a shift by the word's width or more is undefined. The first rule that
        // names the profile wins, and without one the 15 above stays.
        if (profile < 32 && ((rule.profiles >> profile) & 1)) {
            t->umid_material_type = rule.material_type;
            break;
        }
    }
    t->profile = profile;
    t->edit_rate_num = edit_rate_num;
    t->edit_rate_den = edit_rate_den;
    t->drop_frame = state.drop_frame;
    // A non-zero start timecode overwrites the carried origin, so later records built with the
    // same state inherit it. Zero keeps what the state already holds.
    if (settings.start_timecode != 0)
        state.timecode_origin = settings.start_timecode;
    t->timecode_origin = state.timecode_origin;

    const bool no_stream = t->kind == MUX_TRACK_TIMECODE || t->kind == MUX_TRACK_DM;
    // Adding 1 keeps 0 free to mean "no stream": stream 0 becomes track id 1. CMXFFile::FindTrack
    // compares against this value, not the raw stream id.
    t->stream_track_id = no_stream ? 0 : stream.id + 1;
    if (t->kind == MUX_TRACK_DM)
        t->track_id = stream.id + 1;
    t->split_audio = (stream.stream_flags & kStreamFlagSplitAudio) != 0;
    t->avc_container_constraint = (stream.stream_flags & kStreamFlagContainerConstraint) != 0;
    t->interlaced = (stream.stream_flags & kStreamFlagInterlaced) != 0;
    t->field_dominance = (stream.stream_flags & kStreamFlagFieldDominance) != 0;
    // Every kind but sound takes the video start duration, ANC, VBI, timecode and DM tracks
    // included.
    t->start_duration = t->kind == MUX_TRACK_SOUND ? settings.start_a_duration
                                                   : settings.start_v_duration;
    t->track_number_base = TrackNumberBase(t->kind, profile, settings.anc_track_600 != 0);
    return t;
}
