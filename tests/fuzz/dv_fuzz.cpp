// The dv parser manager over any bytes, declared or probed.
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Video, DV, data, size);
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    return {
        Seed(0, Fixture("dv/dv25_576i25.dv")), Seed(7, Fixture("dv/dv25_576i25.dv", 48 * 1024)),
        Seed(0, Fixture("dv/dvhd_720p5994.dv")), Seed(7, Fixture("dv/dvhd_720p5994.dv", 48 * 1024)),
    };
}

}  // namespace

QD_FUZZ_TARGET(dv, Run, Seeds);
