// The h264 parser manager over any bytes, declared or probed.
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Video, H264, data, size);
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    // Choice 0 takes 188-byte pieces with the format declared. Choice 7 has its two low bits at 3
    // and bit 2 set: 65536-byte pieces, and no declared format, so the parser has to be probed.
    return {
        Seed(0, Fixture("h264/high_1080i25_mbaff_bframes.h264")), Seed(7, Fixture("h264/high_1080i25_mbaff_bframes.h264", 48 * 1024)),
        Seed(0, Fixture("h264/avci100_1080i_head.h264")), Seed(7, Fixture("h264/avci100_1080i_head.h264", 48 * 1024)),
        Seed(0, Fixture("h264/main_360p2997_hrd_sei.h264")), Seed(7, Fixture("h264/main_360p2997_hrd_sei.h264", 48 * 1024)),
    };
}

}  // namespace

QD_FUZZ_TARGET(h264, Run, Seeds);
