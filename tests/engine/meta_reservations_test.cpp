// Metadata reservations and updates: what is deep-copied, the error codes,
// the DM track flags, and the lock that guards the lists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "common/error_codes.h"
#include "engine/meta_reservations.h"
#include "engine/muxer.h"

namespace {

// The payload is only borrowed, so the host object has to live until Reserve or Update returns.
// The descriptive flag is derived from the type: set for 4, 5 and 7, clear for the rest. Updates
// are built with type 0 and so leave it clear.
mxf_meta_record Record(uint32_t id, uint32_t type, void* payload = nullptr, uint32_t size = 0)
{
    mxf_meta_record r{};
    r.id = id;
    r.type = type;
    r.payload = payload;
    r.size = size;
    r.descriptive = (type == 4 || type == 5 || type == 7) ? 1 : 0;
    return r;
}

// A P2 entry block: `count` entries of `entry_size` bytes, each holding a
// u32 id, the length of its buffer at byte 4 and the pointer at byte 8.
struct P2Entries {
    // Entries may be made too small on purpose; whatever does not fit is left out. With 8 bytes an
    // entry has id and length, with 16 or more also the pointer. Entry i has id 100 + i and a
    // buffer filled with 0x10 + i, so mixed-up entries show.
    P2Entries(int count, uint32_t entry_size, uint32_t buffer_size)
        : size(entry_size), block(static_cast<size_t>(count) * entry_size, 0)
    {
        for (int i = 0; i < count; ++i) {
            buffers.emplace_back(buffer_size, static_cast<uint8_t>(0x10 + i));
            uint8_t* e = block.data() + static_cast<size_t>(i) * entry_size;
            const uint32_t id = 100 + i;
            std::memcpy(e, &id, 4);
            if (entry_size >= 8)
                std::memcpy(e + 4, &buffer_size, 4);
            // The address stays valid when the outer vector grows, because moving an inner vector
            // keeps its heap storage. Copying the whole P2Entries would not work: the copy's
            // entries would still point into the buffers of the first object.
            uint8_t* p = buffers.back().data();
            // Copies 8 bytes of pointer, so the layout assumes a 64-bit build.
            if (entry_size >= 16)
                std::memcpy(e + 8, &p, 8);
        }
    }
    uint8_t* Entry(size_t i) { return block.data() + i * size; }
    uint32_t size;
    std::vector<uint8_t> block;
    std::vector<std::vector<uint8_t>> buffers;
};

// Points at the block of the given entries without copying it. The count is passed separately so
// that a test can state a wrong one. Labels, set key and kind_number stay zero, so any values
// found later were filled in by the store.
mux_descriptive_record Descriptive(uint32_t kind, P2Entries* entries, int count)
{
    mux_descriptive_record d{};
    d.kind = kind;
    d.entry_count = count;
    d.entry_size = entries ? entries->size : 0;
    d.entries = entries ? entries->block.data() : nullptr;
    return d;
}

// Entries of 76 bytes put the pointer of the second one at byte 84, which is not a multiple of 8.
// Hence memcpy instead of a cast.
uint8_t* EntryPointer(const uint8_t* entry)
{
    uint8_t* p;
    std::memcpy(&p, entry + 8, 8);
    return p;
}

// Collects the addresses of the store's own records, not copies, so the pointers must not outlive
// the store. The callback returns 0 so that the walk goes on to the next record.
std::vector<mxf_meta_record*> Reservations(CMetadataReservations& store)
{
    std::vector<mxf_meta_record*> out;
    store.ForEachReservation([&](mxf_meta_record& r) { out.push_back(&r); return 0; });
    return out;
}

// The same for the update list, which is separate from the reservations.
std::vector<mxf_meta_record*> Updates(CMetadataReservations& store)
{
    std::vector<mxf_meta_record*> out;
    store.ForEachUpdate([&](mxf_meta_record& r) { out.push_back(&r); return 0; });
    return out;
}

} // namespace

