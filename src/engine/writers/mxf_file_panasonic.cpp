/*
 * Writes a file around one clip element whose index sizes and durations are only final at the end.
 * BuildHeaderMetadata sets up the packages, the header's index segments and the clip element, and
 * WriteHeader puts the header, an empty body partition and the clip out in that order. WriteFooter
 * turns the still unwritten second body partition into the footer, corrects the header's segments
 * and copies their values into the footer's. FinalizeHeaderMetadata fills in the durations once
 * the edit units have been counted.
 */
#include "engine/writers/mxf_file_panasonic.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/profile_index.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

namespace {

// The P2 essence container BodySID and the IndexSID of its index.
constexpr uint32_t kP2BodySid = 2;
constexpr uint32_t kP2IndexSid = 1;

// Ties an essence type to the key tail its clip element is opened with and to the descriptor name
// that FinalizeHeaderMetadata searches for later. The name must match the descriptor made for the
// track, or its container duration is not filled in.
struct P2ClipKind {
    uint32_t essence_type;
    uint32_t tail;  // element key tail, also the TrackNumber
    const char* descriptor;
};

constexpr P2ClipKind kP2ClipKinds[] = {
    {kEssenceDv, 0x18010201, "CDCIPictureDescriptor"},
    {kEssenceAvcIntra, 0x15010601, "MPEGVideoDescriptor"},
    {kEssenceAes3Sound, 0x16010401, "AES3AudioDescriptor"},
};

const P2ClipKind* FindP2ClipKind(uint32_t essence_type)
{
    // Null means a type outside the table. BuildHeaderMetadata then insists that a clip element
    // already exists, and FinalizeHeaderMetadata leaves the container duration alone.
    for (const P2ClipKind& k : kP2ClipKinds)
        if (k.essence_type == essence_type)
            return &k;
    return nullptr;
}

}  // namespace

uint64_t CMXFFilePanasonic::OwnEditUnits() const
{
    // The first track in map order with essence in this file gives the count; without one, the
    // writer's total stands in.
    for (const auto& [key, t] : tracks_)
        if (t && t->in_this_file)
            return t->edit_units_written;
    return total_edit_units_;
}

int CMXFFilePanasonic::BuildHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md || !context_)
        return MUX_E_NO_MEMORY;
    int rc = NumberTracksByKind();
    if (rc < 0)
        return rc;
    // The header holds no essence; its index describes BodySID 2.
    header->SetBodySID(0);
    uint32_t id = 0;
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        // Identifiers follow map order from 1 and also count tracks whose essence is elsewhere. If
        // only the third track has its essence here, its track_id is 3, not 1.
        t->track_id = ++id;
        t->half_rate_timecode_first = 1;
        CPackageSet* mp = nullptr;
        CPackageSet* fp = nullptr;
        if ((rc = FindTrackPackages(md, *t, false, mp, fp)) < 0)
            return rc;
        // Such a track appears in the material package alone: no file package entry, descriptor or
        // index segment is made for it.
        if (!t->in_this_file) {
            if ((rc = mp->AddTrack(t)) < 0)
                return rc;
            continue;
        }
        const uint64_t rate = t->PackedEditRate();
        // Kept in the context because WriteFooter gives the footer partition this same rate.
        context_->edit_rate = rate;
        if (context_->clip_name_source)
            mp->SetName(context_->clip_name_source);
        // The index segments take the track's rate; the header metadata is
        // left alone, so that the material package's other tracks keep
        // their own rates (a picture track in a sound file counts frames).
        header->CBasePartition::SetEditRate(rate);
        if ((rc = header->AddIndexTable(kP2IndexSid, kP2BodySid)) < 0)
            return rc;
        CIndexTable* first = header->GetFirstIndexTable();
        const P2ClipKind* kind = FindP2ClipKind(t->essence_type);
        if (!kind) {
            if (!clip_)
                return MUX_E_BAD_PARAMETER;
        } else {
            uint32_t size = 0;
            if (t->essence_type == kEssenceDv) {
                size = engine_ ? engine_->P2VideoFrameBytes() : 0;
            } else if (t->essence_type == kEssenceAvcIntra) {
                // Two segments with different sizes are prepared here: the first takes the
                // AVC-Intra frame size, the last the P2 video frame size. WriteFooter later
                // assigns the first frame to one and the remaining frames to the other.
                size = engine_ ? engine_->AvcIntraFrameSize() : 0;
                if ((rc = header->AddIndexTable(kP2IndexSid, kP2BodySid)) < 0)
                    return rc;
                header->GetLastIndexTable()->SetEditUnitByteCount(engine_ ? engine_->P2VideoFrameBytes() : 0);
            } else {
                size = engine_ ? engine_->P2AudioBytesPerSample() : 0;
            }
            first->SetEditUnitByteCount(size);
            last_edit_unit_size_ = size;
            t->track_number = kind->tail;
            // The clip element has to exist by the time WriteHeader reaches its end, which fails
            // when clip_ is null.
            if ((rc = OpenClipElement(kind->tail)) < 0)
                return rc;
        }
        if ((rc = mp->AddTrack(t)) < 0 || (rc = fp->AddTrack(t)) < 0)
            return rc;
        if ((rc = fp->CreateDescriptor(t, false, false, settings_.gop)) < 0)
            return rc;
        ListEssenceContainer(header, *t);
    }
    return AddDMTracks(md);
}

