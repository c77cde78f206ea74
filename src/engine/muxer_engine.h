// The muxer engine: registers the streams, queues their access units, runs
// the edit-unit writer of the profile and the output files' writers, keeps
// the metadata reservations and the index-file tables. It is owned by one
// CMuxer, through which the API reaches it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/os_sync.h"
#include "engine/index_file.h"
#include "engine/meta_reservations.h"
#include "engine/mux_engine_settings.h"
#include "engine/mux_routing.h"
#include "engine/mux_writer_choice.h"
#include "engine/sample_queues.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/identifier.h"
#include "spl/essence_detail.h"

class BasicUMID;
class CBaseStream;
class CEditUnit;
class CMXFFile;
struct mux_track_info;
class CMuxer;
struct au_struct;
struct bufstream;
struct mux_data_block;
struct mux_output_sample;
struct mux_stream_info;
struct mxf_meta_record;

// One registered stream: the engine's own copy of the stream record and the
// engine-side state that goes with it.
struct mux_engine_stream {
    std::unique_ptr<mux_stream_info> info;
    // What the stream's detector found, read once when the stream came in.
    std::unique_ptr<EssenceDetail> detail;
    uint32_t ready = 0;  // the stream holds what the next edit unit needs
    uint32_t ended = 0;  // the stream's end has been signalled
    // Chosen by validation: how the stream's samples are grouped.
    uint32_t queue_mode = 0;
    uint32_t group_size = 0;
    uint32_t group_count = 0;
};

// The next n samples of a sound substream joined into one buffer of exactly
// their total size (*total); empty when a sample is missing or memory runs
// out. The P2 OP1b writer makes its sound element from it.
OwnedBytes JoinSoundSamples(CMuxSampleQueues& queues, uint32_t stream_id, uint32_t channel,
                            uint32_t n, uint64_t* total);

// One contributor to a D-10 sound element: interleaved samples of `channels`
// channels, `bytes_per_sample` bytes each.
struct d10_sound_source {
    const uint8_t* data;
    uint64_t size;
    uint32_t channels;
    uint32_t bytes_per_sample;
};
// The eight-channel AES3 element: a 4-byte header (0, the sample count of
// the first usable source, little-endian, the channel-valid bits) and 32
// bytes per sample, the channels handed out to slots 0..7 in order (further
// channels are dropped). *size is its length; empty when no source is usable.
OwnedBytes MakeD10SoundElement(const std::vector<d10_sound_source>& sources, uint64_t* size);

// Base of the engine; it has no virtual operations.
class IMuxerEngine {};

class CMuxerEngine : public IMuxerEngine, public IMxfFileHost {
public:
    explicit CMuxerEngine(CMuxer* muxer);
    virtual ~CMuxerEngine();
    CMuxerEngine(const CMuxerEngine&) = delete;
    CMuxerEngine& operator=(const CMuxerEngine&) = delete;

    // Set-up run by CMuxer::Init: the shared byte stream, the engine's copy
    // of the muxer's settings, the initial drop-frame state. -29 when the
    // byte stream cannot be made.
    int SetUp();

    // Bookkeeping reset run by CMuxer::ResetStatistics: finishing flag off,
    // end-of-stream table emptied, expected stream count cleared, P2 frame
    // and sample sizes 0.
    void ResetBookkeeping();

    void SetExpectedStreamCount(uint32_t count);
    // Off: the set-up configures and populates the files but does not start
    // them (no header is built or written). For tests of the registration
    // alone; on by default.
    void SetStartFilesAtSetUp(bool start) { start_files_ = start; }
    // 1 when the expected stream count is not 0 and every expected stream
    // has been added; else 0. Takes the put lock.
    uint32_t AllStreamsAdded();

    // Registration; takes ownership of the record.
    int AddStream(mux_stream_info* record);
    int AttachStreamToOutput(uint32_t stream_id, uint32_t output_index, uint32_t channel);
    // Queues the unit of the caller's stream, runs the edit-unit writer when
    // the next edit unit is ready and reports the stream's throttle state in
    // the caller's record. MUX_E_BAD_PARAMETER for an unknown stream (the
    // block stays with the caller), MUX_E_NO_MEMORY for a refused push.
    int PutAccessUnit(au_struct* unit, mux_stream_info* stream, mux_data_block* block);
    // Whether every stream holds what the next edit unit needs; sets each
    // stream's ready flag.
    bool IsEditUnitReady();
    int EndOfStream(uint32_t stream_id, uint32_t argument);
    void FlushQueues();
    void SetFinishing() { finishing_ = 1; }
    int Finish();
    // The all-ended flag: every registered stream has ended.
    bool AllEnded() const { return all_ended_ != 0; }

