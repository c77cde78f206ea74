// The MPEG-4 Part 2 visual creator of the parser manager.
#include "api/consumers/event_consumer_mpeg4.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/mpeg4/mpeg4_parser.h"

namespace {

using Mpeg4Processor =
    SPL::ParserProcessor<SPL_MPEG4::MPEG4Parser, SPL_MPEG4::MPEG4ParserConsumer, SPL_MPEG4::MPEG4Stream>;

// Byte rate and buffer of a layer without VBV parameters.
constexpr uint64_t kDefaultByteRate = 250000;
// Half a second of data at the default byte rate.
constexpr uint64_t kDefaultBufferSize = 125000;

}  // namespace

bool CParserManager::CreateMPEG4(const uint8_t* data, uint64_t length)
{
    mpeg4_.Reset();
    if (!mpeg4_.Detect(data, length))
        return true;
    const SPL_MPEG4::MPEG4HdrVidObjLayer& vol = mpeg4_.GetLayer();
    const SPL_MPEG4::MPEG4HdrVisObjSeqStart& vos = mpeg4_.GetSequenceHeader();
    info_.media_type = MPEG4V;
    // One byte holds both values: 0x35 gives profile 3 and level 5. Without a valid sequence
    // header the three fields are left alone.
    if (vos.IsValid()) {
        info_.profile_and_level_indication = vos.profile_and_level_indication;
        info_.profile = vos.profile_and_level_indication >> 4;
        info_.level = vos.profile_and_level_indication & 0x0F;
    }
    info_.width = vol.video_object_layer_width;
    info_.height = vol.video_object_layer_height;
    info_.progressive = vol.interlaced ? 0 : 1;
    // 10^7 x increment / resolution, in 64 bits.
    if (vol.fixed_vop_rate && vol.fixed_vop_time_increment > 0 && vol.vop_time_increment_resolution > 0) {
        // An increment of 1001 at a resolution of 30000 gives 333666, rounded down. The product,
        // 10010000000, would not fit in 32 bits. A layer without a fixed rate gets no duration.
        info_.frame_duration = static_cast<int64_t>(uint64_t{10000000} * vol.fixed_vop_time_increment /
                                                    vol.vop_time_increment_resolution);
        info_.frame_duration_valid = 1;
    }
    // The defaults are set first and replaced below when the layer has VBV parameters; bit_rate is
    // written only in that case.
    info_.byte_rate = kDefaultByteRate;
    info_.buffer_size = kDefaultBufferSize;
    if (vol.vol_control_parameters && vol.vbv_parameters) {
        // Bit rate in units of 400 bit/s; buffer in units of 16,384 bits.
        const uint64_t bit_rate =
            ((uint64_t{vol.first_half_bit_rate} << 15) + vol.latter_half_bit_rate) * 400;
        // The low three bits come from the latter half: halves of 10 and 4 give 84 units, or 84 x
        // 2048 = 172032 bytes.
        const uint64_t buffer_units =
            (uint64_t{vol.first_half_vbv_buffer_size} << 3) | vol.latter_half_vbv_buffer_size;
        // Halves of 0 and 10000 give 4000000 bit/s and so 500000 bytes per second.
        info_.bit_rate = bit_rate;
        info_.byte_rate = bit_rate / 8;
        info_.buffer_size = buffer_units * 16384 / 8;
    }
    info_.byte_rate_valid = 1;
    info_.buffer_size_valid = 1;
    // The consumer starts out with the headers that detection has already parsed.
    return BuildWith<Mpeg4Processor, CEventConsumerMPEG4>(&mpeg4_, [&](CEventConsumerMPEG4& consumer) {
        consumer.InitFromDescriptor(vos, vol);
        return false;
    });
}
