// The parser manager of one input: its byte ring, its access-unit queue, one
// stream detector per format it can detect, and, once the format is known,
// the parser processor and event consumer of that format.
//
// Detection runs over the bytes buffered in the ring. A creator per format
// runs that format's detector; on success it builds the processor and the
// consumer, subscribes the input's subscriber to the consumer and fills the
// set-up record, which the manager then publishes through the consumer.
// Afterwards the manager feeds the ring's bytes to the processor and reads
// the bytes of queued access units back out of the ring.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "api/consumers/event_consumer_base.h"
#include "api/consumers/event_consumer_pcm.h"
#include "api/input/au_queue_manager.h"
#include "api/input/init_struct.h"
#include "api/input/pes_stream_descriptor.h"
#include "api/input/pcm_block_params.h"
#include "api/input/ring_buffer.h"
#include "api/input/side_rings.h"
#include "common/mux_data_block.h"
#include "qd_mux_mxf.h"
#include "spl/aac/aac_stream_descriptor.h"
#include "spl/ac3/ac3_stream_descriptor.h"
#include "spl/aes/aes_stream_descriptor.h"
#include "spl/anc_436m/anc_436m.h"
#include "spl/dts/dts_stream_descriptor.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/framework/parser_processor.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/hevc/hevc_stream_descriptor.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/j2k/jp2_stream_descriptor.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/mpeg4/mpeg4_stream_descriptor.h"
#include "spl/vbi_436m/vbi_436m.h"
#include "spl/vc1/vc1_stream_descriptor.h"
#include "spl/vc3/vc3_stream_descriptor.h"
#include "spl/ves/ves_stream_detector.h"
#include "spl/vvc/vvc_stream_descriptor.h"

// The formats a manager's creators know: the key of a row of the creator
// table (parser_creator_table.cpp).
enum class ParserFormat {
    MpegVideo,
    H264,
    HEVC,
    VC1,
    DV,
    JP2,
    J2K,
    VC3,
    JpegXsJxes,
    JpegXs,
    Anc,
    Vbi,
    MPEG4,
    AC3,
    MpegAudio,
    DTS,
    DTSHD,
    PES,
    MPEGH,
    DvbTeletext,
    DvbSubtitles,
    AacAdts,
    AacLatm,
    VVC,
};

// Probe flags of a manager (SetProbeFlags): the base probe chain runs only
// its video rows or only its audio rows; 0 runs both.
inline constexpr uint32_t kProbeVideoOnly = 0x10000;
inline constexpr uint32_t kProbeAudioOnly = 0x20000;

// Results of Detect and DetectDeclared.
inline constexpr int kDetected = 0;
inline constexpr int kNotDetected = 1;
// The stream takes a path this library does not build (GetRefusal says
// which); detecting again gives the same answer.
inline constexpr int kDetectRefused = 2;

// Container type (declared major_type) of an MPEG program stream.
inline constexpr uint32_t kContainerProgramStream = 1;

class CParserManager : public CRingBufferBase, public CAUQueueManager {
public:
    // ring_size, head_room: the byte ring; subscriber: attached to the
    // consumer once one exists; declared: the host's declared format or
    // null (copied with its format block); queue_size: records of the
    // access-unit queue (the side rings hold twice as many).
    CParserManager(uint64_t ring_size, uint64_t head_room, SPL::BaseNotify* subscriber,
                   const qd_stream_format_t* declared, uint32_t queue_size, bool no_lock = false);
    ~CParserManager() override;