TEST(MetaReservations, DarkPacketsKeepACopyOfTheirBytes)
{
    CMetadataReservations store;
    std::vector<uint8_t> host = {1, 2, 3, 4, 5};
    mxf_meta_record r = Record(3, 1, host.data(), 5);
    r.reserved = 2;
    for (int i = 0; i < 16; ++i)
        r.key[i] = static_cast<uint8_t>(0xF0 + i);
    ASSERT_EQ(store.Reserve(&r), 0);
    // A size without data is valid: it reserves 16 bytes of room, and the record keeps the size
    // with a null data_copy.
    mxf_meta_record nodata = Record(4, 2, nullptr, 16);
    ASSERT_EQ(store.Reserve(&nodata), 0);
    // Changed after the call, so a store that had kept the host's pointer would show 99 instead of
    // 1.
    host[0] = 99;

    auto list = Reservations(store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, 3u);
    EXPECT_EQ(list[0]->reserved, 2u);
    EXPECT_EQ(std::memcmp(list[0]->key, r.key, 16), 0);
    ASSERT_EQ(list[0]->data_copy_size, 5u);
    // Asserted rather than expected, since the reads after it prove nothing if this is the host's
    // buffer.
    ASSERT_NE(list[0]->data_copy, host.data());
    EXPECT_EQ(list[0]->data_copy[0], 1);
    EXPECT_EQ(list[0]->payload, nullptr) << "no pointer into the host's memory is kept";
    EXPECT_EQ(list[1]->data_copy, nullptr);
    EXPECT_EQ(list[1]->data_copy_size, 16u);
    EXPECT_EQ(list[1]->size, 16u);
    EXPECT_EQ(store.Reserve(nullptr), MUX_E_BAD_PARAMETER);
}

TEST(MetaReservations, TypedPayloadsAreDeepCopies)
{
    CMetadataReservations store;
    as11_core_record core;
    core.as11_series_title = "Series";
    core.as11_shim_version = 0x0102;
    as11_segment_list segments = {{1, 2, 10, 50}, {2, 2, 70, 30}};
    ukdpp_record dpp;
    dpp.ukdpp_synopsis = "Synopsis";
    dpp.ukdpp_genre_present = 1;
    dpp.ukdpp_genre = "Drama";
    mxf_meta_record a = Record(1, 6, &core, kAs11CoreRecordSize);
    // The size given is that of one segment although the list holds two. Both must be copied, so
    // the count comes from the list and not from this size.
    mxf_meta_record b = Record(2, 7, &segments, kAs11SegmentSize);
    mxf_meta_record c = Record(3, 8, &dpp, kUkDppRecordSize);
    ASSERT_EQ(store.Reserve(&a), 0);
    ASSERT_EQ(store.Reserve(&b), 0);
    ASSERT_EQ(store.Reserve(&c), 0);
    // Strings and vectors own heap memory. Changing them here would reach a copy that was made
    // byte by byte, while a real copy keeps the old values.
    core.as11_series_title = "changed";
    segments.clear();
    dpp.ukdpp_genre.clear();

    auto list = Reservations(store);
    ASSERT_EQ(list.size(), 3u);
    auto* core_copy = static_cast<as11_core_record*>(list[0]->payload);
    EXPECT_NE(core_copy, &core);
    EXPECT_EQ(core_copy->as11_series_title, "Series");
    EXPECT_EQ(core_copy->as11_shim_version, 0x0102);
    auto* seg_copy = static_cast<as11_segment_list*>(list[1]->payload);
    ASSERT_EQ(seg_copy->size(), 2u);
    EXPECT_EQ((*seg_copy)[1].as11_part_som, 70u);
    auto* dpp_copy = static_cast<ukdpp_record*>(list[2]->payload);
    EXPECT_EQ(dpp_copy->ukdpp_genre, "Drama");
    EXPECT_EQ(dpp_copy->ukdpp_synopsis, "Synopsis");

    // These types cannot be reserved without their object, unlike the dark packets, for which a
    // null payload only means no data yet.
    for (uint32_t type : {6u, 7u, 8u}) {
        mxf_meta_record missing = Record(9, type, nullptr, 1);
        EXPECT_EQ(store.Reserve(&missing), MUX_E_BAD_PARAMETER) << type;
    }
    // A refused record must not stay in the list.
    EXPECT_EQ(Reservations(store).size(), 3u);
}

