// Routing of substreams to outputs. A substream is one channel of one
// stream; every stream has channel 0, a split audio stream one per channel.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

inline constexpr uint64_t SubstreamKey(uint32_t stream_id, uint32_t channel)
{
    return (static_cast<uint64_t>(stream_id) << 32) | channel;
}

struct mux_routing_maps {
    std::map<uint32_t, std::vector<uint64_t>> output_to_substreams;
    std::map<uint64_t, uint32_t> substream_to_output;

    // Appends the substream to the output's list and points it at the
    // output. May throw std::bad_alloc.
    void Route(uint64_t key, uint32_t output)
    {
        output_to_substreams[output].push_back(key);
        substream_to_output[key] = output;
    }

    // The only output when exactly one has substreams, else null.
    const std::vector<uint64_t>* SingleOutput() const
    {
        return output_to_substreams.size() == 1 ? &output_to_substreams.begin()->second : nullptr;
    }
};
