/*
 * Turns the bytes of a ring buffer into published access units: a format is detected on a read
 * window, a matching processor and consumer are built, and the ring is then drained through them.
 * DetectRows runs creators over the window; each one fills info_ from its detector's headers and
 * builds the pair, after which the set-up is published. DrainParser feeds the processor and keeps
 * parser_position_ and the ring's parse position in step, and ParseStep does this for the last
 * time and flushes the consumer. The detectors are members that outlive a creator call, so the
 * built objects can refer to them. Creators return false for success, while the detection
 * functions return 0 for it.
 */
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "api/consumers/event_consumer_436m.h"
#include "api/consumers/event_consumer_dv.h"
#include "api/consumers/event_consumer_h264.h"
#include "api/consumers/event_consumer_j2k.h"
#include "api/consumers/event_consumer_jpegxs.h"
#include "api/consumers/event_consumer_vc1.h"
#include "api/consumers/event_consumer_vc3.h"
#include "api/consumers/event_consumer_ves.h"
#include "api/input/vc1_setup.h"
#include "common/rational.h"
#include "spl/dv/dv_parser.h"
#include "spl/j2k/j2k_parser.h"
#include "spl/j2k/jp2_parser.h"
#include "spl/jpegxs/jpegxs_level_table.h"
#include "spl/jpegxs/jpegxs_parser.h"
#include "spl/vc1/vc1_parser.h"
#include "spl/vc3/vc3_parser.h"
#include "spl/ves/ves_aspect.h"
#include "spl/ves/ves_parser.h"
#include "spl/h264/h264_aspect.h"
#include "spl/h264/h264_stream.h"

namespace {

constexpr uint64_t kHundredNsPerSecond = 10000000;

}  // namespace

// Works on its own copy of the declared format. The format block is copied into video_block_ or
// audio_block_ and the pointer is redirected there, so the caller's block is not needed after
// construction. For a type outside both ranges pbFormat stays null, and with no declaration at all
// the media type is left at its default.
CParserManager::CParserManager(uint64_t ring_size, uint64_t head_room, SPL::BaseNotify* subscriber,
                               const qd_stream_format_t* declared, uint32_t queue_size, bool no_lock)
    : CRingBufferBase(ring_size, head_room, no_lock),
      CAUQueueManager(queue_size),
      timestamps_(2 * queue_size),
      chunks_(2 * queue_size),
      subscriber_(subscriber)
{
    if (declared == nullptr)
        return;
    declared_ = *declared;
    declared_.pbFormat = nullptr;
    media_type_ = declared->media_type;
    container_type_ = declared->major_type;
    if (declared->pbFormat != nullptr) {
        if (media_type_ >= MinVideoType && media_type_ < MaxVideoType) {
            std::memcpy(&video_block_, declared->pbFormat, sizeof video_block_);
            declared_.pbFormat = &video_block_;
        } else if (media_type_ >= MinAudioType && media_type_ <= MaxPCMType) {
            std::memcpy(&audio_block_, declared->pbFormat, sizeof audio_block_);
            declared_.pbFormat = &audio_block_;
        }
    }
    // PCM whose blocks do not depend on the video frame rate is set up at
    // once; the others record their format until a frame-rate code comes.
    switch (media_type_) {
    case PCM:
    case DVD_LPCM:
    case HDMV_LPCM:
    case AES3_302M:
    case BWF: CParserManager::SetPcmFormat(&declared_, 0); break;
    default: break;
    }
}

CParserManager::~CParserManager()
{
    // The processor's stream still lists the consumer: it goes first.
    processor_.reset();
    consumer_.reset();
}

// Runs before each creator, so that fields filled by one that failed do not reach the next. A
// pes_value of -1 means that there is no PTS; 0 would be a valid one.
void CParserManager::ResetInitStruct()
{
    info_ = init_struct{};
    info_.media_type = media_type_;
    info_.container_type = container_type_;
    info_.pes_value = -1;
}

bool CParserManager::FormatBlock(uint8_t*, uint64_t)
{
    return false;
}

// Takes ownership of the processor and consumer, while detector stays a plain pointer that must
// outlive its use here. The consumer must not be null, as it is used as soon as there is a
// subscriber. Subscribing comes first, so that the subscriber also gets the set-up published
// later.
void CParserManager::Adopt(std::unique_ptr<SPL::ParserProcessorBase> processor,
                           std::unique_ptr<CEventConsumerBase> consumer, SPL::BaseStreamDetector* detector)
{
    if (subscriber_ != nullptr)
        consumer->Subscribe(subscriber_);
    processor_ = std::move(processor);
    consumer_ = std::move(consumer);
    detector_ = detector;
    info_.detector = detector;
}

