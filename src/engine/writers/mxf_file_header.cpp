// The file writer's header partition: its creation from the file's
// packages, the header metadata with every track, descriptor and essence
// container label, the reservations it carries, and its finalisation with
// durations and GOP statistics at the end.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/media_type.h"
#include "common/profile_index.h"
#include "engine/meta_reservations.h"
#include "engine/writers/mxf_file.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/model/essence_kind.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

namespace {

// The first two labels are compared with the tracks' labels to count sound tracks; the other two
// are only added to the header's container list.
const uint8_t kBwfFrameWrapping[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                       0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x01, 0x00};
const uint8_t kAes3FrameWrapping[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                        0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x03, 0x00};
const uint8_t kD10Generic[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x0D, 0x01, 0x03, 0x01, 0x02, 0x01, 0x00, 0x00};
const uint8_t kMultipleWrapping[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                       0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};

// DVCPRO HD 720-line essence containers.
bool IsDv720(const UL* label)
{
    static const uint8_t kPrefix[14] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                        0x0D, 0x01, 0x03, 0x01, 0x02, 0x02};
    if (!label || std::memcmp(label->Data(), kPrefix, sizeof kPrefix) != 0)
        return false;
    const uint8_t xx = label->GetByte(14), yy = label->GetByte(15);
    // The first 14 bytes are shared with other labels, so the last two decide: 62 01 matches, 60
    // 01 does not.
    return (xx == 0x62 || xx == 0x63) && (yy == 0x01 || yy == 0x02);
}

// The generic-container element key with the given tail.
void ElementKey(uint32_t tail, uint8_t key[16])
{
    std::memcpy(key, kEssenceElementKeyPrefix, sizeof kEssenceElementKeyPrefix);
    // The tail goes in with its high byte first: 0x15010500 becomes 15 01 05 00 in bytes 12 to 15.
    key[12] = static_cast<uint8_t>(tail >> 24);
    key[13] = static_cast<uint8_t>(tail >> 16);
    key[14] = static_cast<uint8_t>(tail >> 8);
    key[15] = static_cast<uint8_t>(tail);
}

// The AVC sub-descriptor of a CDCI or RGBA descriptor, or null.
CAVCSubDescriptor* FindAVCSubDescriptor(CKLVObject* d)
{
    // Only the first sub-descriptor is looked at. It stays null for other descriptor classes, and
    // the final cast turns a sub-descriptor of another type into null as well.
    CKLVObject* sub = nullptr;
    if (auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(d))
        sub = cdci->subDescriptors.At(0);
    else if (auto* rgba = dynamic_cast<CRGBAEssenceDescriptor*>(d))
        sub = rgba->subDescriptors.At(0);
    return dynamic_cast<CAVCSubDescriptor*>(sub);
}

}  // namespace

// Null for a null pointer and for a partition that is not a header partition; the callers here
// turn that into an error code.
CHeaderMetadata* CMXFFile::HeaderMetadataOf(CBasePartition* header)
{
    auto* h = dynamic_cast<CHeaderPartition*>(header);
    return h ? h->GetHeaderMetadata() : nullptr;
}

// A file has one clip element: the first clip-wrapped track creates it with its own key and later
// calls leave it alone. WritePendingHeader writes it behind the header partition, and
// CloseWithFooter replaces the unknown length by the real one.
int CMXFFile::OpenClipElement(uint32_t tail)
{
    if (clip_)
        return 0;
    uint8_t key[16];
    ElementKey(tail, key);
    clip_.reset(new (std::nothrow) CKLVObject(key, nullptr));
    if (!clip_)
        return MUX_E_NO_MEMORY;
    clip_->SetValueLength(kMuxClipUnknownLength);
    return 0;
}

// The material package is required in any case, the file package only when the track's essence is
// in this file or the caller asks for it. Otherwise the call can succeed with `file` null, so a
// caller must not use it unchecked.
int CMXFFile::FindTrackPackages(CHeaderMetadata* md, const mux_track_info& track, bool file_package_needed,
                                CPackageSet*& material, CPackageSet*& file)
{
    material = md->FindMaterialPackage(track.material_package_umid.get());
    file = md->FindFilePackage(track.file_package_umid.get());
    if (!material || ((track.in_this_file || file_package_needed) && !file))
        return MUX_E_NO_MEMORY;
    return 0;
}

