// The engine's store of metadata reservations and updates. Every record
// handed in is deep-copied: the copies own everything they point to and
// keep no pointer into the caller's memory. Both lists live until the store
// is destroyed; they are guarded by one lock, since a host thread may add
// updates while the footer writers read them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/meta_records.h"

// Flags of the DM track made for a reservation.
struct mux_dm_track_flags {
    bool is_static;
    bool is_event;
    bool reserve_fill;
};

// DM track flags by reservation type (the descriptive-metadata flag itself
// is set on every DM track).
mux_dm_track_flags DMTrackFlagsFor(const mxf_meta_record& reservation);

class CMetadataReservations {
public:
    CMetadataReservations() = default;
    CMetadataReservations(const CMetadataReservations&) = delete;
    CMetadataReservations& operator=(const CMetadataReservations&) = delete;

    // 0; -30 null record or a typed payload, entry block or entry buffer
    // missing; -28 a descriptive record without entries, with entries
    // smaller than 16 bytes or with an entry payload above 65,535 bytes;
    // -29 out of memory (nothing is kept).
    int Reserve(const mxf_meta_record* record);

    // 0; -30 null record or payload; -27 no reservation with that id; -28 a
    // descriptive update whose size is not 96, whose entries are missing or
    // too small or whose entry payload exceeds 65,535 bytes; -26 the
    // reservation's type takes no updates; -29 out of memory.
    int Update(const mxf_meta_record* record);

    bool HasReservations() const;

    // Visit every reservation (update) in list order under the store's lock.
    // The visitor returns an int; the first negative result ends the walk
    // and is returned, else 0. The lock is recursive: a visitor may look up
    // reservations again.
    template <class F>
    int ForEachReservation(F&& visit)
    {
        return Visit(reservations_, visit);
    }
    template <class F>
    int ForEachUpdate(F&& visit)
    {
        return Visit(updates_, visit);
    }

    // The first reservation with this id, or null: of several reservations
    // with one id, an update goes to the DM track of the first, the one the
    // update search finds.
    mxf_meta_record* FindFirstReservation(uint32_t id);

private:
    struct RecordDeleter {
        void operator()(mxf_meta_record* record) const;
    };
    using RecordPtr = std::unique_ptr<mxf_meta_record, RecordDeleter>;

    template <class List, class F>
    int Visit(List& list, F& visit)
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto& record : list)
            if (int rc = visit(*record); rc < 0)
                return rc;
        return 0;
    }

    mutable std::recursive_mutex lock_;
    std::vector<RecordPtr> reservations_;
    std::vector<RecordPtr> updates_;
};
