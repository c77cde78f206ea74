// Fixed time, hardware address and random numbers, so that two runs give the
// same bytes: the random source repeats its sequence from every Restart.
// Installed for the lifetime of a FixedSourcesScope.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>

#include "common/clock_source.h"
#include "common/node_address_source.h"
#include "common/random_source.h"
#include "mxf/klv/umid_generator.h"

struct FixedSources : RandomSource, NodeAddressSource {
    uint64_t state = 0;
    bool Fill(uint8_t* out, size_t n) override
    {
        for (size_t i = 0; i < n; ++i) {
            // Linear congruential step, wrapping modulo 2^64. The top byte is used because the low
            // bits repeat with short periods; from state 0 the first byte is 0x14.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            out[i] = static_cast<uint8_t>(state >> 56);
        }
        return true;
    }
    uint32_t Read(uint8_t out[8]) override
    {
        const uint8_t address[6] = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
        std::memcpy(out, address, sizeof address);
        // Six of the eight bytes are filled, and the returned length says so.
        return sizeof address;
    }
    static bool Now(void*, timespec* out)
    {
        out->tv_sec = 1798545600;  // 2026-12-29 12:00:00 UTC
        out->tv_nsec = 0;
        return true;
    }
    static bool Utc(void*, time_t t, tm* out) { return gmtime_r(&t, out) != nullptr; }
    void Restart()
    {
        // Both are needed for a repeatable run: the random state and the UMID generator's own.
        state = 0;
        UMIDGenerator::Instance()->Reset();
    }
    // Utc fills both conversion slots, so neither depends on the machine's time zone.
    ClockSource clock{Now, Utc, Utc, nullptr};
};

class FixedSourcesScope {
public:
    // Each setter hands back the source it replaces, kept for the destructor to reinstall.
    FixedSourcesScope()
        : clock_(SetClockSource(&sources.clock)), random_(SetRandomSource(&sources)),
          node_(SetNodeAddressSource(&sources))
    {
    }
    ~FixedSourcesScope()
    {
        SetClockSource(clock_);
        SetRandomSource(random_);
        SetNodeAddressSource(node_);
        UMIDGenerator::Instance()->Reset();
    }
    FixedSourcesScope(const FixedSourcesScope&) = delete;
    FixedSourcesScope& operator=(const FixedSourcesScope&) = delete;

    // Declared before the saved pointers, hence constructed before the initialisers install its
    // address.
    FixedSources sources;

private:
    const ClockSource* clock_;
    RandomSource* random_;
    NodeAddressSource* node_;
};
