// PES packet headers and the program-stream triple: packet spans, the
// payload followed across chunks, and the VOB fixture's elementary streams
// taken out of it in chunks of several sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "ps_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/ps/ps_parser.h"

using namespace ps_test;
using spl_test::Outcome;

namespace {

using Processor = SPL::ParserProcessor<SPL_PS::PSProgramStreamParser, SPL_PS::PSProgramStreamParserConsumer,
                                       SPL_PS::PSPESStream>;

Outcome PesOutcome(SPL_PS::PSPesPacket& p, const Bytes& b, std::size_t n, bool strict = true)
{
    const bool ok = p.Parse(b.data(), n, strict);
    EXPECT_EQ(ok, p.IsValid());
    if (ok)
        return Outcome::Valid;
    if (p.NeedsMoreData())
        return Outcome::NeedMoreData;
    EXPECT_TRUE(p.IsInvalid());
    EXPECT_TRUE(p.ShouldSkip());
    return Outcome::Invalid;
}

// A PES packet: stream id, PES_packet_length, flag bytes, header data and
// payload.
Bytes Pes(std::uint8_t id, std::uint32_t length, std::uint8_t flags7, const Bytes& header_data,
          const Bytes& payload)
{
    Bytes b = {0x00, 0x00, 0x01, id};
    spl_test::PutU16(b, length);
    b.push_back(0x80);
    b.push_back(flags7);
    b.push_back(static_cast<std::uint8_t>(header_data.size()));
    b.insert(b.end(), header_data.begin(), header_data.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

const Bytes kPack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x14, 0x01, 0x2C, 0xCF, 0xD7, 0xF8};

// What the stream tells: per packet its stream id (the sub-stream id for
// private stream 1), position and PTS; the payload bytes per id, each
// packet's first `strip` bytes of private stream 1 left out; every payload
// event.
struct Recorder : SPL::BaseNotify {
    struct Packet {
        std::uint8_t id;
        std::uint64_t position;
        bool has_pts;
        std::uint64_t pts;
    };
    std::vector<Packet> packets;
    std::map<std::uint8_t, Bytes> payloads;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> payload_events;  // position, size
    std::size_t strip = 0;
    std::size_t stripped = 0;

    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* stream = static_cast<SPL_PS::PSPESStream*>(source);
        SPL::BaseEvent* event = source->GetEvent();
        if (stream->GetState() == SPL_PS::PES_STATE_PACKET) {
            auto* parsed = dynamic_cast<SPL::BaseEventParser<SPL_PS::PSPesPacket>*>(event);
            ASSERT_NE(parsed, nullptr);
            const SPL_PS::PSPesPacket& h = *parsed->GetHeader();
            const std::uint8_t id = h.stream_id == SPL_PS::kPrivateStream1Id ? h.sub_stream_id : h.stream_id;
            packets.push_back({id, event->GetPosition(), h.HasValidTimestamps(), h.GetPTS()});
            stripped = h.stream_id == SPL_PS::kPrivateStream1Id ? 0 : strip;
            return;
        }
        ASSERT_EQ(stream->GetState(), SPL_PS::PES_STATE_PAYLOAD);
        ASSERT_FALSE(packets.empty());
        payload_events.emplace_back(event->GetPosition(), event->GetSize());
        Bytes& out = payloads[packets.back().id];
        for (std::uint64_t i = 0; i < event->GetSize(); ++i) {
            if (stripped < strip) {
                ++stripped;
                continue;
            }
            out.push_back(event->GetData()[i]);
        }
    }
};

}  // namespace

