// Damaged and random input through the MPEG-2 video, DV and SMPTE 436M
// detectors and processors: every run must end, in bounds (the sanitizers
// watch), with every byte either consumed or left waiting for more data.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "spl/anc_436m/anc_436m.h"
#include "spl/dv/dv_parser.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/framework/parser_processor.h"
#include "spl/vbi_436m/vbi_436m.h"
#include "spl/ves/ves_parser.h"
#include "spl/ves/ves_stream_detector.h"
#include "stream_feed_util.h"

namespace {

// Random bytes with start codes of the format sprinkled in, so that the
// header parsers see many candidates.
std::vector<std::uint8_t> Garbage(std::size_t size, std::uint32_t seed,
                                  std::initializer_list<std::uint8_t> prefix)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    for (std::size_t i = 0; i + 8 < size; i += 37 + rng() % 200) {
        std::size_t k = i;
        for (std::uint8_t p : prefix)
            out[k++] = p;
    }
    return out;
}

// A fixture with a few bytes overwritten at random places.
std::vector<std::uint8_t> Damaged(const char* file, std::uint32_t seed)
{
    auto data = spl_test::ReadFixture(file);
    std::mt19937 rng(seed);
    for (int i = 0; i < 64 && !data.empty(); ++i)
        data[rng() % data.size()] = static_cast<std::uint8_t>(rng());
    return data;
}

template <typename Processor>
void FeedAll(const std::vector<std::uint8_t>& data)
{
    for (std::size_t chunk : {188u, 65536u}) {
        Processor processor;
        const std::uint64_t consumed = spl_test::FeedInChunks(processor, data, chunk);
        EXPECT_LE(consumed, data.size());
    }
}

TEST(GarbageInput, MpegVideo)
{
    using Processor = SPL::ParserProcessor<SPL_VES::VESParser, SPL_VES::VESParserConsumer,
                                           SPL_VES::VESStream>;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        for (const auto& data :
             {Garbage(65536, seed, {0, 0, 1}), Garbage(4096, seed, {0, 0, 1, 0xB3}),
              Damaged("mpeg2/m2v_576i25_422_intra.m2v", seed)}) {
            SPL_VES::VESStreamDetector d;
            d.Detect(data.data(), data.size(), true);
            d.Detect(data.data(), data.size() / 3, false);
            FeedAll<Processor>(data);
        }
    }
}

TEST(GarbageInput, DV)
{
    using Processor =
        SPL::ParserProcessor<SPL_DV::DVParser, SPL_DV::DVParserConsumer, SPL_DV::DVStream>;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        for (const auto& data :
             {Garbage(300000, seed, {0x1F, 0x07, 0x00}), Damaged("dv/dvhd_1080i25.dv", seed)}) {
            SPL_DV::DVStreamDescriptor d;
            d.Detect(data.data(), data.size(), true);
            d.Detect(data.data(), 120000, true);
            FeedAll<Processor>(data);
        }
    }
}

TEST(GarbageInput, PacketSets)
{
    using ANC = SPL::ParserProcessor<SPL_ANC_436M::ANC436MParser,
                                     SPL_ANC_436M::ANC436MParserConsumer,
                                     SPL_ANC_436M::ANC436MStream>;
    using VBI = SPL::ParserProcessor<SPL_VBI_436M::VBI436MParser,
                                     SPL_VBI_436M::VBI436MParserConsumer,
                                     SPL_VBI_436M::VBI436MStream>;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Small counts and types in range, so that sets often parse a while.
        const auto data = Garbage(20000, seed, {0, 1, 0, 9, 1, 7, 0, 2, 0, 0, 0, 2});
        SPL_ANC_436M::ANC436MStreamDetector anc;
        anc.Detect(data.data(), data.size());
        SPL_VBI_436M::VBI436MStreamDetector vbi;
        vbi.Detect(data.data(), data.size());
        FeedAll<ANC>(data);
        FeedAll<VBI>(data);
    }
}

}  // namespace
