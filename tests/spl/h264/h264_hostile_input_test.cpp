#include <gtest/gtest.h>

#include "spl/h264/h264_state_slices.h"
#include "spl/h264/h264_stream.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/h264/h264_test_util.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// Runs the slice state over every slice, as the input pipeline does.
class SliceListener : public SPL::BaseNotify {
public:
    explicit SliceListener(H264ParserConsumer& consumer) : m_consumer(consumer) {}
    void Notify(SPL::StreamStateHelper* source) override
    {
        if (auto* e = dynamic_cast<SPL::BaseEventParser<H264HdrSlice>*>(source->GetEvent())) {
            m_state.AddSlice(*e->GetHeader(), m_consumer.sps);
            ++slices;
        }
    }
    int slices = 0;

private:
    H264ParserConsumer& m_consumer;
    H264StateSlices m_state;
};

}  // namespace

// Damaged copies of a real stream (bytes overwritten at random, the stream
// cut short) go through detection and the processor without a sanitizer
// report, an endless loop or a consumed count past the data.
TEST(H264HostileInput, DamagedStreams)
{
    for (const char* file : {"main_360p2997_hrd_sei.h264", "high_1080i25_mbaff_bframes.h264"}) {
        const Bytes original = LoadFixture(file);
        std::uint32_t seed = 12345;
        auto rnd = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int round = 0; round < 150; ++round) {
            Bytes s = original;
            // Damage concentrated on the parameter sets and headers near the
            // start, plus a few bytes anywhere.
            const int hits = 1 + static_cast<int>(rnd() % 8);
            for (int k = 0; k < hits; ++k) {
                const std::size_t at = (k % 2 ? rnd() % s.size() : rnd() % 200);
                s[at] = static_cast<std::uint8_t>(rnd());
            }
            if (round % 3 == 0)
                s.resize(rnd() % s.size());

            H264StreamDescriptor d;
            d.Detect(s.data(), s.size(), round % 2 == 0);

            H264ParserProcessor processor;
            SliceListener listener(processor.GetConsumer());
            processor.GetStream().Subscribe(&listener);
            Bytes window;
            const std::size_t chunk = round % 2 ? 188 : 4096;
            for (std::size_t at = 0; at < s.size(); at += chunk) {
                const std::size_t n = std::min(chunk, s.size() - at);
                window.insert(window.end(), s.begin() + at, s.begin() + at + n);
                processor.Process(0, window.data(), window.size(), 0);
                ASSERT_LE(processor.GetConsumedBytes(), window.size());
                window.erase(window.begin(), window.begin() + processor.GetConsumedBytes());
            }
        }
    }
}

// Random units: start codes with random NAL unit header bytes and payloads,
// after a real SPS and PPS so that slices and SEI messages are parsed.
TEST(H264HostileInput, RandomUnits)
{
    const Bytes original = LoadFixture("high_1080p25_bframes.h264");
    const auto units = SplitUnits(original);
    const Bytes head(original.begin(), original.begin() + units[2].offset);  // SPS, PPS
    std::uint32_t seed = 777;
    auto rnd = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    static const std::uint8_t kTypes[] = {1, 5, 6, 7, 8, 9, 10, 12, 14, 15, 20, 24};
    int slices = 0;
    for (int round = 0; round < 40; ++round) {
        Bytes s = head;
        for (int u = 0; u < 60; ++u) {
            const std::uint8_t startCode[] = {0, 0, 0, 1};
            s.insert(s.end(), startCode + (rnd() % 2), startCode + 4);
            s.push_back(static_cast<std::uint8_t>((rnd() % 4) << 5 | kTypes[rnd() % 12]));
            const std::size_t len = rnd() % 40;
            for (std::size_t i = 0; i < len; ++i)
                s.push_back(static_cast<std::uint8_t>(rnd() % 3 == 0 ? 0 : rnd()));
        }
        H264StreamDescriptor d;
        d.Detect(s.data(), s.size(), false);
        H264ParserProcessor processor;
        SliceListener listener(processor.GetConsumer());
        processor.GetStream().Subscribe(&listener);
        Bytes window;
        for (std::size_t at = 0; at < s.size(); at += 64) {
            const std::size_t n = std::min<std::size_t>(64, s.size() - at);
            window.insert(window.end(), s.begin() + at, s.begin() + at + n);
            processor.Process(0, window.data(), window.size(), 0);
            ASSERT_LE(processor.GetConsumedBytes(), window.size());
            window.erase(window.begin(), window.begin() + processor.GetConsumedBytes());
        }
        slices += listener.slices;
    }
    EXPECT_GT(slices, 40) << "random slice headers that parse reach the slice state";
}
