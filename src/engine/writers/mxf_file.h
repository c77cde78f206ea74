// The generic MXF file writer of one output, and the base of the profile
// writers. The engine creates one per output index, configures it, registers
// the tracks whose metadata or essence the file carries, then starts it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/mux_engine_settings.h"
#include "mxf/model/mux_track_info.h"
#include "engine/writers/mux_file_context.h"
#include "engine/writers/mxf_file_gop.h"
#include "mxf/klv/ul_batch.h"
#include "mxf/model/essence_kind.h"

class CBasePartition;
class CBodyPartition;
class CHeaderMetadata;
class CEditUnit;
class CIndexTable;
class CKLVObject;
class CPackageSet;
class IMxfFileHost;
class CRandomIndexPack;
struct IndexEntry;
struct mxf_meta_record;

// Value length of a clip-wrapped element until the end of the file: the
// largest that its 8-byte BER length holds.
inline constexpr uint64_t kMuxClipUnknownLength = 0x00FFFFFFFFFFFFFFull;

// MPEG-2 elementary-stream frame wrapping, version 1 or 2 of the label.
bool IsMpeg2FrameWrapping(const UL* label);

// The fill that follows a partition written with a fixed target size:
// target minus content, grown by whole grid steps while the gap is not 0
// but too small for a fill key and its BER length. With grid 0 (a fixed
// partition size) such a gap becomes the smallest fill item, ending the
// partition a few bytes past its target.
uint64_t PartitionFillLength(uint64_t target, uint64_t content, uint64_t grid,
                             uint32_t ber_length_size);

// A P2 header partition (profiles 16 to 18) has one fixed size, 32,620 or
// 131,072 bytes: 0 when `content` bytes leave room for the fill (or fill it
// exactly); else -28, with the reason naming the fixed size.
int CheckFixedHeaderSize(uint32_t profile, uint64_t content, uint32_t ber_length_size, std::string* why);

// A P2 AVC-Intra clip of `total` frames is indexed in two spans, the first
// frame (start 0, duration 1) and the rest (start 1): the rest's duration,
// 0 for an empty clip.
inline uint64_t P2ClipRestDuration(uint64_t total) { return (total > 1 ? total : 1) - 1; }

// Edit units of one OP-Atom or OP1a body partition.
struct mux_partition_rule {
    uint32_t gop_step;        // GOP step of the essence type and rate (0 for none)
    uint32_t default_length;  // edit units of a partition without a limit
};
mux_partition_rule PartitionRule(uint32_t essence_type, uint32_t rate_numerator);
// True when a partition of `in_partition` edit units is to be closed before
// the next `step` edit units (0: the GOP step) under the given limit.
bool PartitionCutDue(const mux_partition_rule& rule, uint32_t partition_limit, uint32_t step,
                     uint64_t in_partition);

// Sound samples of one edit unit at a packed edit rate (numerator low,
// denominator high); 0 for rates without a fixed count.
uint32_t SoundSamplesPerEditUnit(uint64_t packed_rate);

// Key of a track in a file's track maps. Tracks are walked grouped by
// track-number base, then by stream track id, then by channel; the ordinal
// (tracks of the same kind already in the map) keeps tracks apart that agree
// on all three, such as the DM tracks.
struct mux_track_key {
    uint32_t base;
    uint32_t stream_track_id;
    uint32_t channel;
    uint32_t ordinal;
    auto operator<=>(const mux_track_key&) const = default;
};

using mux_track_map = std::map<mux_track_key, std::unique_ptr<mux_track_info>>;

class CMXFFile {
public:
    explicit CMXFFile(IMxfFileHost* engine);
    virtual ~CMXFFile();
    CMXFFile(const CMXFFile&) = delete;
    CMXFFile& operator=(const CMXFFile&) = delete;

    // Creates the file context and its layout record, filled by profile.
    // 0; -29 out of memory; -24 or -120 from the layout fill.
    int Configure(const mux_engine_settings& settings, bool linked_clip);