TEST(PSPesPacket, HeaderOutcomes)
{
    SPL_PS::PSPesPacket p;
    const Bytes system = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x0C, 0x80, 0x00, 0x00, 0x00};
    EXPECT_EQ(PesOutcome(p, system, system.size()), Outcome::Invalid);

    // Private stream 1, header data length 5, 20 bytes: the sub-stream id
    // is the first payload byte, byte 14.
    Bytes bd = Pes(0xBD, 14, 0x00, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x80, 1, 2, 3, 4, 5});
    ASSERT_EQ(bd.size(), 20u);
    EXPECT_EQ(PesOutcome(p, bd, bd.size()), Outcome::Valid);
    EXPECT_EQ(p.sub_stream_id, 0x80);
    EXPECT_EQ(p.GetHeaderLength(), 14u);
    EXPECT_EQ(p.GetPacketSize(), 20u);
    // Its header alone is not enough: the sub-stream id is still to come.
    EXPECT_EQ(PesOutcome(p, bd, 14), Outcome::NeedMoreData);

    // PTS_DTS_flags '11' need 19 bytes.
    const Bytes both = Pes(0xE0, 0, 0xC0, {0x31, 0, 1, 0, 1, 0x11, 0, 1, 0, 1}, {});
    EXPECT_EQ(PesOutcome(p, both, 15), Outcome::NeedMoreData);
    EXPECT_EQ(PesOutcome(p, both, 19), Outcome::Valid);
    EXPECT_TRUE(p.HasValidTimestamps());
    EXPECT_EQ(p.GetPacketSize(), 0u);

    // MPEG-1 syntax (no '10' in byte 6) passes only without strict.
    Bytes mpeg1 = Pes(0xE0, 100, 0x00, {}, {});
    mpeg1[6] = 0x0F;
    EXPECT_EQ(PesOutcome(p, mpeg1, mpeg1.size(), true), Outcome::Invalid);
    EXPECT_EQ(PesOutcome(p, mpeg1, mpeg1.size(), false), Outcome::Valid);

    // Padding and private stream 2 carry no header extension.
    Bytes padding = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(PesOutcome(p, padding, padding.size()), Outcome::Valid);
    EXPECT_EQ(p.GetHeaderLength(), 6u);
    padding[3] = 0xBF;
    padding[6] = 0x01;
    EXPECT_EQ(PesOutcome(p, padding, padding.size()), Outcome::Valid);
    EXPECT_EQ(p.sub_stream_id, 0x01);
    EXPECT_EQ(p.GetHeaderLength(), 6u);
    EXPECT_EQ(PesOutcome(p, padding, 8), Outcome::NeedMoreData);
}

TEST(PSPesPacket, PresentationTime)
{
    struct Case {
        Bytes pts;  // bytes 9 to 13
        std::uint64_t value;
        bool valid;
    };
    const Case cases[] = {
        {{0x21, 0x00, 0x01, 0x00, 0x01}, 0, true},
        {{0x2F, 0xFF, 0xFF, 0xFF, 0xFF}, 0x1FFFFFFFFull, true},
        {{0x21, 0x00, 0x05, 0xBF, 0x21}, 90000, true},
        {{0x21, 0x00, 0x00, 0x00, 0x01}, 0, false},  // a marker bit clear
        {{0x31, 0x00, 0x01, 0x00, 0x01}, 0, false},  // '0011' with flags '10'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pts));
        const Bytes b = Pes(0xE0, 8, 0x80, c.pts, {});
        SPL_PS::PSPesPacket p;
        ASSERT_TRUE(p.Parse(b.data(), b.size(), true));
        EXPECT_EQ(p.GetPTS(), c.value);
        EXPECT_EQ(p.HasValidTimestamps(), c.valid);
    }
    const Bytes none = Pes(0xE0, 3, 0x00, {}, {});
    SPL_PS::PSPesPacket p;
    ASSERT_TRUE(p.Parse(none.data(), none.size(), true));
    EXPECT_FALSE(p.HasValidTimestamps());
}

