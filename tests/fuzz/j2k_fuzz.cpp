// The j2k parser manager over any bytes, declared or probed.
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Video, J2K, data, size);
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    // The second seed of each pair is cut to 48 KiB, less than one 65536-byte piece, so its whole
    // stream is written at once before detection is first tried.
    return {
        Seed(0, Fixture("j2k/j2k_2048x1080_yuv422p10.j2c")), Seed(7, Fixture("j2k/j2k_2048x1080_yuv422p10.j2c", 48 * 1024)),
        Seed(0, Fixture("j2k/jp2_1920x1080_yuv420p_2frames.jp2")), Seed(7, Fixture("j2k/jp2_1920x1080_yuv420p_2frames.jp2", 48 * 1024)),
    };
}

}  // namespace

QD_FUZZ_TARGET(j2k, Run, Seeds);
