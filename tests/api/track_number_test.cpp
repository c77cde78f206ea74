// Every essence element belongs to its track: the last four bytes of an
// element's key are the TrackNumber of the file-package track it carries
// (the structural reader checks this for every file). These layouts used to
// number a track one way and key its elements another: the second channel
// of split sound in OP-Atom, the sound of the DCI profiles and the AVC and
// AES3 tracks of P2 AVC Ultra (OP1b).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "pcm_beside_video.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Muxes a video fixture beside two seconds of 16-bit stereo PCM into
// `outputs` files and returns them; empty when the mux fails.
std::vector<Bytes> Mux(const char* fixture, int preset, uint32_t pattern, uint32_t flags, int outputs)
{
    const std::string scratch = "/tmp/qd_tracknum_" + std::to_string(getpid());
    const std::string pcm = scratch + ".pcm";
    e2e::WriteFile(pcm, Bytes(48000 * 2 * 2 * 2, 0x11));
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, preset);
    if (pattern)
        settings.operation_pattern = pattern;
    settings.flags |= flags;
    settings.framerate = 3;
    const PcmBesideVideoRun run =
        MuxPcmBesideVideo(std::string(QD_TEST_DATA_DIR) + "/" + fixture, pcm, settings, outputs, scratch);
    std::vector<Bytes> files;
    for (const std::string& path : run.paths) {
        if (run.mux == 0 && run.done == 0)
            files.push_back(e2e::ReadFile(path));
        std::remove(path.c_str());
    }
    std::remove(pcm.c_str());
    return files;
}

// The TrackNumbers (tag 4804) of the header metadata, in file order.
std::vector<uint32_t> TrackNumbers(const Bytes& bytes, const mxfread::MxfFile& file)
{
    std::vector<uint32_t> out;
    for (const mxfread::LocalItem& item : mxfread::HeaderItems(bytes, file, 0x4804)) {
        const uint64_t p = item.value_offset;
        if (item.length == 4)
            out.push_back(static_cast<uint32_t>(bytes[p]) << 24 | bytes[p + 1] << 16 | bytes[p + 2] << 8 | bytes[p + 3]);
    }
    return out;
}

TEST(TrackNumbers, EqualTheKeyTailsOfTheirElements)
{
    struct Case {
        const char* name;
        const char* fixture;
        int preset;
        uint32_t pattern;
        uint32_t flags;
        int outputs;
        uint32_t want[2];  // TrackNumbers the last file holds, 0: none
    };
    const Case cases[] = {
        // One file per channel; each is the only sound element of its file.
        {"split OP-Atom", "mpeg2/m2v_1080i25_420_closed.m2v", 0, OPERATIONAL_PATTERN_OPATOM,
         MXF_MUX_FLAG_SPLIT_AUDIO, 3, {0x16010100, 0}},
        {"DCI 2K", "j2k/j2k_2048x1080_cinema2k_xyz12.j2c", 0x7100, 0, 0, 2, {0x16010101, 0}},
        // P2 AVC Ultra: AVC element number 1, AES3 element type 0C number 1.
        {"P2 AVC Ultra", "h264/avci100_1080i_head.h264", 0x2811, 0, 0, 1, {0x15010501, 0x16010C01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> files = Mux(c.fixture, c.preset, c.pattern, c.flags, c.outputs);
        ASSERT_EQ(files.size(), static_cast<size_t>(c.outputs));
        for (const Bytes& bytes : files) {
            mxfread::MxfFile file;
            ASSERT_EQ(mxfread::Parse(bytes, file), "");
            for (const std::string& problem : mxfread::Check(bytes, file))
                EXPECT_EQ(problem.find("TrackNumber"), std::string::npos) << problem;
        }
        mxfread::MxfFile last;
        ASSERT_EQ(mxfread::Parse(files.back(), last), "");
        const std::vector<uint32_t> numbers = TrackNumbers(files.back(), last);
        for (uint32_t want : c.want) {
            if (want) {
                EXPECT_NE(std::find(numbers.begin(), numbers.end(), want), numbers.end()) << std::hex << want;
            }
        }
    }
}

}  // namespace
