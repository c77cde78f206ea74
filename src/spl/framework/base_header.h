#pragma once

#include <cstdint>

namespace SPL {

// Root of every parsed header. A header object is parsed again for every unit
// of its kind; its status tells how the last parse ended.
class BaseHeader {
public:
    virtual ~BaseHeader() = default;
    virtual void Reset() = 0;
    virtual bool IsValid() const = 0;
    virtual bool NeedsMoreData() const = 0;
};

// Base of every header class. Five status bytes (each 0 or 1), rewritten by
// every parse through one of the SetStatus* outcomes below. Header classes are
// copyable: listeners copy the headers they keep beyond a notification.
class BaseHeaderSimple : public BaseHeader {
public:
    BaseHeaderSimple() = default;
    BaseHeaderSimple(const BaseHeaderSimple&) = default;
    BaseHeaderSimple& operator=(const BaseHeaderSimple&) = default;
    ~BaseHeaderSimple() override = default;

    // Clears the five status bytes. Header classes with fields of their own
    // override this, clear those fields and then call this version.
    void Reset() override
    {
        m_valid = 0;
        m_needMoreData = 0;
        m_spare = 0;
        m_invalid = 0;
        m_skip = 0;
    }

    bool IsValid() const override { return m_valid != 0; }
    bool NeedsMoreData() const override { return m_needMoreData != 0; }
    virtual bool GetSpareStatus() const { return m_spare != 0; }
    virtual bool IsInvalid() const { return m_invalid != 0; }
    virtual bool ShouldSkip() const { return m_skip != 0; }

    // Parse outcomes; every parse ends with exactly one of them.
    void SetStatusValid()
    {
        m_valid = 1;
        m_needMoreData = 0;
        m_invalid = 0;
        m_skip = 0;
    }
    void SetStatusNeedMoreData()
    {
        m_valid = 0;
        m_needMoreData = 1;
        m_invalid = 0;
        m_skip = 0;
    }
    // skip: the unit is to be passed over (formats that resynchronise on it).
    void SetStatusInvalid(bool skip = false)
    {
        m_valid = 0;
        m_needMoreData = 0;
        m_invalid = 1;
        m_skip = skip ? 1 : 0;
    }

protected:
    std::uint8_t m_valid = 0;
    std::uint8_t m_needMoreData = 0;
    std::uint8_t m_spare = 0;  // never set by any parse
    std::uint8_t m_invalid = 0;
    std::uint8_t m_skip = 0;
};

}  // namespace SPL
