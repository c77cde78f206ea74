#pragma once

#include <cstdint>

// Transition tables of HEVC stream detection (hevc_detector_state.h).
namespace SPL_HEVC {

// Events of the detector state machine.
enum DetectorEvent : std::uint8_t {
    kDetVpsSame = 0,
    kDetSpsSame = 1,
    kDetPpsSame = 2,
    kDetVpsChanged = 3,
    kDetSpsChanged = 4,
    kDetPpsChanged = 5,
    kDetNalUnit = 6,
    kDetAccessUnitComplete = 7,
    kDetInvalidUnit = 8,
    kDetEndOfData = 9,
};

inline constexpr unsigned kDetectorStates = 6;
inline constexpr unsigned kDetectorEvents = 10;
// State 5: detected (and kept whatever follows).
inline constexpr std::uint8_t kDetectorDetected = 5;

// Next state by state (row) and event (column). The parameter sets must
// come a second time, the VPS unchanged, and then a whole access unit must
// follow; an invalid unit starts again.
inline constexpr std::uint8_t kDetectorTransitions[kDetectorStates][kDetectorEvents] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 1, 1, 2, 1, 1, 1, 0, 0},
    {2, 2, 3, 1, 2, 3, 2, 2, 0, 0},
    {3, 3, 3, 1, 2, 3, 4, 3, 0, 0},
    {4, 4, 4, 1, 2, 3, 4, 5, 0, 5},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
};

// Events of the access-unit collector.
enum CollectorEvent : std::uint8_t {
    kAuFirstSlice = 0,       // first_slice_segment_in_pic_flag set
    kAuFurtherSlice = 1,
    kAuTrailingNonVcl = 2,   // NAL unit type 36, 37 or 40
    kAuOtherNonVcl = 3,
    kAuNone = 4,             // never raised
};

inline constexpr unsigned kCollectorStates = 4;
inline constexpr unsigned kCollectorEvents = 5;

inline constexpr std::uint8_t kCollectorTransitions[kCollectorStates][kCollectorEvents] = {
    {1, 1, 0, 0, 0},
    {2, 1, 1, 3, 2},
    {2, 1, 1, 3, 2},
    {1, 1, 0, 0, 3},
};

}  // namespace SPL_HEVC
