// One target per format through its parser manager: a declared format (or,
// for video, the probe chain), the bytes in pieces of several sizes.
#include <initializer_list>

#include "../spl/jpegxs_builders.h"
#include "fuzz_target.h"
#include "manager_harness.h"
#include "qd_mux_mxf.h"

namespace {

using fuzz::Bytes;
using fuzz::ManagerKind;
using fuzz::Seed;

// Each fixture seeds twice: whole in 188-byte pieces with the format
// declared, and its first 48 KiB in 64 KiB pieces through the probe chain.
std::vector<Bytes> FixtureSeeds(std::initializer_list<const char*> fixtures)
{
    std::vector<Bytes> seeds;
    for (const char* f : fixtures) {
        seeds.push_back(Seed(0, fuzz::Fixture(f)));
        seeds.push_back(Seed(7, fuzz::Fixture(f, 48 * 1024)));
    }
    return seeds;
}

// Three 1920x1080 JPEG XS frames, bare and behind their jxes boxes (the
// choice byte's bit 3 picks the declared type).
std::vector<Bytes> JpegXsSeeds()
{
    using namespace jpegxs_test;
    Bytes bare, boxed;
    for (int i = 0; i < 3; ++i) {
        const Bytes frame = MakeCodestream(Lcod(600));
        bare.insert(bare.end(), frame.begin(), frame.end());
        const Bytes box = MakeJxes(JxesSpec{});
        boxed.insert(boxed.end(), box.begin(), box.end());
        boxed.insert(boxed.end(), frame.begin(), frame.end());
    }
    return {Seed(0, bare), Seed(1, bare), Seed(8, boxed), Seed(11, boxed)};
}

// A SMPTE 436M packet set of one packet per line: count, then line,
// wrapping 1, coding 7, samples, the payload array (count, element size 1)
// padded to four bytes.
Bytes PacketSet436M(uint8_t lines, uint8_t samples, uint8_t fill)
{
    Bytes b{0x00, lines};
    for (uint8_t line = 0; line < lines; ++line) {
        const uint8_t padded = static_cast<uint8_t>((samples + 3) / 4 * 4);
        const Bytes packet{0x00, static_cast<uint8_t>(9 + line), 0x01, 0x07, 0x00, samples, 0x00,
                           0x00, 0x00, padded, 0x00, 0x00, 0x00, 0x01};
        b.insert(b.end(), packet.begin(), packet.end());
        b.insert(b.end(), padded, fill);
    }
    return b;
}

std::vector<Bytes> PacketSetSeeds()
{
    Bytes sets;
    for (uint8_t i = 0; i < 6; ++i) {
        const Bytes set = PacketSet436M(static_cast<uint8_t>(1 + i % 3), static_cast<uint8_t>(3 + 5 * i), i);
        sets.insert(sets.end(), set.begin(), set.end());
    }
    return {Seed(0, sets), Seed(2, sets), Seed(3, PacketSet436M(1, 3, 0x41))};
}

fuzz::Target Manager(const char* name, ManagerKind kind, uint32_t media, std::vector<Bytes> (*seeds)())
{
    return {name, [kind, media](const uint8_t* d, size_t n) { fuzz::RunManager(kind, media, d, n); }, seeds};
}

const fuzz::Registration kFormats({
    Manager("mpeg2", ManagerKind::Video, MPEG2V,
            [] { return FixtureSeeds({"mpeg2/m2v_1080i25_420_open.m2v", "mpeg2/m2v_576i25_422_intra.m2v"}); }),
    Manager("h264", ManagerKind::Video, H264,
            [] {
                return FixtureSeeds({"h264/high_1080i25_mbaff_bframes.h264", "h264/avci100_1080i_head.h264",
                                     "h264/main_360p2997_hrd_sei.h264"});
            }),
    Manager("dv", ManagerKind::Video, DV, [] { return FixtureSeeds({"dv/dv25_576i25.dv", "dv/dvhd_720p5994.dv"}); }),
    Manager("j2k", ManagerKind::Video, J2K,
            [] {
                return FixtureSeeds({"j2k/j2k_2048x1080_yuv422p10.j2c", "j2k/jp2_1920x1080_yuv420p_2frames.jp2"});
            }),
    Manager("vc3", ManagerKind::Video, VC3,
            [] { return FixtureSeeds({"vc3/vc3_256x144_cid1270.dnxhd", "vc3/vc3_1280x720_cid1274.dnxhd"}); }),
    {"jpegxs",
     [](const uint8_t* d, size_t n) {
         const bool jxes = n > 0 && (d[0] & 8) != 0;
         fuzz::RunManager(ManagerKind::Video, jxes ? JPEGXS_JXES : JPEGXS, d, n);
     },
     JpegXsSeeds},
    Manager("anc", ManagerKind::Data, ANC_Data, PacketSetSeeds),
    Manager("vbi", ManagerKind::Data, VBI_Data, PacketSetSeeds),
});

}  // namespace