int CMXFFilePanasonic::WriteHeader()
{
    int rc = CreateHeaderPartition();
    if (rc < 0 || (rc = BuildHeaderMetadata(header_)) < 0)
        return rc;
    // Reservations do not go into P2 OP-Atom files; nothing is pending.
    header_pending_ = 0;
    if ((rc = WritePartition(header_, -1)) < 0)
        return rc;
    // An empty body partition opens the essence container; the clip element
    // follows in a second partition of the same BodySID, which the footer
    // takes over without writing it.
    if ((rc = NewBodyPartition(kP2BodySid)) < 0)
        return rc;
    // Records where the empty body partition starts, before writing moves the output position.
    partition_start_ = GetOutputPosition(context_->output_index);
    if ((rc = WriteBodyPartition()) < 0)
        return rc;
    if ((rc = NewBodyPartition(kP2BodySid)) < 0)
        return rc;
    if (!clip_)
        return MUX_E_BAD_PARAMETER;
    // Read after both partitions are out, so the offset is the byte at which the clip element
    // itself begins.
    clip_->SetOffset(GetOutputPosition(context_->output_index));
    return WriteObject(clip_.get(), -1);
}

int CMXFFilePanasonic::WriteFooter()
{
    if (!context_ || !engine_ || !header_)
        return MUX_E_BAD_PARAMETER;
    const uint32_t output = context_->output_index;
    int rc = 0;
    // Normally the current partition is the second one made by WriteHeader, still unwritten, and
    // it is converted in place. A new one is created only when there is none.
    if (!body_ && (rc = NewBodyPartition(0)) < 0)
        return rc;
    CBodyPartition* footer = body_;
    footer->SetPackKey(KeyDictionary::GetKeyByName("FooterPartitionPack"));
    footer->SetName("FooterPartition");
    // The partition was made for the essence BodySID. As a footer it holds no essence, so its
    // BodySID and body offset go back to 0.
    footer->SetBodySID(0);
    footer->SetBodyOffset(0);
    if (rip_owned_) {
        if ((rc = footer->AddChild(rip_owned_.get())) < 0)
            return rc;
        // Ownership is given up only after AddChild has succeeded; on failure the smart pointer
        // still holds the pack.
        rip_owned_.release();
    }
    partition_start_ = GetOutputPosition(output);
    footer->SetEditRate(context_->edit_rate);
    CIndexTable* header_first = header_->GetFirstIndexTable();
    CIndexTable* header_last = header_->GetLastIndexTable();
    // The footer's index is copied from the header's, so a header without a segment cannot be
    // closed.
    if (!header_first)
        return MUX_E_BAD_PARAMETER;
    const uint64_t total = OwnEditUnits();
    bool two_segments = false;
    // Two segments need the AVC-Intra profile, an AVC-Intra track in this file and a header whose
    // last segment differs from its first. With one segment both pointers are equal and the plain
    // branch below is taken.
    if (Profile() == kProfileP2AvcIntra)
        for (const auto& [key, t] : tracks_)
            if (t && t->in_this_file && t->essence_type == kEssenceAvcIntra && header_last != header_first)
                two_segments = true;
    if (two_segments) {
        // The segments say what was written: the nominal sizes give the
        // first frame a 512-byte lead-in and the rest none, while an
        // encoder may repeat the lead-in in every frame.
        const mux_clip_frame_sizes& seen = context_->clip_frames;
        // With a single frame seen, only the first segment is corrected. When later frames differ
        // in size, no one value fits them all and the last segment keeps its nominal size.
        if (seen.frames > 0)
            header_first->SetEditUnitByteCount(static_cast<uint32_t>(seen.first));
        if (seen.frames > 1 && !seen.later_vary)
            header_last->SetEditUnitByteCount(static_cast<uint32_t>(seen.later));
    }
    if ((rc = footer->AddIndexTable(kP2IndexSid, kP2BodySid)) < 0)
        return rc;
    CIndexTable* footer_first = footer->GetFirstIndexTable();
    // Copied after the correction above, so header and footer agree on the size actually written.
    footer_first->SetEditUnitByteCount(header_first->GetEditUnitByteCount());
    if (two_segments) {
        if ((rc = footer->AddIndexTable(kP2IndexSid, kP2BodySid)) < 0)
            return rc;
        CIndexTable* footer_last = footer->GetLastIndexTable();
        footer_last->SetEditUnitByteCount(header_last->GetEditUnitByteCount());
        // The first frame has a segment of its own; the rest share one
        // size. An empty clip has no frame past the first.
        const uint64_t rest = P2ClipRestDuration(total);
        for (CIndexTable* t : {header_first, footer_first}) {
            t->SetIndexStartPosition(0);
            t->SetIndexDuration(1);
        }
        for (CIndexTable* t : {header_last, footer_last}) {
            t->SetIndexStartPosition(1);
            t->SetIndexDuration(rest);
        }
    } else {
        // One segment covers the whole clip: 100 edit units give start 0 and duration 100 in both
        // header and footer.
        for (CIndexTable* t : {header_first, footer_first}) {
            t->SetIndexStartPosition(0);
            t->SetIndexDuration(total);
        }
    }
    // WriteHeader wrote these segments before the final values were known, so they are marked as
    // changed ahead of CloseFile.
    header_first->MarkChanged();
    if (header_last)
        header_last->MarkChanged();
    return CloseFile(footer);
}