// Needs consumer_ to be set. The consumer is given a copy, so info_ keeps its values whatever is
// done with the record.
void CParserManager::PublishSetup()
{
    init_struct copy = info_;
    consumer_->PublishStreamInfo(copy);
}

// Tries the rows in the given order and stops at the first that builds a consumer. The read window
// is held while creators run and released before the set-up is published, so subscribers are not
// called under the ring's lock. With from_scan_offset set, a failure moves scan_offset_ forward,
// so that the next call does not search the same bytes again.
int CParserManager::DetectRows(const CreatorRow* const* rows, size_t count, bool from_scan_offset)
{
    if (count == 0)
        return kNotDetected;
    RingWindow window;
    if (GetReadWindow(window) != 0 || window.length == 0)
        return kNotDetected;
    const uint8_t* data = window.data;
    const uint64_t length = window.length;
    // A window that no longer reaches the scan offset (the ring was emptied
    // and refilled, or bytes were taken out) is searched from its start.
    if (scan_offset_ >= length)
        scan_offset_ = 0;
    const uint64_t from = from_scan_offset ? scan_offset_ : 0;
    // The creators only read the window; the consumer's first events come
    // from the drain after the lock is released.
    bool detected = false;
    for (size_t i = 0; i < count && !detected; ++i) {
        ResetInitStruct();
        // Only a row with an entry finder can start in the middle of the window; the others are
        // given all of it.
        const uint64_t skip = rows[i]->entry != nullptr ? from : 0;
        // Holds the stream position of the first byte the creator sees, not an offset into the
        // window.
        create_position_ = window.position + skip;
        // The creator's result is inverted because false means success. The test of consumer_
        // keeps a creator that reports success without a consumer from counting, since
        // PublishSetup would use a null pointer.
        detected = !(this->*rows[i]->create)(data + skip, length - skip) && consumer_ != nullptr;
    }
    if (!detected && from_scan_offset) {
        // The smallest offset of all rows is kept, so that no format skips its own header because
        // another could search further on. UINT64_MAX stands for no row with an entry finder, and
        // scan_offset_ is then left as it is.
        uint64_t next = UINT64_MAX;
        for (size_t i = 0; i < count; ++i)
            if (rows[i]->entry != nullptr)
                next = std::min(next, NextScanOffset(*rows[i], data, length));
        if (next != UINT64_MAX)
            scan_offset_ = next;
    }
    window.Release();
    if (!detected)
        return kNotDetected;
    if (from_scan_offset)
        scan_offset_ = 0;
    PublishSetup();
    return kDetected;
}

// The caller's order is the probe order here, not that of the table. A format without a row is
// skipped, and an existing consumer ends the call as detected at once.
int CParserManager::DetectFormats(const ParserFormat* formats, size_t count)
{
    ResetInitStruct();
    if (consumer_)
        return kDetected;
    const CreatorRow* rows[kMaxCreatorRows];
    size_t found = 0;
    for (size_t i = 0; i < count && found < kMaxCreatorRows; ++i)
        if (const CreatorRow* row = FindCreator(formats[i]))
            rows[found++] = row;
    return DetectRows(rows, found, false);
}

namespace {

// A probe after a failed one waits until at least this many bytes came in.
constexpr uint64_t kProbeMinGrowth = 4096;

}  // namespace

// Spaces out probes that keep failing. After a failure at 16384 bytes the next is due at 20480,
// 4096 more. With larger windows the eighth takes over: after a failure at 70000, a window of
// 80000 is due, as the growth of 10000 reaches 80000 / 8. A count that has shrunk since the
// failure is not due until it has grown past it.
bool CParserManager::ProbeDue()
{
    if (failed_probe_bytes_ == 0)
        return true;
    const uint64_t bytes = GetUnparsedBytes();
    return bytes > failed_probe_bytes_ && bytes - failed_probe_bytes_ >= std::max(kProbeMinGrowth, bytes / 8);
}

// Must be called once per probe that really ran. Success clears the mark; a failure stores the
// present byte count for ProbeDue. A failure on an empty ring stores 0 and so does not delay the
// next probe.
int CParserManager::NoteProbe(int result)
{
    ++probe_count_;
    failed_probe_bytes_ = result == 0 ? 0 : GetUnparsedBytes();
    return result;
}