    // One parse pass over the ring: detection when no processor exists yet,
    // then all buffered bytes to the processor, then the consumer closes its
    // last unit at the end of the data. 0.
    virtual int ParseStep();
    // Fills the block (its size set, its data allocated) with the next bytes
    // of the ring and takes the queue records they cover off the queue. 0,
    // or 1 when the ring holds fewer bytes.
    virtual int ReadAccessUnitBlock(mux_data_block& block);
    // The base PCM path: hands one block per cadence step to the PCM
    // consumer while a whole block is buffered. Always false.
    virtual bool PushPcmBlocks(uint32_t input_index);
    // The base detection. The paths chosen by the declared type come first:
    // a program-stream container (the PES probe, then the program-stream
    // processor with the PES consumer), an
    // MVC sub-stream with a subscriber (pass-through consumer), PCM with its
    // format set (PCM consumer), DVB teletext and DVB subtitles (their
    // creators) and the other private types (binary consumer). Otherwise the probe chain of the
    // creator table, limited by the probe flags. kDetected when the stream
    // is detected and its set-up was published, kNotDetected, or
    // kDetectRefused.
    virtual int Detect();
    // Detection by the declared media type alone: the creator-table rows
    // that name it, in table order. Start-code formats search from the scan
    // offset, which a failed search moves forward (see NextScanOffset).
    // kDetected or kNotDetected.
    int DetectDeclared();
    // End of input: a last parse pass, then the end flag.
    virtual void Finish();
    // No more bytes will come: later detections no longer ask for the start
    // of a following unit after the first one (a stream of one frame, or
    // whose last frame ends the input, is complete), and the next probe runs
    // even over bytes that were probed before.
    void RelaxDetection()
    {
        strict_ = 0;
        failed_probe_bytes_ = 0;
        scan_offset_ = 0;
    }
    // Empties the ring; the declared detection's scan offset starts again.
    bool Reset() override;
    // PCM format of the input, for the base PCM path: media types 201..214
    // with an audio block. Blocks of 80 samples (160 at 96 kHz) for 201 and
    // 202, 240/480/960 samples at 48/96/192 kHz for 203, one video frame by
    // the cadence table for 210, 212, 213 and 214 (these need a frame-rate
    // code 1..9; without one the format is recorded and the PCM flag stays
    // clear), whole sample frames of at most 2010 bytes otherwise. True when
    // the PCM flag was set.
    virtual bool SetPcmFormat(const qd_stream_format_t* declared, uint32_t frame_rate_code);
    // Converts a block read out of the ring to the output packing on its way
    // to the engine. False for success (nothing to convert here).
    virtual bool FormatBlock(uint8_t* data, uint64_t size);

    // Feeds the ring's unparsed bytes to the processor, at most limit bytes
    // per call of the processor (0: no limit). 0, or the ring's result.
    int DrainParser(uint64_t limit);
    // Publishes payload as an access unit to the consumer's listeners;
    // nothing without a consumer.
    void ForwardEvent(au_struct& payload);

    bool IsDetected() const { return consumer_ != nullptr; }
    bool HasParser() const { return processor_ != nullptr; }
    bool IsFinished() const { return end_ != 0; }
    uint32_t GetMediaType() const { return media_type_; }
    uint32_t GetContainerType() const { return container_type_; }
    const init_struct& GetInitStruct() const { return info_; }
    CEventConsumerBase* GetConsumer() const { return consumer_.get(); }
    SPL::BaseStreamDetector* GetDetector() const { return detector_; }
    TimestampRing& Timestamps() { return timestamps_; }
    ChunkRing& Chunks() { return chunks_; }
    uint64_t GetParserPosition() const { return parser_position_; }
    uint64_t GetScanOffset() const { return scan_offset_; }
    const pcm_block_params& GetPcmParams() const { return pcm_; }
    void SetProbeFlags(uint32_t flags) { probe_flags_ = flags; }
    // Why the last detection was refused; null when it was not.
    const char* GetRefusal() const { return refusal_; }

