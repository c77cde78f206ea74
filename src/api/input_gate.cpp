#include "api/input_gate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "api/mux_drivers.h"
#include "api/mux_instance.h"
#include "common/shared_field.h"

namespace {

// Entering and closing both use sequentially consistent operations: a
// thread that counts itself in and then finds the gate open is seen by the
// closing thread, which first closes the gate and then reads the count.
std::atomic_ref<uint32_t> Threads(mux_instance* inst)
{
    return std::atomic_ref<uint32_t>(inst->threads_in_hooks);
}

// A slot of the byte-packed bufstream record. Its fields are all 8-byte
// pointers, so they are aligned whenever the record is; a host record at an
// odd address is accessed plainly.
template <typename T>
T* SlotOf(bufstream* bs, size_t offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(bs) + offset);
}

template <typename T>
T LoadSlot(bufstream* bs, size_t offset)
{
    T* slot = SlotOf<T>(bs, offset);
    if (reinterpret_cast<uintptr_t>(slot) % std::atomic_ref<T>::required_alignment != 0) {
        T value;
        std::memcpy(&value, slot, sizeof value);
        return value;
    }
    return std::atomic_ref<T>(*slot).load(std::memory_order_acquire);
}

template <typename T>
void StoreSlot(bufstream* bs, size_t offset, T value)
{
    T* slot = SlotOf<T>(bs, offset);
    if (reinterpret_cast<uintptr_t>(slot) % std::atomic_ref<T>::required_alignment != 0)
        std::memcpy(slot, &value, sizeof value);
    else
        std::atomic_ref<T>(*slot).store(value, std::memory_order_release);
}

}  // namespace

// A host thread may call the hook it took from the slot while mxfMuxDone
// gives the slots back: both sides access them atomically. When the user
// pointer read is already the host's own, so is the slot read after it.
mux_input* HookedInput(bufstream* bs)
{
    void* user_data = LoadSlot<void*>(bs, offsetof(bufstream, user_data));
    const auto slot = LoadSlot<AuxInfoSlot>(bs, offsetof(bufstream, auxinfo));
    return slot == &InputAuxInfoHook ? static_cast<mux_input*>(user_data) : nullptr;
}

void RestoreHostBufstream(bufstream* bs, AuxInfoSlot auxinfo, void* user_data)
{
    StoreSlot<AuxInfoSlot>(bs, offsetof(bufstream, auxinfo), auxinfo);
    StoreSlot<void*>(bs, offsetof(bufstream, user_data), user_data);
}

bool EnterInputHook(mux_instance* inst)
{
    Threads(inst).fetch_add(1, std::memory_order_seq_cst);
    if (std::atomic_ref<uint32_t>(inst->hooks_closed).load(std::memory_order_seq_cst) == 0)
        return true;
    LeaveInputHook(inst);
    return false;
}

void LeaveInputHook(mux_instance* inst)
{
    Threads(inst).fetch_sub(1, std::memory_order_release);
}

void CloseInputHooks(mux_instance* inst)
{
    std::atomic_ref<uint32_t>(inst->hooks_closed).store(1, std::memory_order_seq_cst);
    ReleaseThrottleWaiters(inst);
    while (Threads(inst).load(std::memory_order_seq_cst) != 0)
        OsSleep(1);
}

bool InputHooksClosed(const mux_instance* inst)
{
    return LoadShared(inst->hooks_closed) != 0;
}
