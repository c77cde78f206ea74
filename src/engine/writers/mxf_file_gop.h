// The picture counters a file writer keeps while it writes the edit units of
// its video track, and the GOP statistics derived from them that correct the
// picture descriptors at the end.
#pragma once

#include <cstdint>

#include "common/mux_gop_statistics.h"

class CEditUnit;

class CGopCounters {
public:
    // Takes the picture information of an edit unit with a picture item.
    void Update(CEditUnit& eu);
    // Completes the statistics for a track of `duration` edit units: the
    // open GOP counts towards the maximum length, the parameter-set
    // placement flags and the all-closed flag follow from the counts.
    void Finish(uint64_t duration);

    const mux_gop_statistics& Statistics() const { return stats_; }
    uint64_t IPictures() const { return i_pictures_; }
    uint64_t ClosedGops() const { return closed_gops_; }

private:
    uint64_t i_pictures_ = 0;
    uint64_t closed_gops_ = 0;
    uint32_t since_i_ = 0;
    uint32_t b_run_ = 0;
    uint64_t sequence_headers_ = 0;
    uint64_t parameter_sets_ = 0;
    mux_gop_statistics stats_{};
};