// A video packet of unbounded length ends where the next pack header
// begins, in one chunk and in chunks of a few bytes that cut that pack
// header's start code.
TEST(PSPESStream, UnboundedPacketEndsAtNextPack)
{
    Bytes payload(300);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(0x10 + i % 200);
    payload[100] = 0;  // zeros that begin no start code
    payload[101] = 0;
    const Bytes next = Pes(0xC0, 3 + 4, 0x00, {}, {9, 9, 9, 9});
    const Bytes stream = spl_test::Concat({kPack, Pes(0xE0, 0, 0x00, {}, payload), kPack, next});
    const std::uint64_t packet_at = kPack.size();
    const std::uint64_t second_pack = packet_at + 9 + payload.size();
    for (std::size_t chunk : {stream.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(chunk);
        Processor processor;
        Recorder r;
        processor.GetStream().Subscribe(&r);
        spl_test::FeedInChunks(processor, stream, chunk);
        ASSERT_EQ(r.packets.size(), 2u);
        EXPECT_EQ(r.packets[0].position, packet_at);
        EXPECT_EQ(r.packets[1].position, second_pack + kPack.size());
        EXPECT_EQ(r.payloads[0xE0], payload);
        EXPECT_EQ(r.payloads[0xC0], (Bytes{9, 9, 9, 9}));
        if (chunk == stream.size()) {
            ASSERT_EQ(r.payload_events.size(), 2u);
            EXPECT_EQ(r.payload_events[0], std::make_pair(packet_at + 9, std::uint64_t{payload.size()}));
        }
    }
}

// A packet of 5000 bytes (PES_packet_length 4994) in chunks of 2048.
TEST(PSPESStream, PayloadFollowedAcrossChunks)
{
    const Bytes header_data = {0x21, 0x00, 0x01, 0x00, 0x01};
    const std::size_t h = 9 + header_data.size();
    Bytes payload(5000 - h);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i % 251);
    const Bytes stream = Pes(0xE0, 4994, 0x80, header_data, payload);
    ASSERT_EQ(stream.size(), 5000u);

    Processor processor;
    Recorder r;
    processor.GetStream().Subscribe(&r);
    SPL_PS::PSPESStream& s = processor.GetStream();
    std::vector<std::uint64_t> remaining;
    for (std::size_t at = 0; at < stream.size(); at += 2048) {
        const std::size_t n = std::min<std::size_t>(2048, stream.size() - at);
        processor.Process(at, stream.data() + at, n, 0);
        EXPECT_EQ(processor.GetConsumedBytes(), n);
        remaining.push_back(s.GetRemaining());
    }
    EXPECT_EQ(remaining, (std::vector<std::uint64_t>{2952, 904, 0}));
    ASSERT_EQ(r.payload_events.size(), 3u);
    EXPECT_EQ(r.payload_events[0], std::make_pair(std::uint64_t{h}, std::uint64_t{2048 - h}));
    EXPECT_EQ(r.payload_events[1], std::make_pair(std::uint64_t{2048}, std::uint64_t{2048}));
    EXPECT_EQ(r.payload_events[2], std::make_pair(std::uint64_t{4096}, std::uint64_t{904}));
    EXPECT_EQ(r.payloads[0xE0], payload);
    EXPECT_EQ(s.GetEndPosition(), 5000u);

    // The tap has ended: a following packet is cut at its start code.
    const Bytes more = spl_test::Concat({kPack, Pes(0xC0, 4, 0x00, {}, {7})});
    processor.Process(5000, more.data(), more.size(), 0);
    ASSERT_EQ(r.packets.size(), 2u);
    EXPECT_EQ(r.packets[1].position, 5000 + kPack.size());
}

