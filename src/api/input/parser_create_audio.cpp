// The AC-3 / E-AC-3 and MPEG-1/2 audio creators of the parser manager.
#include "api/consumers/event_consumer_ac3.h"
#include "api/consumers/event_consumer_aes.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/ac3/ac3_parser.h"
#include "spl/aes/aes_parser.h"

namespace {

using Ac3Processor = SPL::ParserProcessor<SPL_AC3::AC3Parser, SPL_AC3::AC3ParserConsumer, SPL_AC3::AC3Stream>;
using AesProcessor = SPL::ParserProcessor<SPL_AES::AESParser, SPL_AES::AESParserConsumer, SPL_AES::AESStream>;

}  // namespace

// Returns true when the window is not AC-3 or E-AC-3, before info_ is touched; otherwise the
// result is that of Build.
bool CParserManager::CreateAC3(const uint8_t* data, uint64_t length)
{
    ac3_.Reset();
    if (!ac3_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_AC3::AC3Hdr& h = ac3_.GetHeader();
    info_.media_type = h.IsEAC3() ? AC3_DDPlus : AC3;
    info_.sample_rate = h.sample_rate;
    info_.channels = ac3_.GetChannels();
    // The total over the stream is preferred; a total of 0 falls back to the rate in the header.
    info_.bit_rate = ac3_.GetTotalBitRate() != 0 ? ac3_.GetTotalBitRate() : h.bit_rate;
    info_.byte_rate = info_.bit_rate / 8;
    info_.byte_rate_valid = 1;
    // For this format the field carries a frame size, not a count of samples, with the same
    // fallback to the header.
    info_.samples_per_frame = ac3_.GetTotalFrameSize() != 0 ? ac3_.GetTotalFrameSize() : h.frame_size;
    info_.frame_duration = static_cast<int64_t>(h.frame_duration);
    info_.frame_duration_valid = 1;
    return Build<Ac3Processor, CEventConsumerAC3>(&ac3_);
}

// Detection and the version check both come before the first write to info_, so a refused window
// leaves the set-up record as it was.
bool CParserManager::CreateMpegAudio(const uint8_t* data, uint64_t length)
{
    aes_.Reset();
    if (!aes_.Detect(data, length, strict_ != 0))
        return true;
    const SPL_AES::AESHdr& h = aes_.GetHeader();
    // MPEG-2.5 has no media type of its own: only MPEG-1 and MPEG-2 are taken.
    if (h.version != SPL_AES::AESHdr::kMPEG1 && h.version != SPL_AES::AESHdr::kMPEG2)
        return true;
    // Only two versions get this far, so whatever is not MPEG-1 is MPEG-2.
    info_.media_type = h.version == SPL_AES::AESHdr::kMPEG1 ? MPEG1A : MPEG2A;
    info_.mpeg_audio_layer = static_cast<uint16_t>(4 - h.layer);  // 1 for layer I ... 3 for layer III
    // Mode 3 is single channel. Stereo, joint stereo and dual channel all count as two.
    info_.channels = h.mode == 3 ? 1 : 2;
    info_.sample_rate = static_cast<uint32_t>(h.sample_rate);
    info_.samples_per_frame = CEventConsumerAES::SamplesPerFrame(h);
    info_.bit_rate = h.bit_rate;
    info_.byte_rate = h.bit_rate / 8;
    info_.byte_rate_valid = 1;
    info_.frame_duration = static_cast<int64_t>(h.frame_duration);
    info_.frame_duration_valid = 1;
    return Build<AesProcessor, CEventConsumerAES>(&aes_);
}
