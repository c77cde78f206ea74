// What the two OP1b file writers share: every essence track is an essence
// container of its own BodySID, each with its own running body offset, and
// the file ends with a fresh footer partition behind the last run.
#pragma once

#include <map>

#include "engine/writers/mxf_file.h"

class CMXFFileOp1BBase : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

    // The body offset of the current body partition's BodySID (0 without
    // one); every BodySID counts only the edit units written into it.
    uint64_t GetBodyOffset() override;
    void AddBodyBytes(uint64_t n) override;
    // Footer: the last run's partition closed (or its index partition
    // flushed), a fresh footer partition with the random index pack, the
    // final header metadata with the host's metadata updates, the rewrite.
    int WriteFooter() override;

    // Bytes counted so far into a BodySID's essence container.
    uint64_t BodyOffsetOf(uint32_t body_sid) const;

protected:
    // The essence track of the BodySID, or null.
    mux_track_info* TrackOfBodySid(uint32_t body_sid) const;
    // The current body partition's segments get the span of the edit units
    // its track wrote into it.
    void SetRunSpan(CBodyPartition* partition);
    // The header partition built, with the engine's reservations of this
    // output, and written at once.
    int WriteHeaderWithReservations();
    // A run of a track begins: the current body partition learns its span
    // (and is written if it was not), and a new one of the BodySID becomes
    // current; WriteRunPartition writes it ahead of the run's essence.
    int BeginRun(uint32_t body_sid);
    int WriteRunPartition();
    // Durations of every track on its own: each essence track its own edit
    // units written, the timecode track those of the first picture track.
    int SetTrackDurations(CBasePartition* header);

    std::map<int32_t, uint64_t> body_offsets_;  // BodySID -> body offset
};
