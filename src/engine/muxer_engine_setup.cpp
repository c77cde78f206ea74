// The engine's output set-up, run once when the last expected stream is
// registered: streams are attached to output files, every file gets a track
// record for every stream (and channel), the combination is validated
// against the profile and the operational pattern, the edit-unit writer,
// package builder and queue modes are chosen, the reservations get their DM
// tracks and the files are started.
#include <algorithm>
#include <initializer_list>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "common/rational.h"
#include "engine/writers/layout_profile_table.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/track_records.h"
#include "engine/writers/mxf_file.h"
#include "engine/writers/mxf_file_factory.h"

namespace {

// Control enters at SetUpOutputs, which runs the other steps in a fixed order and stops at the
// first negative code. AttachAll creates the files and the routing that RegisterTracks looks up;
// Validate may rewrite the wrapping and the operational pattern in settings_, and the writer and
// queue choices read the result. Most state passes between steps through streams_, files_ and
// settings_. The drop-frame state and timecode origin are carried from one track record to the
// next. Track records hold plain pointers to stream descriptions and essence details, which
// therefore have to outlive them.
constexpr uint32_t kStreamFlagSplitAudio = 0x80;

// AttachAll and SetUpOutputs both derive their channel count from this test, so every registered
// channel has a route. A mono stream with the flag set is not split and uses channel 0.
bool IsSplit(const mux_stream_info& s)
{
    return (s.stream_flags & kStreamFlagSplitAudio) != 0 && s.channels > 1;
}

// Accepts 30000/1001 and 60000/1001 only; 24000/1001 is not a drop-frame rate.
bool IsDropFrameRate(uint32_t num, uint32_t den)
{
    return den == 1001 && (num == 30000 || num == 60000);
}

// The video essence types a profile takes; false when the profile has no
// rule for them.
bool VideoTypeAllowed(uint32_t profile, uint32_t type)
{
    switch (profile) {
    case kProfileXdcamHd: case kProfileXdcamSxsHd: return type == kEssenceMpeg2;
    case kProfileXdcamDv: case kProfileXdcamSxsDv: case kProfileP2Dvcpro: return type == kEssenceDv;
    case kProfileXdcamImx: case kProfileXdcamSxsImx: return type == kEssenceD10;
    case kProfileXavcSxs: case kProfileXavcHdIntra: case kProfileXavc4kIntra:
    case kProfileXavc4kMultiEssence: case kProfileXavcMel4kIntra: return IsAvcIntraEssence(type);
    case kProfileXavcSxsLongGop: case kProfileXavcMelLongGop: return type == kEssenceH264;
    case kProfileP2AvcIntra: return type == kEssenceAvcIntra;
    case kProfileP2AvcUltra: return IsAvcEssence(type);
    case kProfileDci2k: case kProfileDci4k: return type == kEssenceJpeg2000;
    // UK DPP SD is D-10, which arrives as MPEG-2 video and becomes type 11;
    // long-GOP MPEG-2 has no AS-11 SD layout.
    case kProfileAs11Sd: return type == kEssenceD10;
    // UK DPP HD is AVC-Intra. The AS-11 file holds a constant-size index of
    // its first edit unit, which cannot describe long-GOP H.264.
    case kProfileAs11Hd: return type == kEssenceAvcIntra;
    // A profile without a case above accepts every video type.
    default: return true;
    }
}

// Two seconds of frames at the stream's frame rate, or 0 for a rate the P2
// OP1b groups are not made for.
uint32_t TwoSecondsOfFrames(uint32_t rate_num)
{
    // Looks at the numerator alone, so 30/1 and 30000/1001 both give 60 frames, and 24/1 and
    // 24000/1001 both give 48.
    switch (rate_num) {
    case 24: case 24000: return 48;
    case 25: return 50;
    case 30: case 30000: return 60;
    case 50: return 100;
    case 60: case 60000: return 120;
    default: return 0;
    }
}

uint32_t CountIndex(uint32_t kind)
{
    switch (kind) {
    case MUX_TRACK_PICTURE: return kFileCountPicture;
    case MUX_TRACK_SOUND: return kFileCountSound;
    case MUX_TRACK_ANC: return kFileCountAnc;
    case MUX_TRACK_VBI: return kFileCountVbi;
    // Timecode and other kinds fall into a fifth bin behind the four real ones. ValidateFile sizes
    // its arrays for it and leaves it out when copying the counts.
    default: return 4;
    }
}

}  // namespace

