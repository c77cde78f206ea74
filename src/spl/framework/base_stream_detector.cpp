/*
 * Keeps a heap copy of configuration bytes beside the detected flag; construction from another
 * detector, assignment and replacement allocate through SetConfig, so each detector owns its own
 * block.
 */
#include "spl/framework/base_stream_detector.h"

#include <cstring>
#include <new>

namespace SPL {

BaseStreamDetector::BaseStreamDetector(const BaseStreamDetector& other)
    : m_detected(other.m_detected)
{
    // During construction this runs the base version of SetConfig, even for a derived detector;
    // m_config is still null, so its delete[] does nothing.
    SetConfig(other.m_config, static_cast<std::int32_t>(other.m_configLength));
}

BaseStreamDetector& BaseStreamDetector::operator=(const BaseStreamDetector& other)
{
    if (this != &other) {
        SetConfig(other.m_config, static_cast<std::int32_t>(other.m_configLength));
        m_detected = other.m_detected;
    }
    return *this;
}

BaseStreamDetector::~BaseStreamDetector()
{
    delete[] m_config;
}

void BaseStreamDetector::Reset()
{
    delete[] m_config;
    m_config = nullptr;
    m_configLength = 0;
    m_detected = 0;
}

void BaseStreamDetector::SetConfig(const std::uint8_t* bytes, std::int32_t length)
{
    // The new block is filled before the old one goes: the source may lie
    // inside the old copy.
    std::uint8_t* block = nullptr;
    if (length > 0) {
        // Zero-filled, so null bytes leave zeros.
        block = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]();
        if (block != nullptr && bytes != nullptr)
            std::memmove(block, bytes, static_cast<std::size_t>(length));
    }
    delete[] m_config;
    m_config = block;
    // A negative length or failed allocation ends as length 0 does: old copy gone, null pointer,
    // zero length.
    m_configLength = block != nullptr ? static_cast<std::uint32_t>(length) : 0;
}

}  // namespace SPL
