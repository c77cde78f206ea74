// The parser manager feeds its ring to the parser while the input's
// subscriber takes finished units out of the same ring (the queue processor
// runs inside the consumer's publication). In a ring small enough to wrap
// several times, the units must still be the stream's pictures, whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/input/queue_processor.h"
#include "pipeline_test_util.h"

using namespace pipeline_test;

namespace {

// Picture offsets of the fixture read by ffprobe (tests/data/h264/README.md),
// then the end of the stream.
const std::vector<size_t> kPictures = {0, 7712, 9597, 10573, 12017, 13126, 22295, 24754, 25718, 27357, 28698};

}  // namespace

TEST(ParserDrain, UnitsReadDuringParsingKeepTheirBoundariesAcrossTheWrap)
{
    const Bytes stream = Load("h264/high_1080p25_bframes.h264");
    ASSERT_EQ(stream.size(), kPictures.back());
    std::vector<size_t> expected;
    for (size_t i = 1; i < kPictures.size(); ++i)
        expected.push_back(kPictures[i] - kPictures[i - 1]);
    // 20,000 data bytes behind 10,000 bytes of head room: the stream wraps
    // the ring at least once, at a different place for every chunk size.
    constexpr uint64_t kRing = 30000, kHeadRoom = 10000;
    for (uint32_t piece : {1000u, 2500u, 4000u, 7000u, 10000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        Pipeline p(0, true);
        mux_input* in = p.AddInput();
        p.managers.push_back(std::make_unique<CMXFVideoParserManager>(kRing, kHeadRoom, in->subscriber, nullptr, 1000));
        CParserManager* m = p.managers.back().get();
        in->parser_manager = m;
        size_t at = 0;
        while (at < stream.size()) {
            const size_t n = std::min<size_t>({piece, stream.size() - at, static_cast<size_t>(m->GetFreeSpace())});
            ASSERT_GT(n, 0u) << "the ring stays full at byte " << at;
            WriteRing(*m, stream.data() + at, n);
            at += n;
            if (!m->IsDetected())
                m->Detect();
            if (m->IsDetected())
                m->DrainParser(0);
        }
        m->Finish();
        ProcessInputQueue(in);
        EXPECT_TRUE(p.messages.errors.empty()) << p.messages.errors.front();
        std::vector<size_t> sizes;
        Bytes all;
        for (const auto& put : p.fake->puts) {
            sizes.push_back(put.bytes.size());
            all.insert(all.end(), put.bytes.begin(), put.bytes.end());
        }
        EXPECT_EQ(sizes, expected);
        EXPECT_TRUE(all == stream);
        EXPECT_EQ(m->GetConsumed(), stream.size());
    }
}