// Tries the declared type's formats first and then the whole chain, so a wrong declaration costs
// time but does not prevent detection. A declared J2K, for example, gives the rows JP2 and J2K.
// Both attempts count as one probe, and a call that comes before a probe is due returns 1 without
// being counted.
int CMXFVideoParserManager::Detect()
{
    ResetInitStruct();
    if (consumer_)
        return 0;
    // The formats the muxer takes from a video input, in the order of its
    // probe chain.
    static constexpr ParserFormat kChain[] = {
        ParserFormat::MpegVideo, ParserFormat::H264, ParserFormat::DV,         ParserFormat::JP2,
        ParserFormat::J2K,       ParserFormat::VC3,  ParserFormat::JpegXsJxes, ParserFormat::JpegXs,
    };
    const CreatorRow* rows[std::size(kChain)];
    const size_t count = DeclaredRows(media_type_, kChain, std::size(kChain), rows);
    ParserFormat declared[std::size(kChain)];
    for (size_t i = 0; i < count; ++i)
        declared[i] = rows[i]->format;
    if (!ProbeDue())
        return 1;
    if (count != 0 && DetectFormats(declared, count) == 0)
        return NoteProbe(0);
    return NoteProbe(DetectFormats(kChain, std::size(kChain)));
}

// Nothing is guessed here: only the format of the declared type is tried, and a type other than
// VBI or ANC returns 1 without a probe.
int CMXFDataParserManager::Detect()
{
    static constexpr ParserFormat kData[] = {ParserFormat::Vbi, ParserFormat::Anc};
    if (consumer_)
        return 0;
    if (!ProbeDue())
        return 1;
    const CreatorRow* rows[std::size(kData)];
    if (DeclaredRows(media_type_, kData, std::size(kData), rows) == 0) {
        ResetInitStruct();
        return 1;
    }
    return NoteProbe(DetectFormats(&rows[0]->format, 1));
}

// Hands the processor the ring bytes it has not yet seen. There are at most two passes, the second
// for the part behind the ring's wrap point. A limit other than 0 caps each pass, not the sum of
// both. Without a processor there is nothing to do and the result is 0.
int CParserManager::DrainParser(uint64_t limit)
{
    if (!processor_)
        return 0;
    for (int pass = 0; pass < 2; ++pass) {
        RingWindow window;
        bool wrapped = false;
        if (const int rc = GetReadWindow(window, &wrapped); rc != 0)
            return rc;
        // The parser can be ahead of the window's start. With parser_position_ 1500 and a window
        // at 1000, the first 500 bytes are passed over. The subtraction is signed so that a window
        // starting behind the parser position does not wrap.
        const int64_t skip = static_cast<int64_t>(parser_position_) - static_cast<int64_t>(window.position);
        // The whole window has been parsed already, so it is only marked as such. An empty window
        // at the parser's own position leaves everything unchanged.
        if (skip >= 0 && window.length <= static_cast<uint64_t>(skip)) {
            if (skip > 0)
                AdvanceParsePosition(window.length);
            return 0;
        }
        const uint8_t* data = window.data;
        uint64_t length = window.length;
        if (skip > 0) {
            data += skip;
            length -= static_cast<uint64_t>(skip);
        }
        if (limit != 0 && limit < length)
            length = limit;
        processor_->Process(parser_position_, data, length, 0);
        // The count is capped at the length handed over, so parser_position_ cannot run past bytes
        // the parser was given.
        const uint64_t consumed = std::min(processor_->GetConsumedBytes(), length);
        parser_position_ += consumed;
        // The access units published during Process may have been read out
        // of the ring already, and a read past the parse position moves that
        // position along with it. The ring's parse position is therefore set
        // to the stream position the parser reached, not advanced by a count
        // taken from where the window began.
        const uint64_t at = GetParseStreamPosition();
        if (parser_position_ > at)
            AdvanceParsePosition(parser_position_ - at);
        window.Release();
        if (!wrapped)
            break;
    }
    return 0;
}

// Processes all that is left in the ring: a last detection if there is none yet, a drain without
// limit, then the flush. Bytes the parser did not use are marked as parsed too, so a later call
// does not see them again. An undetected stream returns early, without a flush.
int CParserManager::ParseStep()
{
    // The private types without a parser publish nothing here; VBI, ANC,
    // DVB teletext and DVB subtitles are parsed.
    if (media_type_ >= MinPrivateType && media_type_ <= MaxPrivateType && media_type_ != VBI_Data &&
        media_type_ != ANC_Data && media_type_ != DVB_Teletext && media_type_ != DVB_Subtitles)
        return 0;
    if (media_type_ >= MinPCMType && media_type_ <= MaxPCMType) {
        PushPcmBlocks(0);
    } else {
        if (!processor_ && !consumer_) {
            // The last attempt: not strict, and not skipped for want of
            // new bytes.
            strict_ = 0;
            failed_probe_bytes_ = 0;
            DetectForParse();
        }
        if (!processor_) {
            // Undetected: the bytes are dropped. A consumer without a
            // processor (pass-through) publishes units cut elsewhere, whose
            // bytes stay.
            if (!consumer_)
                Reset();
            return 0;
        }
        DrainParser(0);
    }
    RingWindow window;
    if (GetReadWindow(window) != 0)
        return 0;
    // The end is taken while the window is held, and ring and parser are both moved to it. FlushAt
    // runs after the release, as it can publish to subscribers, and closes the last unit at this
    // position.
    const uint64_t end = window.position + window.length;
    AdvanceParsePosition(window.length);
    parser_position_ = end;
    window.Release();
    if (consumer_)
        consumer_->FlushAt(static_cast<int64_t>(end));
    return 0;
}