    // One row of the creator table: a format's creator and where the
    // detections reach it. The table lists the rows in the order of the base
    // probe chain; rows outside the chain follow. A new format adds its
    // creator (a member Create<Format> that ends in Build or BuildWith) and one row at
    // its place in the chain.
    enum class ProbeHalf : uint8_t { None, Video, Audio };
    struct CreatorRow {
        ParserFormat format;
        bool (CParserManager::*create)(const uint8_t* data, uint64_t length);
        ProbeHalf probe;  // half of the base probe chain; None: not probed
        // Start-code formats: the first offset at or after `from` where the
        // format's detection can begin (its first header's start code), the
        // length when there is none. Null for the other formats.
        uint64_t (*entry)(const uint8_t* data, uint64_t from, uint64_t length);
        uint32_t declared[2];  // media types whose declared detection runs the row (0: none)
    };
    static constexpr size_t kMaxCreatorRows = 64;
    static const CreatorRow kCreators[];
    static const size_t kCreatorCount;
    static const CreatorRow* FindCreator(ParserFormat format);
    static bool Declares(const CreatorRow& row, uint32_t media_type);
    // Probes of the buffered bytes run so far (detection attempts that were
    // not skipped).
    uint32_t GetProbeCount() const { return probe_count_; }

protected:
    // Resets the set-up record to the manager's media and container type.
    void ResetInitStruct();
    // Tries the formats in order on the ring's read window. 0 when one was
    // detected and its set-up published; 1 otherwise.
    int DetectFormats(const ParserFormat* formats, size_t count);
    // The one detection path: tries the rows in order on the ring's read
    // window and publishes the set-up of the first that detects. With
    // from_scan_offset, start-code rows search from the scan offset, which a
    // failure moves on and a success clears. kDetected or kNotDetected.
    int DetectRows(const CreatorRow* const* rows, size_t count, bool from_scan_offset);
    // The rows of the given formats whose declared column names the media
    // type, in table order. Returns the count written to rows.
    static size_t DeclaredRows(uint32_t media_type, const ParserFormat* among, size_t among_count,
                               const CreatorRow** rows);
    // The scan offset after a start-code row failed over a window of
    // `length` bytes searched from the current offset: 1024 bytes before the
    // window's end, but never past 1024 bytes before the first start code
    // at which the row's detection can begin, so that a header whose
    // following units had not arrived yet is searched again.
    uint64_t NextScanOffset(const CreatorRow& row, const uint8_t* data, uint64_t length) const;
    // The base PCM path: the PCM consumer with the subscriber attached and
    // the set-up filled from the PCM parameters (media type the packing),
    // published. kNotDetected while the PCM flag is clear.
    int DetectPcm();
    // The set-up values of a PCM stream from the PCM parameters.
    void FillPcmInitStruct(init_struct& info) const;
    // The detection ParseStep runs: declared type and none of the base
    // paths: DetectDeclared; else Detect. The muxer's managers use Detect.
    virtual int DetectForParse();
    // Publishes a copy of the set-up record through the consumer.
    void PublishSetup();
    // Whether a probe over the buffered bytes is worth running: the first
    // time, and after a failed probe only once the buffered bytes have grown
    // by at least max(4 KiB, an eighth of them). Every probe scans the whole
    // buffer from its start, so probing at every new piece would cost time
    // quadratic in the bytes of an input that is detected late or never;
    // this way the probes of an input cost a few times its size in all.
    bool ProbeDue();
    // Notes the outcome of a probe (result of Detect).
    int NoteProbe(int result);
    // Takes over a processor and consumer built by a creator.
    void Adopt(std::unique_ptr<SPL::ParserProcessorBase> processor, std::unique_ptr<CEventConsumerBase> consumer,
               SPL::BaseStreamDetector* detector);

    init_struct info_{};
    SPL::BaseStreamDetector* detector_ = nullptr;
    std::unique_ptr<SPL::ParserProcessorBase> processor_;
    std::unique_ptr<CEventConsumerBase> consumer_;
    TimestampRing timestamps_;
    ChunkRing chunks_;
    pcm_block_params pcm_{};
    uint32_t media_type_ = 0;
    uint32_t container_type_ = 0;
    uint8_t low_delay_ = 0;
    uint64_t parser_position_ = 0;
    uint64_t scan_offset_ = 0;
    uint64_t failed_probe_bytes_ = 0;  // buffered bytes at the last failed probe
    uint32_t probe_flags_ = 0;
    const char* refusal_ = nullptr;
    CEventConsumerPCM* pcm_consumer_ = nullptr;  // the consumer, when it is the PCM one
    uint32_t probe_count_ = 0;         // probes run
    SPL::BaseNotify* subscriber_;
    uint8_t strict_ = 1;
    uint8_t end_ = 0;

    SPL_VES::VESStreamDetector ves_;
    SPL_H264::H264StreamDescriptor h264_;
    SPL_HEVC::HEVCStreamDescriptor hevc_;
    SPL_VVC::VVCStreamDescriptor vvc_;
    SPL_VC1::VC1StreamDescriptor vc1_;
    SPL_J2K::J2kStreamDescriptor j2k_;
    SPL_J2K::JP2StreamDescriptor jp2_;
    SPL_JPEGXS::JPEGXSFrameDescriptor jpegxs_;
    SPL_JPEGXS::JPEGXSEFrameDescriptor jpegxse_;
    SPL_VC3::VC3StreamDescriptor vc3_;
    SPL_DV::DVStreamDescriptor dv_;
    SPL_ANC_436M::ANC436MStreamDetector anc_;
    SPL_VBI_436M::VBI436MStreamDetector vbi_;
    SPL_MPEG4::MPEG4StreamDescriptor mpeg4_;
    SPL_AAC::AACStreamDescriptor aac_;
    SPL_AC3::AC3StreamDescriptor ac3_;
    SPL_AES::AESStreamDescriptor aes_;
    SPL_DTS::DTSStreamDescriptor dts_;
    SPL_DTS::DTSHDStreamDescriptor dtshd_;
    // Stream position of the first byte a creator is given.
    uint64_t create_position_ = 0;
    PESStreamDescriptor pes_;