// Bytes handed again in front of the end position are passed over: the
// payload goes on at the end position, and every byte comes once.
TEST(PSPESStream, ChunkBeginningBeforeTheEndPosition)
{
    const Bytes stream = Pes(0xE0, 3 + 100, 0x00, {}, Bytes(100, 0x42));
    Processor processor;
    Recorder r;
    processor.GetStream().Subscribe(&r);
    SPL_PS::PSPESStream& s = processor.GetStream();
    processor.Process(0, stream.data(), 40, 0);
    ASSERT_EQ(s.GetEndPosition(), 40u);
    ASSERT_EQ(s.GetRemaining(), 69u);

    SPL::SkipBlock skip;
    s.ReceivePayload(30, stream.data() + 30, 30, &skip, 0);
    EXPECT_EQ(skip.skip, 30u);  // 10 bytes again, 20 new
    EXPECT_EQ(skip.payloadTapEnable, 49u);
    EXPECT_EQ(skip.payloadTap, &s);
    EXPECT_EQ(s.GetPayloadEvent().GetPosition(), 40u);
    EXPECT_EQ(s.GetPayloadEvent().GetSize(), 20u);
    EXPECT_EQ(s.GetEndPosition(), 60u);
    s.ReceivePayload(60, stream.data() + 60, 49, &skip, 0);
    EXPECT_EQ(skip.payloadTapEnable, 0u);
    EXPECT_EQ(skip.payloadTap, nullptr);
    EXPECT_EQ(r.payloads[0xE0], Bytes(100, 0x42));
}

TEST(PSProgramStreamParserConsumer, HeaderKinds)
{
    SPL_PS::PSProgramStreamParserConsumer c;
    const Bytes vob = Vob();
    EXPECT_NE(dynamic_cast<SPL::BaseEventParser<SPL_PS::PSPackHeader>*>(c.Consume(0, vob.data(), vob.size())),
              nullptr);
    EXPECT_NE(dynamic_cast<SPL::BaseEventParser<SPL_PS::PSHdrSysPack>*>(c.Consume(14, vob.data() + 14, 100)),
              nullptr);
    EXPECT_NE(dynamic_cast<SPL::BaseEventParser<SPL_PS::PSPesPacket>*>(c.Consume(35, vob.data() + 35, 100)),
              nullptr);
    const Bytes map = BuildMap({}, {{0x02, 0xE0, {}}});
    EXPECT_NE(dynamic_cast<SPL::BaseEventParser<SPL_PS::PSMap>*>(c.Consume(0, map.data(), map.size())), nullptr);
    EXPECT_EQ(c.Consume(0, vob.data(), 5), c.GetNeedMoreDataEvent());
    const Bytes end_code = {0x00, 0x00, 0x01, 0xB9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(c.Consume(0, end_code.data(), end_code.size()), nullptr);
}

// The payloads of the VOB fixture's packets, in chunks of 1, 2048 and 65536
// bytes, are the elementary streams that ffmpeg takes out of it: video
// (0xE0), MPEG audio (0xC0) and AC-3 (sub-stream 0x80 of private stream 1,
// each payload less its 4-byte DVD header).
TEST(PSPESStream, VobElementaryStreams)
{
    const Bytes vob = Vob();
    const Bytes video = spl_test::ReadFixture("ps/vob_video.m2v");
    const Bytes mp2 = spl_test::ReadFixture("ps/vob_audio.mp2");
    const Bytes ac3 = spl_test::ReadFixture("ps/vob_audio.ac3");
    ASSERT_FALSE(video.empty() || mp2.empty() || ac3.empty());
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2048}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        Processor processor;
        Recorder r;
        r.strip = 4;
        processor.GetStream().Subscribe(&r);
        spl_test::FeedInChunks(processor, vob, chunk);
        EXPECT_EQ(r.payloads[0xE0], video);
        EXPECT_EQ(r.payloads[0xC0], mp2);
        EXPECT_EQ(r.payloads[0x80], ac3);
        const auto first_video = std::find_if(r.packets.begin(), r.packets.end(),
                                              [](const Recorder::Packet& p) { return p.id == 0xE0; });
        ASSERT_NE(first_video, r.packets.end());
        EXPECT_EQ(first_video->position, 35u);
        EXPECT_TRUE(first_video->has_pts);
        EXPECT_EQ(first_video->pts, 48600u);  // ffprobe's first video packet
        EXPECT_EQ(r.packets.size(), 23u + 13 + 13 + 3);
    }
}