// end_ is set last, after the remaining units have been published.
void CParserManager::Finish()
{
    ParseStep();
    end_ = 1;
}

// The bytes are consumed only after a successful read; a failed one returns 1 without consuming
// the block.
int CParserManager::ReadAccessUnitBlock(mux_data_block& block)
{
    if (Read(block.data, block.size) != 0)
        return 1;
    ConsumeBytes(block.size);
    return 0;
}

// Passes a unit that was cut elsewhere to the consumer. The payload is handed on by address
// through one reused event object, so calls must not overlap. Without a consumer the unit is
// dropped.
void CParserManager::ForwardEvent(au_struct& payload)
{
    if (!consumer_)
        return;
    forward_event_.SetHeader(&payload);
    consumer_->NotifyEvent(GPS_AccessUnit, &forward_event_);
}

// ---------------------------------------------------------------------------
// Creators. Each returns false on success: the detector found the format,
// the processor and consumer exist and the set-up record is filled.

bool CParserManager::CreateH264(const uint8_t* data, uint64_t length)
{
    // The detector is a member that keeps state between attempts, so it is cleared before each new
    // window.
    h264_.Reset();
    if (!h264_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_H264::H264HdrSeqParSet& s = h264_.sps;
    info_.media_type = H264;
    info_.profile = s.profile_idc;
    info_.level = s.level_idc;
    info_.codec_flags[0] = s.constraint_set0_flag;
    info_.codec_flags[1] = s.constraint_set1_flag;
    info_.codec_flags[2] = s.constraint_set2_flag;
    // The flags keep the bit places they have in the SPS constraint byte: set3 and set5 without
    // set4 give 0x10 | 0x04 = 0x14.
    info_.codec_flags[3] = static_cast<uint8_t>((s.constraint_set3_flag << 4) | (s.constraint_set4_flag << 3) |
                                                (s.constraint_set5_flag << 2));
    info_.progressive = s.frame_mbs_only_flag;
    info_.chroma_format = s.chroma_format_idc;

    if (s.nal_hrd_parameters_present_flag) {
        const auto& hrd = s.nal_hrd;
        // Only the first schedule is used. A value of 15624 with scale 0 gives 15625 << 6 =
        // 1000000 bits per second. Capping the scale at 26 keeps the shift at 32 or less.
        const uint64_t bit_rate = (uint64_t{hrd.bit_rate_value_minus1[0]} + 1) << (6 + std::min(hrd.bit_rate_scale, 26u));
        if (bit_rate >= 1024) {
            info_.bit_rate = bit_rate;
            info_.byte_rate = bit_rate / 8;
            info_.byte_rate_valid = 1;
        }
        // The standard's shift of 4 + scale gives bits; 1 + scale gives bytes. A value of 124999
        // with scale 0 is 125000 << 1 = 250000 bytes. The size is set even when the rate above was
        // too small to use.
        info_.buffer_size = (uint64_t{hrd.cpb_size_value_minus1[0]} + 1) << (1 + std::min(hrd.cpb_size_scale, 30u));
        info_.buffer_size_valid = 1;
    }
    // Constant bit rate when every schedule of every HRD is.
    bool any_hrd = false;
    // Starts as true and is cleared by the first schedule that is not constant. any_hrd is needed
    // as well, since a stream without an HRD would otherwise count as constant.
    bool cbr = true;
    auto take_hrd = [&](uint8_t present, const SPL_H264::H264HrdParameters& hrd) {
        if (!present)
            return;
        any_hrd = true;
        const uint32_t count = std::min<uint32_t>(hrd.cpb_cnt_minus1 + 1, SPL_H264::H264HrdParameters::kMaxSchedules);
        for (uint32_t i = 0; i < count; ++i)
            cbr = cbr && hrd.cbr_flag[i] != 0;
    };
    take_hrd(s.nal_hrd_parameters_present_flag, s.nal_hrd);
    take_hrd(s.vcl_hrd_parameters_present_flag, s.vcl_hrd);
    info_.constant_bit_rate = any_hrd && cbr ? 1 : 0;

    // One frame is two ticks of the SPS timing; a zero value leaves the
    // duration unknown. The nominal rate holds also when the stream does not
    // promise a fixed rate: without it the set-up would fall back to 25
    // frames per second.
    if (s.timing_info_present_flag && s.time_scale != 0 && s.num_units_in_tick != 0) {
        // Multiplying before dividing keeps the precision: 1001 units at a time scale of 60000
        // give 20020000000 / 60000 = 333666, the frame time of 29.97 Hz. The product of a 32-bit
        // tick count fits in 64 bits.
        info_.frame_duration =
            static_cast<int64_t>(kHundredNsPerSecond * 2 * uint64_t{s.num_units_in_tick} / s.time_scale);
        info_.frame_duration_valid = 1;
    }
    const SPL_H264::CropRect crop = SPL_H264::ComputeCropRect(s);
    info_.width = crop.right - crop.left;
    info_.height = crop.bottom - crop.top;
    if (s.colour_description_present_flag) {
        info_.transfer_characteristics = s.transfer_characteristics;
        info_.colour_primaries = s.colour_primaries;
        info_.matrix_coefficients = s.matrix_coefficients;
    }
    if (s.video_signal_type_present_flag)
        FillVideoRange(info_, s.video_full_range_flag != 0, s.bit_depth_luma_minus8);
    FillSampleAspect(info_, SPL_H264::GetSampleAspectRatio(s));
    // The callback returns true, the failure value, when the consumer did not store a valid SPS.
    // The initial delay can be read only after InitFromDescriptor, and it still reaches info_
    // before DetectRows publishes it.
    return BuildWith<SPL_H264::H264ParserProcessor, CEventConsumerH264>(&h264_, [&](CEventConsumerH264& consumer) {
        consumer.InitFromDescriptor(h264_);
        if (!consumer.GetStoredSps().IsValid())
            return true;
        info_.initial_delay = consumer.GetInitialDelay();
        return false;
    });
}

namespace {

using VesProcessor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VES::VESParserConsumer, SPL_VES::VESStream>;
using DvProcessor = SPL::ParserProcessor<SPL_DV::DVParser, SPL_DV::DVParserConsumer, SPL_DV::DVStream>;
using J2kProcessor = SPL::ParserProcessor<SPL_J2K::J2kParser, SPL_J2K::J2kParserConsumer, SPL_J2K::J2kStream>;
using Jp2Processor = SPL::ParserProcessor<SPL_J2K::JP2Parser, SPL_J2K::JP2ParserConsumer, SPL_J2K::JP2Stream>;
using Vc1Processor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VC1::VC1ParserConsumer, SPL_VC1::VC1Stream>;
using Vc3Processor = SPL::ParserProcessor<SPL_VC3::VC3Parser, SPL_VC3::VC3ParserConsumer, SPL_VC3::VC3Stream>;
using JxesProcessor =
    SPL::ParserProcessor<SPL_JPEGXS::JPEGXSParser, SPL_JPEGXS::JPEGXSParserConsumer, SPL_JPEGXS::JPEGXSStream>;
using BareXsProcessor =
    SPL::ParserProcessor<SPL_JPEGXS::JPEGXSEParser, SPL_JPEGXS::JPEGXSEParserConsumer, SPL_JPEGXS::JPEGXSEStream>;
using AncProcessor = SPL::ParserProcessor<SPL_ANC_436M::ANC436MParser, SPL_ANC_436M::ANC436MParserConsumer,
                                          SPL_ANC_436M::ANC436MStream>;
using VbiProcessor = SPL::ParserProcessor<SPL_VBI_436M::VBI436MParser, SPL_VBI_436M::VBI436MParserConsumer,
                                          SPL_VBI_436M::VBI436MStream>;

// Frame-rate code of a rate, 0 when the table has none.
uint16_t FrameRateCodeOf(uint32_t num, uint32_t den)
{
    struct Rate { uint32_t num, den; uint16_t code; };
    static constexpr Rate kRates[] = {{24000, 1001, 1}, {24, 1, 2}, {25, 1, 3}, {30000, 1001, 4},
                                      {30, 1, 5}, {50, 1, 6}, {60000, 1001, 7}, {60, 1, 8}};
    // Rates are compared by cross-multiplication, so unreduced ones match too: 50/2 equals 25/1
    // because 25 * 2 == 50 * 1, and gives code 3. A zero denominator gives 0.
    for (const Rate& r : kRates)
        if (uint64_t{r.num} * den == uint64_t{num} * r.den && den != 0)
            return r.code;
    return 0;
}

void FillFromSiz(init_struct& info, const SPL_J2K::J2kHdrSIZ& siz)
{
    info.media_type = J2K;
    info.width = siz.Xsiz;
    info.height = siz.Ysiz;
    info.j2k_capabilities = siz.Rsiz;
    info.j2k_xtsiz = siz.XTsiz;
    info.j2k_ytsiz = siz.YTsiz;
    info.j2k_xosiz = siz.XOsiz;
    info.j2k_yosiz = siz.YOsiz;
    info.j2k_xtosiz = siz.XTOsiz;
    info.j2k_ytosiz = siz.YTOsiz;
    info.j2k_components = siz.Csiz;
    // The first component stands for the whole picture. Without components the depth fields stay
    // at 0.
    if (!siz.components.empty()) {
        info.j2k_depth = siz.components[0].Ssiz;
        // The top bit of Ssiz is the sign flag and the rest is the depth less one, so 0x0B and
        // 0x8B both give 12 bits.
        info.bit_depth = (siz.components[0].Ssiz & 0x7Fu) + 1;
        info.j2k_xrsiz = siz.components[0].XRsiz;
        info.j2k_yrsiz = siz.components[0].YRsiz;
    }
    info.progressive = 1;
}

// The coded buffer of a JPEG XS level: the level's limit x 10^6 / 160, or
// the bit rate / 160 when the level is not in the table.
uint64_t JpegXsBuffer(uint16_t plev, uint64_t bit_rate)
{
    // The high and low bytes of plev are looked up as a pair. If the pair is not in the table and
    // the bit rate is 0, as CreateJpegXs passes it, the result is 0.
    uint32_t limit = 0;
    if (SPL_JPEGXS::TryLookupLevelLimit(static_cast<uint8_t>(plev >> 8), static_cast<uint8_t>(plev & 0xFF), &limit))
        return uint64_t{limit} * 1000000 / 160;
    return bit_rate / 160;
}

}  // namespace

bool CParserManager::CreateMpegVideo(const uint8_t* data, uint64_t length)
{
    ves_.Reset();
    if (!ves_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_VES::VESSeqHdr& sh = ves_.seq_hdr;
    const SPL_VES::VESSeqExt& ext = ves_.seq_ext;
    info_.bit_rate = sh.bit_rate;
    info_.byte_rate = sh.bit_rate / 8;
    info_.byte_rate_valid = 1;
    // The VBV size counts units of 16 Kibit, which is 2048 bytes: a value of 112 gives 229376
    // bytes.
    info_.buffer_size = uint64_t{sh.vbv_buffer_size_value} * 2048;
    info_.buffer_size_valid = 1;
    info_.width = sh.horizontal_size_value;
    info_.height = sh.vertical_size_value;
    info_.frame_rate_code = sh.frame_rate_code;
    if (ves_.picture.IsValid())
        info_.vbv_delay = ves_.picture.vbv_delay;
    // A sequence extension is what tells MPEG-2 from MPEG-1. Its fields hold the upper bits of
    // sizes already stored from the sequence header, so this must come after those assignments.
    if (ext.IsValid()) {
        info_.media_type = MPEG2V;
        info_.profile_and_level_indication = ext.profile_and_level_indication;
        info_.profile = ext.profile;
        info_.level = ext.level;
        info_.progressive = ext.progressive_sequence;
        info_.chroma_format = ext.chroma_format;
        info_.bit_rate_extension = ext.bit_rate_extension;
        // The size is computed anew, as the extension's bits belong above the header's 10 bits
        // before scaling: extension 1 with value 0 gives 1024 * 2048 bytes.
        info_.buffer_size = ((uint64_t{ext.vbv_buffer_size_extension} << 10) | sh.vbv_buffer_size_value) * 2048;
        // The header holds the low 12 bits, so a width of 4096 arrives as value 0 with extension
        // 1.
        info_.width |= uint32_t{ext.horizontal_size_extension} << 12;
        info_.height |= uint32_t{ext.vertical_size_extension} << 12;
        // A vbv_delay of 0xFFFF marks variable bit rate. Without a valid picture header the rate
        // is not claimed to be constant.
        info_.constant_bit_rate = ves_.picture.IsValid() && ves_.picture.vbv_delay < 0xFFFF ? 1 : 0;
    } else {
        info_.media_type = MPEG1V;
        info_.constant_bit_rate = 1;
        // This value marks variable bit rate in MPEG-1, so the rate declared valid above is
        // withdrawn.
        if (sh.bit_rate_value == 0x3FFFF) {
            info_.constant_bit_rate = 0;
            info_.byte_rate_valid = 0;
        }
    }
    if (ves_.seq_display_ext.IsValid() && ves_.seq_display_ext.colour_description) {
        info_.transfer_characteristics = ves_.seq_display_ext.transfer_characteristics;
        info_.colour_primaries = ves_.seq_display_ext.colour_primaries;
        info_.matrix_coefficients = ves_.seq_display_ext.matrix_coefficients;
    }
    // One 64-bit value carries both parts: numerator in the low half, denominator in the high
    // half.
    const uint64_t sar = SPL_VES::ComputeSampleAspectRatio(sh, ext);
    info_.sar_num = static_cast<uint32_t>(sar & 0xFFFFFFFFu);
    info_.sar_den = static_cast<uint32_t>(sar >> 32);
    info_.sar_present = 1;
    info_.frame_duration = static_cast<int64_t>(sh.frame_duration);
    info_.frame_duration_valid = 1;
    // sh and ext refer into the member ves_ and so stay good while the callback runs.
    return BuildWith<VesProcessor, CEventConsumerVES>(&ves_, [&](CEventConsumerVES& consumer) {
        consumer.InitFromDescriptor(sh, ext);
        return false;
    });
}

bool CParserManager::CreateDV(const uint8_t* data, uint64_t length)
{
    dv_.Reset();
    if (!dv_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_DV::DVVideoParams& v = dv_.video;
    info_.media_type = DV;
    info_.width = v.width;
    info_.height = v.height;
    info_.element_size = v.frame_size;
    info_.dar_num = v.aspect_num;
    info_.dar_den = v.aspect_den;
    info_.frame_rate_code = FrameRateCodeOf(v.rate_num, v.rate_den);
    info_.progressive = v.scan_kind == 1 ? 1 : 0;
    info_.dv_type_code = v.format_kind;
    info_.dv_header_value = v.system_rate_code;
    // Both parts are checked although only the numerator divides, since a zero denominator would
    // give a duration of 0 marked as valid. 30000/1001 gives 333666.
    if (v.rate_num != 0 && v.rate_den != 0) {
        info_.frame_duration = static_cast<int64_t>(kHundredNsPerSecond * v.rate_den / v.rate_num);
        info_.frame_duration_valid = 1;
    }
    return Build<DvProcessor, CEventConsumerDV>(&dv_);
}

bool CParserManager::CreateJP2(const uint8_t* data, uint64_t length)
{
    // Detection alone is not enough here: all of the set-up comes from the SIZ header, so a match
    // without a valid one counts as a failure.
    jp2_.Reset();
    if (!jp2_.Detect(data, length, strict_ != 0) || !jp2_.GetSIZ().IsValid())
        return true;
    FillFromSiz(info_, jp2_.GetSIZ());
    return Build<Jp2Processor, CEventConsumerJP2>(&jp2_);
}

bool CParserManager::CreateJ2K(const uint8_t* data, uint64_t length)
{
    j2k_.Reset();
    if (!j2k_.Detect(data, length, strict_ != 0) || !j2k_.GetSIZ().IsValid())
        return true;
    // Sets the same media type as the JP2 creator does; the two differ in the detector and parser
    // they use.
    FillFromSiz(info_, j2k_.GetSIZ());
    return Build<J2kProcessor, CEventConsumerJ2K>(&j2k_);
}

bool CParserManager::CreateVC3(const uint8_t* data, uint64_t length)
{
    vc3_.Reset();
    if (!vc3_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_VC3::VC3Hdr& h = vc3_.GetHeader();
    info_.media_type = VC3;
    info_.compression_id = h.compression_id;
    info_.width = SPL_VC3::GetFrameWidth(h);
    info_.height = SPL_VC3::GetFrameHeight(h);
    // A depth code outside 1 to 3 gives 0, meaning unknown.
    info_.bit_depth = h.bit_depth_code == 1 ? 8 : h.bit_depth_code == 2 ? 10 : h.bit_depth_code == 3 ? 12 : 0;
    // Colour code 0 sets all three values to 1. The other codes share transfer and primaries and
    // differ only in the matrix, 9 for code 1 and 10 for the rest.
    if (h.colour_code == 0) {
        info_.transfer_characteristics = info_.colour_primaries = info_.matrix_coefficients = 1;
    } else {
        info_.transfer_characteristics = 14;
        info_.colour_primaries = 9;
        info_.matrix_coefficients = h.colour_code == 1 ? 9 : 10;
    }
    info_.progressive = (h.interlace_code & 0x2) ? 0 : 1;
    const Rational sar = SPL_VC3::ComputeSampleAspectRatio(h);
    // The parts are signed, so the test also keeps negative values from becoming huge in the
    // casts. If it fails, sar_present stays 0.
    if (sar.num > 0 && sar.den > 0) {
        info_.sar_num = static_cast<uint32_t>(sar.num);
        info_.sar_den = static_cast<uint32_t>(sar.den);
        info_.sar_present = 1;
    }
    return Build<Vc3Processor, CEventConsumerVC3>(&vc3_);
}

bool CParserManager::CreateJpegXsJxes(const uint8_t* data, uint64_t length)
{
    jpegxs_.Reset();
    if (!jpegxs_.Detect(data, length))
        return true;
    const SPL_JPEGXS::JPEGXSJxesRecord& j = jpegxs_.GetJxes();
    const SPL_JPEGXS::JPEGXSHdr& h = jpegxs_.GetHeader();
    info_.media_type = JPEGXS_JXES;
    info_.width = h.Wf;
    info_.height = h.Hf;
    // The fields are packed without gaps into 14 bytes, in the machine's own byte order, as memcpy
    // does not convert them.
    std::memcpy(info_.jxs_header, &j.brat, 4);
    std::memcpy(info_.jxs_header + 4, &j.frat, 4);
    std::memcpy(info_.jxs_header + 8, &j.schar, 2);
    std::memcpy(info_.jxs_header + 10, &j.Ppih, 2);
    std::memcpy(info_.jxs_header + 12, &j.Plev, 2);
    info_.jxs_extra = j.tcod;
    info_.profile = j.Ppih;
    info_.level = j.Plev;
    // brat counts megabits per second: 800 gives 800000000 bits, or 100000000 bytes, per second.
    info_.bit_rate = uint64_t{j.brat} * 1000000;
    info_.byte_rate = info_.bit_rate / 8;
    info_.byte_rate_valid = 1;
    // The buffer follows the level in the codestream header, while info_.level above is taken from
    // the box. The bit rate must already be set, as it serves when the level is not in the table.
    info_.buffer_size = JpegXsBuffer(h.Plev, info_.bit_rate);
    info_.buffer_size_valid = 1;
    info_.progressive = j.frat < SPL_JPEGXS::JPEGXSJxesRecord::kInterlacedFrat ? 1 : 0;
    info_.transfer_characteristics = j.transfer_characteristics;
    info_.colour_primaries = j.colour_primaries;
    info_.matrix_coefficients = j.matrix_coefficients;
    // The low 16 bits of frat are the rate and bits 24 to 29 choose the divisor. 0x0200003C is 60
    // with code 2, so 60 / 1.001 and a duration of 166833. Other codes or a rate of 0 leave the
    // duration unset.
    const uint32_t num = j.frat & 0xFFFF;
    const uint32_t den_code = (j.frat >> 24) & 0x3F;
    if (num != 0 && (den_code == 1 || den_code == 2)) {
        const double rate = den_code == 2 ? num / 1.001 : num;
        info_.frame_duration = static_cast<int64_t>(1e7 / rate);
        info_.frame_duration_valid = 1;
    }
    return Build<JxesProcessor, CEventConsumerJPEGXS>(&jpegxs_);
}

bool CParserManager::CreateJpegXs(const uint8_t* data, uint64_t length)
{
    jpegxse_.Reset();
    if (!jpegxse_.Detect(data, length))
        return true;
    const SPL_JPEGXS::JPEGXSHdr& h = jpegxse_.GetHeader();
    // The flags count only if the caller declared a video format block; otherwise video_block_ was
    // not filled and 0 is used, which means progressive.
    const uint32_t flags = declared_.pbFormat == &video_block_ ? video_block_.flags : 0;
    info_.media_type = JPEGXS;
    info_.width = h.Wf;
    info_.height = h.Hf;
    info_.profile = h.Ppih;
    info_.level = h.Plev;
    // The bare codestream brings no bit rate, so 0 is passed and the size depends on the level
    // alone.
    info_.buffer_size = JpegXsBuffer(h.Plev, 0);
    info_.buffer_size_valid = 1;
    const bool interlaced = (flags & 0x1) != 0;
    info_.progressive = interlaced ? 0 : 1;
    // Becomes 0 only when 0x20 is set and 0x10 is clear: flags 0x20 give 0, while 0x30 and 0x00
    // give 1.
    info_.display_flag = ((flags & 0x20) && !(flags & 0x10)) ? 0 : 1;
    return Build<BareXsProcessor, CEventConsumerJPEGXSE>(&jpegxse_, interlaced);
}

bool CParserManager::CreateAnc(const uint8_t* data, uint64_t length)
{
    // This detector takes no strict argument, so the last attempt tests just as the earlier ones
    // do.
    anc_.Reset();
    if (!anc_.Detect(data, length))
        return true;
    info_.media_type = ANC_Data;
    info_.element_size = anc_.header.packet_set_size;
    return Build<AncProcessor, CEventConsumerANC436M>(&anc_);
}

bool CParserManager::CreateVbi(const uint8_t* data, uint64_t length)
{
    vbi_.Reset();
    if (!vbi_.Detect(data, length))
        return true;
    info_.media_type = VBI_Data;
    info_.element_size = vbi_.header.packet_set_size;
    return Build<VbiProcessor, CEventConsumerVBI436M>(&vbi_);
}

bool CParserManager::CreateVC1(const uint8_t* data, uint64_t length)
{
    vc1_.Reset();
    if (!vc1_.Detect(data, length))
        return true;
    // The same sequence header fills info_ here and the consumer below, so the published set-up
    // and the consumer's state agree. vc1_ must not be reset in between.
    FillVc1Setup(info_, vc1_.sequence);
    return BuildWith<Vc1Processor, CEventConsumerVC1>(&vc1_, [&](CEventConsumerVC1& consumer) {
        consumer.InitFromDescriptor(vc1_.sequence);
        return false;
    });
}