TEST(MetaReservations, P2KindsGetTheirLabelsAndOwnCopiesOfEveryEntry)
{
    CMetadataReservations store;
    P2Entries entries(2, 76, 6);
    // Both kinds are reserved from the same host block, so each reservation has to make its own
    // copy of the entries and of their buffers.
    for (uint32_t kind : {4u, 5u}) {
        mxf_meta_record r = Record(kind, kind, nullptr, 96);
        r.descriptive_record = Descriptive(kind, &entries, 2);
        ASSERT_EQ(store.Reserve(&r), 0);
    }
    entries.buffers[0][0] = 0xEE;  // the host may reuse its memory
    entries.buffers[1][0] = 0xEE;

    auto list = Reservations(store);
    ASSERT_EQ(list.size(), 2u);
    // Label and key differ between the two kinds only in byte 14, 0x01 for kind 4 and 0x02 for
    // kind 5. One of each is compared in full, and for the other kind byte 14 is enough.
    const uint8_t fw4[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x08,
                             0x0e, 0x0e, 0x01, 0x01, 0x11, 0x01, 0x01, 0x00};
    const uint8_t key5[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x09,
                              0x0e, 0x0e, 0x01, 0x01, 0x11, 0x01, 0x02, 0x00};
    const mux_descriptive_record& d4 = list[0]->descriptive_record;
    const mux_descriptive_record& d5 = list[1]->descriptive_record;
    // The check macros take their arguments by reference, which a packed field does not allow.
    // Reading the fields into locals works for either layout. Kind 4 becomes number 1 and kind 5
    // number 2.
    const uint32_t n4 = d4.kind_number, n5 = d5.kind_number;
    EXPECT_EQ(n4, 1u);
    EXPECT_EQ(n5, 2u);
    EXPECT_EQ(std::memcmp(d4.framework_label, fw4, 16), 0);
    EXPECT_EQ(d5.framework_label[14], 0x02);
    EXPECT_EQ(std::memcmp(d5.set_key, key5, 16), 0);
    EXPECT_EQ(d4.set_key[14], 0x01);
    const int32_t count = d4.entry_count;
    const uint32_t size = d4.entry_size;
    const uint8_t* copied = d4.entries;
    ASSERT_EQ(count, 2);
    ASSERT_EQ(size, 76u);
    // A new block alone is not enough, as its entries could still hold the host's buffer
    // addresses. The loop below checks those one by one.
    ASSERT_NE(copied, entries.block.data());
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* e = copied + i * 76;
        uint32_t id, length;
        std::memcpy(&id, e, 4);
        std::memcpy(&length, e + 4, 4);
        EXPECT_EQ(id, 100 + i);
        EXPECT_EQ(length, 6u);
        const uint8_t* buffer = EntryPointer(e);
        ASSERT_NE(buffer, nullptr);
        EXPECT_NE(buffer, entries.buffers[i].data()) << "entry " << i << " points into host memory";
        // The host's first bytes were set to 0xEE after the reservation, so 0x10 and 0x11 can come
        // only from copies made in Reserve.
        EXPECT_EQ(buffer[0], 0x10 + i);
    }
}