    qd_stream_format_t declared_{};
    stream_video_format video_block_{};
    stream_audio_format audio_block_{};

private:
    bool CreateMpegVideo(const uint8_t* data, uint64_t length);
    bool CreateH264(const uint8_t* data, uint64_t length);
    bool CreateHEVC(const uint8_t* data, uint64_t length);
    bool CreateVVC(const uint8_t* data, uint64_t length);
    bool CreateVC1(const uint8_t* data, uint64_t length);
    bool CreateDV(const uint8_t* data, uint64_t length);
    bool CreateJP2(const uint8_t* data, uint64_t length);
    bool CreateJ2K(const uint8_t* data, uint64_t length);
    bool CreateVC3(const uint8_t* data, uint64_t length);
    bool CreateJpegXsJxes(const uint8_t* data, uint64_t length);
    bool CreateJpegXs(const uint8_t* data, uint64_t length);
    bool CreateAnc(const uint8_t* data, uint64_t length);
    bool CreateVbi(const uint8_t* data, uint64_t length);
    bool CreateMPEG4(const uint8_t* data, uint64_t length);
    bool CreateAC3(const uint8_t* data, uint64_t length);
    bool CreateAacAdts(const uint8_t* data, uint64_t length);
    bool CreateAacLatm(const uint8_t* data, uint64_t length);
    // Publishes the AAC descriptor's result as media type `type`.
    void FillAacInfo(uint32_t type);
    bool CreateMpegAudio(const uint8_t* data, uint64_t length);
    bool CreateDTS(const uint8_t* data, uint64_t length);
    bool CreateDTSHD(const uint8_t* data, uint64_t length);
    bool CreatePES(const uint8_t* data, uint64_t length);
    bool CreateMPEGH(const uint8_t* data, uint64_t length);
    bool CreateDvbTeletext(const uint8_t* data, uint64_t length);
    bool CreateDvbSubtitles(const uint8_t* data, uint64_t length);
    // The creators' shared steps after a format's detector has found the
    // stream and the set-up record is filled: the format's processor and
    // consumer (over the side rings), `prepare` on the consumer (false to go
    // on: it hands the detector's headers over and checks them), the
    // consumer subscribed to the processor's stream, the subscriber to the
    // consumer, both taken over with the detector. False on success.
    template <typename Processor, typename Consumer, typename Prepare, typename... Args>
    bool BuildWith(SPL::BaseStreamDetector* detector, Prepare&& prepare, Args&&... args);
    template <typename Processor, typename Consumer, typename... Args>
    bool Build(SPL::BaseStreamDetector* detector, Args&&... args)
    {
        return BuildWith<Processor, Consumer>(
            detector, [](Consumer&) { return false; }, std::forward<Args>(args)...);
    }
    // Takes over a consumer of one of the base paths (no processor) and
    // publishes the set-up. kDetected, or kNotDetected without a consumer.
    int AttachPathConsumer(std::unique_ptr<CEventConsumerBase> consumer);
    int RefuseDetection(const char* why);

    SPL::BaseEventParser<au_struct> forward_event_;
};

// The manager of video inputs and of inputs that declared nothing: the
// declared type's creator first, else the probe chain of the video formats
// the muxer accepts.
class CMXFVideoParserManager : public CParserManager {
public:
    using CParserManager::CParserManager;
    int Detect() override;

protected:
    int DetectForParse() override { return Detect(); }
};

// The manager of ANC (301) and VBI (300) data inputs.
class CMXFDataParserManager : public CParserManager {
public:
    using CParserManager::CParserManager;
    int Detect() override;

protected:
    int DetectForParse() override { return Detect(); }
};
