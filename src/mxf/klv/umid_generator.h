// Process-wide source of UMID material: strictly increasing clock values,
// random UUIDs, the node identifier and the use counts of extended UMIDs.
#ifndef QD_MXF_KLV_UMID_GENERATOR_H
#define QD_MXF_KLV_UMID_GENERATOR_H

#include <cstdint>
#include <map>
#include <memory>

#include "common/os_sync.h"
#include "mxf/klv/identifier.h"

class UMIDGenerator {
public:
    static UMIDGenerator* Instance();

    // The time of day in 1/100,000,000 day, or the last value + 64 when the
    // clock has not moved past it.
    uint32_t NextClockValue();
    // 16 random bytes with the version 4 and variant bits set and the top bit
    // of the last byte set.
    static void MakeUUID(uint8_t out[16]);
    // The 8-byte node identifier: an 8-byte address as it is, otherwise the
    // 6-byte address widened with FF FF after its third byte.
    void GetNodeID(uint8_t out[8]);
    // Counts one more extended UMID made from a basic UMID with this clock
    // value and returns the new count.
    uint32_t CountExtendedUse(uint32_t clockValue);
    // A fresh random InstanceUID; null when memory runs out.
    std::unique_ptr<MXF_UUID> NewInstanceUID();
    // Fills out with a fresh random InstanceUID.
    void FillInstanceUID(uint8_t out[16]);

    // Reads the node address again and forgets the clock values and use
    // counts handed out, so that tests start from a known state.
    void Reset();

    UMIDGenerator(const UMIDGenerator&) = delete;
    UMIDGenerator& operator=(const UMIDGenerator&) = delete;

private:
    UMIDGenerator();
    ~UMIDGenerator();

    OsCriticalSection lock_;
    uint8_t node_[8] = {};
    uint32_t nodeLength_ = 0;
    uint32_t lastClock_ = 0;
    std::map<uint32_t, uint32_t> extendedUses_;
};

#endif
