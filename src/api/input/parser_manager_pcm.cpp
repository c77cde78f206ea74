// The base parser manager's PCM path: a plain manager that carries PCM cuts
// its samples into blocks and hands them to the PCM consumer. (The muxer's
// PCM inputs have the PCM packer, which cuts and converts by itself.)
#include <new>

#include "api/consumers/event_consumer_pcm.h"
#include "api/input/parser_manager.h"
#include "api/input/pcm_block_format.h"
#include "api/input/pcm_cadence.h"

namespace {

// Bytes of a block when no other rule gives one.
constexpr uint32_t kDefaultPcmBlockBytes = 2010;
// AES3_331M: eight 4-byte AES3 words per sample frame and a 4-byte element
// header in front of every block.
constexpr uint32_t kAes3_331MSampleFrame = 32;
constexpr uint32_t kAes3_331MBlockHeader = 4;

// Packings whose blocks follow the video frame rate's cadence.
bool UsesCadence(uint32_t media_type)
{
    return media_type == AES3_302M || media_type == AES3_382M || media_type == AES3_331M || media_type == BWF;
}

// Samples of a block that does not follow the cadence: DVD and HDMV LPCM
// frames, else as many whole sample frames as the default block holds.
uint32_t FixedBlockSamples(uint32_t media_type, uint32_t sample_rate, uint32_t sample_frame)
{
    if (media_type == PCM || media_type == DVD_LPCM)
        return sample_rate == 96000 ? 160 : 80;
    if (media_type == HDMV_LPCM && (sample_rate == 48000 || sample_rate == 96000 || sample_rate == 192000))
        return 240 * (sample_rate / 48000);
    const uint32_t samples = kDefaultPcmBlockBytes / sample_frame;
    return samples != 0 ? samples : 1;
}

}  // namespace

bool CParserManager::SetPcmFormat(const qd_stream_format_t* declared, uint32_t frame_rate_code)
{
    pcm_.pcm = 0;
    if (declared == nullptr || declared->pbFormat == nullptr || declared->media_type < PCM ||
        declared->media_type > BWF)
        return false;
    const stream_audio_format audio = *static_cast<const stream_audio_format*>(declared->pbFormat);
    media_type_ = declared->media_type;
    container_type_ = declared->major_type;
    pcm_.audio = audio;
    pcm_.frame_rate_code = frame_rate_code;
    if (UsesCadence(media_type_) && FindPcmCadenceRow(frame_rate_code) == nullptr)
        return false;

    const uint32_t rate = audio.samples_per_sec;
    const bool aes3_331m = media_type_ == AES3_331M;
    const uint32_t sample_frame =
        aes3_331m ? kAes3_331MSampleFrame : (audio.bits_per_sample + 7) / 8 * uint32_t{audio.channels};
    // No rate, no channels or a width outside 1..32 bits gives no block.
    if (rate == 0 || audio.channels == 0 || audio.bits_per_sample == 0 || audio.bits_per_sample > 32 ||
        sample_frame > 255)
        return false;
    const uint32_t samples = UsesCadence(media_type_) ? PcmSamplesPerFrame(rate, frame_rate_code, 0)
                                                      : FixedBlockSamples(media_type_, rate, sample_frame);
    if (samples == 0)
        return false;

    pcm_.bytes_per_sample_frame = static_cast<uint8_t>(sample_frame);
    pcm_.extra_bytes = aes3_331m ? kAes3_331MBlockHeader : 0;
    pcm_.samples_per_block = samples;
    pcm_.block_size = samples * sample_frame + pcm_.extra_bytes;
    pcm_.block_duration = static_cast<int64_t>(uint64_t{samples} * 10000000u / rate);
    pcm_.byte_rate = uint64_t{sample_frame} * rate;
    pcm_.phase = 0;
    pcm_.pcm = 1;
    return true;
}

bool CParserManager::PushPcmBlocks(uint32_t)
{
    if (pcm_.pcm == 0 || pcm_consumer_ == nullptr)
        return false;
    const bool cadence = UsesCadence(media_type_);
    for (;;) {
        const uint32_t samples =
            cadence ? PcmSamplesPerFrame(pcm_.audio.samples_per_sec, pcm_.frame_rate_code, pcm_.phase)
                    : pcm_.samples_per_block;
        const uint64_t bytes = uint64_t{samples} * pcm_.bytes_per_sample_frame + pcm_.extra_bytes;
        if (samples == 0 || GetUnparsedBytes() < bytes)
            break;
        au_struct record = DefaultAuStruct();
        record.size = static_cast<int64_t>(bytes);
        record.position = GetParseStreamPosition();
        // Parsed before it is published: a listener may read the block out
        // of the ring at once.
        if (AdvanceParsePosition(bytes) != 0)
            break;
        const pcm_block_params format = pcm_;  // the block's own phase
        if (cadence)
            pcm_.phase = (pcm_.phase + 1) % kPcmCadencePhases;
        pcm_consumer_->PushBlock(record, format);
    }
    return false;
}

void CParserManager::FillPcmInitStruct(init_struct& info) const
{
    info.samples_per_frame = pcm_.block_size;
    info.byte_rate = pcm_.byte_rate;
    info.byte_rate_valid = 1;
    info.frame_duration = pcm_.block_duration;
    info.frame_duration_valid = 1;
    info.channels = pcm_.audio.channels;
    info.bits_per_sample = static_cast<uint8_t>(pcm_.audio.bits_per_sample);
    info.audio_frame_rate_code = static_cast<uint8_t>(pcm_.frame_rate_code);
    info.sample_rate = pcm_.audio.samples_per_sec;
}

int CParserManager::DetectPcm()
{
    if (pcm_.pcm == 0)
        return kNotDetected;
    std::unique_ptr<CEventConsumerPCM> consumer(new (std::nothrow) CEventConsumerPCM(&timestamps_, &chunks_));
    if (!consumer)
        return kNotDetected;
    pcm_consumer_ = consumer.get();
    info_.media_type = PcmInputPacking(media_type_);
    FillPcmInitStruct(info_);
    return AttachPathConsumer(std::move(consumer));
}
