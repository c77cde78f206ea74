// LOAS/LATM headers on hand-built units and the ffmpeg LATM fixture.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_loas_parser.h"
#include "spl/aac/aac_stream_descriptor.h"
#include "spl/audio/audio_test_util.h"
#include "spl/bit_test_util.h"
#include "spl/framework/parser_processor.h"

namespace {

using spl_test::BitWriter;

// AudioSpecificConfig: LC, the index, the channel configuration, GA flags 0.
void PutAsc(BitWriter& w, unsigned type = 2, unsigned index = 3, unsigned chcfg = 2)
{
    // These fields take 5 + 4 + 4 + 3 = 16 bits, the ascLen that Unit writes for version 1.
    // Changing the layout here means changing that number as well.
    w.Put(type, 5).Put(index, 4).Put(chcfg, 4).Put(0, 3);
}

// Builds one LOAS unit: a 3-byte sync and length header, then the mux element with its optional
// config, the slot lengths and the payload. The defaults give 45 bits of config and flags plus 88
// bits of subframe, so 17 body bytes and a 20-byte unit.
struct Unit {
    bool sameMux = false;
    unsigned version = 0;
    unsigned versionA = 0;
    unsigned subFrames = 0;  // numSubFrames
    unsigned fullness = 0xFF;
    unsigned chcfg = 2;
    std::vector<unsigned> slotBytes = {10};  // the coded MuxSlotLengthBytes
    // Not derived from slotBytes: a test that changes one has to set the other to match, unless
    // the mismatch is wanted.
    unsigned payload = 10;                   // payload bytes per subframe
    int lengthOverride = -1;

