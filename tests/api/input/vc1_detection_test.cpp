// A base parser manager finds VC-1, declared (media type 15) and through
// the probe chain once the earlier probes refused the stream, and publishes
// the set-up its sequence header gives; the stream then parses into one
// access unit per frame. Streams built from SMPTE 421M's syntax.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../spl/vc1/vc1_builders.h"
#include "api/input/parser_manager.h"
#include "api/input/vc1_level_limits.h"
#include "pipeline_test_util.h"
#include "spl/vc1/vc1_stream_descriptor.h"

using namespace vc1_test;
using pipeline_test::Published;

namespace {

// A template because the header may be a Seq or a StructC: MakeFrame needs the same header that
// produced the sequence unit, since the layout of a frame depends on it. The sequence unit comes
// in ready made, as the two kinds have different builders.
template <typename Header>
Bytes Gop(const Header& seq, const Bytes& sequence_unit, const EntryPoint& ep)
{
    return spl_test::Concat({sequence_unit, MakeEntryPoint(ep), MakeFrame(seq, Pic(I)), MakeFrame(seq, Pic(P)),
                             MakeFrame(seq, Pic(B))});
}

}  // namespace

TEST(VC1Detection, BaseManagerDeclaredAndProbed)
{
    Seq display;
    display.display_ext = true;
    // Sizes are coded minus one, so 1279 and 719 must come out as 1280 and 720.
    display.disp_horiz = 1279;
    display.disp_vert = 719;
    display.aspect_flag = true;
    // Code 15 means that the ratio is spelled out in the two fields that follow, here 4:3, instead
    // of being picked from the table.
    display.aspect = 15;
    display.aspect_horiz = 4;
    display.aspect_vert = 3;
    display.framerate_flag = true;
    display.framerate_nr = 1;  // 24000 / 1001
    display.framerate_dr = 2;
    display.color_flag = true;
    display.color_prim = 1;
    display.transfer_char = 1;
    display.matrix_coef = 1;
    display.hrd = true;
    display.bit_rate_exponent = 10;
    display.buffer_size_exponent = 12;
    // Rates and sizes are also stored minus one and scaled by the exponents: (1999 + 1) << (10 +
    // 6) is 131072000 bit/s. The second bucket is much smaller, so the checks fail if the set-up
    // takes its values from there.
    display.buckets = {{1999, 511}, {99, 99}};
    EntryPoint ep2;
    // One fullness value for each of the two buckets; the entry point has to agree with the
    // sequence header on their number.
    ep2.fullness = {0x10, 0x20};
    // No display extension and no HRD here, so the size must come from the coded size and the
    // rates from the limits of the level.
    Seq coded;
    coded.level = 3;
    coded.interlace = 1;
    Seq level4 = coded;
    level4.level = 4;
    level4.display_ext = true;
    level4.aspect_flag = true;
    level4.aspect = 14;  // reserved: no sample aspect
    StructC main;

    struct Case {
        const char* what;
        Bytes stream;
        // Holds what is particular to one stream; the loop below checks what all of them share.
        std::function<void(const init_struct&)> check;
    };
    const std::vector<Case> cases = {
        {"display extension, HRD", Gop(display, MakeSequence(display), ep2),
         [](const init_struct& s) {
             EXPECT_EQ(s.profile, 3u);
             EXPECT_EQ(s.level, 2u);
             EXPECT_EQ(s.progressive, 1u);
             EXPECT_EQ(s.width, 1280u);
             EXPECT_EQ(s.height, 720u);
             // The division gives 417083.33 and the fraction is dropped.
             EXPECT_EQ(s.frame_duration, 417083);  // 10^7 x 1001 / 24000
             EXPECT_EQ(s.frame_duration_valid, 1u);
             // 2000 x 2^16 bit/s; 512 x 2^16 bits.
             EXPECT_EQ(s.bit_rate, 131072000u);
             EXPECT_EQ(s.byte_rate, 16384000u);
             // 512 x 65536 bits are 33554432 bits, and the field counts bytes, hence 4194304.
             EXPECT_EQ(s.buffer_size, 4194304u);
             EXPECT_EQ(s.sar_present, 1u);
             EXPECT_EQ(s.sar_num, 4u);
             EXPECT_EQ(s.sar_den, 3u);
             EXPECT_EQ(s.colour_primaries, 1u);
             EXPECT_EQ(s.transfer_characteristics, 1u);
             EXPECT_EQ(s.matrix_coefficients, 1u);
         }},
        {"coded size, level 3 limits", Gop(coded, MakeSequence(coded), EntryPoint{}),
         [](const init_struct& s) {
             EXPECT_EQ(s.level, 3u);
             EXPECT_EQ(s.progressive, 0u);
             EXPECT_EQ(s.width, 1920u);  // 2 x (959 + 1)
             EXPECT_EQ(s.height, 1080u);
             EXPECT_EQ(s.frame_duration_valid, 0u);
             // Without an HRD the stream states no bit rate, so this stays 0 while the byte rate
             // is still filled from the level limit.
             EXPECT_EQ(s.bit_rate, 0u);
             EXPECT_EQ(s.byte_rate, 45000u * 1000 / 8);
             // The limit counts units of 16384 bits: 5500 x 16384 / 8 gives 11264000 bytes.
             EXPECT_EQ(s.buffer_size, 5500u * 16384 / 8);
             EXPECT_EQ(s.sar_present, 0u);
             EXPECT_EQ(s.chroma_format, 1u);
         }},
        {"level 4 limits", Gop(level4, MakeSequence(level4), EntryPoint{}),
         [](const init_struct& s) {
             EXPECT_EQ(s.byte_rate, 135000u * 1000 / 8);
             EXPECT_EQ(s.buffer_size, 16500u * 16384 / 8);
             EXPECT_EQ(s.width, 1920u);  // the display size of the builder
             EXPECT_EQ(s.sar_present, 0u);
         }},
        {"STRUCT_C", Gop(main, MakeStructC(main), EntryPoint{}),
         [](const init_struct& s) {
             EXPECT_EQ(s.profile, 1u);
             // STRUCT_C carries no picture size, so the set-up reports 0 and falls back on the
             // default rate and buffer size.
             EXPECT_EQ(s.width, 0u);
             EXPECT_EQ(s.height, 0u);
             EXPECT_EQ(s.progressive, 1u);
             EXPECT_EQ(s.byte_rate, kVc1DefaultByteRate);
             EXPECT_EQ(s.buffer_size, kVc1DefaultBufferBytes);
         }},
    };
    for (const Case& c : cases) {
        // Both routes must publish the same set-up, so every stream runs through each with the
        // same checks.
        for (const bool declared : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (declared ? " declared" : " probed"));
            // Declared ahead of the manager, which is given its address, so that it is destroyed
            // after it.
            Published published;
            qd_stream_format_t f{};
            f.media_type = VC1;
            CParserManager m(8u << 20, 1u << 16, &published, declared ? &f : nullptr, 1000);
            pipeline_test::WriteRing(m, c.stream.data(), c.stream.size());
            // An assertion, not an expectation: the code below indexes the first set-up.
            ASSERT_EQ(declared ? m.DetectDeclared() : m.Detect(), kDetected);
            ASSERT_EQ(published.setups.size(), 1u);
            const init_struct& s = published.setups[0];
            EXPECT_EQ(s.media_type, static_cast<uint32_t>(VC1));
            EXPECT_NE(dynamic_cast<SPL_VC1::VC1StreamDescriptor*>(s.detector), nullptr);
            EXPECT_EQ(s.byte_rate_valid, 1u);
            EXPECT_EQ(s.buffer_size_valid, 1u);
            c.check(s);
            // The frames of the stream become access units: I, P, B.
            m.Finish();
            ASSERT_EQ(published.units.size(), 3u);
            EXPECT_EQ(published.units[0].type, 1u);
            EXPECT_EQ(published.units[0].position, 0u);
            EXPECT_EQ(published.units[1].type, 2u);
            EXPECT_EQ(published.units[2].type, 3u);
            // The last unit must end exactly where the stream does, so no trailing byte is lost.
            EXPECT_EQ(published.units[2].position + published.units[2].payload_size, c.stream.size());
        }
    }
}

