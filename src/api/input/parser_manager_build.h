// The creators' shared build step, for the source files that hold the
// format creators of the parser manager.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "api/input/parser_manager.h"
#include "spl/h264/h264_aspect.h"

template <typename Processor, typename Consumer, typename Prepare, typename... Args>
bool CParserManager::BuildWith(SPL::BaseStreamDetector* detector, Prepare&& prepare, Args&&... args)
{
    auto processor = std::unique_ptr<Processor>(new (std::nothrow) Processor);
    auto consumer = std::unique_ptr<Consumer>(new (std::nothrow)
                                                  Consumer(&timestamps_, &chunks_, std::forward<Args>(args)...));
    if (!processor || !consumer || prepare(*consumer))
        return true;
    processor->GetStream().Subscribe(consumer.get());
    Adopt(std::move(processor), std::move(consumer), detector);
    return false;
}

// The custom reference levels of a video range (H.264 and HEVC VUI), for a
// luma bit depth of 8 + bit_depth_luma_minus8 (at most 16).
inline void FillVideoRange(init_struct& info, bool full_range, uint32_t bit_depth_luma_minus8)
{
    const uint32_t b = std::min(bit_depth_luma_minus8, 8u);
    if (full_range) {
        info.black_ref_level = 0;
        info.white_ref_level = (1u << (8 + b)) - 1;
        info.color_range = (1u << (8 + b)) - 1;
    } else {
        info.black_ref_level = 16u << b;
        info.white_ref_level = 235u << b;
        info.color_range = (224u << b) + 1;
    }
}

// The sample aspect of the set-up, when one is present.
inline void FillSampleAspect(init_struct& info, const SPL_H264::SampleAspect& sar)
{
    if (!sar.present)
        return;
    info.sar_num = static_cast<uint32_t>(sar.sample_aspect & 0xFFFFFFFFu);
    info.sar_den = static_cast<uint32_t>(sar.sample_aspect >> 32);
    info.sar_present = 1;
}
