// A before/after check for changes that must not alter a single written
// byte: with QD_BYTE_DUMP naming a file, every fixture is muxed (beside a
// declared stereo PCM input) with each preset into OP1a, OP1b and OP-Atom,
// under a fixed clock, a counting random source and a fixed node address,
// and one line per run (case, result, bytes and an FNV-1a hash of each
// output) goes to that file. Compare the files of two builds with diff;
// with QD_BYTE_KEEP naming a directory, the outputs are kept there.
// Without the variable the test is skipped; it asserts nothing about the
// bytes themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "common/clock_source.h"
#include "common/node_address_source.h"
#include "common/random_source.h"
#include "pcm_beside_video.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool FixedNow(void*, timespec* out)
{
    out->tv_sec = 1767225600;  // 2026-01-01 00:00:00 UTC
    out->tv_nsec = 0;
    return true;
}
bool FixedUtc(void*, time_t t, tm* out)
{
    return gmtime_r(&t, out) != nullptr;
}
const ClockSource kFixedClock = {FixedNow, FixedUtc, FixedUtc, nullptr};

class CountingRandom : public RandomSource {
public:
    bool Fill(uint8_t* out, size_t n) override
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(counter_++ * 131 + 7);
        return true;
    }
    uint32_t counter_ = 0;
};

class FixedNode : public NodeAddressSource {
public:
    uint32_t Read(uint8_t out[8]) override
    {
        const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::memcpy(out, mac, 6);
        return 6;
    }
};

uint64_t Fnv1a(const Bytes& b)
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct Variant {
    const char* name;
    int preset;
    uint32_t operation_pattern;  // 0: the preset's own
    uint32_t extra_flags;
};

// One run: the video fixture and two seconds of stereo PCM into as many
// outputs as the pattern takes (OP-Atom: one per track).
std::string RunOne(const std::string& video, const std::string& pcm, const Variant& v, const std::string& dir)
{
    CountingRandom random;
    FixedNode node;
    const ClockSource* old_clock = SetClockSource(&kFixedClock);
    RandomSource* old_random = SetRandomSource(&random);
    NodeAddressSource* old_node = SetNodeAddressSource(&node);

    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, v.preset);
    if (v.operation_pattern)
        settings.operation_pattern = v.operation_pattern;
    settings.flags |= v.extra_flags;
    // QD_BYTE_FRAMERATE: the frame-rate code given (default 3, 25 fps; 0
    // lets the streams decide).
    const char* rate = std::getenv("QD_BYTE_FRAMERATE");
    settings.framerate = rate ? static_cast<uint32_t>(std::atoi(rate)) : 3;
    const bool atom = settings.operation_pattern == OPERATIONAL_PATTERN_OPATOM;
    const int n_out = atom ? ((settings.flags & MXF_MUX_FLAG_SPLIT_AUDIO) ? 3 : 2) : 1;
    const PcmBesideVideoRun run = MuxPcmBesideVideo(video, pcm, settings, n_out, dir + "/out");
    std::string line = "no instance";
    if (run.instance) {
        line = "mux " + std::to_string(run.mux) + " done " + std::to_string(run.done);
        for (const std::string& p : run.paths) {
            const Bytes bytes = e2e::ReadFile(p);
            char hash[64];
            std::snprintf(hash, sizeof hash, " %zu:%016llx", bytes.size(),
                          static_cast<unsigned long long>(Fnv1a(bytes)));
            line += hash;
            // QD_BYTE_KEEP names a directory that keeps every output.
            if (const char* keep = std::getenv("QD_BYTE_KEEP")) {
                std::string name = video.substr(video.rfind('/') + 1) + "." + v.name + "." + p.substr(p.rfind('/') + 1);
                std::rename(p.c_str(), (std::string(keep) + "/" + name).c_str());
            }
            std::remove(p.c_str());
        }
    }
    SetNodeAddressSource(old_node);
    SetRandomSource(old_random);
    SetClockSource(old_clock);
    return line;
}

TEST(ByteIdentity, DumpHashesOfEveryFixtureAndPreset)
{
    const char* dump = std::getenv("QD_BYTE_DUMP");
    if (!dump)
        GTEST_SKIP() << "set QD_BYTE_DUMP to a file name to write the hashes";
    const std::string dir = "/tmp/qd_byte_dump_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    // Two seconds of stereo 16-bit PCM with a fixed pattern.
    const std::string pcm = dir + "/pcm.raw";
    {
        Bytes b(48000 * 2 * 2 * 2);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
        std::ofstream(pcm, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const char* fixtures[] = {
        "mpeg2/m2v_1080i25_420_closed.m2v",   "mpeg2/m2v_1080i25_420_open.m2v",
        "mpeg2/m2v_1080i2997_422_closed.m2v", "mpeg2/m2v_576i25_422_intra.m2v",
        "h264/avci100_1080i_head.h264",       "h264/high_1080i25_mbaff_bframes.h264",
        "h264/high_1080p25_bframes.h264",     "h264/high_576p25_intra_sar64x45.h264",
        "h264/main_360p2997_hrd_sei.h264",    "dv/dv25_576i25.dv",
        "dv/dv50_576i25.dv",                  "dv/dvhd_1080i25.dv",
        "dv/dvhd_720p5994.dv",                "dv/dv25_480i2997_169.dv",
        "j2k/j2k_2048x1080_cinema2k_xyz12.j2c", "j2k/j2k_2048x1080_yuv422p10.j2c",
        "j2k/j2k_4096x2160_rgb24.j2c",        "vc3/vc3_1280x720_cid1274.dnxhd",
        "vc3/vc3_1920x1080_cid1253.dnxhd",
    };
    const Variant variants[] = {
        {"default-op1a", 0, 0, 0},
        {"default-op1b", 0, OPERATIONAL_PATTERN_OP1B, 0},
        {"default-atom", 0, OPERATIONAL_PATTERN_OPATOM, 0},
        {"default-atom-split", 0, OPERATIONAL_PATTERN_OPATOM, MXF_MUX_FLAG_SPLIT_AUDIO},
        {"default-aes3", 0, 0, MXF_MUX_FLAG_PCM_AES3_382M},
        {"xdcam-imx", 0x1D, 0, 0},
        {"xdcam-hd", 0x20, 0, 0},
        {"as11-sd", 0x1045, 0, 0},
        {"as11-hd", 0x1046, 0, 0},
        {"p2-avci", 0x2802, 0, 0},
        {"xavc", 0x2807, 0, 0},
        {"p2-avc-ultra", 0x2811, 0, 0},
        {"xavc-mel", 0x2880, 0, 0},
        {"dci-2k", 0x7100, 0, 0},
        {"dci-4k", 0x7101, 0, 0},
        {"xdcam-dv", 0x10050, 0, 0},
        {"xdcam-sxs-hd", 0x10300, 0, 0},
        {"xdcam-sxs-imx", 0x10330, 0, 0},
        {"xdcam-sxs-dv", 0x10360, 0, 0},
        {"xavc-multi", 0x10391, 0, 0},
        {"p2-dvcpro", 0x11000, 0, 0},
    };
    std::ofstream out(dump);
    for (const char* f : fixtures)
        for (const Variant& v : variants)
            out << f << " " << v.name << ": "
                << RunOne(std::string(QD_TEST_DATA_DIR) + "/" + f, pcm, v, dir) << "\n";
    std::remove(pcm.c_str());
    std::system(("rmdir '" + dir + "'").c_str());
}

}  // namespace