    std::vector<std::uint8_t> Bytes() const
    {
        BitWriter body;
        body.Put(sameMux ? 1 : 0, 1);
        if (!sameMux) {
            body.Put(version, 1);
            // The versionA bit exists only in version 1. With versionA set, the fields behind it
            // are still written in the usual layout, as the parser is expected to refuse the unit
            // at that bit.
            if (version) {
                body.Put(versionA, 1);
                // The 2-bit prefix is the number of value bytes minus one, so 0 announces a single
                // byte. The ascLen below has the same form.
                body.Put(0, 2).Put(0xFF, 8);  // taraBufferFullness
            }
            // Same time framing, then the subframe, program and layer counts, which are coded
            // minus one: zeros mean one program with one layer.
            body.Put(1, 1).Put(subFrames, 6).Put(0, 4).Put(0, 3);
            if (version) {
                body.Put(0, 2).Put(16, 8);  // ascLen: 16 bits
            }
            PutAsc(body, 2, 3, chcfg);
            body.Put(0, 3).Put(fullness, 8);  // frameLengthType 0
            body.Put(0, 1).Put(0, 1);         // no other data, no CRC
        }
        // The bound is inclusive because numSubFrames is coded minus one. Each subframe has its
        // own length bytes directly in front of its payload.
        for (unsigned s = 0; s <= subFrames; ++s) {
            for (unsigned b : slotBytes)
                body.Put(b, 8);
            for (unsigned i = 0; i < payload; ++i)
                body.Put(0x11, 8);
        }
        body.Align();
        const auto& b = body.bytes();
        BitWriter w;
        // The 13-bit length counts the bytes behind these 3 header bytes. An override changes only
        // the claim, not the bytes that follow.
        w.Put(0x2B7, 11).Put(lengthOverride >= 0 ? unsigned(lengthOverride) : unsigned(b.size()), 13);
        auto out = w.bytes();
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
};

// Starts from a header object without any earlier config, which the sameMux case below relies on.
SPL_AAC::LOASAudioSyncStreamHdr Parsed(const std::vector<std::uint8_t>& bytes)
{
    SPL_AAC::LOASAudioSyncStreamHdr h;
    h.Parse(bytes.data(), bytes.size());
    return h;
}

TEST(AacLoasHeader, UnitCases)
{
    const auto unit = Unit{}.Bytes();
    {
        const auto h = Parsed(unit);
        ASSERT_TRUE(h.IsValid());
        // frame_size includes the 3 header bytes: 3 + 17 = 20.
        EXPECT_EQ(h.frame_size, unit.size());
        EXPECT_EQ(h.config.config[0].sample_rate, 48000u);
        EXPECT_EQ(h.config.config[0].channels, 2);
        EXPECT_EQ(h.payloadLengthInfo.at(0).MuxSlotLengthBytes[0], 10);
    }
    // 15 bytes holding a complete 10-byte unit: a unit start needs 16.
    {
        Unit small;
        small.payload = 0;
        small.slotBytes = {0};
        auto bytes = small.Bytes();
        // Makes sure that the resize pads the unit and does not cut it.
        ASSERT_LT(bytes.size(), 15u);
        bytes.resize(15, 0);
        EXPECT_TRUE(Parsed(bytes).NeedsMoreData());
    }
    {
        Unit one;
        // One byte cannot hold the mux config. The bytes behind it are present, so the answer is
        // invalid and not a request for more data.
        one.lengthOverride = 1;
        EXPECT_TRUE(Parsed(one.Bytes()).IsInvalid());
    }
    {
        Unit same;
        same.sameMux = true;
        // With the default 10 payload bytes this unit would be 3 + 12 = 15 bytes long and fail the
        // 16-byte minimum instead. With 20 it has 25 bytes, and the missing earlier config is what
        // gets it refused.
        same.payload = 20;
        EXPECT_TRUE(Parsed(same.Bytes()).IsInvalid());
    }
    {
        Unit a;
        a.version = 1;
        a.versionA = 1;
        EXPECT_TRUE(Parsed(a.Bytes()).IsInvalid());
        a.versionA = 0;
        EXPECT_TRUE(Parsed(a.Bytes()).IsValid());
    }
    {
        Unit slots;
        // A byte of 255 means that another length byte follows, and the bytes add up: 255 + 255 +
        // 10 = 520.
        slots.slotBytes = {255, 255, 10};
        slots.payload = 520;
        const auto h = Parsed(slots.Bytes());
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(h.payloadLengthInfo.at(0).MuxSlotLengthBytes[0], 520);
    }
    // A later unit reusing the config of the header object's last unit.
    {
        // Both units go through the same object, since the config that the second one reuses lives
        // there.
        SPL_AAC::LOASAudioSyncStreamHdr h;
        ASSERT_TRUE(h.Parse(unit.data(), unit.size()));
        Unit same;
        same.sameMux = true;
        same.payload = 20;
        const auto next = same.Bytes();
        EXPECT_TRUE(h.Parse(next.data(), next.size()));
    }
}

TEST(AacLoasHeader, SlotLengthOfOnly255BytesEndsAtTheDataOrTheUnit)
{
    // Every slot byte 255 up to the end of the data: needs more data (the
    // reader's overrun ends the sum); inside a longer buffer, past the
    // unit's end: invalid.
    Unit endless;
    endless.slotBytes = std::vector<unsigned>(40, 255);
    endless.payload = 0;
    // The unit claims 3 + 100 bytes, so after the cut to 24 the data ends before the unit does.
    endless.lengthOverride = 100;
    auto bytes = endless.Bytes();
    bytes.resize(24);
    EXPECT_TRUE(Parsed(bytes).NeedsMoreData());
    // Now the unit ends at byte 23, while the run of 255 goes on to the end of the 44 bytes.
    // Reading on is possible but leaves the unit.
    endless.lengthOverride = 20;
    auto longer = endless.Bytes();
    longer.resize(44);
    EXPECT_TRUE(Parsed(longer).IsInvalid());
}

TEST(AacLoasHeader, SubframesStepOverEachPayload)
{
    Unit two;
    two.subFrames = 1;
    two.slotBytes = {3};
    two.payload = 3;
    const auto h = Parsed(two.Bytes());
    ASSERT_TRUE(h.IsValid());
    ASSERT_EQ(h.payloadLengthInfo.size(), 2u);
    // If the first payload were not stepped over, this length would come from a payload byte,
    // 0x11, and be 17.
    EXPECT_EQ(h.payloadLengthInfo.at(1).MuxSlotLengthBytes[0], 3);
    EXPECT_EQ(h.SamplesPerUnit(), 2048u);
}

TEST(AacLatmStreamMuxConfig, TwoProgramsOfTwoLayersNumberTheirStreams)
{
    BitWriter w;
    // The config starts at the version bit; the sameMux flag that Unit writes first belongs to the
    // element around it.
    w.Put(0, 1).Put(1, 1).Put(0, 6).Put(1, 4);  // version 0, same framing, 2 programs
    for (unsigned p = 0; p < 2; ++p) {
        w.Put(1, 3);  // two layers
        for (unsigned l = 0; l < 2; ++l) {
            // The very first layer has nothing to copy from, so it carries no useSameConfig bit
            // and must bring its own config.
            if (p || l)
                w.Put(1, 1);  // useSameConfig
            else
                PutAsc(w);
            w.Put(0, 3).Put(0xFF, 8);
        }
    }
    w.Put(0, 2).Align().Put(0, 16);
    SPL::BitstreamReader reader;
    reader.Init(w.bytes().data(), w.bytes().size());
    SPL_AAC::AACLATMStreamMuxConfig config;
    ASSERT_TRUE(config.Parse(reader));
    EXPECT_EQ(config.numStreams, 4);
    EXPECT_EQ(config.streamID[0][0], 0);
    EXPECT_EQ(config.streamID[0][1], 1);
    EXPECT_EQ(config.streamID[1][0], 2);
    EXPECT_EQ(config.streamID[1][1], 3);
    // Only stream 0 had a config written, so the rate of stream 3 shows that the copying reaches
    // across programs.
    EXPECT_EQ(config.config[3].sample_rate, 48000u);
}

TEST(AacLatmStreamMuxConfig, ScalableLayerZeroReadsNoCoreFrameOffset)
{
    // Object type 6 at layer 0 with separate time framing: no layer below
    // it, so no coreFrameOffset; the fields behind line up.
    BitWriter w;
    w.Put(0, 1).Put(0, 1).Put(0, 6).Put(0, 4).Put(0, 3);
    PutAsc(w, 6);
    w.Put(0, 3);     // layerNr of type 6 (read by the GASpecificConfig)
    w.Put(0, 3).Put(0x40, 8);
    w.Put(0, 1).Put(1, 1).Put(0x5A, 8);  // no other data; CRC present
    w.Put(0xFF, 16);
    SPL::BitstreamReader reader;
    reader.Init(w.bytes().data(), w.bytes().size());
    SPL_AAC::AACLATMStreamMuxConfig config;
    ASSERT_TRUE(config.Parse(reader));
    EXPECT_EQ(config.latmBufferFullness[0], 0x40);
    // 15 bits up to the layer count, 16 of config, 3 of layerNr, 11 of frame length type and
    // fullness, 10 of flags and CRC: 55. A coreFrameOffset would take 6 bits more behind the
    // fullness and shift the flags.
    EXPECT_EQ(reader.GetBitPosition(), 55u);
}

std::vector<std::uint8_t> Latm()
{
    return spl_test::ReadFile(std::string(QD_TEST_DATA_DIR) + "/aac/aac_lc_48k_stereo.latm");
}

// ffprobe -show_entries packet=pos,size
const std::vector<spl_test::ProbedFrame> kLatmPackets = {
    {0, 258},    {258, 305},  {563, 314},  {877, 292},  {1169, 326}, {1495, 341}, {1836, 328},
    {2164, 350}, {2514, 346}, {2860, 345}, {3205, 353}, {3558, 345}, {3903, 347}, {4250, 351},
    {4601, 337}, {4938, 358}, {5296, 363}, {5659, 301}, {5960, 354}, {6314, 364}, {6678, 329},
    {7007, 348}, {7355, 341}, {7696, 394}, {8090, 423}};

class LoasRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* event = dynamic_cast<SPL::BaseEventParser<SPL_AAC::LOASAudioSyncStreamHdr>*>(
            source->GetEvent());
        // A failed ASSERT leaves only this callback, not the test; the missing frame then shows up
        // in the count check.
        ASSERT_NE(event, nullptr);
        frames.push_back({event->GetPosition(), event->GetHeader()->frame_size});
    }
    std::vector<spl_test::ProbedFrame> frames;
};

