// A whole job from a configuration text: the parsed settings make the
// instance, the parsed stream records feed the input functions, and the
// file that comes out is read back by the structural reader and ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "common/file_bufstream.h"
#include "qd_mux_mxf.h"

namespace {

std::string g_errors;
void CollectError(void*, const char* text, ...)
{
    g_errors += text;
    g_errors += "; ";
}

TEST(ConfigMux, ParsedRecordsMuxIntoAFile)
{
    const std::string tmp = "/tmp/qd_config_mux_" + std::to_string(getpid());
    const std::string pcm_path = tmp + ".pcm", out_path = tmp + ".mxf";
    // Two seconds of 16-bit stereo at 48 kHz: more than the ten pictures.
    std::vector<uint8_t> pcm(2 * 48000 * 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(i * 7 + i / 5);
    e2e::WriteFile(pcm_path, pcm);

    const std::string text = "profile=DEFAULT\nmplex_type=TYPE_DEFAULT\nframerate=FRAMERATE25\n"
                             "operation_pattern=OPERATIONAL_PATTERN_OP1A\nproduct_info_size=100\n"
                             "company_name=\"QD Config\"\nproduct_name=ConfigMux\nproduct_version=2.5\n"
                             "[stream]\nstream_name=" QD_TEST_DATA_DIR "/h264/high_1080p25_bframes.h264\n"
                             "media_type=H264\ncolorimetry=BT.2020\n"
                             "[stream]\nstream_name=" + pcm_path + "\nmedia_type=PCM\nchannels=2\n"
                             "bits_per_sample=16\nsamples_per_sec=48000\n";
    mxf_m_settings settings{};
    mxf_product_info product{};
    mxfMuxDefaults(&settings, 0);
    mxf_stream_settings* streams = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(mxfMuxSetSettings(text.c_str(), &settings, &streams, &count, &product), 0u);
    ASSERT_EQ(count, 2u);
    settings.product_info = &product;

    qd_callbacks_t callbacks{};
    callbacks.error_hook = CollectError;
    g_errors.clear();
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    ASSERT_NE(inst, nullptr);
    // Every record goes in through a bufstream of its file, with its options,
    // and its format is declared on it.
    std::vector<bufstream*> inputs;
    for (uint32_t i = 0; i < count; ++i) {
        bufstream* bs = OpenFileBufstreamForRead(streams[i].stream_name, 1 << 16);
        ASSERT_NE(bs, nullptr);
        inputs.push_back(bs);
        ASSERT_EQ(mxfMuxAddInputFileBS(inst, &streams[i].options, bs), 0) << g_errors;
        ASSERT_EQ(bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &streams[i].format, sizeof streams[i].format), 0u);
    }
    // An output bufstream of the host's carries out the final rewrites.
    bufstream* out = OpenFileBufstreamForWrite(out_path.c_str(), 1 << 20, 0, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(mxfMuxAddOutputStream(inst, nullptr, out), 0);
    EXPECT_EQ(mxfMux(inst), 0) << g_errors;
    EXPECT_EQ(mxfMuxDone(inst, 0), 0);
    mxfMuxFree(inst);
    out->done(out, 0);
    out->free(out);
    for (bufstream* bs : inputs) {
        bs->done(bs, 0);
        bs->free(bs);
    }
    mxfMuxFreeSettings(&streams);
    EXPECT_EQ(g_errors, "");

    const std::vector<uint8_t> bytes = e2e::ReadFile(out_path);
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
    if (e2e::HaveTool("ffprobe")) {
        EXPECT_EQ(e2e::Probe(out_path, "codec_name,nb_read_frames,color_primaries"),
                  "h264,bt2020,10\npcm_s16le,10\n");
        // The product information of the text names the writer.
        EXPECT_EQ(e2e::Shell("ffprobe -v error -show_entries format_tags=company_name,product_name -of csv=p=0 '" +
                             out_path + "'"),
                  "QD Config,ConfigMux\n");
    }
    std::remove(pcm_path.c_str());
    std::remove(out_path.c_str());
}

}  // namespace