    // Numbers the track within its kind and takes it into the essence track
    // map (the DM map for AddDMTrack); the file owns it from then on.
    // 0; -30 for a null track; -29 out of memory.
    int AddTrack(std::unique_ptr<mux_track_info> track);
    int AddDMTrack(std::unique_ptr<mux_track_info> track, mxf_meta_record* reservation);

    // Copies the settings record into the writer.
    int SetEngineSettings(const mux_engine_settings& settings);
    // The engine's P2 clip name buffer (profiles 16..18).
    void SetClipNameSource(const char* source);
    // Copies user duration and layout flags from the settings copy, clears
    // header pending and writes the header.
    int Start();

    // The essence-map track of the stream and channel, or null.
    mux_track_info* FindTrack(uint32_t stream_track_id, uint32_t channel) const;
    // The first essence-map track with track-number base 100, or null.
    mux_track_info* FindFirstVideoTrack() const;
    // With a null like: essence-map tracks whose essence container label
    // equals label; else those of like's kind.
    uint32_t CountTracksWithLabel(const UL* label, const mux_track_info* like) const;
    uint32_t CountDMTracksWithLabel(const UL* label, const mux_track_info* like) const;
    // Renumbers the essence-map tracks in map order: timecode, picture and
    // sound tracks 1, 2, 3 ... each kind in its own sequence; other kinds
    // keep their numbers. -29 when an entry holds no record.
    int NumberTracksByKind();

    mux_file_context* Context() { return context_.get(); }
    const mux_file_context* Context() const { return context_.get(); }
    mxf_layout_settings* Layout() { return context_ ? context_->layout.get() : nullptr; }
    const mux_track_map& Tracks() const { return tracks_; }
    const mux_track_map& DMTracks() const { return dm_tracks_; }
    const mux_engine_settings& EngineSettings() const { return settings_; }

    // Slot 1: the index partition of a track with MPEG-2 elementary-stream
    // frame wrapping, after the file's first edit unit (eu may be null).
    virtual int OpenIndexPartition(mux_track_info* track, CEditUnit* eu);
    // Slot 2: writes the index partition once.
    virtual int FlushIndexPartition();
    // Slot 3: appends one entry to the first segment of the index partition,
    // or of the current body partition.
    virtual int AddIndexEntry(const IndexEntry& entry, mux_track_info* track);
    virtual uint64_t GetPartitionStart() { return partition_start_; }
    virtual uint64_t GetBodyOffset() { return body_offset_; }
    // Slot 6: delta entries of the current segment from its first edit unit.
    virtual int PrepareDeltaEntries(CEditUnit* eu);
    // Slot 7: the entry's slice offsets, the running sums of the slices.
    virtual int GetSliceOffsets(IndexEntry& entry, CEditUnit* eu);
    virtual void AddBodyBytes(uint64_t n) { body_offset_ += n; }
    // Slot 9: every written partition again, closed and complete, with the
    // footer's offset (unless the settings switch it off).
    virtual int RewritePartitions();
    // Slot 11: footer, final header metadata, rewrite, clip element length.
    virtual int WriteFooter();
    // Slot 12: the header metadata of the header partition.
    virtual int BuildHeaderMetadata(CBasePartition* header);
    // Slot 13: durations and descriptor statistics at the end.
    virtual int FinalizeHeaderMetadata(CBasePartition* header);
    virtual int Reserved() { return 0; }

    // Adds the time addend, measures and counts the edit unit, writes the
    // pending header with its constant edit-unit size, then the edit unit.
    int WriteEditUnit(CEditUnit* eu, uint32_t frame_count, uint32_t drop_frame);
    // The partition cut of OP-Atom, OP1a (and OP1b) files.
    int CutPartition(uint32_t body_sid, mux_track_info* track, uint32_t step);
    // Clip writer bookkeeping: total and partition edit units grow by n;
    // the track of the stream and channel takes the total (SetTrackDuration:
    // takes n), and so does the timecode track when that track is a picture.
    void AddEditUnits(uint32_t stream_track_id, uint32_t channel, uint64_t n);
    void SetTrackDuration(uint32_t stream_track_id, uint32_t channel, uint64_t n);
    // Writes the footer.
    int Finish() { return WriteFooter(); }
    // Bytes appended to the output so far, and the pending header.
    uint64_t GetOutputPosition(uint32_t output_index);