TEST(MetaReservations, DescriptiveRecordsAreCheckedBeforeTheyAreRead)
{
    // Eight bytes end before the pointer, which occupies bytes 8 to 15. Sixteen is therefore the
    // smallest entry size that can be read in full.
    P2Entries small(1, 8, 4);
    P2Entries fine(1, 16, 4);
    P2Entries no_buffer(1, 16, 4);
    uint8_t* null = nullptr;
    // Leaves the length at 4 while the pointer becomes null, so copying without a check would read
    // from address zero.
    std::memcpy(no_buffer.Entry(0) + 8, &null, 8);
    struct Case {
        const char* what;
        P2Entries* entries;
        int count;
        bool null_block;
        int expected;
    };
    const Case cases[] = {
        {"no entries", &fine, 0, false, MUX_E_BAD_VALUE},
        {"negative count", &fine, -1, false, MUX_E_BAD_VALUE},
        {"entries smaller than their pointer", &small, 1, false, MUX_E_BAD_VALUE},
        {"no entry block", &fine, 1, true, MUX_E_BAD_PARAMETER},
        {"length without a buffer", &no_buffer, 1, false, MUX_E_BAD_PARAMETER},
        {"smallest valid entry", &fine, 1, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so the count afterwards tells whether this one record was
        // kept.
        CMetadataReservations store;
        mxf_meta_record r = Record(1, 4, nullptr, 96);
        r.descriptive_record = Descriptive(4, c.entries, c.count);
        if (c.null_block)
            r.descriptive_record.entries = nullptr;
        EXPECT_EQ(store.Reserve(&r), c.expected) << c.what;
        EXPECT_EQ(Reservations(store).size(), c.expected == 0 ? 1u : 0u) << c.what;
    }
    // A descriptive kind other than 4 or 5 is dropped without error.
    CMetadataReservations store;
    mxf_meta_record other = Record(1, 4, nullptr, 96);
    // The record's type is a valid 4, but the kind inside it is 9. The store goes by the inner
    // kind here. A return of 0 therefore does not prove that something was reserved.
    other.descriptive_record = Descriptive(9, &fine, 1);
    EXPECT_EQ(store.Reserve(&other), 0);
    EXPECT_FALSE(store.HasReservations());
}

TEST(MetaReservations, UpdatesFindTheFirstReservationAndCopyTheirContent)
{
    CMetadataReservations store;
    mxf_meta_record first = Record(5, 1, nullptr, 4);
    // Same id with another type. Both are accepted, so ids are not unique, and a look-up has to
    // settle on the earlier one.
    mxf_meta_record second = Record(5, 2, nullptr, 4);
    ASSERT_EQ(store.Reserve(&first), 0);
    ASSERT_EQ(store.Reserve(&second), 0);

    std::vector<uint8_t> bytes = {9, 8, 7};
    // For dark packets an update's payload is this small pointer-and-length struct, not the bytes
    // themselves as in a reservation.
    mux_meta_bytes_ref ref{bytes.data(), 3};
    // Type 0 is not used: the stored update takes its type from the reservation. The size 1000 is
    // stored as given, while the number of bytes copied is the 3 named in the struct.
    mxf_meta_record u = Record(5, 0, &ref, 1000);  // the update's own size is not the count
    u.reserved = 7;
    ASSERT_EQ(store.Update(&u), 0);
    // The struct and the bytes belong to the host, so the update must hold 9 and not this 0.
    bytes[0] = 0;
    auto updates = Updates(store);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->type, 1u) << "the first reservation with the id wins";
    EXPECT_EQ(updates[0]->reserved, 7u);
    EXPECT_EQ(updates[0]->size, 1000u);
    ASSERT_EQ(updates[0]->data_copy_size, 3u);
    EXPECT_EQ(updates[0]->data_copy[0], 9);
    EXPECT_EQ(updates[0]->payload, nullptr);
    // The footers' look-up finds the same reservation as the update search.
    EXPECT_EQ(store.FindFirstReservation(5)->type, 1u);
    // An unknown id gives a null pointer, so callers have to check the result before using it.
    EXPECT_EQ(store.FindFirstReservation(6), nullptr);
}

