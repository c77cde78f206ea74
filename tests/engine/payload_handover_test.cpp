// The bytes of an access unit are never copied inside the engine: the block
// handed to PutAccessUnit reaches the output sample as a piece of its own,
// at the same address, and goes back to its pool once the output sample is
// released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "common/block_pool.h"
#include "common/mux_data_block.h"
#include "engine/mux_output_sample.h"
#include "engine/muxer.h"
#include "engine_setup_util.h"
#include "mxf_structure_reader.h"

TEST(PayloadHandover, BlocksReachTheOutputByPointerAndReturnToTheirPool)
{
    CBlockPool* pool = CBlockPool::Create();
    {
        CMuxer muxer;
        const mux_engine_settings settings = GenericSettings();
        ASSERT_EQ(muxer.SetSettings(&settings), 0);
        ASSERT_EQ(muxer.Init(), 0);
        muxer.SetStreamCount(2);
        mux_stream_info v = J2kVideo(0), a = WaveAudio(1);
        ASSERT_EQ(muxer.AddStream(&v), 0);
        ASSERT_EQ(muxer.AddStream(&a), 0);

        std::set<const uint8_t*> handed;   // addresses of the blocks put
        std::set<const uint8_t*> written;  // addresses of payload-sized pieces
        mxfread::OutputFiles out;
        auto drain = [&] {
            mux_output_sample s;
            while (muxer.GetOutputSample(&s) == 0) {
                for (uint32_t i = 0; i < OutputPieceCount(s); ++i) {
                    const byte_piece p = OutputPiece(s, i);
                    if (p.size == 20000 || p.size == 11520)
                        written.insert(p.data);
                }
                out.Take(s);
                muxer.ReleaseOutputSample();
            }
        };
        const uint64_t sizes[2] = {20000, 11520};  // a picture; 1,920 stereo 24-bit samples
        mux_stream_info* streams[2] = {&v, &a};
        for (int frame = 0; frame < 3; ++frame) {
            for (int k = 0; k < 2; ++k) {
                au_struct au = DefaultAuStruct();
                au.type = 1;
                au.size = static_cast<int64_t>(sizes[k]);
                au.pts = au.dts = frame * 1080000;
                au.duration = 1080000;
                au.sound_track_count = 1;
                mux_data_block block{};
                block.data = pool->Acquire(sizes[k]);
                ASSERT_NE(block.data, nullptr);
                std::memset(block.data, 0x40 + frame * 2 + k, sizes[k]);
                block.free_fn = &CBlockPool::ReleaseBlock;
                block.size = sizes[k];
                handed.insert(block.data);
                ASSERT_EQ(muxer.PutAccessUnit(&au, streams[k], &block), 0);
                EXPECT_EQ(block.data, nullptr) << "the engine takes the block over";
                drain();
            }
        }
        ASSERT_EQ(muxer.EndOfStream(0), 0);
        ASSERT_EQ(muxer.EndOfStream(1), 0);
        ASSERT_EQ(muxer.Finish(), 0);
        drain();

        EXPECT_EQ(written, handed) << "every payload went out where it was put, uncopied";
        mxfread::MxfFile file;
        const std::vector<uint8_t> bytes = out.Bytes(0);
        ASSERT_EQ(mxfread::Parse(bytes, file), "");
        EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
        EXPECT_TRUE(out.Problems().empty());
        // The essence bytes are those that were put, in their elements.
        const std::vector<uint8_t> picture(20000, 0x40 + 2 * 2);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), picture.begin(), picture.end()), bytes.end());
    }
    // Every block came back (a picture block of 20,480 bytes and a sound
    // block of 12,288 at least), and the units reused them.
    EXPECT_GE(pool->CachedBytes(), 20480u + 12288u);
    EXPECT_LT(pool->HeapAllocations(), 6u);
    pool->Drop();
}