// Ownership sits in rip_owned_ until MakeFooter hands the pack to the footer; rip_ is a plain
// pointer that outlasts this handover. A layout that asks for no pack leaves both empty and still
// returns 0.
int CMXFFile::CreateRandomIndexPack()
{
    rip_owned_.reset();
    rip_ = nullptr;
    if (!context_ || !context_->layout || context_->layout->write_random_index_pack != 1)
        return 0;
    rip_owned_.reset(new (std::nothrow)
                         CRandomIndexPack(KeyDictionary::GetKeyByName("RandomIndexPack"), nullptr));
    if (!rip_owned_)
        return MUX_E_NO_MEMORY;
    rip_ = rip_owned_.get();
    return 0;
}

int CMXFFile::CreateHeaderPartition()
{
    if (!context_)
        return MUX_E_NO_MEMORY;
    std::vector<const BasicUMID*> materials, files;
    try {
        materials.push_back(context_->material_package.get());
        for (const auto& f : context_->file_packages)
            if (f)
                files.push_back(f.get());
        // A repeated call replaces the header. partitions_ owns the old one, so erasing its entry
        // destroys it, and header_ is cleared because it would dangle if the allocation below
        // threw.
        if (header_) {
            for (auto it = partitions_.begin(); it != partitions_.end(); ++it)
                if (it->get() == header_) {
                    partitions_.erase(it);
                    break;
                }
            header_ = nullptr;
        }
        auto header = std::make_unique<CHeaderPartition>(nullptr, context_->layout.get(), materials,
                                                         files);
        header_ = header.get();
        partitions_.push_back(std::move(header));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return CreateRandomIndexPack();
}

// The steps depend on each other. Counts, sound numbers and the multiple-container flag are
// settled over all tracks first, because the element keys and descriptors built in the main loop
// need them. The loop then sets the track ids and the edit rate, which the DM tracks added at the
// end rely on.
int CMXFFile::BuildHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md || !context_)
        return MUX_E_NO_MEMORY;
    // Mode 1 is OP-Atom, 2 is OP1a and 3 is OP1b; wrapping 2 means clip wrapping.
    const uint32_t mode = context_->mode;
    const uint32_t wrapping = context_->layout->wrapping;
    const bool clip = wrapping == 2;
    const UL bwf(kBwfFrameWrapping), aes3(kAes3FrameWrapping);
    // These counts become the element count in the sound keys: AES3 tracks use `a`, other types
    // use `w`.
    const uint32_t w = CountTracksWithLabel(&bwf, nullptr);
    const uint32_t a = CountTracksWithLabel(&aes3, nullptr);

    bool dv720 = false;
    for (const auto& [key, t] : tracks_)
        dv720 = dv720 || IsDv720(t->essence_container_label.get());
    // One 720-line track is enough to flag each track of the file, whatever its kind.
    if (dv720)
        for (const auto& [key, t] : tracks_)
            t->half_rate_timecode_second = 1;
    // Has to run before the main loop, which reads the number it leaves in track_number and then
    // overwrites that field.
    int rc = NumberTracksByKind();
    if (rc < 0)
        return rc;

    CIndexTable* cbr = nullptr;
    // Without an index in the header `cbr` stays null, and the loop below skips the index edit
    // rate and unit size.
    if (HeaderCarriesIndex()) {
        header->SetBodySID(1);
        if ((rc = header->AddIndexTable(1, 1)) < 0)
            return rc;
        cbr = header->GetFirstIndexTable();
    }
    // OP1a interleaves its containers in one; OP-Atom and OP1b keep each
    // essence container apart.
    if (mode == 2) {
        // Tracks whose essence lies in another file count too. Two essence tracks are enough to
        // set the flag, which is not cleared here.
        uint32_t essence_tracks = 0;
        for (const auto& [key, t] : tracks_)
            if (t->kind == MUX_TRACK_PICTURE || t->kind == MUX_TRACK_SOUND ||
                t->kind == MUX_TRACK_ANC || t->kind == MUX_TRACK_VBI)
                ++essence_tracks;
        if (essence_tracks > 1)
            context_->multiple_essence_containers = 1;
    }
    // Settled before the main loop because a sound track may come ahead of the picture track in
    // the map, and its rate rules depend on whether there is a picture.
    bool picture_with_essence = false;
    for (const auto& [key, t] : tracks_)
        picture_with_essence = picture_with_essence || (t->kind == MUX_TRACK_PICTURE && t->in_this_file);

    const uint32_t profile = Profile();
    const bool sony = IsSonyProfile(profile);
    uint32_t i = 0;
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        // Ids run from 1 in map order and include tracks whose essence is elsewhere. AddDMTracks
        // continues above the highest one.
        t->track_id = ++i;
        CPackageSet* mp = nullptr;
        CPackageSet* fp = nullptr;
        if ((rc = FindTrackPackages(md, *t, mode == 2, mp, fp)) < 0)
            return rc;
        // Such a track only appears in the packages. It gets no element key, descriptor or
        // container label; in OP1a the file package lists it as well, which is why the lookup
        // above demands that package in mode 2.
        if (!t->in_this_file) {
            if ((rc = mp->AddTrack(t)) < 0)
                return rc;
            if (mode == 2 && (rc = fp->AddTrack(t)) < 0)
                return rc;
            continue;
        }
        // Saved here because track_number is replaced by the key tail further down.
        const uint32_t n = t->track_number;  // number within the sound kind
        const uint64_t rate = t->PackedEditRate();
        uint32_t clip_tail = 0;  // element key of a clip-wrapped element, 0 for none
        bool sets_rate = false, sets_cbr = false;
        uint32_t cbr_size = 0;
        bool has_size = false;
        // Other essence types keep the number the track number field holds.
        uint32_t tail = t->track_number;
        if (const EssenceKind* kind = FindEssenceKind(t->essence_type)) {
            // The place the edit-unit writers give the track's elements: in
            // OP1b every content package holds one element.
            ElementPlace place;
            place.clip = clip;
            place.atom = mode == 1;
            place.count = static_cast<uint8_t>(mode == 3 ? 1 : t->essence_type == kEssenceAes3Sound ? a : w);
            // The key counts from 0 while the track numbers count from 1: the second of four AES3
            // tracks in OP1a gets count 4 and number 1. A track without a number takes 0, as n - 1
            // would wrap to 255.
            place.number = static_cast<uint8_t>(mode == 3 || n == 0 ? 0 : n - 1);
            tail = TrackNumberOfKey(TrackElementKey(*kind, *t, place));
            if (clip && kind->clip_element)
                clip_tail = TrackNumberOfKey(ClipElementKey(*kind));
            sets_rate = RuleApplies(kind->edit_rate, picture_with_essence);
            sets_cbr = RuleApplies(kind->cbr_rate, picture_with_essence);
            // Decides whether the size of an edit unit is known before any essence is written.
            // Where has_size stays false, the index table only gets its rate here.
            switch (kind->unit_size) {
            case EssenceUnitSize::kAvcIntraFrameSize:
                cbr_size = engine_ ? engine_->AvcIntraFrameSize() : 0;
                has_size = true;
                break;
            case EssenceUnitSize::kStreamFrameSizeInClip:
                // A clip has no edit unit to measure; its edit units are the
                // DV frames inside the clip element.
                if (clip && t->stream && t->stream->frame_size != 0) {
                    cbr_size = t->stream->frame_size;
                    has_size = true;
                    // Kept beyond the header's own table: FinalizeHeaderMetadata stores this value
                    // in the first index table again when edit units have a constant size.
                    last_edit_unit_size_ = cbr_size;
                }
                break;
            case EssenceUnitSize::kP2VideoFrameBytesInClip:
                if (clip && engine_) {
                    cbr_size = engine_->P2VideoFrameBytes();
                    has_size = true;
                    last_edit_unit_size_ = cbr_size;
                }
                break;
            case EssenceUnitSize::kP2AudioBytesPerSampleInAtom:
                if (mode == 1 && engine_) {
                    last_edit_unit_size_ = engine_->P2AudioBytesPerSample();
                    cbr_size = last_edit_unit_size_;
                    has_size = true;
                }
                break;
            case EssenceUnitSize::kNone:
                break;
            }
        }
        // From here on the field holds the tail of the element key. BuildDeltaEntries compares it
        // with the track number of each data item to find the item's track.
        t->track_number = tail;
        // When several tracks qualify, the last one in map order decides the rate that the DM
        // tracks receive.
        if (sets_rate)
            context_->edit_rate = rate;
        if (cbr && sets_cbr) {
            cbr->SetIndexEditRate(rate);
            if (has_size)
                cbr->SetEditUnitByteCount(cbr_size);
        }
        // Precedes the package work, but only the first clip-wrapped track creates the element;
        // for later ones the call does nothing.
        if (clip && clip_tail && (rc = OpenClipElement(clip_tail)) < 0)
            return rc;
        if ((rc = mp->AddTrack(t)) < 0 || (rc = fp->AddTrack(t)) < 0)
            return rc;
        // The descriptor depends on the multiple-container flag, so that flag has to be final
        // before the loop starts.
        if ((rc = fp->CreateDescriptor(t, context_->multiple_essence_containers != 0, true,
                                       settings_.gop)) < 0)
            return rc;
        // D-10 sound does not list a label of its own. Next to a picture in this file it adds
        // nothing; without one it lists the generic D-10 label.
        if (t->essence_type != kEssenceD10Sound) {
            ListEssenceContainer(header, *t);
            if (context_->multiple_essence_containers && !sony)
                header->AddEssenceContainer(kMultipleWrapping);
        } else if (!picture_with_essence) {
            header->AddEssenceContainer(kD10Generic);
        }
    }
    // The XDCAM and XAVC files list the multiple-wrapping label once, behind
    // the labels of their tracks.
    if (sony && context_->multiple_essence_containers && !OmitsMultipleWrappingLabel(profile))
        header->AddEssenceContainer(kMultipleWrapping);
    // Comes last because it reads the edit rate and the track ids that the loop has set.
    if ((rc = AddDMTracks(md)) < 0)
        return rc;
    (void)profile;
    return rc;
}

