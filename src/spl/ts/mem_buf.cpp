/*
 * Implements assignment between viewing and copying buffers by double dispatch. MemBuf::Assign
 * asks the destination's manager, which calls the source's manager back with the method for its
 * own kind; that one passes pointer and size to the target's SetData, which ends in the
 * destination buffer. What happens to the bytes is thus settled by the buffer's own SetData.
 */
#include "spl/ts/mem_buf.h"

#include <cstring>
#include <new>

namespace SPL_TS {

void EMMU::SetData(const void* data, std::uint32_t size)
{
    m_owner->SetData(data, size);
}

void EMMU::CopyIntoExternal(MMU& target)
{
    // The target is a view, so both buffers now point at the same memory, which must outlive them.
    target.SetData(m_owner->GetData(), m_owner->GetSize());
}

void EMMU::CopyIntoInternal(MMU& target)
{
    target.SetData(m_owner->GetData(), m_owner->GetSize());
}

void LMMU::SetData(const void* data, std::uint32_t size)
{
    m_owner->SetData(data, size);
}

void LMMU::CopyIntoInternal(MMU& target)
{
    target.SetData(m_owner->GetData(), m_owner->GetSize());
}

void MemBuf::Assign(MemBuf& destination, MemBuf& source)
{
    // A plain MemBuf has no manager, so assigning to or from one does nothing.
    if (&destination == &source || destination.m_manager == nullptr || source.m_manager == nullptr)
        return;
    destination.m_manager->AssignFrom(*source.m_manager);
}

bool MemBuf::IsInternal() const
{
    return m_manager != nullptr && dynamic_cast<const IntMemBuf*>(this) != nullptr;
}

void ExtMemBuf::SetData(const void* data, std::uint32_t size)
{
    m_data = static_cast<const std::uint8_t*>(data);
    m_size = size;
}

IntMemBuf::~IntMemBuf()
{
    // The copy goes back when the buffer goes, whatever size it has.
    SetData(nullptr, 0);
}

void IntMemBuf::SetData(const void* data, std::uint32_t size)
{
    std::uint8_t* copy = nullptr;
    if (size != 0 && data != nullptr) {
        copy = new (std::nothrow) std::uint8_t[size];
        if (copy != nullptr)
            std::memcpy(copy, data, size);
    }
    delete[] m_data;
    m_data = copy;
    // A failed allocation also loses the old contents; size 0 keeps it in step with the null
    // pointer.
    m_size = copy != nullptr ? size : 0;
}

MemBuf* CreateMemBuf(const void* data, std::uint32_t size, bool owned)
{
    MemBuf* buffer = owned ? static_cast<MemBuf*>(new (std::nothrow) IntMemBuf)
                           : static_cast<MemBuf*>(new (std::nothrow) ExtMemBuf);
    if (buffer == nullptr)
        return nullptr;
    buffer->GetManager()->SetData(data, size);
    // A null pointer alone is no failure: an owned buffer of size 0 is returned empty.
    if (owned && size != 0 && data != nullptr && buffer->GetData() == nullptr) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

}  // namespace SPL_TS