TEST(MetaReservations, UpdateErrors)
{
    CMetadataReservations store;
    as11_core_record core;
    mxf_meta_record dark = Record(1, 1, nullptr, 4);
    mxf_meta_record p2 = Record(2, 4, nullptr, 96);
    P2Entries entries(1, 76, 4);
    p2.descriptive_record = Descriptive(4, &entries, 1);
    mxf_meta_record as11 = Record(3, 6, &core, kAs11CoreRecordSize);
    // An empty store and an unknown id give the same error.
    ASSERT_EQ(store.Update(&dark), MUX_E_NOT_FOUND) << "no reservation at all";
    ASSERT_EQ(store.Reserve(&dark), 0);
    ASSERT_EQ(store.Reserve(&p2), 0);
    ASSERT_EQ(store.Reserve(&as11), 0);

    mux_descriptive_record good = Descriptive(4, &entries, 1);
    mux_descriptive_record empty = Descriptive(4, &entries, 0);
    // Twelve bytes hold id and length but only half of the pointer, so the entry must be refused
    // before it is read.
    P2Entries small(1, 12, 4);
    mux_descriptive_record tiny = Descriptive(4, &small, 1);
    // A length of 5 without an address, the same mismatch that the descriptive records are checked
    // for.
    mux_meta_bytes_ref dangling{nullptr, 5};
    struct Case {
        const char* what;
        uint32_t id;
        void* payload;
        uint32_t size;
        int expected;
    };
    // All cases share one store and only the last one succeeds, so the list must hold exactly one
    // update afterwards. The size limit for descriptive updates is tested on both sides, with 95
    // refused and 96 taken.
    const Case cases[] = {
        {"unknown id", 9, &good, 96, MUX_E_NOT_FOUND},
        {"AS-11 Core takes no updates", 3, &good, 96, MUX_E_NOT_IMPLEMENTED},
        {"descriptive update of 95 bytes", 2, &good, 95, MUX_E_BAD_VALUE},
        {"descriptive update without payload", 2, nullptr, 96, MUX_E_BAD_PARAMETER},
        {"descriptive update without entries", 2, &empty, 96, MUX_E_BAD_VALUE},
        {"descriptive update with 12-byte entries", 2, &tiny, 96, MUX_E_BAD_VALUE},
        {"dark update without payload", 1, nullptr, 12, MUX_E_BAD_PARAMETER},
        {"dark update naming no bytes", 1, &dangling, 12, MUX_E_BAD_PARAMETER},
        {"descriptive update", 2, &good, 96, 0},
    };
    for (const Case& c : cases) {
        // The update carries only the id to find its reservation; type and descriptive flag are
        // passed as 0.
        mxf_meta_record u = Record(c.id, 0, c.payload, c.size);
        EXPECT_EQ(store.Update(&u), c.expected) << c.what;
    }
    EXPECT_EQ(store.Update(nullptr), MUX_E_BAD_PARAMETER);

    auto updates = Updates(store);
    ASSERT_EQ(updates.size(), 1u);
    const mux_descriptive_record& d = updates[0]->descriptive_record;
    const uint32_t kind = d.kind, kind_number = d.kind_number;
    // The update came in with this flag clear, so the 1 has been taken over from the reservation.
    // The kind number and the set key are likewise filled in by the store, since the host's record
    // left them zero.
    EXPECT_EQ(updates[0]->descriptive, 1u);
    EXPECT_EQ(kind, 4u);
    EXPECT_EQ(kind_number, 1u);
    EXPECT_EQ(d.set_key[14], 0x01);
    const uint8_t* buffer = EntryPointer(d.entries);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, entries.buffers[0].data());
    // The last of the buffer's 4 bytes, which shows that the copy covers the full length.
    EXPECT_EQ(buffer[3], 0x10);
}