    // The engine's stored metadata updates applied to the header metadata,
    // then the header partition written again in place (the footers of the
    // profile writers that take updates).
    int ApplyMetadataUpdates(CBasePartition* header);

    // Counters and partitions, for the engine and the tests.
    uint64_t TotalEditUnits() const { return total_edit_units_; }
    uint64_t EditUnitsInPartition() const { return edit_units_in_partition_; }
    uint32_t LastEditUnitSize() const { return last_edit_unit_size_; }
    void SetLastEditUnitSize(uint32_t size) { last_edit_unit_size_ = size; }
    bool HeaderPending() const { return header_pending_ != 0; }
    CBasePartition* HeaderPartition() const { return header_; }
    CBodyPartition* CurrentBodyPartition() const { return body_; }
    CBodyPartition* IndexPartition() const { return index_partition_; }
    const std::vector<std::unique_ptr<CBasePartition>>& Partitions() const { return partitions_; }
    CKLVObject* ClipElement() const { return clip_.get(); }
    uint64_t FooterOffset() const { return footer_offset_; }
    // What made the last failed write fail, when the writer can say more
    // than its code; empty otherwise.
    const std::string& ErrorText() const { return error_text_; }
    std::string TakeErrorText() { return std::exchange(error_text_, std::string()); }
    const CGopCounters& GopCounters() const { return gop_; }

    // Frame period of the file's MPEG-2 video in 100 ns units; set by the
    // engine, added to the time sum with every edit unit.
    void SetTimeAddend(uint64_t addend) { time_addend_ = addend; }
    uint64_t TimeAddend() const { return time_addend_; }

protected:
    // Slot 10: writes the header partition (or leaves it pending for a
    // constant edit-unit size).
    virtual int WriteHeader();