    // Metadata reservations and updates.
    int ReserveMetadata(const mxf_meta_record* record) { return reservations_.Reserve(record); }
    int UpdateMetadata(const mxf_meta_record* record) { return reservations_.Update(record); }
    CMetadataReservations& Reservations() override { return reservations_; }

    // Index file.
    void RecordIndexEntry(uint32_t stream_id, uint64_t byte_offset, uint64_t duration,
                          int64_t time_stamp, bool key_frame, const mux_index_triple& triple,
                          bool picture);
    void CollectIndexEntries();
    // 0, -30 for a null writer or one without copybytes, -89 when the
    // writer takes fewer bytes than offered.
    int WriteIndexIntoFile(bufstream* writer, uint8_t move);
    CIndexFileTables& IndexTables() { return index_; }

    // The sample queues, for the edit-unit writers.
    CMuxSampleQueues& Queues() { return queues_; }

    // For the file writers.
    int PushOutputSample(mux_output_sample* sample) override;
    uint64_t GetOutputBytes(uint32_t output_index) const override;
    uint64_t GetEssenceBytes(uint32_t output_index) const override;
    CBaseStream* ByteStream() override { return byte_stream_.get(); }

    // Output set-up results, for the writers.
    const std::map<uint32_t, std::unique_ptr<CMXFFile>>& Files() const { return files_; }
    CMXFFile* File(uint32_t output_index) const;
    const mux_routing_maps& Routing() const { return routing_; }
    const mux_engine_stream* Stream(uint32_t stream_id) const;
    MuxEditUnitWriter EditUnitWriter() const { return edit_unit_writer_; }
    MuxPackageBuilder PackageBuilder() const { return package_builder_; }
    uint32_t P2VideoFrameBytes() const override { return p2_video_frame_bytes_; }
    uint32_t P2AudioBytesPerSample() const override { return p2_audio_bytes_per_sample_; }
    uint32_t P2Op1bGroupSize() const { return p2_op1b_group_size_; }
    uint32_t AvcIntraFrameSize() const override { return avc_intra_frame_size_; }
    uint32_t DropFrameState() const { return drop_frame_state_; }
    uint32_t TimecodeOrigin() const { return timecode_origin_; }
    char* P2ClipName() { return p2_clip_name_; }
    // What the first file writer that could say more than its code said
    // about its last failure ("output N: ..."), taken from every writer;
    // empty when none said anything.
    std::string TakeFailureDetail();
    const std::vector<std::unique_ptr<BasicUMID>>& MaterialPackageUMIDs() const { return material_umids_; }
    const std::vector<std::unique_ptr<BasicUMID>>& FilePackageUMIDs() const { return file_umids_; }
    uint32_t EditUnitCounter() const { return edit_unit_counter_; }

    mux_engine_settings& Settings() { return settings_; }
    const mux_engine_settings& Settings() const { return settings_; }
    CMuxer* Muxer() { return muxer_; }

private:
    struct eos_entry {
        uint32_t stream_id_plus_1;
        uint32_t ended;
        uint32_t argument;
    };
    mux_engine_stream* FindStream(uint32_t stream_id);
    // The output set-up that runs once the last expected stream is
    // registered, under the put lock.
    int SetUpOutputs();
    // Parts of the set-up (muxer_engine_setup.cpp).
    int AttachAll(uint32_t& d10_channel_sum);
    int RegisterTracks(mux_stream_info& stream, const EssenceDetail& detail, uint32_t channel);
    // The stream set-ups decide the frame-rate code and the start time code
    // (doubled for field-based JPEG 2000) after the engine took its copy of
    // the settings; once every stream is in, the engine takes both from the
    // muxer's settings, which the API updates before each stream.
    void TakeStreamTiming();
    int Validate();
    int ValidateFile(CMXFFile& file);
    int ChooseWriters();
    int SetQueueModes();
    int AddDMTracks();
    // Runs the package builder chosen by validation.
    int BuildPackages();
    // Runs the edit-unit writer chosen by validation once.
    int WriteEditUnits();

