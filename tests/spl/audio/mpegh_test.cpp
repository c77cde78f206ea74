// MPEG-H audio stream packets and configurations, hand-built from the MHAS
// syntax of ISO/IEC 23008-3.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "spl/audio/mpegh_builders.h"
#include "spl/mpegh/mpegh_parser.h"
#include "spl/stream_feed_util.h"

namespace {

using namespace spl_test;
using SPL_MPEGH::MPEGHHdr3daConfig;

// Wraps the spec in a complete type 1, label 1 packet and parses that, so header handling runs in
// these tests too. The result of Parse() is dropped on purpose of the callers' checks: they ask
// the returned object through IsValid() or IsInvalid(). The packet bytes are freed on return, so
// later checks can rest only on what the object stored.
MPEGHHdr3daConfig ParseConfig(const ConfigSpec& s)
{
    MPEGHHdr3daConfig c;
    const std::vector<std::uint8_t> p = MhasConfig(s);
    c.Parse(p.data(), p.size());
    return c;
}

// The two header bytes are written by hand instead of through MhasPacket(), so the split is
// checked independently of the builder: 0x280A is 001 01 00000001010 in binary, giving type 1,
// label 1 and length 10.
TEST(MhasPacket, HeaderFieldsAndSizes)
{
    // 28 0A: type 1, label 1, length 10.
    std::vector<std::uint8_t> cfg = MakeConfigPayload({});
    // The default configuration takes 67 bits, padded to 9 bytes, so the resize below adds one
    // byte. A larger payload would be cut by the resize instead of extended.
    ASSERT_LE(cfg.size(), 10u);
    cfg.resize(10, 0);  // trailing bytes inside the packet
    std::vector<std::uint8_t> bytes = {0x28, 0x0A};
    bytes.insert(bytes.end(), cfg.begin(), cfg.end());
    MPEGHHdr3daConfig c;
    ASSERT_TRUE(c.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(c.MHASPacketType, 1u);
    EXPECT_EQ(c.MHASPacketLabel, 1u);
    EXPECT_EQ(c.MHASPacketLength, 10u);
    // total_size counts the header as well: 2 header bytes plus 10 payload bytes.
    EXPECT_EQ(c.total_size, 12u);

    // A broken configuration inside: the skip event with the packet's length.
    bytes[2] = 0;  // profile-level 0
    // Index 2 is the first payload byte, as the header takes two. The header stays intact, so the
    // consumer still knows the packet's extent and can report all 12 bytes to skip.
    SPL_MPEGH::MPEGHParserConsumer consumer;
    SPL::BaseEvent* e = consumer.Consume(0, bytes.data(), bytes.size());
    auto* skip = dynamic_cast<SPL::SkipInvalidPacketEvent*>(e);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->GetPacketLength(), 12);
}

// C0 01 reads as 110 00 00000000001: type 6, label 0, length 1. The single payload byte must be
// A5; A4 leaves the header correct but makes the packet invalid and skippable.
TEST(MhasPacket, SyncAndCutPackets)
{
    SPL_MPEGH::MPEGHSync sync;
    const std::uint8_t good[] = {0xC0, 0x01, 0xA5}, bad[] = {0xC0, 0x01, 0xA4};
    ASSERT_TRUE(sync.Parse(good, 3));
    EXPECT_EQ(sync.MHASPacketType, 6u);
    EXPECT_EQ(sync.MHASPacketLabel, 0u);
    EXPECT_EQ(sync.MHASPacketLength, 1u);
    EXPECT_EQ(sync.total_size, 3u);
    EXPECT_FALSE(sync.Parse(bad, 3));
    EXPECT_TRUE(sync.IsInvalid());
    EXPECT_TRUE(sync.ShouldSkip());

    // Length beyond the data, and a header cut in its length field.
    SPL_MPEGH::MPEGHParserConsumer consumer;
    const std::vector<std::uint8_t> frame = MhasFrame(true);
    // One byte ends after 3 of the 11 length bits, two bytes give a full header without payload,
    // and 21 of 22 bytes lack just the last payload byte. In these cases the consumer must ask for
    // more data and not report a broken packet.
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, frame.size() - 1}) {
        SCOPED_TRACE(n);
        EXPECT_NE(dynamic_cast<SPL::NeedMoreDataEvent*>(consumer.Consume(0, frame.data(), n)), nullptr);
    }
}