    // The partition becomes the footer: footer pack key and name, BodySID
    // 0, BodyOffset 0, the random index pack as its last child.
    int MakeFooter(CBodyPartition* footer);
    // Writes the footer (offsets already set), finalises the header
    // metadata (and applies the host's metadata updates to it when asked),
    // rewrites every partition, gives the clip element its length and
    // empties the essence container batch.
    int CloseWithFooter(CBodyPartition* footer, bool apply_updates = false);
    // The body partition of BodySID 1 written right behind the header; the
    // next cut request is skipped.
    int OpenFirstBodyPartition();
    // The track's essence container label in the header partition pack and,
    // once, in the essence container batch.
    void ListEssenceContainer(CBasePartition* header, const mux_track_info& track);
    // The header metadata of a header partition; null for another partition.
    static CHeaderMetadata* HeaderMetadataOf(CBasePartition* header);
    // Opens the clip-wrapped essence element of this file, with the element
    // key of the given tail and a length the finish rewrites; once.
    int OpenClipElement(uint32_t tail);
    // The track's material package and file package in md. The material
    // package must be there; so must the file package when the file holds
    // the track's essence or `file_package_needed` asks for it, else it may
    // be null. -29 for a missing one.
    static int FindTrackPackages(CHeaderMetadata* md, const mux_track_info& track, bool file_package_needed,
                                 CPackageSet*& material, CPackageSet*& file);
    // The header partition carries the constant-size index segment (files
    // of constant edit-unit size, unless the profile writer indexes
    // elsewhere).
    virtual bool HeaderCarriesIndex() const { return context_ && !context_->index_per_edit_unit; }
    // Creates the header partition from the file's packages (and the random
    // index pack when the layout asks for it).
    virtual int CreateHeaderPartition();
    // The random index pack of the file when its layout asks for one.
    int CreateRandomIndexPack();
    // The DM tracks at the file's edit rate in their material packages;
    // -29 without one, the frame-rate error without an edit rate.
    int AddDMTracks(CHeaderMetadata* md);
    // Ends the file behind its last partition: the footer written at the
    // output position, slot 13, slot 9, the clip element's length, the batch
    // emptied.
    int CloseFile(CBodyPartition* footer);
    // The engine's dark and opaque KLV reservations of this output.
    int AddReservedMetadata(CBasePartition* header);
    // The GOP statistics of the video track for `duration` edit units.
    void UpdateGOPFlags(uint64_t duration) { gop_.Finish(duration); }
    // A body partition taken into the partition list; null without memory.
    CBodyPartition* MakeBodyPartition();
    // Queues the byte stream's buffer as one output sample of the file.
    int QueueStreamBytes(int64_t offset);
    // A new current body partition with the file's rate and labels.
    int NewBodyPartition(uint32_t body_sid);
    int CreateIndexPartition(mux_track_info* track);
    // The essence container labels of the file, and the multiple-wrapping
    // label where it belongs.
    int AddEssenceContainers(CBasePartition* partition);
    int BuildDeltaEntries(CIndexTable* segment, CEditUnit* eu);
    // Appends the running sums of the edit unit's first `slices` slices.
    static int AppendSliceOffsets(IndexEntry& entry, CEditUnit* eu, uint32_t slices);
    // The delta entries of a segment from the track formats, before any
    // edit unit exists: system item with its fill, the picture in a slice
    // of its own, each sound track's element, each ANC track's element.
    int BuildDeltaEntriesFromTracks(CIndexTable* segment, bool reordered);
    // Measures, serialises and queues one object; offset -1 appends.
    // gather: the object's large payloads go on by pointer (content
    // packages); otherwise every byte is serialised into one buffer.
    int WriteObject(CKLVObject* object, int64_t offset, bool gather = false);
    // First write (offset -1) or rewrite (offset ThisPartition) of a
    // partition with the fill its profile asks for.
    int WritePartition(CBasePartition* partition, int64_t offset);
    int WriteBodyPartition();
    // A file of constant edit-unit size that received no edit unit still
    // gets its header, with an empty index (and its clip element).
    int WritePendingHeader();
    int WriteIndexPartitionIfPending();
    // Takes the partition into the list; it stays owned there.
    int AdoptPartition(std::unique_ptr<CBasePartition> partition);
    uint32_t Profile() const { return settings_.profile_index; }

    static int AddToMap(mux_track_map& map, std::unique_ptr<mux_track_info> track);
    static uint32_t CountInMap(const mux_track_map& map, const UL* label,
                               const mux_track_info* like);

    mux_track_map tracks_;
    mux_track_map dm_tracks_;
    std::unique_ptr<mux_file_context> context_;
    std::unique_ptr<ULBatch> essence_containers_;
    uint64_t user_duration_ = 0;
    uint32_t layout_flags_ = 0;
    mux_engine_settings settings_{};
    IMxfFileHost* engine_;
    uint64_t time_addend_ = 0;
    uint8_t header_pending_ = 0;

    CBasePartition* header_ = nullptr;          // in partitions_
    CBodyPartition* body_ = nullptr;            // in partitions_; the footer at the end
    CBodyPartition* index_partition_ = nullptr; // in partitions_
    std::vector<std::unique_ptr<CBasePartition>> partitions_;
    uint64_t partition_start_ = 0;
    std::unique_ptr<CKLVObject> clip_;
    // Owned here until the footer takes it as its last child.
    std::unique_ptr<CRandomIndexPack> rip_owned_;
    CRandomIndexPack* rip_ = nullptr;
    uint8_t skip_next_cut_ = 0;
    uint64_t edit_units_in_partition_ = 0;
    uint64_t total_edit_units_ = 0;
    uint64_t footer_offset_ = 0;
    uint32_t last_edit_unit_size_ = 0;
    uint64_t time_sum_ = 0;
    uint64_t previous_partition_offset_ = 0;
    uint64_t body_offset_ = 0;
    uint64_t last_index_start_ = 0;
    CGopCounters gop_;
    std::string error_text_;
};
