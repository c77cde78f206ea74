/*
 * Cuts buffered PCM input into blocks of one video frame, publishes them to the consumer and
 * repacks block bytes once they are read back. SetPcmFormat has to succeed first: it checks the
 * declared format and fills pcm_, whose pcm flag gates the cutting. PushPcmBlocks and Finish then
 * size the blocks by cadence table or tick count and hand them to EmitBlock, which moves the parse
 * position and the cadence phase. FormatBlock is independent of the cut and relies only on the
 * packings, the sample layout and the buffer size.
 */
#include "api/input/pcm_packer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "api/input/pcm_block_format.h"
#include "api/input/pcm_cadence.h"

namespace {

constexpr double kTicksPerSecondPcm = 27000000.0;
// An AES3_331M block carries this element header in front of its samples.
constexpr uint32_t kAes3_331MBlockHeader = 4;
// AES3_331M: eight 4-byte AES3 words per sample frame.
constexpr uint32_t kAes3_331MSampleFrame = 32;

const stream_audio_format* AudioBlockOf(const qd_stream_format_t* declared)
{
    return declared == nullptr ? nullptr : static_cast<const stream_audio_format*>(declared->pbFormat);
}

}  // namespace

CPcmPacker::CPcmPacker(uint32_t input_index, uint32_t output_packing, uint32_t frame_rate_code,
                       uint64_t ring_size, uint64_t head_room, SPL::BaseNotify* subscriber,
                       const qd_stream_format_t* declared, bool split, uint32_t queue_size)
    : CParserManager(ring_size, head_room, subscriber, declared, queue_size),
      input_index_(input_index),
      frame_rate_code_(frame_rate_code),
      output_packing_(output_packing),
      split_(split ? 1 : 0)
{
    // The packer's blocks come from its own SetPcmFormat alone.
    pcm_ = pcm_block_params{};
    // These values are taken unchecked. The pcm flag stays 0, so no block is cut until
    // SetPcmFormat accepts a format.
    if (declared != nullptr) {
        media_type_ = declared->media_type;
        container_type_ = declared->major_type;
        input_packing_ = PcmInputPacking(declared->media_type);
    }
    if (const stream_audio_format* audio = AudioBlockOf(declared)) {
        sample_rate_ = audio->samples_per_sec;
        channels_ = audio->channels;
        bits_per_sample_ = audio->bits_per_sample;
        if (audio->format_tag != 0)
            output_packing_ = audio->format_tag;
        if (sample_rate_ != 0)
            ticks_per_sample_ = kTicksPerSecondPcm / sample_rate_;
    }
}

CPcmPacker::~CPcmPacker() = default;

bool CPcmPacker::Refuse(const char* reason)
{
    // The text is copied into the string, so callers may pass a local buffer. Clearing the flag
    // stops the cutting even if an earlier format had been accepted.
    format_error_ = reason;
    pcm_.pcm = 0;
    return false;
}

uint64_t CPcmPacker::BlockBytes(uint64_t samples) const
{
    uint64_t bytes = samples * pcm_.bytes_per_sample_frame;
    if (input_packing_ == kPcmPackingAes3_331M)
        bytes += kAes3_331MBlockHeader;
    return bytes;
}

uint64_t CPcmPacker::WholeSampleFrames(uint64_t bytes) const
{
    const uint64_t frame = pcm_.bytes_per_sample_frame;
    const uint64_t header = pcm_.extra_bytes;
    // A rest no longer than the header holds no samples, and returning here also keeps the
    // unsigned subtraction below from wrapping.
    if (frame == 0 || bytes <= header)
        return 0;
    // The header is left out of the remainder but kept in the result. With a frame of 32 and a
    // header of 4, 110 bytes give 110 - (106 % 32) = 100.
    return bytes - (bytes - header) % frame;
}