int CMXFFilePanasonic::FinalizeHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!header || !md || !context_)
        return MUX_E_NO_MEMORY;
    header->SetStatus(kPartitionOpenComplete);
    bool file_package_done = false;
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        const uint64_t duration = t->edit_units_written;
        // Every track gets its material package duration, including those with essence elsewhere.
        // A package that is not found is skipped here, whereas a missing file package below is an
        // error.
        if (CPackageSet* mp = md->FindMaterialPackage(t->material_package_umid.get()))
            mp->SetTrackDuration(duration, static_cast<int32_t>(t->track_id));
        // The file package is completed once, for the first track with essence in this file.
        if (!t->in_this_file || file_package_done)
            continue;
        file_package_done = true;
        CPackageSet* fp = md->FindFilePackage(t->file_package_umid.get());
        if (!fp)
            return MUX_E_NO_MEMORY;
        fp->SetTrackDuration(duration, static_cast<int32_t>(t->track_id));
        const P2ClipKind* kind = FindP2ClipKind(t->essence_type);
        CKLVObject* d = kind ? fp->FindDescriptor(kind->descriptor, t->track_id) : nullptr;
        // The two descriptor classes each have their own containerDuration, so the type is tested
        // at run time. A null descriptor fails both casts and nothing is set.
        if (auto* picture = dynamic_cast<CFileDescriptor*>(d))
            picture->containerDuration = duration;
        else if (auto* sound = dynamic_cast<CLeafFileDescriptor*>(d))
            sound->containerDuration = duration;
    }
    return 0;
}