    // Package builders and UMIDs (muxer_engine_packages.cpp).
    int BuildPackagesOP1a();
    int BuildPackagesOP1b();
    int BuildPackagesOPAtom();
    std::unique_ptr<BasicUMID> MakeMaterialPackageUMID();
    std::unique_ptr<BasicUMID> MakeFilePackageUMID();
    int MakeP2ClipName(const uint8_t* umid);
    // Keeps a copy of a made UMID in the engine's lists.
    int KeepUMID(const BasicUMID& umid, bool material);

    // Edit-unit writers and their item helpers (muxer_engine_writers.cpp).
    int WriteGeneric();
    int WriteOPAtomFrames();
    int WriteClip();
    int WriteOP1b();
    int WriteP2OP1b();
    // The system item of a content package that has none yet, with the
    // label of the profile (the track's essence container label in profiles
    // 4 and 7 when track_label is set).
    int AddSystemItem(const mux_track_info& track, CMXFFile& file, CEditUnit& eu, bool track_label);
    // with_system_item: OP-Atom content packages hold the picture element
    // alone; the other writers put a system item first.
    int AddPictureItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track, CEditUnit& eu,
                       mux_index_triple* triple, uint32_t* frame_number,
                       bool with_system_item = true);
    int AddSoundItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track, CEditUnit& eu);
    int AddDataItem(uint32_t stream_id, CMXFFile& file, mux_track_info& track, CEditUnit& eu,
                    mux_index_triple* triple, bool anc);
    // The track's next element by the track's kind (picture, sound, ANC or
    // VBI); triple, when given, gets its index values.
    int AddTrackElement(uint32_t stream_id, CMXFFile& file, mux_track_info& track, CEditUnit& eu,
                        mux_index_triple* triple, uint32_t* frame_number, bool with_system_item);
    // The eight-channel D-10 sound element of the stream's kind; empty when
    // no substream had a usable sample.
    OwnedBytes BuildD10SoundElement(uint32_t stream_id, au_struct* au);
    // Samples queued in every substream, to tell a writer pass that took
    // nothing.
    uint64_t QueuedSamples() const;

    CMuxer* muxer_;
    OsCriticalSection put_lock_;
    std::unique_ptr<CBaseStream> byte_stream_;
    uint32_t finishing_ = 0;
    std::map<uint32_t, eos_entry> eos_table_;
    CMetadataReservations reservations_;
    uint32_t expected_streams_ = 0;
    uint32_t all_ended_ = 0;
    uint32_t p2_video_frame_bytes_ = 0;
    uint32_t p2_audio_bytes_per_sample_ = 0;
    uint32_t drop_frame_state_ = 0;
    mux_engine_settings settings_{};
    std::vector<mux_engine_stream> streams_;
    CMuxSampleQueues queues_;
    CIndexFileTables index_;

    // Output set-up (stream registration and validation).
    std::map<uint32_t, std::unique_ptr<CMXFFile>> files_;  // by output index
    mux_routing_maps routing_;
    // Stream records the engine makes up itself (the P2 OP1b data track).
    std::vector<std::unique_ptr<mux_stream_info>> made_up_streams_;
    MuxEditUnitWriter edit_unit_writer_ = MuxEditUnitWriter::kNone;
    MuxPackageBuilder package_builder_ = MuxPackageBuilder::kNone;
    uint32_t avc_intra_frame_size_ = 0;
    uint32_t p2_op1b_group_size_ = 0;
    uint32_t timecode_origin_ = 0;
    char p2_clip_name_[9] = {};
    // Every package UMID the builder made.
    std::vector<std::unique_ptr<BasicUMID>> material_umids_;
    std::vector<std::unique_ptr<BasicUMID>> file_umids_;
    bool start_files_ = true;
    std::map<uint32_t, uint32_t> continuity_counts_;  // of the system items, by output
    uint32_t edit_unit_counter_ = 0;
    // Sound samples the clip writer has passed on, per substream key.
    std::map<uint64_t, uint64_t> clip_sound_samples_;

};
