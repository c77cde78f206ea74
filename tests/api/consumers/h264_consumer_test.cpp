/*
 * Replays H.264 fixtures through detection, the stream processor and the consumer, and compares
 * the collected access units with expectations. H264Run does all the work in its constructor, so a
 * test only builds one and then reads the units and delays it holds. Control runs from detection
 * to consumer set-up, subscriptions, the published set-up, the chunked feed and the final flush,
 * in that order. One test checks exact positions and times under several chunkings, the other only
 * the continuity of units from damaged input.
 */
#include "api/consumers/event_consumer_h264.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "consumer_test_util.h"
#include "spl/h264/h264_stream.h"

using namespace SPL_H264;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes LoadH264(const std::string& name)
{
    // A missing file only records a failure and yields an empty vector: gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/h264/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Detects the stream, sets the consumer up from the detection, publishes an
// (empty) set-up, then parses the stream in chunks of `chunk` bytes the way
// the input ring hands them over, and ends it.
struct H264Run {
    H264ParserProcessor processor;
    // No stamp or chunk ring is attached, so the expected times start at 0 and advance by the
    // frame duration alone.
    CEventConsumerH264 consumer{nullptr, nullptr};
    AuCollector out;
    uint32_t initial_delay = 0;  // right after the set-up from the detection

    // detect_on: the bytes detection sees (the stream itself by default).
    H264Run(const Bytes& stream, size_t chunk, const Bytes* detect_on = nullptr)
    {
        const Bytes& detected = detect_on != nullptr ? *detect_on : stream;
        H264StreamDescriptor descriptor;
        EXPECT_TRUE(descriptor.Detect(detected.data(), detected.size(), true));
        consumer.InitFromDescriptor(descriptor);
        // Read before any byte is parsed, because later buffering periods replace the value: the
        // HRD fixture goes from 162017 x 300 to 151843 x 300.
        initial_delay = consumer.GetInitialDelay();
        consumer.Subscribe(&out);
        processor.GetStream().Subscribe(&consumer);
        init_struct info{};
        consumer.PublishStreamInfo(info);
        // The window holds the bytes not yet consumed, and window_position is the stream offset of
        // its first byte. If 100 of the first 188 bytes are consumed, 88 stay and the next call
        // gets 276 bytes at position 100. Both must move by the same amount, or unit positions
        // drift.
        Bytes window;
        uint64_t window_position = 0;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const size_t n = std::min(chunk, stream.size() - at);
            window.insert(window.end(), stream.begin() + at, stream.begin() + at + n);
            processor.Process(window_position, window.data(), window.size(), 0);
            const uint64_t consumed = processor.GetConsumedBytes();
            window.erase(window.begin(), window.begin() + consumed);
            window_position += consumed;
        }
        // The end position closes the last unit, which has no successor to bound it.
        consumer.FlushAt(static_cast<int64_t>(stream.size()));
    }
};

struct ExpectedUnit {
    uint8_t type;
    int16_t display_index;
    int64_t pts;
    int64_t dts;
};

}  // namespace