TEST(AacLoasStream, FixtureUnitsInChunks)
{
    using LoasProcessor = SPL::ParserProcessor<SPL_AAC::LOASParser, SPL_AAC::LOASParserConsumer,
                                               SPL_AAC::LOASStream>;
    const auto stream = Latm();
    for (std::size_t chunk : spl_test::kChunkSizes) {
        // A new processor and recorder for each chunk size, so that no buffered bytes or recorded
        // frames carry over.
        LoasProcessor processor;
        LoasRecorder recorder;
        processor.GetStream().Subscribe(&recorder);
        spl_test::FeedInChunks(processor, stream, chunk);
        // The recorder is declared after the processor and destroyed before it, so its address is
        // taken back from the stream first.
        processor.GetStream().Unsubscribe(&recorder);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // fixture's count.
        ASSERT_EQ(recorder.frames.size(), kLatmPackets.size()) << chunk;
        for (std::size_t i = 0; i < kLatmPackets.size(); ++i) {
            EXPECT_EQ(recorder.frames[i].pos, kLatmPackets[i].pos) << i;
            EXPECT_EQ(recorder.frames[i].size, kLatmPackets[i].size) << i;
        }
    }
}

TEST(AacLoasDetection, FixtureAndExplicitSbr)
{
    const auto stream = Latm();
    SPL_AAC::AACStreamDescriptor d;
    ASSERT_TRUE(d.DetectLOAS(stream.data(), stream.size(), true));
    EXPECT_TRUE(d.IsLOAS());
    EXPECT_EQ(d.GetHeader().sample_rate, 48000);
    EXPECT_EQ(d.GetHeader().channels, 2);
    EXPECT_EQ(d.GetHeader().frame_duration, 213333u);
    EXPECT_EQ(d.GetHeader().mean_frame_size, 0);  // latmBufferFullness 0xFF
    // The size of the first unit, the one that carries the config.
    EXPECT_EQ(d.GetConfigLength(), 258u);
    EXPECT_FALSE(d.DetectADTS(stream.data(), stream.size(), true));

    // Explicit SBR signalling (AudioMuxVersion 1 with the ASC's length): the
    // output rate is the SBR rate, units last 1024 samples of the core.
    BitWriter body;
    body.Put(0, 1).Put(1, 1).Put(0, 1).Put(0, 2).Put(0xFF, 8);
    body.Put(1, 1).Put(0, 6).Put(0, 4).Put(0, 3);
    // The config's 16 bits plus the extension written two lines below: 11 of sync, 5 of object
    // type, 1 SBR flag and 4 of rate index, 37 in all.
    body.Put(0, 2).Put(16 + 11 + 5 + 1 + 4, 8);
    PutAsc(body, 2, 6, 1);
    // 0x2B7 here is the extension sync inside the config, not the start of a unit. Type 5 is SBR,
    // and index 3 gives 48 kHz over the core's index 6, 24 kHz.
    body.Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(3, 4);
    body.Put(0, 3).Put(0xFF, 8).Put(0, 1).Put(0, 1);
    body.Put(20, 8);
    for (int i = 0; i < 20; ++i)
        body.Put(0, 8);
    body.Align();
    BitWriter unit;
    unit.Put(0x2B7, 11).Put(body.bytes().size(), 13);
    auto one = unit.bytes();
    one.insert(one.end(), body.bytes().begin(), body.bytes().end());
    auto run = spl_test::Concat({one, one, one});
    // A unit has 3 + 32 = 35 bytes, so 95 of 105 remain: two whole units and the first 25 bytes of
    // a third, which detection must accept.
    run.resize(run.size() - 10);
    ASSERT_TRUE(d.DetectLOAS(run.data(), run.size(), true));
    EXPECT_EQ(d.GetHeader().sample_rate, 48000);
    // Taking the 48 kHz output rate here would halve the duration, 213333 instead of 426666.
    EXPECT_EQ(d.GetHeader().frame_duration, 10240000000ull / 24000);
}

}  // namespace