// The consumer remembers the last configuration, and a frame's random_access depends on it: the
// frame must be independent and the configuration must start with a pre-roll element. The
// configuration therefore has to be consumed before the frames.
TEST(MhasPacket, RandomAccessFrame)
{
    SPL_MPEGH::MPEGHParserConsumer consumer;
    const std::vector<std::uint8_t> cfg = MhasConfig();
    ASSERT_NE(consumer.Consume(0, cfg.data(), cfg.size()), nullptr);
    for (bool independent : {true, false}) {
        const std::vector<std::uint8_t> f = MhasFrame(independent);
        auto* e = dynamic_cast<SPL::BaseEventParser<SPL_MPEGH::MPEGHAudioStreamPacket>*>(
            consumer.Consume(0, f.data(), f.size()));
        ASSERT_NE(e, nullptr);
        auto* frame = dynamic_cast<SPL_MPEGH::MPEGH3daFrame*>(e->GetHeader());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->usacIndependencyFlag, independent ? 1 : 0);
        EXPECT_EQ(frame->random_access, independent ? 1 : 0);
    }
    // Without a pre-roll element first, no frame is a random-access point.
    ConfigSpec plain;
    plain.prerollFirst = false;
    const std::vector<std::uint8_t> cfg2 = MhasConfig(plain);
    ASSERT_NE(consumer.Consume(0, cfg2.data(), cfg2.size()), nullptr);
    // These are the same bytes as the independent frame in the loop above, which was a
    // random-access point. Just the stored configuration differs, so the 0 expected below comes
    // from the second configuration having replaced the first.
    const std::vector<std::uint8_t> f = MhasFrame(true);
    auto* e = dynamic_cast<SPL::BaseEventParser<SPL_MPEGH::MPEGHAudioStreamPacket>*>(
        consumer.Consume(0, f.data(), f.size()));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<SPL_MPEGH::MPEGH3daFrame*>(e->GetHeader())->random_access, 0);
}

// Walks the edges of the accepted ranges: profile 1 and 20 pass while 0 and 21 fail, frequency
// index 27 passes while 13 and 28 fail, frame length index 4 passes while 5 fails. The frequency
// and frame length of an invalid row are placeholders and are not compared.
TEST(MpeghConfig, RangesOfTheCoreFields)
{
    struct Row {
        unsigned profile, sfIndex, explicitFrequency, frameLengthIndex;
        bool valid;
        std::uint32_t frequency;
        std::uint16_t frameLength;
    } rows[] = {
        {0, 3, 0, 1, false, 0, 0},           {21, 3, 0, 1, false, 0, 0},
        {1, 3, 0, 1, true, 48000, 1024},     {20, 3, 0, 1, true, 48000, 1024},
        {11, 31, 48000, 1, true, 48000, 1024}, {11, 13, 0, 1, false, 0, 0},
        {11, 27, 0, 1, true, 9600, 1024},    {11, 28, 0, 1, false, 0, 0},
        {11, 3, 0, 5, false, 0, 0},          {11, 3, 0, 4, true, 48000, 4096},
        {11, 31, 0, 1, false, 0, 0},  // an explicit frequency of 0 gives no frame duration
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.profile << " " << r.sfIndex << " " << r.frameLengthIndex);
        ConfigSpec s;
        s.profile = r.profile;
        s.sfIndex = r.sfIndex;
        s.explicitFrequency = r.explicitFrequency;
        // Indexes 2 to 4 also change what the builder writes after the core config: 15 bits of
        // SbrConfig go in and the lpdStereoIndex bit drops out. The row with index 4 thus checks
        // that the parser follows the same branch.
        s.frameLengthIndex = r.frameLengthIndex;
        const MPEGHHdr3daConfig c = ParseConfig(s);
        EXPECT_EQ(c.IsValid(), r.valid);
        if (r.valid) {
            EXPECT_EQ(c.sampling_frequency, r.frequency);
            EXPECT_EQ(c.output_frame_length, r.frameLength);
        }
    }
}

