#pragma once

#include <cstdint>

// Byte buffers that hold the raw bytes of descriptors: a view of memory
// owned by someone else (ExtMemBuf) or a private copy (IntMemBuf). Assigning
// one buffer to another is decided by the kinds of both, through the memory
// manager that every buffer embeds:
//
//   destination  source  result
//   view         view    the destination views the source's memory
//   view         copy    nothing changes
//   copy         view    the destination takes a private copy of the bytes
//   copy         copy    the destination takes a private copy of the bytes
namespace SPL_TS {

class MemBuf;

// A buffer's memory manager; it knows the buffer that embeds it.
class MMU {
public:
    explicit MMU(MemBuf* owner) : m_owner(owner) {}
    MMU(const MMU&) = delete;
    MMU& operator=(const MMU&) = delete;
    virtual ~MMU() = default;

    // Sets the owning buffer's contents (a view stores, a copy copies).
    virtual void SetData(const void* data, std::uint32_t size) = 0;
    // Makes the owning buffer take the source's contents, as the kinds decide.
    virtual void AssignFrom(MMU& source) = 0;
    // The source's half of an assignment to a view or to a copy.
    virtual void CopyIntoExternal(MMU& target) = 0;
    virtual void CopyIntoInternal(MMU& target) = 0;

protected:
    MemBuf* m_owner;
};

// The manager of a view.
class EMMU : public MMU {
public:
    using MMU::MMU;
    void SetData(const void* data, std::uint32_t size) override;
    void AssignFrom(MMU& source) override { source.CopyIntoExternal(*this); }
    void CopyIntoExternal(MMU& target) override;
    void CopyIntoInternal(MMU& target) override;
};

// The manager of a private copy: a copy never lends its bytes to a view.
class LMMU : public MMU {
public:
    using MMU::MMU;
    void SetData(const void* data, std::uint32_t size) override;
    void AssignFrom(MMU& source) override { source.CopyIntoInternal(*this); }
    void CopyIntoExternal(MMU&) override {}
    void CopyIntoInternal(MMU& target) override;
};

class MemBuf {
public:
    MemBuf() = default;
    MemBuf(const MemBuf&) = delete;
    MemBuf& operator=(const MemBuf&) = delete;
    virtual ~MemBuf() = default;

    virtual void SetData(const void* data, std::uint32_t size)
    {
        (void)data;
        (void)size;
    }

    // destination takes source's contents as the table above says; nothing
    // when both are the same buffer.
    static void Assign(MemBuf& destination, MemBuf& source);
    // True for a private copy.
    bool IsInternal() const;

    const std::uint8_t* GetData() const { return m_data; }
    std::uint32_t GetSize() const { return m_size; }
    MMU* GetManager() const { return m_manager; }

protected:
    const std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    MMU* m_manager = nullptr;
};

// A view: pointer and size, nothing copied, nothing freed.
class ExtMemBuf : public MemBuf {
public:
    ExtMemBuf() { m_manager = &m_mmu; }
    void SetData(const void* data, std::uint32_t size) override;

private:
    EMMU m_mmu{this};
};

// A private copy of size bytes (none, with a null pointer, for size 0).
class IntMemBuf : public MemBuf {
public:
    IntMemBuf() { m_manager = &m_mmu; }
    ~IntMemBuf() override;
    // Copies size bytes from data, then frees the copy held before (data
    // may lie inside it). When no memory can be had the buffer is empty.
    void SetData(const void* data, std::uint32_t size) override;

private:
    LMMU m_mmu{this};
};

// A new buffer over size bytes at data: a private copy when owned, else a
// view. Null when no memory can be had (also for a copy that failed).
MemBuf* CreateMemBuf(const void* data, std::uint32_t size, bool owned);

}  // namespace SPL_TS
