#pragma once

#include <cstdint>
#include <exception>

namespace SPL {

// Base of every format's stream detector. A detection run (each format's own
// non-virtual Detect) examines the first bytes of an input and, on success,
// leaves the stream's parameters in the detector's fields and, where the
// format needs them, a copy of the bytes of its first unit(s).
class BaseStreamDetector {
public:
    BaseStreamDetector() = default;
    BaseStreamDetector(const BaseStreamDetector& other);
    BaseStreamDetector& operator=(const BaseStreamDetector& other);
    virtual ~BaseStreamDetector();

    virtual bool IsDetected() const { return m_detected != 0; }
    // Forgets the detection and its configuration bytes.
    virtual void Reset();
    // Replaces the configuration copy with length bytes from bytes (the
    // ranges may overlap the old copy). length 0 drops the copy; null bytes
    // leave a new block of length bytes for the caller to fill.
    virtual void SetConfig(const std::uint8_t* bytes, std::int32_t length);

    const std::uint8_t* GetConfig() const { return m_config; }
    std::uint8_t* GetConfig() { return m_config; }
    std::uint32_t GetConfigLength() const { return m_configLength; }

protected:
    void SetDetected(bool detected) { m_detected = detected ? 1 : 0; }

    // Runs a detection body so that no exception leaves it: any exception
    // (a throwing reader's Underflow or CorruptedData, std::bad_alloc) makes
    // the run answer false.
    template <typename Body>
    static bool RunGuarded(Body&& body) noexcept
    {
        try {
            return body();
        } catch (...) {
            return false;
        }
    }

private:
    std::uint8_t* m_config = nullptr;
    std::uint32_t m_configLength = 0;
    std::uint8_t m_detected = 0;
};

}  // namespace SPL