// Pairs a layout index with its speaker count; 0 marks an index that must make the configuration
// invalid, as with index 8.
TEST(MpeghConfig, CicpLayouts)
{
    for (auto [idx, speakers] : {std::pair{7u, 8u}, {13u, 24u}, {8u, 0u}}) {
        SCOPED_TRACE(idx);
        ConfigSpec s;
        // The init-capture is needed because a structured binding cannot be captured by name
        // before C++20.
        s.layout = [idx = idx](BitWriter& w) { w.Put(0, 2).Put(idx, 6); };
        const MPEGHHdr3daConfig c = ParseConfig(s);
        EXPECT_EQ(c.IsValid(), speakers != 0);
        if (speakers != 0) {
            EXPECT_EQ(c.referenceLayout.numSpeakers, speakers);
            // The builder writes a 0 bit for the group, meaning the same layout as the reference,
            // so the group must end up with the reference layout's index although none was coded
            // for it.
            EXPECT_EQ(c.signal_groups.at(0).layout.CICPspeakerLayoutIdx, idx);
        }
    }
}

// One angle speaker at azimuth index 6 (30 degrees in 5-degree steps) with
// alsoAddSymmetricPair; the elevation class 3 variant carries an angle index.
void FlexibleLayout(BitWriter& w, unsigned elevationAngle)
{
    w.Put(2, 2);
    // The field holds the speaker count minus one. The mirrored partner is included in the count
    // even though just one speaker description follows.
    PutEscaped(w, 1, 5, 8, 16);  // two speakers
    w.Put(0, 1);                 // angularPrecision
    w.Put(0, 1);                 // isCICPspeakerIdx
    // An angle of 0 selects elevation class 0, which has no angle field, so this helper cannot
    // produce class 3 with angle index 0. Other values must fit in 5 bits, since Put() drops
    // higher bits.
    if (elevationAngle == 0) {
        w.Put(0, 2);
    } else {
        w.Put(3, 2).Put(elevationAngle, 5).Put(0, 1);
    }
    w.Put(6, 6).Put(0, 1);  // AzimuthAngleIdx, AzimuthDirection
    w.Put(0, 1);            // isLFE
    w.Put(1, 1);            // alsoAddSymmetricPair
}

// One coded description must become two entries with the same azimuth index and opposite
// directions, the coded one first.
TEST(MpeghConfig, FlexibleLayoutMirroredPair)
{
    ConfigSpec s;
    s.layout = [](BitWriter& w) { FlexibleLayout(w, 0); };
    const MPEGHHdr3daConfig c = ParseConfig(s);
    ASSERT_TRUE(c.IsValid());
    const auto& sp = c.referenceLayout.speakers;
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_EQ(sp[0].AzimuthAngleIdx, 6u);
    EXPECT_EQ(sp[1].AzimuthAngleIdx, 6u);
    EXPECT_EQ(sp[0].AzimuthDirection, 0u);
    EXPECT_EQ(sp[1].AzimuthDirection, 1u);
    EXPECT_EQ(sp[0].median_plane, 0);
}