// A stream that only resembles VC-1 (no entry point) is not taken.
TEST(VC1Detection, BaseManagerRefusesWithoutEntryPoint)
{
    Seq seq;
    const Bytes stream = spl_test::Concat({MakeSequence(seq), MakeFrame(seq, Pic(I)), MakeFrame(seq, Pic(P))});
    for (const bool declared : {true, false}) {
        qd_stream_format_t f{};
        f.media_type = VC1;
        // No receiver is needed, as the test looks only at the answer and the detected state.
        CParserManager m(8u << 20, 1u << 16, nullptr, declared ? &f : nullptr, 1000);
        pipeline_test::WriteRing(m, stream.data(), stream.size());
        EXPECT_EQ(declared ? m.DetectDeclared() : m.Detect(), kNotDetected) << declared;
        EXPECT_FALSE(m.IsDetected());
    }
}

// The committed streams (tests/data/vc1/README.md), probed by a base
// manager: the set-up agrees with what ffprobe reads of the sequence header
// and the access units are ffprobe's packets.
TEST(VC1Detection, FixturesAsFfprobeReadsThem)
{
    struct Packet {
        uint64_t pos;
        uint64_t size;
    };
    // The packets and the three flag lists run in parallel, one entry per access unit. The loop is
    // bounded by the packets alone, so a new case needs lists of equal length.
    struct Case {
        const char* file;
        uint32_t width, height;  // ffprobe's coded size; the set-up takes the display size
        uint8_t progressive;
        int64_t frame_duration;  // 100 ns
        std::vector<Packet> packets;
        std::vector<uint8_t> types, tff, rff;
    };
    // Packets lie end to end: 0 + 239 = 239, 239 + 125 = 364. In the pulldown case a repeated
    // field makes three fields and flips the parity of the next frame: unit 0 is top first with a
    // repeat, so unit 1 starts with the bottom field; unit 1 has no repeat, so unit 2 does too;
    // unit 2 repeats, so unit 3 is top first again.
    const std::vector<Case> cases = {
        {"vc1/vc1_720p2398_hrd.vc1", 1280, 720, 1, 417083,
         {{0, 239}, {239, 125}, {364, 65}, {429, 219}, {648, 105}},
         {1, 2, 3, 1, 2}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
        {"vc1/vc1_1080i2997_pulldown.vc1", 1920, 1080, 0, 333666,
         {{0, 180}, {180, 136}, {316, 116}, {432, 96}},
         {1, 2, 2, 2}, {1, 0, 0, 1}, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes stream = pipeline_test::Load(c.file);
        Published published;
        // No declared format is passed, so the fixture has to be recognised by the probe chain.
        CParserManager m(8u << 20, 1u << 16, &published, nullptr, 1000);
        pipeline_test::WriteRing(m, stream.data(), stream.size());
        ASSERT_EQ(m.Detect(), kDetected);
        ASSERT_EQ(published.setups.size(), 1u);
        const init_struct& s = published.setups[0];
        EXPECT_EQ(s.media_type, static_cast<uint32_t>(VC1));
        EXPECT_EQ(s.profile, 3u);  // Advanced
        EXPECT_EQ(s.level, 3u);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.progressive, c.progressive);
        EXPECT_EQ(s.frame_duration, c.frame_duration);
        m.Finish();
        // Stops here on a wrong count, since the loop would otherwise index past the published
        // units.
        ASSERT_EQ(published.units.size(), c.packets.size());
        for (size_t i = 0; i < c.packets.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "unit " << i);
            const au_struct& u = published.units[i];
            EXPECT_EQ(u.position, c.packets[i].pos);
            EXPECT_EQ(u.payload_size, c.packets[i].size);
            EXPECT_EQ(u.type, c.types[i]);
            EXPECT_EQ(u.top_field_first, c.tff[i]);
            EXPECT_EQ(u.repeat_first_field, c.rff[i]);
        }
    }
}
