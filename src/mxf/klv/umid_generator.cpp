/*
 * Hands out identifiers and clock values from one shared instance. The clock, the node address and
 * the use counts are guarded by lock_, which each method touching them takes for its whole run;
 * MakeUUID uses no member and needs no lock.
 */
#include "mxf/klv/umid_generator.h"

#include <cstring>
#include <new>

#include "common/mxf_time.h"
#include "common/node_address_source.h"
#include "common/random_source.h"

UMIDGenerator* UMIDGenerator::Instance()
{
    static UMIDGenerator generator;
    return &generator;
}

UMIDGenerator::UMIDGenerator()
{
    OsLockInit(&lock_);
    nodeLength_ = ReadNodeAddress(node_);
}

UMIDGenerator::~UMIDGenerator()
{
    OsLockDelete(&lock_);
}

void UMIDGenerator::Reset()
{
    ScopedLock guard(&lock_);
    nodeLength_ = ReadNodeAddress(node_);
    lastClock_ = 0;
    extendedUses_.clear();
}

uint32_t UMIDGenerator::NextClockValue()
{
    ScopedLock guard(&lock_);
    uint32_t now = static_cast<uint32_t>(GetTimeOfDayUnits());
    // The step of 64 keeps values rising when the clock stands still or falls back at midnight.
    // After 1000, a reading of 1000 gives 1064, and a following reading of 1010 gives 1128.
    lastClock_ = now > lastClock_ ? now : lastClock_ + 64;
    uint32_t value = lastClock_;
    return value;
}

void UMIDGenerator::MakeUUID(uint8_t out[16])
{
    FillRandomBytes(out, 16);
    out[6] = static_cast<uint8_t>((out[6] & 0x0F) | 0x40);
    out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);
    out[15] = static_cast<uint8_t>(out[15] | 0x80);
}

void UMIDGenerator::GetNodeID(uint8_t out[8])
{
    ScopedLock guard(&lock_);
    if (nodeLength_ == 8) {
        std::memcpy(out, node_, 8);
    } else {
        // A 6-byte address 01 02 03 04 05 06 becomes 01 02 03 FF FF 04 05 06.
        const uint8_t widened[8] = {node_[0], node_[1], node_[2], 0xFF,
                                    0xFF,     node_[3], node_[4], node_[5]};
        std::memcpy(out, widened, 8);
    }
}

uint32_t UMIDGenerator::CountExtendedUse(uint32_t clockValue)
{
    ScopedLock guard(&lock_);
    // The map creates a missing entry as 0, so the first use of a clock value returns 1.
    uint32_t count = ++extendedUses_[clockValue];
    return count;
}

void UMIDGenerator::FillInstanceUID(uint8_t out[16])
{
    ScopedLock guard(&lock_);
    MakeUUID(out);
}

std::unique_ptr<MXF_UUID> UMIDGenerator::NewInstanceUID()
{
    std::unique_ptr<MXF_UUID> uid(new (std::nothrow) MXF_UUID());
    // No lock is held here because FillInstanceUID takes it itself.
    if (uid)
        FillInstanceUID(uid->GetData());
    return uid;
}