bool CPcmPacker::SetPcmFormat(const qd_stream_format_t* declared, uint32_t frame_rate_code)
{
    char text[160];
    if (declared == nullptr)
        return Refuse("PCM input without a declared format");
    const uint32_t media_type = declared->media_type;
    if (media_type != PCM && media_type != AES3_382M && media_type != AES3_331M && media_type != BWF) {
        std::snprintf(text, sizeof(text), "PCM media type %u is not supported", media_type);
        return Refuse(text);
    }
    const stream_audio_format* audio = AudioBlockOf(declared);
    if (audio == nullptr)
        return Refuse("PCM input without an audio format block");

    // A zero rate would divide by zero below; a rate the cadence table does
    // not cover has no block sizes; no channels or another width gives no
    // sample frame.
    if (!IsPcmCadenceSampleRate(audio->samples_per_sec)) {
        std::snprintf(text, sizeof(text),
                      "PCM sample rate %u Hz is not supported (32000, 44100, 48000 or 96000 Hz)",
                      audio->samples_per_sec);
        return Refuse(text);
    }
    const uint32_t sample_bytes = PcmSampleBytes(audio->bits_per_sample);
    if (sample_bytes == 0) {
        std::snprintf(text, sizeof(text), "PCM sample width of %u bits is not supported (16, 20 or 24 bits)",
                      audio->bits_per_sample);
        return Refuse(text);
    }
    const uint32_t input_packing = PcmInputPacking(media_type);
    const uint32_t sample_frame =
        input_packing == kPcmPackingAes3_331M ? kAes3_331MSampleFrame : sample_bytes * audio->channels;
    // The sample frame is stored in a uint8_t. At 24 bits, 85 channels make 255 bytes and still
    // fit, while 86 make 258 and are refused.
    if (audio->channels == 0 || sample_frame > 255) {
        std::snprintf(text, sizeof(text), "PCM channel count %u is not supported", audio->channels);
        return Refuse(text);
    }
    const PcmCadenceRow* row = FindPcmCadenceRow(frame_rate_code);
    if (row == nullptr) {
        std::snprintf(text, sizeof(text), "PCM frame-rate code %u is outside 1..9", frame_rate_code);
        return Refuse(text);
    }

    // The members change only after the last check, so a refused format leaves the earlier values
    // in place apart from the cleared flag and the error text.
    media_type_ = media_type;
    container_type_ = declared->major_type;
    input_packing_ = input_packing;
    pcm_.audio = *audio;
    sample_rate_ = audio->samples_per_sec;
    channels_ = audio->channels;
    bits_per_sample_ = audio->bits_per_sample;
    if (audio->format_tag != 0)
        output_packing_ = audio->format_tag;

    frame_rate_code_ = frame_rate_code;
    ticks_per_sample_ = kTicksPerSecondPcm / sample_rate_;
    ticks_per_frame_ = kTicksPerSecondPcm * row->fps_den / row->fps_num;
    pcm_.frame_rate_code = frame_rate_code;
    pcm_.samples_per_block = PcmSamplesPerFrame(sample_rate_, frame_rate_code, 0);
    pcm_.bytes_per_sample_frame = static_cast<uint8_t>(sample_frame);
    pcm_.extra_bytes = input_packing_ == kPcmPackingAes3_331M ? kAes3_331MBlockHeader : 0;
    pcm_.pcm = 1;
    // BlockBytes reads bytes_per_sample_frame and input_packing_, so both must be set before this.
    // Stereo 24-bit wave samples at 48 kHz and code 3 give 1920 * 6 = 11520 bytes.
    pcm_.block_size = static_cast<uint32_t>(BlockBytes(pcm_.samples_per_block));
    // The product is formed in 64 bits because it exceeds 32: 1920 * 10000000 / 48000 = 400000.
    pcm_.block_duration =
        static_cast<int64_t>(static_cast<uint64_t>(pcm_.samples_per_block) * 10000000u / sample_rate_);
    pcm_.byte_rate = static_cast<uint64_t>(sample_frame) * sample_rate_;
    pcm_.phase = 0;

    // The conversion buffer holds the largest block either cut gives: the
    // largest cadence entry, or one sample more than the tick cut's nominal
    // block.
    const uint64_t nominal = static_cast<uint64_t>(std::floor(std::floor(ticks_per_frame_) / ticks_per_sample_ + 0.5));
    uint64_t largest = PcmMaxSamplesPerFrame(sample_rate_, frame_rate_code);
    if (nominal + 1 > largest)
        largest = nominal + 1;
    scratch_size_ = static_cast<uint32_t>(BlockBytes(largest));
    // A buffer from an earlier format may have another size, so it is dropped and FormatBlock
    // allocates a new one when needed.
    scratch_.reset();
    format_error_.clear();
    return true;
}

bool CPcmPacker::TickMode() const
{
    return input_packing_ == kPcmPackingBwf && output_packing_ == kPcmPackingBwf;
}

bool CPcmPacker::EmitBlock(uint64_t bytes, int64_t sample_period)
{
    if (pcm_.pcm == 0 || pcm_consumer_ == nullptr || bytes == 0)
        return false;
    const uint64_t start = GetParseStreamPosition();
    const uint64_t end = start + bytes;
    // Input time stamps inside the block are used up by it.
    while (const timestamp_entry* entry = timestamps_.Peek(0)) {
        if (entry->position >= end)
            break;
        timestamps_.Pop();
    }
    au_struct record = DefaultAuStruct();
    record.size = static_cast<int64_t>(bytes);
    record.position = start;
    record.pts = next_block_time_;
    record.duration = sample_period;
    // The block is parsed before it is published: a listener may read it out
    // of the ring at once, which must not move the parse position again.
    if (AdvanceParsePosition(bytes) != 0)
        return false;
    // Copied before the phase moves on, so the consumer sees the phase this block was cut with. A
    // failed advance above returns early and leaves the phase unchanged.
    const pcm_block_params format = pcm_;  // the block's own phase
    pcm_.phase = (pcm_.phase + 1) % kPcmCadencePhases;
    pcm_consumer_->PublishBlock(record, format);
    return true;
}

