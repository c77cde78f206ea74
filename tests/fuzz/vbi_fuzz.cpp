// The vbi data manager over any bytes.
#include "data_seeds.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    fuzz::RunManager(fuzz::ManagerKind::Data, VBI_Data, data, size);
}

}  // namespace

QD_FUZZ_TARGET(vbi, Run, fuzz::PacketSetSeeds);
