/*
 * Checks DV frame analysis, header parsing, detection and stream processing, first on frames built
 * byte by byte and then on fixture files. Frame and WriteFrameStart lay down a minimal frame
 * start, and SetRatePack, SetAudioSource and SetTimecode then add packs to that buffer. The
 * fixture tests compare results with the kFixtures table. Collect runs a whole file through a
 * DVProcessor while a subscribed Recorder stores one Seen per event, and comparing those lists
 * shows whether the units depend on how the bytes were chunked.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "spl/dv/dv_info.h"
#include "spl/dv/dv_parser.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/framework/parser_processor.h"
#include "stream_feed_util.h"

namespace {

using namespace SPL_DV;

using DVProcessor = SPL::ParserProcessor<DVParser, DVParserConsumer, DVStream>;

// ---- hand-built frames ------------------------------------------------------

struct FrameSpec {
    // The tests fill this struct by position, as in {true, 1, 0x14}, so the order of the fields is
    // part of its contract. A new field belongs at the end.
    bool is50 = true;
    std::uint8_t apt = 0;    // low 3 bits of bytes 4..7 (1: DVCPRO family)
    // Must stay below 0x20, because bit 5 of the same byte carries the 50 Hz flag.
    std::uint8_t stype = 0;  // VAUX source PC3 low 5 bits
    std::uint8_t disp = 0;
    std::uint8_t bcs = 0;
    bool dsf_mismatch = false;
    bool no_vaux = false;
    bool no_audio = false;  // TF1 set
};

// Writes the bytes the analysis reads into a zero frame of `size` bytes.
void WriteFrameStart(std::uint8_t* f, const FrameSpec& s)
{
    f[0] = 0x1F;
    f[1] = 0x07;
    f[2] = 0x00;
    // Comparing two bools with != acts as an exclusive or: with is50 and dsf_mismatch both true
    // the top bit is clear and the byte is 0x3F, while the VAUX byte at 451 still says 50 Hz.
    f[3] = ((s.is50 != s.dsf_mismatch) ? 0x80 : 0x00) | 0x3F;
    f[4] = 0xF8 | s.apt;
    // TF1 is the top bit here: 0xF8 sets it, 0x78 leaves it clear. The low three bits still carry
    // apt.
    f[5] = (s.no_audio ? 0xF8 : 0x78) | s.apt;
    f[6] = 0x78 | s.apt;
    f[7] = 0x78 | s.apt;
    if (!s.no_vaux) {
        f[448] = 0x60;
        // For {true, 1, 0x14} this gives 0x20 | 0x14 | 0xC0 = 0xF4.
        f[451] = (s.is50 ? 0x20 : 0x00) | s.stype | 0xC0;
        f[453] = 0x61;
        f[455] = 0xC8 | s.disp;
        f[456] = 0xFC | s.bcs;
    }
    // A zero frame would otherwise hold 0 here. SetRatePack replaces this byte with 0x64, so it
    // has to run after the frame start is written.
    f[468] = 0xFF;  // no frame-rate pack
}

// The default of 144000 bytes is one 50 Hz 25 Mb/s frame, and more than the 120000 bytes that
// DVInfo and the detector need at least. Size must be at least 469, since WriteFrameStart writes
// up to byte 468.
std::vector<std::uint8_t> Frame(const FrameSpec& s, std::size_t size = 144000)
{
    std::vector<std::uint8_t> f(size, 0);
    WriteFrameStart(f.data(), s);
    return f;
}

void SetRatePack(std::vector<std::uint8_t>& f, std::uint8_t pc1, std::uint8_t pc2,
                 std::uint8_t pc3, bool good_check = true)
{
    f[468] = 0x64;
    f[469] = pc1;
    f[470] = pc2;
    f[471] = pc3;
    // The check byte is the low byte of the sum of the three PC bytes, XORed with 0x55. For 0x40,
    // 0x24, 0x03 the sum is 0x67 and the check 0x32. A bad check differs in the lowest bit only.
    f[472] = static_cast<std::uint8_t>(((pc1 + pc2 + pc3) & 0xFF) ^ 0x55) ^ (good_check ? 0 : 1);
}

// Takes a pointer to a part rather than to the frame, so the same offsets serve the part at 144000
// of a large frame.
void SetAudioSource(std::uint8_t* part, std::uint8_t smp)
{
    part[483] = 0x50;
    // The sampling rate code sits above the low three bits: code 1 is stored as 0x08, code 5 as
    // 0x28.
    part[487] = static_cast<std::uint8_t>(smp << 3);
}

void SetTimecode(std::uint8_t* f, std::uint8_t pc1, std::uint8_t pc2, std::uint8_t pc3,
                 std::uint8_t pc4)
{
    // Third subcode sync block of the second group.
    std::uint8_t* block = f + 163 + 16;
    // The block starts at 163 + 16 = 179, so this pack header lands on frame byte 182 and the four
    // PC bytes on 183 to 186.
    block[3] = 0x13;
    block[4] = pc1;
    block[5] = pc2;
    block[6] = pc3;
    block[7] = pc4;
}

// Each row changes only a few header bits and lists the whole derived format. The disp 7 pair
// shows that bcs decides the aspect there: 1 gives 16:9, 0 gives 4:3. With disp 2, bcs 0 and 3
// both give 16:9.
TEST(DVAnalysis, FormatsFromHandBuiltFrames)
{
    struct Case {
        const char* name;
        FrameSpec form;
        std::uint32_t format_kind, width, height, aspect_num, aspect_den;
        std::uint32_t rate_num, rate_den, system_rate, frame_size, scan_kind;
    } const cases[] = {
        {"dv25 50 Hz 4:3", {true, 0, 0, 0, 0}, 1, 720, 576, 4, 3, 25, 1, 0x25, 144000, 2},
        {"dv25 50 Hz disp 2 bcs 0", {true, 0, 0, 2, 0}, 1, 720, 576, 16, 9, 25, 1, 0x25, 144000, 2},
        {"dv25 disp 7 bcs 1", {false, 0, 0, 7, 1}, 1, 720, 480, 16, 9, 30000, 1001, 0x30, 120000, 2},
        {"dv25 disp 7 bcs 0", {false, 0, 0, 7, 0}, 1, 720, 480, 4, 3, 30000, 1001, 0x30, 120000, 2},
        {"dvcpro25 disp 2", {false, 1, 0, 2, 3}, 2, 720, 480, 16, 9, 30000, 1001, 0x30, 120000, 2},
        {"dvcpro50 60 Hz", {false, 1, 4, 0, 0}, 3, 720, 480, 4, 3, 30000, 1001, 0x30, 240000, 2},
        {"stype 4 without apt", {true, 0, 4, 0, 0}, 3, 720, 576, 4, 3, 25, 1, 0x25, 288000, 2},
        {"hd 1080 50 Hz", {true, 1, 0x14, 0, 0}, 5, 1920, 1080, 16, 9, 25, 1, 0x25, 576000, 3},
        {"hd 1080 60 Hz", {false, 1, 0x15, 0, 0}, 5, 1920, 1080, 16, 9, 30000, 1001, 0x30, 480000, 3},
        {"hd 720 50 Hz", {true, 1, 0x18, 0, 0}, 4, 1280, 720, 16, 9, 50, 1, 0x50, 288000, 1},
        {"hd 720 60 Hz", {false, 1, 0x18, 0, 0}, 4, 1280, 720, 16, 9, 60000, 1001, 0x60, 240000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer stays at 144000 bytes even for rows that expect a frame_size of up to 576000,
        // so the analysis must succeed from the frame start without the whole frame.
        const auto f = Frame(c.form);
        DVVideoParams v;
        DVAudioParams a;
        const DVAnalysis r = AnalyseFrame(f.data(), f.size(), &v, &a, 1);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(v.format_kind, c.format_kind);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(v.aspect_num, c.aspect_num);
        EXPECT_EQ(v.aspect_den, c.aspect_den);
        EXPECT_EQ(v.rate_num, c.rate_num);
        EXPECT_EQ(v.rate_den, c.rate_den);
        EXPECT_EQ(v.system_rate_code, c.system_rate);
        // With 0xFF in place of the rate pack, the content rate has to fall back to the system
        // rate.
        EXPECT_EQ(v.content_rate_code, c.system_rate);
        EXPECT_EQ(v.frame_size, c.frame_size);
        EXPECT_EQ(v.scan_kind, c.scan_kind);
    }

    struct Bad {
        const char* name;
        FrameSpec form;
    } const bad[] = {
        {"dsf disagrees with vaux", {true, 0, 0, 0, 0, true}},
        {"no vaux packs", {true, 0, 0, 0, 0, false, true}},
        {"dvcpro with stype 1", {true, 1, 1, 0, 0}},
        {"hd with stype 0x1C", {true, 1, 0x1C, 0, 0}},
    };
    // Only the result is checked, as the contents of v and a after a failure are not part of the
    // expectation. In the first row byte 3 is 0x3F (60 Hz) while byte 451 is 0xE0 (50 Hz).
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const auto f = Frame(b.form);
        DVVideoParams v;
        DVAudioParams a;
        EXPECT_FALSE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    }
}

// v and a are shared by all the calls, so these checks also show that each analysis replaces what
// the one before left behind, such as the pulldown kind going from 2 back to 0.
TEST(DVAnalysis, FrameRatePack)
{
    DVVideoParams v;
    DVAudioParams a;

    // 720p: 24p content, PC1 bit 6 set, phase 3.
    auto f = Frame({false, 1, 0x18});
    SetRatePack(f, 0x40, 0x24, 0x03);
    ASSERT_TRUE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    EXPECT_EQ(v.pulldown_kind, 2u);
    EXPECT_EQ(v.pulldown_phase, 3u);
    EXPECT_EQ(v.content_rate_code, 0x24u);
    EXPECT_EQ(v.frame_rate, 24000u);

    // 720p native 25p (PC1 low bits 3, rate 1/1): the system takes the
    // content rate.
    f = Frame({true, 1, 0x18});
    SetRatePack(f, 0x23, 0x25, 0x0F);
    ASSERT_TRUE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    EXPECT_EQ(v.pulldown_kind, 0u);
    // The same form without a rate pack gives 50/1 and code 0x50, so 25/1 and 0x25 can only come
    // from the pack.
    EXPECT_EQ(v.rate_num, 25u);
    EXPECT_EQ(v.rate_den, 1u);
    EXPECT_EQ(v.system_rate_code, 0x25u);
    // 720p 25p over 50 Hz: pulldown kind 3.
    SetRatePack(f, 0x20, 0x25, 0x0F);
    // Only PC1 changed, from 0x23 to 0x20. With its low bits at 0 the 25p content no longer
    // replaces the system rate, which stays at 0x50.
    ASSERT_TRUE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    EXPECT_EQ(v.pulldown_kind, 3u);
    EXPECT_EQ(v.system_rate_code, 0x50u);

    // SD: PC2 0x60 is 30 Hz content; PC1 of 0x80 or more is progressive.
    f = Frame({false, 0, 0});
    SetRatePack(f, 0x80, 0x60, 0x00);
    ASSERT_TRUE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    EXPECT_EQ(v.content_rate_code, 0x30u);
    EXPECT_EQ(v.scan_kind, 1u);

    // A wrong check byte: the pack is ignored.
    SetRatePack(f, 0x80, 0x24, 0x00, false);
    ASSERT_TRUE(AnalyseFrame(f.data(), f.size(), &v, &a, 1).ok);
    // Here 0x30 is the system rate of the frame, not the pack's: an accepted pack would have given
    // 0x24 and scan kind 1.
    EXPECT_EQ(v.content_rate_code, 0x30u);
    EXPECT_EQ(v.scan_kind, 2u);
    EXPECT_EQ(v.pulldown_kind, 0u);
}

TEST(DVAnalysis, AudioSourcePacks)
{
    DVVideoParams v;
    DVAudioParams a;
    auto f = Frame({true, 0, 0});
    SetAudioSource(f.data(), 1);
    DVAnalysis r = AnalyseFrame(f.data(), f.size(), &v, &a, 1);
    EXPECT_TRUE(r.audio_present);
    EXPECT_EQ(a.sample_rate, 44100u);
    EXPECT_EQ(a.channels, 2u);
    // Two channels of 16 bits make 2 * 2 = 4 bytes per sample frame.
    EXPECT_EQ(a.bytes_per_sample_frame, 4u);
    EXPECT_EQ(a.bits_per_sample, 16u);
    EXPECT_EQ(a.audio_kind, 4u);

    SetAudioSource(f.data(), 5);  // no such sampling rate
    r = AnalyseFrame(f.data(), f.size(), &v, &a, 1);
    EXPECT_FALSE(r.audio_present);
    // The previous call left 2 here, so a rejected pack must also clear the channel count.
    EXPECT_EQ(a.channels, 0u);

    f = Frame({true, 0, 0, 0, 0, false, false, true});  // TF1 set
    // The pack itself is valid and would mean 48 kHz, so the missing audio is due to TF1 alone.
    SetAudioSource(f.data(), 0);
    r = AnalyseFrame(f.data(), f.size(), &v, &a, 1);
    EXPECT_FALSE(r.audio_present);
    EXPECT_EQ(a.audio_kind, 0u);

    // A 1080-line frame: both examined parts carry a pair.
    f = Frame({true, 1, 0x14}, 576000);
    SetAudioSource(f.data(), 0);
    WriteFrameStart(f.data() + 144000, {true, 1, 0x14});
    // Must follow WriteFrameStart, which puts 0x07 in this byte.
    f[144000 + 1] = 0x0F;  // second channel of the frame
    SetAudioSource(f.data() + 144000, 0);
    r = AnalyseFrame(f.data(), f.size(), &v, &a, kAudioPartsOfFrame);
    EXPECT_TRUE(r.audio_present);
    // Each of the two parts adds its pair, 2 + 2. Calls with a last argument of 1 expect 2
    // channels at most.
    EXPECT_EQ(a.channels, 4u);
    EXPECT_EQ(a.sample_rate, 48000u);
}

// PC1 holds the frames as two decimal digits, with 0x40 as the drop flag: 0x42 is frame 2 with
// drop, 0x29 is frame 29. Drop-frame counting skips two numbers per minute except every tenth, so
// one hour is 108000 - 2 * 54 = 107892.
TEST(DVInfoParse, TimecodeAndOutcomes)
{
    struct Case {
        bool is50;
        std::uint8_t pc1, pc2, pc3, pc4;
        std::uint32_t drop, hours, minutes, seconds, frames, count;
    } const cases[] = {
        {false, 0x40, 0x00, 0x00, 0x01, 1, 1, 0, 0, 0, 107892},  // 01:00:00;00
        {false, 0x42, 0x00, 0x00, 0x01, 1, 1, 0, 0, 2, 107894},  // 01:00:00;02
        {true, 0x00, 0x00, 0x00, 0x01, 0, 1, 0, 0, 0, 90000},    // 01:00:00:00 at 25
        {false, 0x29, 0x59, 0x59, 0x23, 0, 23, 59, 59, 29, 2591999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto f = Frame({c.is50, 0, 0});
        SetTimecode(f.data(), c.pc1, c.pc2, c.pc3, c.pc4);
        DVInfo info;
        ASSERT_TRUE(info.Parse(f.data(), f.size()));
        EXPECT_EQ(info.tc_present, 1u);
        EXPECT_EQ(info.tc_drop_frame, c.drop);
        EXPECT_EQ(info.tc_drop_frame_copy, c.drop);
        EXPECT_EQ(info.tc_hours, c.hours);
        EXPECT_EQ(info.tc_minutes, c.minutes);
        EXPECT_EQ(info.tc_seconds, c.seconds);
        EXPECT_EQ(info.tc_frames, c.frames);
        EXPECT_EQ(info.tc_frame_count, c.count);
    }

    DVInfo info;
    auto f = Frame({true, 0, 0});
    ASSERT_TRUE(info.Parse(f.data(), f.size()));
    // The frame has no timecode pack, and that alone must not make the parse fail.
    EXPECT_EQ(info.tc_present, 0u);
    // One byte below the smallest frame size, so this is a matter of waiting and not of bad data.
    EXPECT_FALSE(info.Parse(f.data(), 119999));
    EXPECT_TRUE(info.NeedsMoreData());
    // Starting one byte late puts 0x07 where 0x1F belongs. The 143999 bytes left are enough, so
    // the outcome is invalid and not a request for more.
    EXPECT_FALSE(info.Parse(f.data() + 1, f.size() - 1));
    EXPECT_TRUE(info.IsInvalid());

    // A frame start without VAUX packs: invalid, the consumer gives nothing.
    f = Frame({true, 0, 0, 0, 0, false, true});
    DVParserConsumer consumer;
    EXPECT_EQ(consumer.Consume(0, f.data(), f.size()), nullptr);
    EXPECT_TRUE(consumer.info.IsInvalid());
    // The same consumer is used after an invalid frame, so the earlier outcome must not stick. A
    // null result would fail here too, since the cast would give null.
    EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(consumer.Consume(0, f.data(), 1000)), nullptr);
}

TEST(DVDetector, SecondPartOfLargeFrameIsWaitedFor)
{
    // A 1080-line frame whose first 120000 bytes are in the buffer: the
    // second part (at 144000) cannot be examined yet, so no detection.
    auto f = Frame({true, 1, 0x14}, 576000);
    SetAudioSource(f.data(), 0);
    WriteFrameStart(f.data() + 144000, {true, 1, 0x14});
    SetAudioSource(f.data() + 144000, 0);
    DVStreamDescriptor d;
    EXPECT_FALSE(d.Detect(f.data(), 120000, true));
    // The second part's start is now in the buffer, but its audio source pack begins at offset 483
    // of the part, past the 400 bytes present.
    EXPECT_FALSE(d.Detect(f.data(), 144000 + 400, true));
    // The same descriptor has refused twice by now, and those attempts must not affect this one.
    ASSERT_TRUE(d.Detect(f.data(), f.size(), true));
    EXPECT_EQ(d.audio.channels, 4u);
    EXPECT_EQ(d.audio_present, 1u);
    EXPECT_FALSE(d.IsDetected());  // answers through its result only

    // Without audio only the frame start is read.
    f = Frame({true, 1, 0x14, 0, 0, false, false, true}, 120000);
    // 120000 bytes suffice here although the frame is 576000 bytes long, because TF1 rules out the
    // wait for the second part.
    EXPECT_TRUE(d.Detect(f.data(), f.size(), true));
    EXPECT_EQ(d.video.format_kind, 5u);

    f = Frame({true, 0, 0});
    EXPECT_FALSE(d.Detect(f.data(), 119999, true));
    EXPECT_FALSE(d.Detect(f.data() + 2, f.size() - 2, true));
}

// ---- real streams -----------------------------------------------------------

// Values from ffprobe (tests/data/dv/README.md); frame counts of the
// timecodes worked out by hand.
struct Fixture {
    const char* file;
    std::uint32_t format_kind, width, height, aspect_num, aspect_den;
    std::uint32_t rate_num, rate_den, system_rate, frame_size, scan_kind;
    std::uint64_t sar;  // packed num | den << 32
    std::uint32_t drop, tc_count;
    // Number of events a Recorder receives for the whole file, which is not always the number of
    // frames.
    unsigned units;
};

constexpr std::uint64_t Sar(std::uint32_t num, std::uint32_t den)
{
    // The widening cast comes before the shift, as shifting a 32-bit value by 32 is undefined. The
    // ratio is not reduced, so Sar(4, 3) and Sar(8, 6) differ.
    return num | (std::uint64_t(den) << 32);
}

// The sample aspect is the display aspect times height over width: 16/9 * 480/720 = 32/27.
// Timecodes of the 720p file count 30 per second, not 60: 600 * 30 - 2 * 9 = 17982.
const Fixture kFixtures[] = {
    // 10:20:30:12 at 25 fps
    {"dv/dv25_576i25.dv", 1, 720, 576, 4, 3, 25, 1, 0x25, 144000, 2, Sar(16, 15), 0, 930762, 2},
    // 01:00:00;02 drop frame
    {"dv/dv25_480i2997_169.dv", 2, 720, 480, 16, 9, 30000, 1001, 0x30, 120000, 2, Sar(32, 27), 1,
     107894, 2},
    // 00:59:59:24
    {"dv/dv50_576i25.dv", 3, 720, 576, 16, 9, 25, 1, 0x25, 288000, 2, Sar(64, 45), 0, 89999, 2},
    // 23:59:59:24; ffprobe's 1440 is the sampled width of the 1920 raster
    {"dv/dvhd_1080i25.dv", 5, 1920, 1080, 16, 9, 25, 1, 0x25, 576000, 3, Sar(1, 1), 0, 2159999, 1},
    // 00:10:00;00 drop frame; one unit covers both 240000-byte frames
    {"dv/dvhd_720p5994.dv", 4, 1280, 720, 16, 9, 60000, 1001, 0x60, 240000, 1, Sar(1, 1), 1,
     17982, 1},
};

struct Seen {
    std::uint64_t position;
    std::uint32_t format_kind;
    std::uint32_t tc_frame_count;
    // Lets EXPECT_EQ compare whole vectors of units, as SameUnitsInEveryChunking does.
    bool operator==(const Seen&) const = default;
};

class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* e = dynamic_cast<SPL::BaseEventParser<DVInfo>*>(source->GetEvent());
        // A fatal assertion returns from this void function, so the null event is not dereferenced
        // below.
        ASSERT_NE(e, nullptr);
        // Copies plain values instead of keeping the event, so the list stays valid after Collect
        // has destroyed its processor.
        seen.push_back({e->GetPosition(), e->GetHeader()->video.format_kind,
                        e->GetHeader()->tc_frame_count});
    }
    std::vector<Seen> seen;
};

std::vector<Seen> Collect(const std::vector<std::uint8_t>& data, std::size_t chunk)
{
    DVProcessor processor;
    Recorder recorder;
    // Has to come before feeding, or the units parsed until then would be missing from the list.
    processor.GetStream().Subscribe(&recorder);
    spl_test::FeedInChunks(processor, data, chunk);
    return recorder.seen;
}

TEST(DVFixtures, DescriptorMatchesFfprobe)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto data = spl_test::ReadFixture(f.file);
        DVStreamDescriptor d;
        // The whole file is passed, which may hold two units; the expected timecode is that of the
        // first.
        ASSERT_TRUE(d.Detect(data.data(), data.size(), true));
        EXPECT_EQ(d.video.format_kind, f.format_kind);
        EXPECT_EQ(d.video.width, f.width);
        EXPECT_EQ(d.video.height, f.height);
        EXPECT_EQ(d.video.rate_num, f.rate_num);
        EXPECT_EQ(d.video.rate_den, f.rate_den);
        EXPECT_EQ(d.video.system_rate_code, f.system_rate);
        EXPECT_EQ(d.video.frame_size, f.frame_size);
        EXPECT_EQ(d.video.scan_kind, f.scan_kind);
        EXPECT_EQ(GetDisplayAspectRatio(&d.video), Sar(f.aspect_num, f.aspect_den));
        const DVSampleAspect sar = ComputeSampleAspectRatio(&d.video);
        EXPECT_EQ(sar.aspect, f.sar);
        EXPECT_EQ(sar.present, 1u);
        EXPECT_EQ(d.tc_present, 1u);
        EXPECT_EQ(d.tc_drop_frame, f.drop);
        EXPECT_EQ(d.tc_frame_count, f.tc_count);
    }
}

// ffprobe reports 48 kHz stereo for the 25 Mb/s files and no audio for the
// 720p file; the AAUX source pack sits in the fourth audio block there.
TEST(DVFixtures, AudioSourcePackOfRealFrames)
{
    struct AudioCase {
        const char* file;
        std::uint32_t channels, sample_rate;
    };
    const AudioCase cases[] = {
        {"dv/dv25_576i25.dv", 2, 48000},
        {"dv/dv25_480i2997_169.dv", 2, 48000},
        {"dv/dvhd_720p5994.dv", 0, 0},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto data = spl_test::ReadFixture(c.file);
        DVVideoParams video;
        DVAudioParams audio;
        const DVAnalysis r = AnalyseFrame(data.data(), data.size(), &video, &audio, kAudioPartsOfFrame);
        ASSERT_TRUE(r.ok);
        // Zero channels in the table stands for no audio. The analysis must still succeed for such
        // a file.
        EXPECT_EQ(r.audio_present, c.channels > 0);
        EXPECT_EQ(audio.channels, c.channels);
        EXPECT_EQ(audio.sample_rate, c.sample_rate);
    }
}

TEST(DVFixtures, SameUnitsInEveryChunking)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const auto data = spl_test::ReadFixture(f.file);
        const auto whole = Collect(data, data.size());
        // Fatal, because the loop below indexes whole by the expected count.
        ASSERT_EQ(whole.size(), f.units);
        for (unsigned i = 0; i < f.units; ++i) {
            // Units follow each other without gaps, so the second one of the 576i25 file starts at
            // 144000.
            EXPECT_EQ(whole[i].position, std::uint64_t(i) * f.frame_size);
            EXPECT_EQ(whole[i].format_kind, f.format_kind);
        }
        EXPECT_EQ(whole[0].tc_frame_count, f.tc_count);
        // None of these except 1 divides a frame size, so frames straddle chunk borders, and with
        // 1 every frame has to be gathered byte by byte. Timecodes after the first unit are
        // checked only through this comparison.
        for (std::size_t chunk : {1u, 188u, 65536u}) {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(Collect(data, chunk), whole);
        }
    }
}

}  // namespace