TEST(MpeghConfig, Equality)
{
    const MPEGHHdr3daConfig a = ParseConfig({}), b = ParseConfig({});
    ASSERT_TRUE(a.IsValid());
    EXPECT_TRUE(a.IsEqual(b));
    ConfigSpec other_index;
    // explicitFrequency keeps its default of 48000, so both configurations yield the same rate.
    // They still compare unequal, which means equality covers how the rate was coded.
    other_index.sfIndex = 31;  // the same 48000 Hz, given explicitly
    EXPECT_FALSE(a.IsEqual(ParseConfig(other_index)));

    ConfigSpec e1, e2;
    e1.layout = [](BitWriter& w) { FlexibleLayout(w, 4); };
    e2.layout = [](BitWriter& w) { FlexibleLayout(w, 5); };
    // The two layouts differ just in the elevation angle index, 4 against 5, so the comparison has
    // to reach into the individual speakers.
    const MPEGHHdr3daConfig f1 = ParseConfig(e1), f2 = ParseConfig(e2);
    ASSERT_TRUE(f1.IsValid());
    ASSERT_TRUE(f2.IsValid());
    EXPECT_TRUE(f1.IsEqual(ParseConfig(e1)));
    EXPECT_FALSE(f1.IsEqual(f2));

    // A copy is the same configuration.
    MPEGHHdr3daConfig copy;
    // Assigning to an existing object exercises the assignment operator; an initialization would
    // call the copy constructor instead.
    copy = f1;
    EXPECT_TRUE(copy.IsEqual(f1));
    EXPECT_EQ(copy.referenceLayout.speakers.size(), 2u);
}

TEST(MpeghConfig, ExtensionWithCompatibleSets)
{
    ConfigSpec s;
    s.extension = [](BitWriter& w) {
        // The count is stored minus one, so 1 announces two extensions. Each then gives its type
        // and its length in bytes before its data.
        PutEscaped(w, 1, 2, 4, 8);  // two extensions
        PutEscaped(w, 7, 4, 8, 16);
        PutEscaped(w, 4, 4, 8, 16);
        // The coded 2 stands for three sets. With the 4 bits after it and three 8-bit values this
        // makes 32 bits, matching the length of 4 written above; change both together.
        w.Put(2, 4).Put(0, 4).Put(0x0B, 8).Put(0x0C, 8).Put(0x0D, 8);
        PutEscaped(w, 2, 4, 8, 16);  // another type, 2 bytes passed over
        PutEscaped(w, 2, 4, 8, 16);
        w.Put(0xFFFF, 16);
    };
    const MPEGHHdr3daConfig c = ParseConfig(s);
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ(c.config_extension.numConfigExtensions, 2);
    EXPECT_EQ(c.config_extension.compatible_sets, (std::vector<std::uint8_t>{0x0B, 0x0C, 0x0D}));
}

// Signals are totalled per kind as well as overall: 6 channels, 4 objects and 4 HOA transport
// channels give 14.
TEST(MpeghConfig, SignalCountsAndShiftWidth)
{
    ConfigSpec mixed;
    mixed.groups = {{0, 6}, {1, 4}, {3, 4}};
    const MPEGHHdr3daConfig c = ParseConfig(mixed);
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ(c.numAudioChannels, 6);
    EXPECT_EQ(c.numAudioObjects, 4);
    EXPECT_EQ(c.numHOATransportChannels, 4);
    EXPECT_EQ(c.GetSignalCount(), 14u);

    // Two groups of 200 channels: a count past 255 is broken, not wrapped.
    ConfigSpec wrap;
    // In eight bits the sum of 400 would wrap to 144 and look plausible. Each count is itself
    // codable: 199 is written as the 5-bit escape 31 followed by 168 in 8 bits.
    wrap.groups = {{0, 200}, {0, 200}};
    EXPECT_FALSE(ParseConfig(wrap).IsValid());
    EXPECT_TRUE(ParseConfig(wrap).IsInvalid());

    // Shift channels need at least two signals to address.
    ConfigSpec one;
    one.groups = {{1, 1}};
    one.qceIndex = 1;
    EXPECT_TRUE(ParseConfig(one).IsInvalid());
    // With two signals a channel number takes one bit, which is the width the builder writes for
    // shiftChannel0. qceIndex stays 1, so the signal count alone turns the result from invalid to
    // valid.
    one.groups = {{1, 2}};
    EXPECT_TRUE(ParseConfig(one).IsValid());
}