// Every fixture in several chunkings: one access unit per ffprobe packet, at
// its position, in decoding order, with picture types, random access, and
// presentation and decoding times in 27 MHz ticks worked out from the frame
// rate (25 frames/s: 1,080,000 ticks; 30000/1001: 900,900 ticks).
TEST(H264Consumer, FixturesGiveAccessUnitsWithTimes)
{
    constexpr int64_t F = 1080000;
    constexpr int64_t N = 900900;
    struct Case {
        const char* file;
        double frame_duration;
        std::vector<uint64_t> packets;  // ffprobe packet positions
        std::vector<ExpectedUnit> units;
        uint8_t progressive, top_field_first;
        uint32_t initial_delay;  // first buffering period, 90 kHz x 300
        uint32_t last_delay;     // the last one (ffmpeg trace_headers)
    };
    const std::vector<ExpectedUnit> ibbpp25 = {
        {1, 0, 0, -F},         {2, 6, 3 * F, 0},      {3, 2, F, F},          {3, 4, 2 * F, 2 * F},
        {2, 8, 4 * F, 3 * F},  {1, 0, 5 * F, 4 * F},  {2, 6, 8 * F, 5 * F},  {3, 2, 6 * F, 6 * F},
        {3, 4, 7 * F, 7 * F},  {2, 8, 9 * F, 8 * F},
    };
    const Case cases[] = {
        {"high_1080p25_bframes.h264", 1080000.0,
         {0, 7712, 9597, 10573, 12017, 13126, 22295, 24754, 25718, 27357}, ibbpp25, 1, 1, 0, 0},
        {"high_1080i25_mbaff_bframes.h264", 1080000.0,
         {0, 7737, 9601, 10633, 12388, 13575, 22525, 25045, 26121, 27770}, ibbpp25, 0, 1, 0, 0},
        {"high_576p25_intra_sar64x45.h264", 1080000.0, {0, 4138, 7287, 10379},
         {{1, 0, 0, -F}, {1, 0, F, 0}, {1, 0, 2 * F, F}, {1, 0, 3 * F, 2 * F}}, 1, 1, 0, 0},
        {"main_360p2997_hrd_sei.h264", 900900.0, {0, 5461, 7140, 7969, 9243, 16764, 18454, 19400},
         {{1, 0, 0, -N}, {2, 4, 2 * N, 0}, {3, 2, N, N}, {2, 6, 3 * N, 2 * N},
          {1, 0, 4 * N, 3 * N}, {2, 4, 6 * N, 4 * N}, {3, 2, 5 * N, 5 * N}, {2, 6, 7 * N, 6 * N}},
         1, 0, 162017 * 300, 151843 * 300},
    };
    for (const Case& c : cases) {
        const Bytes stream = LoadH264(c.file);
        // The result must not depend on the split; single bytes cut every start code and header
        // across calls.
        for (size_t chunk : {stream.size(), size_t{4096}, size_t{188}, size_t{1}}) {
            SCOPED_TRACE(std::string(c.file) + " chunk " + std::to_string(chunk));
            H264Run run(stream, chunk);
            EXPECT_EQ(run.consumer.GetFrameDuration(), c.frame_duration);
            EXPECT_EQ(run.initial_delay, c.initial_delay);
            EXPECT_EQ(run.consumer.GetInitialDelay(), c.last_delay);
            // Fatal, because the loop below indexes the units by packet number.
            ASSERT_EQ(run.out.units.size(), c.packets.size());
            for (size_t i = 0; i < c.packets.size(); ++i) {
                const au_struct& au = run.out.units[i];
                // Units abut, so each ends where the next packet starts: 9597 - 7712 = 1885 bytes
                // for the second unit of the first file.
                const uint64_t end = i + 1 < c.packets.size() ? c.packets[i + 1] : stream.size();
                EXPECT_EQ(au.position, c.packets[i]) << "unit " << i;
                EXPECT_EQ(au.size, static_cast<int64_t>(end - c.packets[i])) << "unit " << i;
                EXPECT_EQ(au.payload_size, end - c.packets[i]);
                EXPECT_EQ(au.type, c.units[i].type) << "unit " << i;
                EXPECT_EQ(au.display_index, c.units[i].display_index) << "unit " << i;
                EXPECT_EQ(au.field_order_count, static_cast<uint32_t>(c.units[i].display_index / 2));
                EXPECT_EQ(au.pts, c.units[i].pts) << "unit " << i;
                EXPECT_EQ(au.dts, c.units[i].dts) << "unit " << i;
                EXPECT_EQ(au.random_access, c.units[i].type == 1 ? 1 : 0) << "unit " << i;
                EXPECT_EQ(au.nal_unit_type, c.units[i].type == 1 ? 5 : 1) << "unit " << i;
                EXPECT_EQ(au.progressive_frame, c.progressive) << "unit " << i;
                EXPECT_EQ(au.top_field_first, c.top_field_first) << "unit " << i;
                EXPECT_EQ(au.field_picture, 0);
                EXPECT_EQ(au.second_field_present, 0);
                EXPECT_EQ(au.repeat_first_field, 0);
            }
        }
    }
}

// Truncated and damaged streams: no crash, units stay inside the input and
// keep decoding order by position.
TEST(H264Consumer, DamagedStreamsStaySafe)
{
    const Bytes clean = LoadH264("high_1080i25_mbaff_bframes.h264");
    for (int variant = 0; variant < 6; ++variant) {
        Bytes stream = clean;
        if (variant < 3) {
            // Keeps one, two or three quarters plus 13 bytes; 40000 bytes would become 10013,
            // 20013 or 30013.
            stream.resize(clean.size() * (variant + 1) / 4 + 13);  // cut inside a unit
        } else {
            // A fixed seed per variant makes the damage repeatable. Bytes 64, 161, 258 and so on
            // are overwritten, the first 64 stay intact.
            uint32_t seed = 12345u * static_cast<uint32_t>(variant);
            for (size_t i = 64; i < stream.size(); i += 97) {
                seed = seed * 1103515245u + 12345u;
                stream[i] = static_cast<uint8_t>(seed >> 16);
            }
        }
        SCOPED_TRACE(variant);
        // Detection runs on the undamaged bytes, so the set-up does not depend on the damage.
        H264Run run(stream, 188, &clean);
        uint64_t next = 0;
        for (const au_struct& au : run.out.units) {
            EXPECT_EQ(au.position, next);
            // Checked before the cast below, which would turn a negative size into a huge offset.
            EXPECT_GE(au.size, 0);
            next = au.position + static_cast<uint64_t>(au.size);
        }
        EXPECT_LE(next, stream.size());
    }
}
