// The JPEG XS parser manager over any bytes: bare codestreams, and
// codestreams behind a jxes box (the choice byte's bit 3).
#include "../spl/jpegxs_builders.h"
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    const bool jxes = size > 0 && (data[0] & 8) != 0;
    fuzz::RunManager(fuzz::ManagerKind::Video, jxes ? JPEGXS_JXES : JPEGXS, data, size);
}

// Three frames of 1920x1080, bare and behind their jxes boxes.
std::vector<fuzz::Bytes> Seeds()
{
    using namespace jpegxs_test;
    fuzz::Bytes bare, boxed;
    for (int i = 0; i < 3; ++i) {
        const Bytes frame = MakeCodestream(Lcod(600));
        bare.insert(bare.end(), frame.begin(), frame.end());
        const Bytes box = MakeJxes(JxesSpec{});
        boxed.insert(boxed.end(), box.begin(), box.end());
        boxed.insert(boxed.end(), frame.begin(), frame.end());
    }
    return {fuzz::Seed(0, bare), fuzz::Seed(1, bare), fuzz::Seed(8, boxed), fuzz::Seed(11, boxed)};
}

}  // namespace

QD_FUZZ_TARGET(jpegxs, Run, Seeds);