int CMXFFile::AddDMTracks(CHeaderMetadata* md)
{
    // A DM track's id follows its reservation's id; reservations that share
    // an id would give one package two tracks of one TrackID, so a later one
    // takes the next id above every track of the file.
    uint32_t highest = 0;
    for (const auto& [key, t] : tracks_)
        highest = std::max(highest, t->track_id);
    for (const auto& [key, t] : dm_tracks_)
        highest = std::max(highest, t->track_id);
    // The first holder keeps its id. With essence tracks up to 4 and DM ids 5, 5 and 6, highest is
    // 6 and the second 5 becomes 7, so a new id cannot meet one that is already taken.
    for (auto it = dm_tracks_.begin(); it != dm_tracks_.end(); ++it)
        for (auto earlier = dm_tracks_.begin(); earlier != it; ++earlier)
            if (earlier->second->track_id == it->second->track_id) {
                it->second->track_id = ++highest;
                break;
            }
    for (const auto& [key, t] : dm_tracks_) {
        // A packed rate has the numerator in the low 32 bits and the denominator in the high ones:
        // 25/1 is 0x0000000100000019.
        t->edit_rate_num = static_cast<uint32_t>(context_->edit_rate);
        t->edit_rate_den = static_cast<uint32_t>(context_->edit_rate >> 32);
        CPackageSet* mp = md->FindMaterialPackage(t->material_package_umid.get());
        if (!mp)
            return MUX_E_NO_MEMORY;
        if (const int rc = mp->AddTrack(t.get()); rc < 0)
            return rc;
    }
    // Checked with or without DM tracks, so a file whose rate still has a zero denominator fails
    // here.
    if ((context_->edit_rate >> 32) == 0)
        return MUX_E_FRAME_RATE;
    return 0;
}