// Feeds one stream in pieces of 1 byte, 7 bytes and all at once. The events must be identical each
// time, so packets split across calls are neither lost, repeated nor reported at a shifted
// position.
TEST(MhasStream, ProcessorPassesOverEachPacket)
{
    const std::vector<std::uint8_t> data = Concat({MhasSync(), MhasConfig(), MhasFrame(true), MhasFrame(false)});
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, data.size()}) {
        SCOPED_TRACE(chunk);
        SPL::ParserProcessor<SPL_MPEGH::MPEGHParser, SPL_MPEGH::MPEGHParserConsumer, SPL_MPEGH::MPEGHStream> p;
        struct Recorder : SPL::BaseNotify {
            std::vector<std::uint64_t> positions;
            std::vector<std::uint32_t> types;
            void Notify(SPL::StreamStateHelper* source) override
            {
                auto* e = dynamic_cast<SPL::BaseEventParser<SPL_MPEGH::MPEGHAudioStreamPacket>*>(source->GetEvent());
                // A fatal assertion returns from Notify() alone; the feeding loop carries on, and
                // the comparisons below then see the missing entry.
                ASSERT_NE(e, nullptr);
                positions.push_back(e->GetPosition());
                types.push_back(e->GetHeader()->MHASPacketType);
            }
        } rec;
        p.GetStream().Subscribe(&rec);
        EXPECT_EQ(FeedInChunks(p, data, chunk, true), data.size());
        // Positions count from the start of the stream, not of a chunk: sync 3 bytes,
        // configuration 11, frame 22, hence 0, 3, 14 and 36.
        const std::uint64_t c0 = 3, c1 = c0 + MhasConfig().size(), c2 = c1 + MhasFrame(true).size();
        EXPECT_EQ(rec.positions, (std::vector<std::uint64_t>{0, c0, c1, c2}));
        EXPECT_EQ(rec.types, (std::vector<std::uint32_t>{6, 1, 2, 2}));
        // rec is declared after p and so destroyed before it; unsubscribing first keeps the stream
        // from holding a dangling pointer.
        p.GetStream().Unsubscribe(&rec);
    }
}

}  // namespace

namespace {

// Even rounds overwrite up to six bytes, leaving most packets recognizable so that damage gets
// deep into the parsers; odd rounds replace everything with noise. The decoded events are not
// compared, as damage can change them freely; the check is that no more bytes are reported than
// were fed.
TEST(MhasStream, DamagedAndRandomBytesStayInBounds)
{
    using Processor = SPL::ParserProcessor<SPL_MPEGH::MPEGHParser, SPL_MPEGH::MPEGHParserConsumer, SPL_MPEGH::MPEGHStream>;
    ConfigSpec flexible;
    flexible.layout = [](BitWriter& w) { FlexibleLayout(w, 4); };
    const std::vector<std::uint8_t> clean =
        Concat({MhasSync(), MhasConfig(flexible), MhasFrame(true), MhasSync(), MhasConfig(), MhasFrame(false)});
    // A fixed seed makes mt19937 give the same sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> data = clean;
        if (round % 2 == 0) {
            for (int i = 0; i < 6; ++i)
                data[rng() % data.size()] = static_cast<std::uint8_t>(rng());
        } else {
            for (auto& b : data)
                b = static_cast<std::uint8_t>(rng());
        }
        for (std::size_t chunk : {std::size_t{7}, data.size()}) {
            // A fresh processor for each feed keeps state left by one damaged stream from
            // affecting the next.
            Processor p;
            EXPECT_LE(FeedInChunks(p, data, chunk, true), data.size());
        }
    }
}

}  // namespace
