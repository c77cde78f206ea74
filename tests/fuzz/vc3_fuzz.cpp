// The vc3 parser manager over any bytes, declared or probed.
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Video, VC3, data, size);
}

std::vector<fuzz::Bytes> Seeds()
{
    using fuzz::Fixture;
    using fuzz::Seed;
    // Bit 2 of the choice byte decides whether VC3 is declared: clear in 0, set in 7. A fixture
    // that cannot be read leaves a seed of one byte and an empty stream.
    return {
        Seed(0, Fixture("vc3/vc3_256x144_cid1270.dnxhd")), Seed(7, Fixture("vc3/vc3_256x144_cid1270.dnxhd", 48 * 1024)),
        Seed(0, Fixture("vc3/vc3_1280x720_cid1274.dnxhd")), Seed(7, Fixture("vc3/vc3_1280x720_cid1274.dnxhd", 48 * 1024)),
    };
}

}  // namespace

QD_FUZZ_TARGET(vc3, Run, Seeds);
