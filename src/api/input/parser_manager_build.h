// The creators' shared build step, for the source files that hold the
// format creators of the parser manager.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "api/input/parser_manager.h"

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