int CMXFFile::AddReservedMetadata(CBasePartition* header)
{
    if (!header)
        return MUX_E_BAD_PARAMETER;
    if (!engine_ || !context_)
        return 0;
    CHeaderMetadata* md = HeaderMetadataOf(header);
    const uint32_t output = context_->output_index;
    return engine_->Reservations().ForEachReservation([&](mxf_meta_record& r) -> int {
        // Passes over reservations of other outputs and descriptive ones, which are not an error.
        if (r.reserved != output || r.descriptive != 0)
            return 0;
        // Missing header metadata is an error only once a reservation for this output turns up.
        return md ? md->AddReservedMetadata(&r) : MUX_E_NO_MEMORY;
    });
}

// Brings late metadata values into the header and writes it again at its old place, so the header
// must have been written before. Without an engine there are no updates and nothing is rewritten.
int CMXFFile::ApplyMetadataUpdates(CBasePartition* header)
{
    if (!header)
        return MUX_E_BAD_PARAMETER;
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md)
        return MUX_E_NO_MEMORY;
    if (!engine_)
        return 0;
    CMetadataReservations& store = engine_->Reservations();
    int rc = store.ForEachUpdate([&](mxf_meta_record& update) -> int {
        // Types 1 and 2 change reserved metadata; other types are descriptive and need the DM
        // track of the first reservation with the same id.
        if (update.type == 1 || update.type == 2)
            return md->UpdateReservedMetadata(&update);
        if (mxf_meta_record* reservation = store.FindFirstReservation(update.id))
            update.dm_track = reservation->dm_track;
        return md->UpdateDescriptiveMetadata(&update);
    });
    if (rc < 0)
        return rc;
    return WritePartition(header, static_cast<int64_t>(header->GetPack()->GetThisPartition()));
}

