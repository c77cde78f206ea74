// The edit-unit writer and package builder that stream validation chooses
// for an engine.
#pragma once

#include <cstdint>

enum class MuxEditUnitWriter : uint8_t {
    kNone,             // not chosen (set-up failed or not run)
    kGeneric,          // one content package per edit unit
    kOpAtomFrame,      // frame-wrapped OP-Atom
    kClip,             // clip-wrapped essence
    kOp1b,             // OP1b groups
    kP2Op1b,           // P2 OP1b
    kRefusing,         // fails with -26 at its first call
};

enum class MuxPackageBuilder : uint8_t {
    kNone,
    kOpAtom,
    kOp1a,
    kOp1b,
};

// Queue modes of a stream's sample queue.
enum : uint32_t {
    kQueueEachSample = 1,   // every sample is one edit unit
    kQueueByGop = 2,        // a group per GOP
    kQueueGopGroups = 3,    // GOP groups, an edit unit needs group_count closed groups
    kQueueFixedGroups = 4,  // groups of exactly group_size samples
    kQueueGopSizedGroups = 5,  // groups of group_size samples closed at GOP starts
};
