// The PCM packer: cuts one PCM input's buffered samples into blocks of one
// video frame each and hands every block to the PCM consumer as an access
// unit; converts the sample layout of each block between the AES3 (planar)
// and wave (interleaved) packings on its way out.
//
// Block sizes follow the cadence table of the frame rate (a five-frame cycle
// where a frame holds no whole number of samples); wave samples written as
// wave samples are cut by a running tick count instead.
//
// The packer is the input's parser manager: its ring, queue and side rings
// are the manager's. Detection creates the PCM consumer over the side rings,
// attaches the input's subscriber and publishes the set-up; a consumer made
// elsewhere (CreateConsumer) can be attached with SetConsumer instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/consumers/event_consumer_pcm.h"
#include "api/input/init_struct.h"
#include "api/input/parser_manager.h"
#include "api/input/pcm_block_params.h"
#include "qd_mux_mxf.h"

class CPcmPacker : public CParserManager {
public:
    // output_packing: the packing of the profile, used when the declared
    // audio block carries none; subscriber: attached to the consumer that
    // detection creates (may be null); split: one sound track per channel.
    CPcmPacker(uint32_t input_index, uint32_t output_packing, uint32_t frame_rate_code,
               uint64_t ring_size, uint64_t head_room, SPL::BaseNotify* subscriber,
               const qd_stream_format_t* declared, bool split, uint32_t queue_size);
    ~CPcmPacker() override;

    // Takes the declared PCM format and the video frame rate. True when the
    // format is usable: media type 201 (taken as wave), 212, 213 or 214 with
    // an audio block of 32, 44.1, 48 or 96 kHz, at least one channel and 16,
    // 20 or 24 bits, and a frame-rate code 1..9. Otherwise false, with the
    // reason in GetFormatError().
    bool SetPcmFormat(const qd_stream_format_t* declared, uint32_t frame_rate_code) override;
    const std::string& GetFormatError() const { return format_error_; }

    // Cuts as many blocks as the buffered bytes allow. Always false.
    bool PushPcmBlocks(uint32_t input_index) override;
    // End of input: the remaining whole blocks, then one short block with
    // everything left, then the end flag.
    void Finish() override;

    // Converts a block read out of the ring in place from the input to the
    // output packing. True on failure (a width the conversion does not
    // handle, a size that is not whole sample frames or exceeds the largest
    // block).
    bool FormatBlock(uint8_t* data, uint64_t size) override;
    // Creates the PCM consumer with the subscriber attached and publishes
    // the set-up record. 0, or 1 while no usable format was set.
    int Detect() override;

    // A PCM consumer over this input's rings (not attached).
    std::unique_ptr<CEventConsumerPCM> CreateConsumer();
    void SetConsumer(CEventConsumerPCM* consumer) { pcm_consumer_ = consumer; }
    // The set-up values of the stream: block size, byte rate, block
    // duration, channels, bits, frame-rate code and sample rate.
    void FillInitStruct(init_struct& info) const;

    const pcm_block_params& GetBlockParams() const { return pcm_; }
    uint32_t GetInputPacking() const { return input_packing_; }
    uint32_t GetOutputPacking() const { return output_packing_; }
    uint32_t GetScratchSize() const { return scratch_size_; }
    bool IsFinished() const { return end_ != 0; }

private:
    bool TickMode() const;
    bool Refuse(const char* reason);
    // Bytes of a block of n samples.
    uint64_t BlockBytes(uint64_t samples) const;
    // The most of `bytes` that holds whole sample frames (after a block
    // header): the rest of an input that ends inside a sample frame.
    uint64_t WholeSampleFrames(uint64_t bytes) const;
    // The running tick-count cut.
    void CutByTicks();
    // Publishes the next block of `bytes` at the parse position. False when
    // no block can be published.
    bool EmitBlock(uint64_t bytes, int64_t sample_period);

    uint32_t input_index_;
    uint32_t scratch_size_ = 0;
    std::unique_ptr<uint8_t[]> scratch_;
    uint32_t frame_rate_code_;
    uint32_t sample_rate_ = 0;
    uint32_t channels_ = 0;
    uint32_t bits_per_sample_ = 0;
    double ticks_per_sample_ = 0.0;
    double ticks_per_frame_ = 0.0;
    uint32_t input_packing_ = 0;
    uint32_t output_packing_;
    int64_t next_block_time_ = -2;
    double remainder_ = 0.0;
    uint8_t split_;
    std::string format_error_;
};
