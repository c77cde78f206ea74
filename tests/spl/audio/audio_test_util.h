#pragma once

// Shared pieces of the compressed-audio format tests: a listener that keeps
// the position of every frame event, the frame table ffprobe reports for a
// fixture, and the chunk sizes the parser managers' windows come in.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/format_test_util.h"
#include "spl/framework/base_event.h"
#include "spl/framework/stream_state.h"

namespace spl_test {

// One frame as ffprobe -show_packets reports it.
struct ProbedFrame {
    std::uint64_t pos;
    std::uint64_t size;
};

template <typename Header>
class FrameEventRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* event = dynamic_cast<SPL::BaseEventParser<Header>*>(source->GetEvent());
        ASSERT_NE(event, nullptr);
        positions.push_back(event->GetPosition());
        const Header& h = *event->GetHeader();
        if constexpr (requires { h.frame_size; })
            sizes.push_back(h.frame_size);
        else
            sizes.push_back(h.GetStreamFrameSize());
    }
    std::vector<std::uint64_t> positions;
    std::vector<std::uint64_t> sizes;
};

// Feeds the fixture through a processor in the given chunk size and checks
// that the frame events match ffprobe's packets, position and size.
template <typename Processor, typename Header>
void ExpectFramesInChunks(const std::vector<std::uint8_t>& stream,
                          const std::vector<ProbedFrame>& probed, std::size_t chunk)
{
    Processor processor;
    FrameEventRecorder<Header> recorder;
    processor.GetStream().Subscribe(&recorder);
    FeedInChunks(processor, stream, chunk);
    ASSERT_EQ(recorder.positions.size(), probed.size()) << "chunk " << chunk;
    for (std::size_t i = 0; i < probed.size(); ++i) {
        EXPECT_EQ(recorder.positions[i], probed[i].pos) << "frame " << i << ", chunk " << chunk;
        EXPECT_EQ(recorder.sizes[i], probed[i].size) << "frame " << i << ", chunk " << chunk;
    }
    processor.GetStream().Unsubscribe(&recorder);
}

// Frames of equal size from byte 0.
inline std::vector<ProbedFrame> EvenFrames(std::size_t count, std::uint64_t size)
{
    std::vector<ProbedFrame> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({i * size, size});
    return out;
}

inline constexpr std::size_t kChunkSizes[] = {1, 188, 65536};

inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace spl_test