void CPcmPacker::CutByTicks()
{
    if (next_block_time_ == -2)
        next_block_time_ = 0;
    if (pcm_.pcm == 0 || ticks_per_sample_ <= 0.0)
        return;
    // This is the length of one sample in whole ticks, not of the block: 562.5 becomes 562.
    const int64_t period = static_cast<int64_t>(ticks_per_sample_);
    while (uint64_t unparsed = GetUnparsedBytes()) {
        // n is the nominal block and e the ticks by which the cut would run ahead, including the
        // carried remainder. At 48 kHz and code 4, n is 1602 against 1601.6 samples per frame, so
        // e grows by 225 per block. At 675 it exceeds one sample of 562.5, c becomes 1 and the
        // block shrinks to 1601. The cycle is 1602, 1602, 1601, 1602, 1601, or 8008 samples in
        // five frames. If n is rounded down, c turns negative and a block gains a sample.
        const double n = std::floor(std::floor(ticks_per_frame_) / ticks_per_sample_ + 0.5);
        const double e = n * ticks_per_sample_ - ticks_per_frame_ + remainder_;
        const double c = std::trunc(e / ticks_per_sample_);
        uint64_t bytes = BlockBytes(static_cast<uint64_t>(n - c));
        if (unparsed < bytes) {
            // Before the end flag a short rest waits for more input. After it the rest is cut to
            // whole sample frames; if none is left, EmitBlock refuses the 0 bytes and the loop
            // ends.
            if (end_ == 0)
                break;
            bytes = WholeSampleFrames(unparsed);
        }
        if (!EmitBlock(bytes, period))
            break;
        // Carried over only once the block is out, so a cut that has to wait is worked out again
        // from the same remainder.
        remainder_ = e - c * ticks_per_sample_;
    }
}

bool CPcmPacker::PushPcmBlocks(uint32_t)
{
    if (pcm_.pcm == 0 || pcm_consumer_ == nullptr)
        return false;
    if (TickMode()) {
        CutByTicks();
        return false;
    }
    const int64_t period = static_cast<int64_t>(ticks_per_sample_);
    for (;;) {
        // EmitBlock advances the phase, so each pass reads the next table entry.
        const uint32_t samples = PcmSamplesPerFrame(sample_rate_, frame_rate_code_, pcm_.phase);
        const uint64_t bytes = BlockBytes(samples);
        // The sample count is tested rather than the bytes, because BlockBytes(0) still gives 4
        // for the packing with a block header.
        if (samples == 0 || GetUnparsedBytes() < bytes)
            break;
        if (!EmitBlock(bytes, period))
            break;
    }
    return false;
}

void CPcmPacker::Finish()
{
    // The end flag is still to be set below, so this cut takes full blocks and leaves a short rest
    // for the step after it, which marks that block with a sample period of -1.
    CutByTicks();
    // An input that ends inside a sample frame loses that part frame: the
    // last block holds whole sample frames, which its packing can convert.
    if (const uint64_t left = WholeSampleFrames(GetUnparsedBytes()))
        EmitBlock(left, -1);
    end_ = 1;
}

bool CPcmPacker::FormatBlock(uint8_t* data, uint64_t size)
{
    const PcmConversion conversion = ChoosePcmConversion(input_packing_, output_packing_, split_ != 0);
    if (conversion == PcmConversion::None || size == 0)
        return false;
    // The converters write up to size bytes, so a larger block would overrun the buffer.
    if (data == nullptr || size > scratch_size_)
        return true;
    if (!scratch_) {
        scratch_.reset(new (std::nothrow) uint8_t[scratch_size_]);
        if (!scratch_)
            return true;
    }
    const size_t produced = conversion == PcmConversion::PlanarToInterleaved
                                ? PcmPlanarToInterleaved(data, scratch_.get(), size, channels_, bits_per_sample_)
                                : PcmInterleavedToPlanar(data, scratch_.get(), size, channels_, bits_per_sample_);
    // The data is overwritten only after a full conversion. Ten bytes of stereo 16-bit samples
    // yield 8, so the call fails and the block keeps its input layout.
    if (produced != size)
        return true;
    std::memcpy(data, scratch_.get(), size);
    return false;
}

std::unique_ptr<CEventConsumerPCM> CPcmPacker::CreateConsumer()
{
    return std::make_unique<CEventConsumerPCM>(&timestamps_, &chunks_);
}

int CPcmPacker::Detect()
{
    ResetInitStruct();
    // A repeated call keeps the existing consumer instead of running the detection again.
    if (consumer_)
        return 0;
    return DetectPcm();
}

void CPcmPacker::FillInitStruct(init_struct& info) const
{
    FillPcmInitStruct(info);
}