CMXFFile* CMuxerEngine::File(uint32_t output_index) const
{
    auto it = files_.find(output_index);
    return it == files_.end() ? nullptr : it->second.get();
}

// Every file is asked for its text, even after one has been found, but only the first non-empty
// one is returned, prefixed with its output number as in "output 1: ...".
std::string CMuxerEngine::TakeFailureDetail()
{
    std::string detail;
    for (auto& [output, file] : files_) {
        std::string text = file->TakeErrorText();
        if (detail.empty() && !text.empty())
            detail = "output " + std::to_string(output) + ": " + text;
    }
    return detail;
}

// The pointer refers to an entry of streams_. Sorting in SetUpOutputs moves entries, so a pointer
// obtained earlier may then denote another stream.
const mux_engine_stream* CMuxerEngine::Stream(uint32_t stream_id) const
{
    for (const mux_engine_stream& s : streams_)
        if (s.info->id == stream_id)
            return &s;
    return nullptr;
}

// Creates the file on the first use of an output index and reuses it afterwards. When several
// streams share an output, the context keeps the id and channel of the last one attached, while
// the routing table keeps an entry for each.
int CMuxerEngine::AttachStreamToOutput(uint32_t stream_id, uint32_t output_index,
                                       uint32_t channel)
{
    // Outputs are counted in fixed-size tables; a set-up that needs more
    // files than they hold is refused.
    if (output_index >= kMuxMaxOutputs)
        return MUX_E_STREAM_COUNT;
    try {
        auto it = files_.find(output_index);
        if (it == files_.end()) {
            std::unique_ptr<CMXFFile> file = CreateMXFFile(
                ChooseFileClass(settings_.profile_index, settings_.operation_pattern), this);
            if (!file)
                return MUX_E_NO_MEMORY;
            // The file enters files_ only after it has been configured; on failure the unique_ptr
            // destroys it and files_ is unchanged.
            if (int rc = file->Configure(settings_, settings_.start_v_duration > 0); rc < 0)
                return rc;
            file->Context()->output_index = output_index;
            file->Context()->stream = byte_stream_.get();
            it = files_.emplace(output_index, std::move(file)).first;
        }
        mux_file_context* context = it->second->Context();
        context->stream_id = stream_id;
        context->channel = channel;
        routing_.Route(SubstreamKey(stream_id, channel), output_index);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

// Adds up the D-10 sound channels for the caller and sets has_anc and has_vbi, which must be final
// before RegisterTracks decides whether to make up a data track.
int CMuxerEngine::AttachAll(uint32_t& d10_channel_sum)
{
    // The first video stream in id order gives the reference rate. Without video it stays 0/0,
    // which also clears the drop-frame state below.
    uint32_t ref_num = 0, ref_den = 0;
    for (const mux_engine_stream& s : streams_) {
        if (s.info->kind == MUX_KIND_VIDEO) {
            ref_num = s.info->edit_rate_num;
            ref_den = s.info->edit_rate_den;
            break;
        }
    }
    if (!IsDropFrameRate(ref_num, ref_den))
        drop_frame_state_ = 0;

    const bool op_atom = settings_.operation_pattern == 1;
    for (mux_engine_stream& entry : streams_) {
        mux_stream_info& s = *entry.info;
        if (s.essence_type == kEssenceD10Sound)
            d10_channel_sum += s.channels;
        if (s.kind == MUX_KIND_ANC || s.kind == MUX_KIND_VBI) {
            (s.kind == MUX_KIND_ANC ? settings_.has_anc : settings_.has_vbi) = 1;
            // ANC and VBI streams run at the video's rate, whatever they were registered with. The
            // test for a zero denominator covers a set-up without video, where frame_rate becomes
            // 0.0.
            s.edit_rate_num = s.frame_rate_num = ref_num;
            s.edit_rate_den = s.frame_rate_den = ref_den;
            s.frame_rate = ref_den ? static_cast<double>(ref_num) / ref_den : 0.0;
        }
        const uint32_t channels = IsSplit(s) ? s.channels : 1;
        for (uint32_t c = 0; c < channels; ++c) {
            // In OP-Atom every attached channel opens a new file, so the current file count is the
            // next free index: a video stream and a split two-channel sound stream get outputs 0,
            // 1 and 2. In all other patterns everything goes to output 0.
            const uint32_t output = op_atom ? static_cast<uint32_t>(files_.size()) : 0;
            if (int rc = AttachStreamToOutput(s.id, output, c); rc < 0)
                return rc;
        }
    }
    return 0;
}

// Adds a record for one channel of a stream to every file, not just to the one that carries its
// essence; in_this_file tells them apart. OP-Atom package building depends on all files listing
// their tracks alike.
int CMuxerEngine::RegisterTracks(mux_stream_info& s, const EssenceDetail& detail, uint32_t channel)
{
    const auto routed = routing_.substream_to_output.find(SubstreamKey(s.id, channel));
    if (routed == routing_.substream_to_output.end())
        return MUX_E_BAD_PARAMETER;
    const uint32_t profile = settings_.profile_index;
    // Works on a local copy that MakeTrackRecord updates from record to record. It is written back
    // at the end, so an early error return leaves the engine's values as they were.
    track_record_state state{drop_frame_state_, timecode_origin_};
    int rc = 0;
    for (auto& [output, file] : files_) {
        mux_file_context* context = file->Context();
        // The first video stream gives each file its one timecode track, placed ahead of the
        // picture track; the flag stops later video streams from adding another. A set-up with
        // sound only gets none.
        if (s.kind == MUX_KIND_VIDEO && !context->system_track_added) {
            std::unique_ptr<mux_track_info> tc = MakeTrackRecord(
                kTimecodeDataDef, s, s.edit_rate_num, s.edit_rate_den, settings_, state);
            if (!tc)
                return MUX_E_NO_MEMORY;
            tc->timecode_marker = 1;
            if ((rc = file->AddTrack(std::move(tc))) < 0)
                return rc;
            context->system_track_added = 1;
        }

        essence_choice choice;
        if ((rc = ChooseEssenceContainer(s, detail, settings_, s.edit_rate_num, s.edit_rate_den,
                                         choice)) < 0)
            return rc;
        // Each value is stored only if this choice provides it, so a sound stream does not wipe
        // out what the video stream set before.
        if (choice.sets_time_addend)
            file->SetTimeAddend(choice.time_addend);
        if (choice.sets_p2_video_frame_bytes)
            p2_video_frame_bytes_ = choice.p2_video_frame_bytes;
        if (choice.sets_avc_intra_frame_size)
            avc_intra_frame_size_ = choice.avc_intra_frame_size;
        if (choice.sets_p2_audio_bytes_per_sample)
            p2_audio_bytes_per_sample_ = choice.p2_audio_bytes_per_sample;

        // The edit rate comes from the container choice, which may differ from the stream's own
        // rate.
        std::unique_ptr<mux_track_info> track = MakeTrackRecord(
            choice.label, s, choice.edit_rate_num, choice.edit_rate_den, settings_, state);
        if (!track)
            return MUX_E_NO_MEMORY;
        // Exactly one file matches the route, so the essence of a channel is carried once.
        track->in_this_file = routed->second == output;
        track->channel = channel;
        track->stream = &s;
        // Only picture and sound records point at the detail; readers of data or timecode records
        // cannot rely on it.
        if (track->kind == MUX_TRACK_PICTURE || track->kind == MUX_TRACK_SOUND)
            track->essence_detail = &detail;
        track->origin = s.origin;
        if ((rc = file->AddTrack(std::move(track))) < 0)
            return rc;

        // P2 OP1b files always carry a data track; without an ANC stream the
        // engine makes one up.
        if (profile == kProfileP2AvcUltra && !settings_.has_anc && !context->extra_data_track_added) {
            std::unique_ptr<mux_stream_info> anc(new (std::nothrow) mux_stream_info());
            if (!anc)
                return MUX_E_NO_MEMORY;
            anc->id = kMuxNoStream;  // stream track id 0: no input feeds it
            anc->kind = MUX_KIND_ANC;
            anc->essence_type = kEssenceAnc;
            anc->frame_rate_code = s.frame_rate_code;
            anc->frame_rate = s.frame_rate;
            anc->frame_rate_num = s.frame_rate_num;
            anc->frame_rate_den = s.frame_rate_den;
            std::unique_ptr<mux_track_info> data = MakeTrackRecord(
                kAncData, *anc, choice.edit_rate_num, choice.edit_rate_den, settings_, state);
            if (!data)
                return MUX_E_NO_MEMORY;
            data->in_this_file = 1;
            // Taken before the move below, which leaves anc null. The description itself does not
            // move when made_up_streams_ takes ownership or grows, so the pointer stays valid.
            data->stream = anc.get();
            try {
                made_up_streams_.push_back(std::move(anc));
            } catch (const std::bad_alloc&) {
                return MUX_E_NO_MEMORY;
            }
            if ((rc = file->AddTrack(std::move(data))) < 0)
                return rc;
            // Kept per file, so further streams registered for the same file do not add a second
            // made-up track.
            context->extra_data_track_added = 1;
        }
    }
    drop_frame_state_ = state.drop_frame;
    timecode_origin_ = state.timecode_origin;
    return rc;
}

// Counts the tracks, checks them against the profile, then settles wrapping, index mode, pattern
// label and stream ids. It changes settings_ as well as the file's own context, so its decisions
// carry over to the files validated after it and to ChooseWriters.
int CMuxerEngine::ValidateFile(CMXFFile& file)
{
    mux_file_context& context = *file.Context();
    mxf_layout_settings& layout = *context.layout;
    const uint32_t profile = settings_.profile_index;

    // Counts over the file's tracks, and over those whose essence it carries.
    uint32_t counts[5] = {}, in_file[5] = {};
    const mux_track_info* last_video = nullptr;
    for (const auto& [key, t] : file.Tracks()) {
        const uint32_t i = CountIndex(t->kind);
        ++counts[i];
        in_file[i] += t->in_this_file != 0;
        if (t->kind == MUX_TRACK_PICTURE)
            last_video = t.get();
    }
    // Data records follow the rate in the picture record, which was set by the container choice.
    // With several picture tracks the last one counts.
    if (last_video) {
        for (const auto& [key, t] : file.Tracks()) {
            if (t->kind == MUX_TRACK_ANC || t->kind == MUX_TRACK_VBI) {
                t->edit_rate_num = last_video->edit_rate_num;
                t->edit_rate_den = last_video->edit_rate_den;
            }
        }
    }
    std::copy(counts, counts + 4, context.track_counts);
    std::copy(in_file, in_file + 4, context.tracks_in_file_counts);
    const uint32_t video = counts[kFileCountPicture];
    // The order of the two tests decides the code: ANC alone yields MUX_E_NO_STREAMS, ANC with
    // sound but no picture yields MUX_E_DATA_WITHOUT_VIDEO.
    if (video == 0 && counts[kFileCountSound] == 0)
        return MUX_E_NO_STREAMS;
    if ((counts[kFileCountAnc] || counts[kFileCountVbi]) && video == 0)
        return MUX_E_DATA_WITHOUT_VIDEO;

    if (profile != kProfileGeneric) {
        // IMX allows one picture and one sound track; the other profiles in the range limit only
        // the picture tracks. The counts include tracks whose essence lies in another file, so in
        // OP-Atom the limit applies to the whole set-up. Several D-10 sound streams count as one,
        // since only the first is registered.
        if (ProfileIn(profile, {kProfileXdcamImx, kProfileXdcamSxsImx})) {
            if (video > 1 || counts[kFileCountSound] > 1)
                return MUX_E_STREAM_COUNT;
        } else if (profile >= kProfileXdcamHd && profile <= kProfileDci4k && profile != kProfileXavcMel &&
                   video > 1) {
            return MUX_E_STREAM_COUNT;
        }
        if ((profile >= kProfileXdcamHd && profile <= kProfileDci4k) || IsAs11Profile(profile))
            for (const auto& [key, t] : file.Tracks())
                if (t->kind == MUX_TRACK_PICTURE && !VideoTypeAllowed(profile, t->essence_type))
                    return MUX_E_VIDEO_TYPE;
    }

    // Both places have to agree: ChooseWriters reads the engine's setting, the file works from its
    // layout. If several tracks set it, the last one in track order wins.
    auto set_wrapping = [&](uint32_t wrapping) {
        settings_.wrapping = wrapping;
        layout.wrapping = wrapping;
    };
    for (const auto& [key, t] : file.Tracks()) {
        // Index mode, grids and wrapping depend only on essence this file carries itself.
        if (!t->in_this_file)
            continue;
        const uint32_t type = t->essence_type;
        if (type == kEssenceMpeg2 || type == kEssenceJpeg2000) {
            context.index_per_edit_unit = 1;
        } else if (type == kEssenceVc3) {
            layout.kag = layout.picture_item_grid = layout.sound_item_grid = 8192;
            if (t->stream && t->stream->secondary_code >= 1270)
                context.index_per_edit_unit = 1;
        } else if (IsAvcEssence(type)) {
            if (profile == kProfileP2AvcIntra) {
                set_wrapping(2);
            } else if (profile == kProfileXavcHdIntra || profile == kProfileXavc4kMultiEssence) {
                set_wrapping(1);
            } else if (profile == kProfileP2AvcUltra ||
                       ProfileIn(profile, {kProfileXavc4kIntra, kProfileXavcSxsLongGop, kProfileXavcMel4kIntra,
                                           kProfileXavcMelLongGop})) {
                context.index_per_edit_unit = 1;
                set_wrapping(1);
            } else {
                // AVC without a profile rule of its own needs an explicit pattern of 1 to 3,
                // because the switch that would pick one runs only after this loop.
                if (settings_.operation_pattern < 1 || settings_.operation_pattern > 3)
                    return MUX_E_BAD_PARAMETER;
                if (type == kEssenceH264)
                    context.index_per_edit_unit = 1;
                set_wrapping(1);
            }
        } else if (t->kind == MUX_TRACK_ANC) {
            if (type == kEssenceAncFixed)
                context.index_per_edit_unit = 1;
            set_wrapping(1);
        } else if (t->kind == MUX_TRACK_VBI) {
            if (type == kEssenceVbiFixed)
                context.index_per_edit_unit = 1;
            set_wrapping(1);
        } else if (IsAs11Profile(profile)) {
            // Reached for AS-11 tracks that no earlier branch took, such as sound or D-10 picture.
            context.index_per_edit_unit = 1;
            set_wrapping(1);
        } else if (type == kEssenceJpegXs) {
            context.index_per_edit_unit = 1;
        }
    }

    switch (settings_.operation_pattern) {
    case 1: {
        context.mode = 1;
        uint8_t qualifier = 0;
        if (!IsDciProfile(profile)) {
            // The qualifier is 0 for a single essence track and 2 otherwise, plus 1 if
            // start_v_duration is not zero. One picture track with a duration set gives 0 + 1 = 1;
            // two essence tracks with it give 2 + 1 = 3. DCI profiles keep 0.
            const uint32_t essence =
                in_file[kFileCountPicture] + in_file[kFileCountSound];
            qualifier = static_cast<uint8_t>((essence == 1 ? 0 : 2) +
                                             (settings_.start_v_duration != 0 ? 1 : 0));
        }
        layout.operational_pattern.SetBytes(kOpAtomLabel);
        layout.operational_pattern.SetByte(kOpAtomQualifierByte, qualifier);
        break;
    }
    case 2:
        // OP1a takes at most one picture track, so BuildPackagesOP1a has a single material type to
        // put into its shared file package.
        if (video > 1)
            return MUX_E_OP_PATTERN;
        context.mode = 2;
        layout.operational_pattern.SetBytes(kOp1aLabel);
        break;
    case 3:
        context.mode = 3;
        layout.operational_pattern.SetBytes(kOp1bLabel);
        break;
    case 4:
        return MUX_E_OP_PATTERN;
    default:
        // No usable pattern was requested, so the picture count decides: none or one gives OP1a,
        // two or more OP1b. The result is written back to settings_, because ChooseWriters accepts
        // only 1 to 3; any later file then takes the matching case directly.
        if (video < 2) {
            context.mode = settings_.operation_pattern = 2;
            layout.operational_pattern.SetBytes(kOp1aLabel);
            if (video == 0)
                set_wrapping(2);
        } else {
            context.mode = settings_.operation_pattern = 3;
            layout.operational_pattern.SetBytes(kOp1bLabel);
        }
        break;
    }

    // An OP1b file has one file package per essence track, in a fixed
    // number of slots.
    const uint32_t essence_tracks = counts[kFileCountPicture] + counts[kFileCountSound] +
                                    counts[kFileCountAnc] + counts[kFileCountVbi];
    // Checked here so that too many tracks are reported as a stream count error before
    // BuildPackagesOP1b starts filling slots, one per essence track.
    if (context.mode == 3 && essence_tracks > kMuxMaxFilePackages)
        return MUX_E_STREAM_COUNT;

    // In OP1b every essence track has its own pair of ids: with a first body id of n, three tracks
    // get n, n + 1 and n + 2. In the other patterns they all share the first pair.
    uint32_t body_sid = FirstBodySid(profile);
    uint32_t index_sid = FirstIndexSid(profile);
    for (const auto& [key, t] : file.Tracks()) {
        // Timecode and other non-essence tracks get no ids and must not use up a number.
        if (CountIndex(t->kind) > kFileCountVbi)
            continue;
        t->body_sid = body_sid;
        t->index_sid = index_sid;
        if (context.mode == 3) {
            ++body_sid;
            ++index_sid;
        }
    }
    return 0;
}

// Needs the pattern and wrapping as ValidateFile left them. Both members are assigned only after
// both choices have succeeded, so an error leaves the previous ones alone.
int CMuxerEngine::ChooseWriters()
{
    const uint32_t profile = settings_.profile_index;
    const uint32_t op = settings_.operation_pattern;
    const uint32_t wrapping = settings_.wrapping;
    MuxEditUnitWriter writer = MuxEditUnitWriter::kNone;
    if (profile == kProfileGeneric) {
        // Without a profile, pattern and wrapping decide together: pattern 2 with wrapping 1 gives
        // kGeneric, pattern 1 with wrapping 2 gives kClip, and patterns 2 and 3 with wrapping 2
        // give kRefusing. Any other wrapping leaves kNone and ends in MUX_E_NOT_FOUND.
        const MuxEditUnitWriter frame = op == 1   ? MuxEditUnitWriter::kOpAtomFrame
                                        : op == 2 ? MuxEditUnitWriter::kGeneric
                                                  : MuxEditUnitWriter::kOp1b;
        const MuxEditUnitWriter clip =
            op == 1 ? MuxEditUnitWriter::kClip : MuxEditUnitWriter::kRefusing;
        if (op >= 1 && op <= 3 && wrapping == 1)
            writer = frame;
        else if (op >= 1 && op <= 3 && wrapping == 2)
            writer = clip;
    } else if ((profile >= kProfileXdcamHd && profile <= kProfileXdcamSxsImx) || IsXavcStreamProfile(profile) ||
               IsAs11Profile(profile)) {
        // From here on the profile alone selects the writer; wrapping and pattern play no part.
        writer = MuxEditUnitWriter::kGeneric;
    } else if (IsP2AtomProfile(profile)) {
        writer = MuxEditUnitWriter::kClip;
    } else if (profile == kProfileP2AvcUltra) {
        writer = MuxEditUnitWriter::kP2Op1b;
    } else if (IsDciProfile(profile)) {
        writer = MuxEditUnitWriter::kOpAtomFrame;
    }
    // Profile 8 has no writer of its own.
    if (writer == MuxEditUnitWriter::kNone)
        return MUX_E_NOT_FOUND;
    MuxPackageBuilder builder = MuxPackageBuilder::kNone;
    switch (op) {
    case 1: builder = MuxPackageBuilder::kOpAtom; break;
    case 2: builder = MuxPackageBuilder::kOp1a; break;
    case 3: builder = MuxPackageBuilder::kOp1b; break;
    default: return MUX_E_OP_PATTERN;
    }
    edit_unit_writer_ = writer;
    package_builder_ = builder;
    return 0;
}

// Decides per stream how its samples are grouped in the queue, using the mode and track counts
// stored by ValidateFile.
int CMuxerEngine::SetQueueModes()
{
    if (files_.empty())
        return MUX_E_NO_STREAMS;
    // Any file would do: they all share the pattern, and each one lists every stream's tracks. The
    // check above is what makes rbegin valid.
    const mux_file_context& last = *files_.rbegin()->second->Context();
    const uint32_t op = last.mode;
    const bool any_video = last.track_counts[kFileCountPicture] > 0;
    const bool p2_op1b = settings_.profile_index == kProfileP2AvcUltra;
    if (op == 3 && p2_op1b) {
        // The P2 OP1b groups are two seconds long; a rate without a group
        // size would leave every group empty.
        for (const mux_engine_stream& e : streams_)
            if (TwoSecondsOfFrames(e.info->frame_rate_num) == 0)
                return MUX_E_FRAME_RATE;
    }
    for (mux_engine_stream& e : streams_) {
        const mux_stream_info& s = *e.info;
        const bool gop_coded = IsLongGopEssence(s.essence_type);
        if (op == 1 || op == 2) {
            // OP-Atom and OP1a queue long-GOP essence by whole GOPs and everything else sample by
            // sample.
            e.queue_mode = gop_coded ? kQueueByGop : kQueueEachSample;
        } else if (op == 3 && !p2_op1b) {
            if (gop_coded) {
                e.queue_mode = kQueueGopGroups;
                e.group_count = 10;
            } else {
                e.queue_mode = kQueueFixedGroups;
                const bool framed = s.kind == MUX_KIND_VIDEO ||
                                    (s.kind == MUX_KIND_ANC && s.essence_type == kEssenceAncFixed) ||
                                    (s.kind == MUX_KIND_VBI && s.essence_type == kEssenceVbiFixed);
                // Sound next to video is grouped by 20 like the framed streams; in an OP1b set-up
                // without any video it is grouped by 100.
                e.group_size = (framed || any_video) ? 20 : 100;
            }
        } else if (op == 3) {
            e.queue_mode = s.kind == MUX_KIND_VIDEO ? kQueueGopSizedGroups : kQueueFixedGroups;
            // At a numerator of 25 this gives 50, at 30000 it gives 60. The loop above has already
            // refused rates that would yield 0, for sound and data streams as well as video.
            e.group_size = p2_op1b_group_size_ = TwoSecondsOfFrames(s.frame_rate_num);
        }
    }
    return 0;
}

// All files come first because they can still change pattern and wrapping; the writer choice and
// the queue modes build on the final values.
int CMuxerEngine::Validate()
{
    for (auto& [output, file] : files_)
        if (int rc = ValidateFile(*file); rc < 0)
            return rc;
    if (int rc = ChooseWriters(); rc < 0)
        return rc;
    return SetQueueModes();
}

// Gives every reservation a track in every file. Success is returned at once when there are no
// reservations.
int CMuxerEngine::AddDMTracks()
{
    if (!reservations_.HasReservations())
        return 0;
    track_record_state state{drop_frame_state_, timecode_origin_};
    int result = 0;
    const int rc = reservations_.ForEachReservation([&](mxf_meta_record& r) -> int {
        for (auto& [output, file] : files_) {
            mux_stream_info s{};
            // The stream description is a blank one made up for the call, with only the id filled
            // in: reservation 1 becomes id 1000. The rate is passed separately, from the file's
            // own context.
            s.id = r.id + 999;
            const Rational rate = UnpackRational(file->Context()->edit_rate);
            std::unique_ptr<mux_track_info> t =
                MakeTrackRecord(kDMDataDef, s, static_cast<uint32_t>(rate.num),
                                static_cast<uint32_t>(rate.den), settings_, state);
            if (!t)
                return MUX_E_BAD_PARAMETER;
            const mux_dm_track_flags flags = DMTrackFlagsFor(r);
            t->is_static = flags.is_static;
            t->is_event = flags.is_event;
            t->reserve_fill = flags.reserve_fill;
            t->descriptive_metadata = 1;
            // The plain pointer has to be taken before the track is moved into the file, since t
            // is null afterwards; the file owns the track from then on.
            r.dm_track = t.get();
            if ((result = file->AddDMTrack(std::move(t), &r)) < 0)
                return result;
        }
        return 0;
    });
    // Hands the timecode origin on to the engine; a change to the drop-frame state during this
    // walk is dropped.
    timecode_origin_ = state.timecode_origin;
    // A negative code from the walk takes precedence; otherwise the value of the last AddDMTrack
    // call is returned.
    return rc < 0 ? rc : result;
}

// Refreshes two fields from the muxer and leaves the rest of settings_ alone. If the muxer cannot
// supply its settings, the values held so far stay in force.
void CMuxerEngine::TakeStreamTiming()
{
    mux_engine_settings latest{};
    if (muxer_->GetSettings(&latest) != 0)
        return;
    settings_.framerate = latest.framerate;
    settings_.start_timecode = latest.start_timecode;
}

int CMuxerEngine::SetUpOutputs()
{
    // Comes first because the files are configured and the track records made from settings_.
    TakeStreamTiming();
    // The id order fixes the OP-Atom output numbers and the order of the tracks, independent of
    // the order in which streams were registered. Sorting must be finished before anything looks
    // up or numbers the streams.
    std::stable_sort(streams_.begin(), streams_.end(),
                     [](const mux_engine_stream& a, const mux_engine_stream& b) {
                         return a.info->id < b.info->id;
                     });
    uint32_t d10_channel_sum = 0;
    // Runs over all streams before any is registered: the routes must exist, and the D-10 sum must
    // be complete when the first D-10 sound stream takes it over.
    int rc = AttachAll(d10_channel_sum);
    bool d10_registered = false;
    for (auto it = streams_.begin(); rc >= 0 && it != streams_.end(); ++it) {
        mux_stream_info& s = *it->info;
        if (s.essence_type == kEssenceD10Sound) {
            // The further D-10 sound streams are merged into the first one's
            // sound element and get no tracks of their own.
            if (d10_registered)
                continue;
            // With two D-10 sound streams of 4 channels each, the first is registered with a
            // detail of 8 channels and the second is skipped.
            d10_registered = true;
            // Its detail describes all the merged channels.
            if (it->detail->aes3)
                it->detail->aes3->channels = d10_channel_sum;
        }
        const uint32_t channels = IsSplit(s) ? s.channels : 1;
        for (uint32_t c = 0; rc >= 0 && c < channels; ++c)
            rc = RegisterTracks(s, *it->detail, c);
    }
    // Validate must precede BuildPackages, which needs the chosen builder, and the DM tracks must
    // exist by then, because the builders put the material package UMID into them.
    if (rc >= 0)
        rc = Validate();
    if (rc >= 0)
        rc = AddDMTracks();
    if (rc >= 0)
        rc = BuildPackages();
    for (auto it = files_.begin(); rc >= 0 && it != files_.end(); ++it) {
        CMXFFile& file = *it->second;
        // The files were configured before validation, so they need the settings again, now with
        // the final wrapping and pattern.
        file.SetEngineSettings(settings_);
        // BuildPackages has filled the clip name by now, together with the material package UMID.
        if (IsP2Profile(settings_.profile_index))
            file.SetClipNameSource(p2_clip_name_);
        // With start_files_ off, the files are left fully set up but not started.
        if (start_files_)
            rc = file.Start();
    }
    // A failed set-up leaves neither writer nor package builder selected, even if ChooseWriters
    // had already succeeded. The files created so far stay in files_.
    if (rc < 0) {
        edit_unit_writer_ = MuxEditUnitWriter::kNone;
        package_builder_ = MuxPackageBuilder::kNone;
    }
    return rc;
}
