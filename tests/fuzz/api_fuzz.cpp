// The library end to end through its exports: one input of any bytes (with
// a declared format or none, pulled by mxfMux or pushed by the host, in
// pieces of several sizes), beside it now and then a PCM input, and a
// streamed output that discards the bytes but checks every positioned write
// against what was appended before.
#include <cstdlib>
#include <cstring>

#include "../api/memory_input.h"
#include "../api/memory_output.h"
#include "api/pipeline_tuning.h"
#include "fuzz_target.h"
#include "qd_mux_mxf.h"

namespace {

struct Declared {
    uint32_t media_type;
    uint16_t channels;  // PCM only
    uint32_t bits;
};

constexpr Declared kDeclared[] = {
    {0, 0, 0},        {MPEG2V, 0, 0}, {H264, 0, 0},      {DV, 0, 0},       {J2K, 0, 0},    {VC3, 0, 0},
    {JPEGXS, 0, 0},   {JPEGXS_JXES, 0, 0}, {ANC_Data, 0, 0}, {VBI_Data, 0, 0}, {PCM, 2, 16}, {PCM, 1, 24},
};
constexpr uint32_t kPieces[] = {188, 4096, 65536, 1u << 22};

// Declares a format on the input's bufstream.
void Declare(bufstream* bs, const Declared& d, stream_audio_format& block)
{
    if (d.media_type == 0)
        return;
    qd_stream_format_t format{};
    format.media_type = d.media_type;
    if (d.channels != 0) {
        block = stream_audio_format{};
        block.channels = d.channels;
        block.bits_per_sample = d.bits;
        block.samples_per_sec = 48000;
        format.pbFormat = &block;
    }
    bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format);
}

void Push(MemoryInput& in, uint32_t piece)
{
    bufstream* bs = &in.bs;
    while (in.at < in.data.size()) {
        sample_info info{};
        info.size = static_cast<uint32_t>(std::min<size_t>(piece, in.data.size() - in.at));
        const size_t before = in.at;
        if (bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info) != 0 || in.at == before)
            break;
    }
    bs->auxinfo(bs, 0, AUXID_END_OF_STREAM, nullptr, 0);
}

void Run(const uint8_t* data, size_t size)
{
    SetPipelineTuning(PipelineTuning{4u << 20, true});
    if (size == 0)
        return;
    const uint8_t choices = data[0];
    const Declared& declared = kDeclared[(choices & 0x0F) % std::size(kDeclared)];
    const bool with_pcm = (choices & 0x10) != 0;
    const uint32_t piece = kPieces[(choices >> 5) & 3];
    const bool pushed = (choices & 0x80) != 0;

    mxf_m_settings settings;
    mxfMuxDefaults(&settings, 0);
    settings.framerate = FRAMERATE25;
    mux_instance* inst = mxfMuxNew(nullptr, nullptr, &settings);
    if (!inst)
        std::abort();
    MemoryInput input(fuzz::Bytes(data + 1, data + size));
    input.piece = piece;
    MemoryInput pcm(fuzz::Bytes(2 * 1920 * 2 * 2, 0x11));  // two frames of 16-bit stereo
    pcm.piece = piece;
    stream_audio_format block{}, pcm_block{};
    MemoryOutput output;
    output.keep = false;
    bool ok = (pushed ? mxfMuxAddInputStream : mxfMuxAddInputFileBS)(inst, nullptr, &input.bs) == 0;
    if (ok)
        Declare(&input.bs, declared, block);
    if (ok && with_pcm) {
        ok = (pushed ? mxfMuxAddInputStream : mxfMuxAddInputFileBS)(inst, nullptr, &pcm.bs) == 0;
        if (ok)
            Declare(&pcm.bs, Declared{PCM, 2, 16}, pcm_block);
    }
    ok = ok && mxfMuxAddOutputStream(inst, nullptr, &output.bs) == 0;
    if (ok && pushed) {
        Push(input, piece);
        if (with_pcm)
            Push(pcm, piece);
    } else if (ok) {
        mxfMux(inst);
    }
    mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    SetPipelineTuning(PipelineTuning{});
    // Every rewrite lies inside the bytes written before it.
    if (output.bad_rewrite)
        std::abort();
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    return {
        Seed(0x01, Fixture("mpeg2/m2v_576i25_422_intra.m2v")),
        Seed(0x30, Fixture("mpeg2/m2v_1080i25_420_closed.m2v")),
        Seed(0xC2, Fixture("h264/high_576p25_intra_sar64x45.h264")),
        Seed(0x12, Fixture("h264/main_360p2997_hrd_sei.h264")),
        Seed(0x23, Fixture("dv/dv25_576i25.dv")),
        Seed(0x04, Fixture("j2k/jp2_1920x1080_yuv420p_2frames.jp2")),
        Seed(0xA5, Fixture("vc3/vc3_256x144_cid1270.dnxhd")),
        Seed(0x4A, fuzz::Bytes(4 * 1920 * 2 * 2, 0x22)),
    };
}

const fuzz::Registration kApi({{"api", Run, Seeds}});

}  // namespace
