// The MPEG-4 Part 2 consumer over the committed ffmpeg streams: one access
// unit per VOP, at ffprobe's packet positions and sizes, with ffprobe's
// picture types in decoding order, and the frame duration from the VOP time
// increments.
#include <gtest/gtest.h>

#include <string>

#include "api/consumers/event_consumer_mpeg4.h"
#include "consumer_feed_util.h"
#include "spl/mpeg4/mpeg4_parser.h"

using Mpeg4Processor =
    SPL::ParserProcessor<SPL_MPEG4::MPEG4Parser, SPL_MPEG4::MPEG4ParserConsumer, SPL_MPEG4::MPEG4Stream>;

namespace {

struct Fixture {
    const char* file;
    std::vector<uint64_t> packets;  // ffprobe -show_packets pos
    uint64_t size;                  // file size
    const char* types;              // ffprobe pict_type in decoding order
    int64_t ticks;                  // frame duration, 27 MHz
    uint8_t progressive;
};

uint8_t TypeCode(char t)
{
    return t == 'I' ? 1 : t == 'P' ? 2 : t == 'B' ? 3 : 0;
}

}  // namespace

TEST(EventConsumerMPEG4, UnitsOfTheFixtures)
{
    const Fixture fixtures[] = {
        {"mpeg4/m4v_352x288_25_ip.m4v",
         {0,     11633, 14242, 15427, 16637, 17725, 18694, 19614, 20385, 21233, 22145, 23018, 23884, 40430, 41181,
          41941, 42739, 43531, 44321, 45079, 45872, 46739, 47535, 48337, 49081, 65526, 66251, 67079, 67896, 68781},
         69691, "IPPPPPPPPPPPIPPPPPPPPPPPIPPPPP", 1080000, 1},
        {"mpeg4/m4v_352x288_2997_bf2.m4v",
         {0,     11635, 14610, 15135, 15605, 17200, 17501, 17869, 19242, 19520, 19916, 36479, 36898, 37315, 38416,
          38700, 39081, 40239, 40515, 40841, 41928, 42128, 42439, 58951, 59268, 59538, 60548, 60813, 61142, 62046},
         62231, "IPBBPBBPBBIBBPBBPBBPBBIBBPBBPB", 900900, 1},
        {"mpeg4/m4v_352x288_25_ildct_qpel_matrix.m4v",
         {0,     14426, 15401, 16449, 17319, 18100, 18983, 19814, 20597, 21431, 22309, 23150, 23933, 43494, 44315,
          45058, 45845, 46574, 47290, 47959, 48657, 49356, 50085, 50841, 51554, 71010, 71785, 72592, 73389, 74283},
         75057, "IPPPPPPPPPPPIPPPPPPPPPPPIPPPPP", 1080000, 0},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        const std::vector<uint8_t> data = spl_test::ReadFixture(f.file);
        ASSERT_EQ(data.size(), f.size);
        const std::vector<au_struct> units = ParseIntoUnits<Mpeg4Processor, CEventConsumerMPEG4>(data, 1u << 20);
        ASSERT_EQ(units.size(), f.packets.size());
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "unit " << i);
            const uint64_t end = i + 1 < f.packets.size() ? f.packets[i + 1] : f.size;
            EXPECT_EQ(units[i].position, f.packets[i]);
            EXPECT_EQ(units[i].payload_size, end - f.packets[i]);
            EXPECT_EQ(units[i].type, TypeCode(f.types[i]));
            EXPECT_EQ(units[i].progressive_frame, f.progressive);
        }
        // No input time stamps: from the second unit on the pts grow by the
        // frame duration the increments give (the first unit is timed before
        // any duration is known).
        EXPECT_EQ(units[3].pts - units[2].pts, f.ticks);
        for (size_t chunk : {size_t{1}, size_t{188}, size_t{65536}}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk);
            ExpectSameUnits(ParseIntoUnits<Mpeg4Processor, CEventConsumerMPEG4>(data, chunk), units);
        }
    }
}

// A fixed VOP rate gives the duration at once: 27,000,000 x increment /
// resolution, also at 30000/1001 (900,900 ticks, not 931,034).
TEST(EventConsumerMPEG4, FixedRateDuration)
{
    SPL_MPEG4::MPEG4HdrVidObjLayer vol;
    vol.SetStatusValid();
    vol.fixed_vop_rate = 1;
    vol.vop_time_increment_resolution = 30000;
    vol.fixed_vop_time_increment = 1001;
    EXPECT_DOUBLE_EQ(CEventConsumerMPEG4::FixedRateDuration(vol), 900900.0);
    vol.fixed_vop_time_increment = 40000;  // above the resolution: a long frame, no division by zero
    EXPECT_DOUBLE_EQ(CEventConsumerMPEG4::FixedRateDuration(vol), 36000000.0);
    vol.fixed_vop_time_increment = 0;
    EXPECT_EQ(CEventConsumerMPEG4::FixedRateDuration(vol), 0.0);

    TimestampRing stamps(8);
    ChunkRing chunks(8);
    CEventConsumerMPEG4 consumer(&stamps, &chunks);
    vol.fixed_vop_time_increment = 1001;
    consumer.InitFromDescriptor(SPL_MPEG4::MPEG4HdrVisObjSeqStart(), vol);
    EXPECT_DOUBLE_EQ(consumer.GetFrameDuration(), 900900.0);
}