TEST(MetaReservations, DMTrackFlagsByType)
{
    struct Case {
        uint32_t type;
        uint32_t descriptive;
        uint32_t kind_number;
        mux_dm_track_flags flags;
    };
    // Types 6 and 8 are static and 7 is neither. Types 4 and 5 are the only ones that reserve
    // fill. Type 3 follows its kind number: 1 gives static, 2 gives event, and 3 gives no flag at
    // all.
    const Case cases[] = {
        {6, 1, 0, {true, false, false}},  {8, 1, 0, {true, false, false}},
        {7, 1, 0, {false, false, false}}, {4, 1, 1, {true, false, true}},
        {5, 1, 2, {false, true, true}},   {3, 1, 1, {true, false, false}},
        {3, 1, 2, {false, true, false}},  {3, 1, 3, {false, false, false}},
        {1, 0, 0, {false, false, false}}, {2, 0, 0, {false, false, false}},
    };
    for (const Case& c : cases) {
        // Zeroed and then given just the three fields that vary in the table, so the flags cannot
        // depend on an id, a size or a payload.
        mxf_meta_record r{};
        r.type = c.type;
        r.descriptive = c.descriptive;
        r.descriptive_record.kind_number = c.kind_number;
        const mux_dm_track_flags f = DMTrackFlagsFor(r);
        EXPECT_EQ(f.is_static, c.flags.is_static) << c.type << "/" << c.kind_number;
        EXPECT_EQ(f.is_event, c.flags.is_event) << c.type << "/" << c.kind_number;
        EXPECT_EQ(f.reserve_fill, c.flags.reserve_fill) << c.type << "/" << c.kind_number;
    }
}

TEST(MetaReservations, AnUpdateWaitsWhileTheListIsRead)
{
    CMetadataReservations store;
    mxf_meta_record dark = Record(1, 1, nullptr, 4);
    ASSERT_EQ(store.Reserve(&dark), 0);
    uint8_t byte = 1;
    mux_meta_bytes_ref ref{&byte, 1};
    // Must outlive the second thread, which uses this record and what it points to. Both are
    // released only after get() has returned.
    mxf_meta_record u = Record(1, 0, &ref, 12);
    ASSERT_EQ(store.Update(&u), 0);

    // Declared outside the callback on purpose. The destructor of a future from std::async waits
    // for its task; inside the callback it would wait for an update that itself waits for the
    // list's lock, and the test would hang.
    std::future<int> other;
    int seen = 0;
    store.ForEachUpdate([&](mxf_meta_record&) {
        ++seen;
        // Starts the second update only once, even if the walk were to reach a further record.
        if (seen == 1) {
            other = std::async(std::launch::async, [&] { return store.Update(&u); });
            // The host's update must not slip into the list being read.
            EXPECT_EQ(other.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        }
        return 0;
    });
    // The walk saw just the record that was there when it began.
    EXPECT_EQ(seen, 1);
    // Now that the walk is over the waiting update can go through. get() also joins it, so the
    // count below includes its record.
    EXPECT_EQ(other.get(), 0);
    EXPECT_EQ(Updates(store).size(), 2u);
}

TEST(MetaReservations, MuxerForwardsToTheEngine)
{
    CMuxer muxer;
    ASSERT_EQ(muxer.Init(), 0);
    mxf_meta_record dark = Record(11, 2, nullptr, 8);
    EXPECT_EQ(muxer.ReserveMetadata(&dark), 0);
    EXPECT_EQ(muxer.ReserveMetadata(nullptr), MUX_E_BAD_PARAMETER);
    // The id differs from the reserved 11. The missing payload does not matter, because the
    // look-up fails before the payload is checked.
    mxf_meta_record u = Record(12, 0, nullptr, 8);
    EXPECT_EQ(muxer.UpdateMetadata(&u), MUX_E_NOT_FOUND);
}
