/*
 * Feeds damaged image files and random bytes to the parsers and stream detectors of J2K, JP2, VC-3
 * and JPEG XS and expects each call to come back. Results are ignored: a run fails through a
 * crash, an escaping exception or a hang. One helper runs everything over a byte buffer, and the
 * test builds the buffers from a generator with a fixed seed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/j2k/j2k_parser.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/j2k/jp2_parser.h"
#include "spl/j2k/jp2_stream_descriptor.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/jpegxs/jpegxs_parser.h"
#include "spl/vc3/vc3_parser.h"
#include "spl/vc3/vc3_stream_descriptor.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs every parser triple and detector of the image formats over the bytes.
// Nothing may read outside them, throw or hang, whatever they hold.
void RunAll(const Bytes& data)
{
    // Generic because each processor is a type of its own. The same processor takes both passes,
    // so the 4096 pass starts with one that has already been fed.
    auto feed = [&](auto& processor) {
        for (std::size_t chunk : {std::size_t{188}, std::size_t{4096}})
            spl_test::FeedInChunks(processor, data, chunk);
    };
    {
        SPL::ParserProcessor<SPL_J2K::J2kParser, SPL_J2K::J2kParserConsumer, SPL_J2K::J2kStream> p;
        feed(p);
    }
    {
        SPL::ParserProcessor<SPL_J2K::JP2Parser, SPL_J2K::JP2ParserConsumer, SPL_J2K::JP2Stream> p;
        feed(p);
    }
    {
        SPL::ParserProcessor<SPL_VC3::VC3Parser, SPL_VC3::VC3ParserConsumer, SPL_VC3::VC3Stream> p;
        feed(p);
    }
    {
        SPL::ParserProcessor<SPL_JPEGXS::JPEGXSEParser, SPL_JPEGXS::JPEGXSEParserConsumer,
                             SPL_JPEGXS::JPEGXSEStream>
            p;
        feed(p);
    }
    {
        SPL::ParserProcessor<SPL_JPEGXS::JPEGXSParser, SPL_JPEGXS::JPEGXSParserConsumer,
                             SPL_JPEGXS::JPEGXSStream>
            p;
        feed(p);
    }
    // Detectors on an exactly sized copy of growing prefixes.
    for (std::size_t n : {data.size() / 7, data.size() / 2, data.size()}) {
        const Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        // A heap block of exactly n bytes has no spare capacity as a vector may, so a memory
        // checker can catch a read one past the end. A length of 0 is raised to 1.
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[n ? n : 1]);
        std::copy(prefix.begin(), prefix.end(), copy.get());
        for (bool strict : {false, true}) {
            SPL_J2K::J2kStreamDescriptor j2k;
            j2k.Detect(copy.get(), n, strict);
            SPL_J2K::JP2StreamDescriptor jp2;
            jp2.Detect(copy.get(), n, strict);
            SPL_VC3::VC3StreamDescriptor vc3;
            vc3.Detect(copy.get(), n, strict);
        }
        SPL_JPEGXS::JPEGXSEFrameDescriptor bare;
        bare.Detect(copy.get(), n);
        SPL_JPEGXS::JPEGXSFrameDescriptor jxes;
        jxes.Detect(copy.get(), n);
    }
}

}  // namespace

TEST(ImageFormats, DamagedStreamsAreSafe)
{
    const char* files[] = {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c",
                           "j2k/jp2_1920x1080_yuv420p_2frames.jp2",
                           "vc3/vc3_1280x720_cid1274.dnxhd"};
    // The fixed seed makes each run draw the same bytes. All the random data comes from this one
    // sequence, so an added file or round changes everything drawn after it.
    std::mt19937 random(7);
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Bytes data = spl_test::ReadFixture(file);
        // The headers are where the parsers look; damage the first bytes of
        // every unit region and cut the stream at random places.
        const std::size_t span = std::min<std::size_t>(data.size(), 4096);
        for (int round = 0; round < 40; ++round) {
            Bytes damaged = data;
            for (int i = 0; i < 8; ++i)
                damaged[random() % span] = static_cast<std::uint8_t>(random());
            // Cuts to at least half the damaged region and to less than the full file: for 10000
            // bytes, 2048 + random() % 7952 gives 2048 to 9999.
            damaged.resize(span / 2 + random() % (damaged.size() - span / 2));
            RunAll(damaged);
        }
    }
    // Pure noise, and noise seeded with every start code.
    for (int round = 0; round < 20; ++round) {
        Bytes noise(3000);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        const Bytes codes[] = {{0xFF, 0x4F, 0xFF, 0x51},
                               {0xFF, 0x10, 0xFF, 0x50},
                               {0x00, 0x00, 0x00, 0x1E, 'j', 'x', 'e', 's'},
                               {0x00, 0x00, 0x02, 0x80, 0x01, 0x00, 0x80, 0xA0},
                               {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' '}};
        // All the codes go into the same buffer, so a later one may overwrite part of an earlier
        // one.
        for (const Bytes& code : codes) {
            // Keeps the whole code inside the buffer: for eight bytes, at is 0 to 2991, and the
            // last byte lands at 2998 at most.
            const std::size_t at = random() % (noise.size() - code.size());
            std::copy(code.begin(), code.end(), noise.begin() + static_cast<std::ptrdiff_t>(at));
        }
        RunAll(noise);
    }
}
