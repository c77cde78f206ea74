// Program-stream packets become access units, one per PES packet, with
// their PTS and the length of the header in front of the payload; the PES
// probe and its start-code test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/consumers/event_consumer_pes.h"
#include "api/input/pes_stream_descriptor.h"
#include "consumer_feed_util.h"
#include "spl/ps/ps_parser.h"

using PsProcessor = SPL::ParserProcessor<SPL_PS::PSProgramStreamParser, SPL_PS::PSProgramStreamParserConsumer,
                                         SPL_PS::PSPESStream>;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes kPack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x14, 0x01, 0x2C, 0xCF, 0xD7, 0xF8};

Bytes Pes(uint8_t id, uint8_t flags7, const Bytes& header_data, size_t payload)
{
    Bytes b = {0x00, 0x00, 0x01, id};
    const size_t length = 3 + header_data.size() + payload;
    b.push_back(static_cast<uint8_t>(length >> 8));
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(0x80);
    b.push_back(flags7);
    b.push_back(static_cast<uint8_t>(header_data.size()));
    b.insert(b.end(), header_data.begin(), header_data.end());
    b.insert(b.end(), payload, 0x5A);
    return b;
}

Bytes Padding(size_t bytes)
{
    Bytes b = {0x00, 0x00, 0x01, 0xBE, static_cast<uint8_t>(bytes >> 8), static_cast<uint8_t>(bytes)};
    b.insert(b.end(), bytes, 0xFF);
    return b;
}

}  // namespace

// A pack, a video packet with PTS 90,000 (one second), a padding packet and
// an audio packet without PTS: three units from one packet start to the
// next, the first with the pack in front of its packet.
TEST(EventConsumerPES, OneUnitPerPacket)
{
    const Bytes video = Pes(0xE0, 0x80, {0x21, 0x00, 0x05, 0xBF, 0x21}, 100);
    const Bytes padding = Padding(50);
    const Bytes audio = Pes(0xC0, 0x00, {}, 30);
    const Bytes stream = spl_test::Concat({kPack, video, padding, audio});
    const int64_t p2 = static_cast<int64_t>(kPack.size() + video.size());
    const int64_t p3 = p2 + static_cast<int64_t>(padding.size());
    const std::vector<ExpectedUnit> expected = {
        {0, p2, 4, 27000000, 27000000},
        {static_cast<uint64_t>(p2), p3 - p2, 4, -1, -1},
        {static_cast<uint64_t>(p3), static_cast<int64_t>(stream.size()) - p3, 4, -1, -1},
    };
    for (size_t chunk : {size_t{1}, size_t{64}, size_t{4096}}) {
        SCOPED_TRACE(chunk);
        const std::vector<au_struct> units = ParseIntoUnits<PsProcessor, CEventConsumerPES>(stream, chunk);
        ExpectUnits(units, expected);
        if (units.size() == 3) {
            EXPECT_EQ(units[0].payload_offset, kPack.size() + 14);
            EXPECT_EQ(units[1].payload_offset, 6u);
            EXPECT_EQ(units[2].payload_offset, 9u);
        }
    }
}

// The VOB fixture: a unit for each of its 52 PES packets; together they
// cover the file from its first byte to its last.
TEST(EventConsumerPES, VobUnitsCoverTheFile)
{
    const Bytes vob = spl_test::ReadFixture("ps/vob_mpeg2_mp2_ac3.vob");
    std::vector<au_struct> first;
    for (size_t chunk : {size_t{1}, size_t{2048}, size_t{65536}}) {
        SCOPED_TRACE(chunk);
        const std::vector<au_struct> units = ParseIntoUnits<PsProcessor, CEventConsumerPES>(vob, chunk);
        ASSERT_EQ(units.size(), 52u);
        uint64_t at = 0;
        for (const au_struct& u : units) {
            EXPECT_EQ(u.position, at);
            at += static_cast<uint64_t>(u.size);
            EXPECT_TRUE(u.pts < 0 || u.pts == u.dts);
        }
        EXPECT_EQ(at, vob.size());
        // The first packet, video at byte 35, carries the PTS ffprobe gives
        // the first video packet.
        EXPECT_EQ(units[0].pts, 48600 * 300);
        EXPECT_EQ(units[0].payload_offset, 35u + 9 + vob[35 + 8]);
        if (first.empty())
            first = units;
        else
            ExpectSameUnits(units, first);
    }
}

TEST(PESParser, StartCodeTest)
{
    const PESParser parser;
    const uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA};
    const uint8_t system[] = {0x00, 0x00, 0x01, 0xBB};
    const uint8_t map[] = {0x00, 0x00, 0x01, 0xBC};
    const uint8_t video[] = {0x00, 0x00, 0x01, 0xE0};
    const uint8_t top[] = {0x00, 0x00, 0x01, 0xFF};
    const uint8_t sequence[] = {0x00, 0x00, 0x01, 0xB3};
    EXPECT_FALSE(parser.IsStartCode(pack));
    EXPECT_FALSE(parser.IsStartCode(system));
    EXPECT_FALSE(parser.IsStartCode(sequence));
    EXPECT_TRUE(parser.IsStartCode(map));
    EXPECT_TRUE(parser.IsStartCode(video));
    EXPECT_TRUE(parser.IsStartCode(top));
}

TEST(PESStreamDescriptor, ProbeTakesTheFirstStrictPacket)
{
    const Bytes vob = spl_test::ReadFixture("ps/vob_mpeg2_mp2_ac3.vob");
    PESStreamDescriptor probe;
    ASSERT_TRUE(probe.Detect(vob.data(), vob.size()));
    EXPECT_TRUE(probe.IsDetected());
    EXPECT_EQ(probe.GetPacket().stream_id, 0xE0);
    EXPECT_EQ(probe.GetPacket().GetPTS(), 48600u);

    // An MPEG-1 video packet is not one; the private stream 1 packet after
    // it is, with its sub-stream id.
    Bytes mpeg1 = Pes(0xE0, 0x00, {}, 10);
    mpeg1[6] = 0x0F;
    const Bytes bytes = spl_test::Concat({kPack, mpeg1, Pes(0xBD, 0x00, {}, 10)});
    ASSERT_TRUE(probe.Detect(bytes.data(), bytes.size()));
    EXPECT_EQ(probe.GetPacket().stream_id, 0xBD);
    EXPECT_EQ(probe.GetPacket().sub_stream_id, 0x5A);

    const Bytes m2v = spl_test::ReadFixture("mpeg2/m2v_576i25_422_intra.m2v");
    EXPECT_FALSE(probe.Detect(m2v.data(), m2v.size()));
    EXPECT_FALSE(probe.IsDetected());
}
