// The mpeg2 parser manager over any bytes, declared or probed.
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Video, MPEG2V, data, size);
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    // Without an explicit limit a fixture is cut at 128 KiB, so choice 0 feeds at most 698 pieces
    // (131072 / 188, rounded up), with detection retried after each until it succeeds.
    return {
        Seed(0, Fixture("mpeg2/m2v_1080i25_420_open.m2v")), Seed(7, Fixture("mpeg2/m2v_1080i25_420_open.m2v", 48 * 1024)),
        Seed(0, Fixture("mpeg2/m2v_576i25_422_intra.m2v")), Seed(7, Fixture("mpeg2/m2v_576i25_422_intra.m2v", 48 * 1024)),
    };
}

}  // namespace

QD_FUZZ_TARGET(mpeg2, Run, Seeds);