// Fills in what is known only after the last edit unit: durations, the constant edit-unit size and
// the GOP statistics. It changes the objects in memory only; the bytes reach the file when the
// header is written again afterwards.
int CMXFFile::FinalizeHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!header || !md || !context_)
        return MUX_E_NO_MEMORY;
    // An interim status: RewritePartitions marks the written partitions closed and complete later.
    header->SetStatus(kPartitionOpenComplete);
    const uint32_t mode = context_->mode;
    // Set only for OP1a with a picture track. Its rate is then given to each package finalised
    // below.
    mux_track_info* first_video = nullptr;
    if (mode == 2 && context_->track_counts[kFileCountPicture] != 0)
        first_video = FindFirstVideoTrack();
    // Tracks can share a package. The list lets the first of them finalise it and makes the others
    // pass it by.
    std::vector<CPackageSet*> finalised;
    auto is_final = [&](CPackageSet* p) {
        for (CPackageSet* f : finalised)
            if (f == p)
                return true;
        return false;
    };
    auto finalise = [&](CPackageSet* p, uint64_t duration, int32_t track_id) -> bool {
        if (is_final(p))
            return false;
        // OP1b names the track whose duration is meant; the other modes pass -1 in place of an id.
        p->SetTrackDuration(duration, mode == 3 ? track_id : -1);
        if (first_video)
            p->SetEditRate(first_video->PackedEditRate());
        finalised.push_back(p);
        return true;
    };
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        if (t->kind != MUX_TRACK_PICTURE && t->kind != MUX_TRACK_SOUND && t->kind != MUX_TRACK_ANC &&
            t->kind != MUX_TRACK_VBI)
            continue;
        // OP1b tracks have lengths of their own, whereas other modes share the file's total.
        const uint64_t duration = mode == 3 ? t->edit_units_written : total_edit_units_;
        CPackageSet* mp = md->FindMaterialPackage(t->material_package_umid.get());
        CPackageSet* fp = t->in_this_file ? md->FindFilePackage(t->file_package_umid.get()) : nullptr;
        if (!mp || (t->in_this_file && !fp))
            return MUX_E_NO_MEMORY;
        finalise(mp, duration, static_cast<int32_t>(t->track_id));
        if (!fp || !finalise(fp, duration, static_cast<int32_t>(t->track_id)))
            continue;
        // With constant-size edit units the index needs no entry per unit, only this one byte
        // count.
        if (!context_->index_per_edit_unit)
            if (CIndexTable* segment = header->GetFirstIndexTable())
                segment->SetEditUnitByteCount(last_edit_unit_size_);
        if (t->kind == MUX_TRACK_PICTURE) {
            UpdateGOPFlags(duration);
            const mux_gop_statistics& stats = gop_.Statistics();
            // The search ends at the first of these descriptors that the package has for the
            // track.
            for (const char* name :
                 {"MPEGVideoDescriptor", "CDCIPictureDescriptor", "RGBAEssenceDescriptor"}) {
                CKLVObject* d = fp->FindDescriptor(name, t->track_id);
                if (!d)
                    continue;
                if (auto* file_descriptor = dynamic_cast<CFileDescriptor*>(d))
                    file_descriptor->containerDuration = duration;
                // An MPEG descriptor takes the statistics itself; AVC keeps them in its
                // sub-descriptor.
                if (auto* mpeg = dynamic_cast<CMPEGVideoDescriptor*>(d))
                    mpeg->UpdateFromStreamStats(&stats);
                if (IsAvcEssence(t->essence_type))
                    if (auto* avc = FindAVCSubDescriptor(d))
                        avc->UpdateFromStreamStats(&stats);
                break;
            }
        }
    }
    // The pass above handles a file package once, however many tracks share it, so this one visits
    // each track in the file to set the duration of its own descriptor.
    for (const auto& [key, t] : tracks_) {
        if (!t->in_this_file)
            continue;
        CPackageSet* fp = md->FindFilePackage(t->file_package_umid.get());
        // The essence kinds checked above have already failed without their package; a track of
        // another kind is just skipped.
        if (!fp)
            continue;
        const EssenceKind* kind = FindEssenceKind(t->essence_type);
        const char* name = kind ? kind->descriptor : nullptr;
        if (!name)
            continue;
        const uint64_t duration = mode == 3 ? t->edit_units_written : total_edit_units_;
        // Sound and data descriptors carry the file-descriptor properties
        // themselves; they are not picture-style container descriptors.
        if (auto* d = dynamic_cast<CLeafFileDescriptor*>(fp->FindDescriptor(name, t->track_id)))
            d->containerDuration = duration;
    }
    return 0;
}
