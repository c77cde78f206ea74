/*
 * Turns the caller's metadata records into self-contained copies and keeps them in two lists,
 * reservations and updates. Reserve chooses how to copy by the record's type and its descriptive
 * flag. Update needs an earlier reservation with the same id and takes the type, and for
 * descriptive records the kind number and set key, from it rather than from the caller. A record
 * being built is held by a RecordPtr whose deleter copes with half-filled records, so a failing
 * step can simply return. Records join a list only when complete.
 */
#include "engine/meta_reservations.h"

#include <cstring>
#include <new>

#include "engine/meta_labels.h"
#include "common/error_codes.h"

namespace {

uint8_t* CopyBytes(const void* source, std::size_t size)
{
    // A size of 0 still yields a buffer, so null means only that memory ran out. The source may
    // then be null, as it is not read.
    auto* copy = new (std::nothrow) uint8_t[size ? size : 1];
    if (copy && size)
        std::memcpy(copy, source, size);
    return copy;
}

uint8_t* EntryPointer(const uint8_t* entry)
{
    uint8_t* p;
    // Entries lie entry_size bytes apart, and a size such as 17 leaves the pointer field
    // unaligned, so it is copied bytewise instead of read through a cast.
    std::memcpy(&p, entry + kDescriptiveEntryPointerAt, sizeof p);
    return p;
}

void SetEntryPointer(uint8_t* entry, uint8_t* p)
{
    std::memcpy(entry + kDescriptiveEntryPointerAt, &p, sizeof p);
}

bool IsP2Kind(uint32_t kind)
{
    return kind == kMetaP2Static || kind == kMetaP2Event;
}

// Checks the entry block of a descriptive record before anything is read
// from it: at least one entry, each large enough for its length and
// pointer, and a block to read them from. A payload too long for the one
// item it is written as is refused here, where the caller can still act,
// rather than when the header metadata is written.
int CheckEntries(const mux_descriptive_record& d)
{
    if (d.entry_count < 1 || d.entry_size < kDescriptiveEntryMinSize)
        return MUX_E_BAD_VALUE;
    if (!d.entries)
        return MUX_E_BAD_PARAMETER;
    // The count is known to be positive here; a negative one would turn into a huge value in this
    // cast.
    for (std::size_t i = 0; i < static_cast<std::size_t>(d.entry_count); ++i) {
        uint32_t length;
        std::memcpy(&length, d.entries + i * d.entry_size + kDescriptiveEntryLengthAt, sizeof length);
        if (length > kDescriptivePayloadMaxSize)
            return MUX_E_BAD_VALUE;
    }
    return 0;
}

// Copies the entry block of `source` into `target` (whose entry count and
// size are already set). With copy_buffers, every entry's buffer is copied
// and its pointer replaced by the copy's; otherwise the pointers are
// cleared, so that no copy points into the caller's memory. On failure the
// pointers copied so far are owned by target and released with it.
int CopyEntries(mux_descriptive_record& target, const mux_descriptive_record& source, bool copy_buffers)
{
    const std::size_t entry_size = target.entry_size;
    const std::size_t count = static_cast<std::size_t>(target.entry_count);
    // Guards the product below against wrapping. The division relies on CheckEntries having run
    // first, since it refuses an entry size of 0.
    if (count > SIZE_MAX / entry_size)
        return MUX_E_NO_MEMORY;
    uint8_t* entries = CopyBytes(source.entries, count * entry_size);
    if (!entries)
        return MUX_E_NO_MEMORY;
    // The copied bytes still hold the caller's pointers. They must be cleared before target takes
    // the block, because the deleter frees every entry pointer it finds and would otherwise free
    // the caller's buffers after a failure.
    for (std::size_t i = 0; i < count; ++i)
        SetEntryPointer(entries + i * entry_size, nullptr);
    target.entries = entries;
    if (!copy_buffers)
        return 0;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* host_entry = source.entries + i * entry_size;
        uint32_t length;
        std::memcpy(&length, host_entry + kDescriptiveEntryLengthAt, sizeof length);
        const uint8_t* host_buffer = EntryPointer(host_entry);
        if (length == 0)
            continue;
        if (!host_buffer)
            return MUX_E_BAD_PARAMETER;
        uint8_t* buffer = CopyBytes(host_buffer, length);
        if (!buffer)
            return MUX_E_NO_MEMORY;
        // Stored at once, so that a failure on a later entry releases this buffer along with the
        // record.
        SetEntryPointer(entries + i * entry_size, buffer);
    }
    return 0;
}

void SetP2Labels(mux_descriptive_record& d, uint32_t kind)
{
    const bool first = kind == kMetaP2Static;
    d.kind_number = first ? 1 : 2;
    std::memcpy(d.framework_label, (first ? kP2StaticFrameworkLabel : kP2EventFrameworkLabel).data(), 16);
    std::memcpy(d.set_key, (first ? kP2StaticSetKey : kP2EventSetKey).data(), 16);
}

template <class T>
void* CopyPayload(const void* payload)
{
    // This new throws, unlike the others here, and Reserve catches it. T must match the type
    // RecordDeleter casts to for the same record type.
    return new T(*static_cast<const T*>(payload));
}

} // namespace

mux_dm_track_flags DMTrackFlagsFor(const mxf_meta_record& r)
{
    switch (r.type) {
    case kMetaAs11Core:
    case kMetaUkDpp:
        return {true, false, false};
    case kMetaAs11Segmentation:
        return {false, false, false};
    case kMetaP2Static:
        return {true, false, true};
    case kMetaP2Event:
        return {false, true, true};
    default:
        break;
    }
    // Reached only for types not listed above; a descriptive record with kind number 1 gets a
    // static track without reserved fill.
    if (r.descriptive) {
        const uint32_t n = r.descriptive_record.kind_number;
        return {n == 1, n == 2, false};
    }
    return {false, false, false};
}

void CMetadataReservations::RecordDeleter::operator()(mxf_meta_record* r) const
{
    // payload is an untyped pointer, so type alone selects the destructor to run; type therefore
    // has to be set before payload is.
    if (r->payload) {
        switch (r->type) {
        case kMetaAs11Core: delete static_cast<as11_core_record*>(r->payload); break;
        case kMetaAs11Segmentation: delete static_cast<as11_segment_list*>(r->payload); break;
        case kMetaUkDpp: delete static_cast<ukdpp_record*>(r->payload); break;
        default: break;  // copies of other types never hold a payload
        }
    }
    mux_descriptive_record& d = r->descriptive_record;
    if (d.entries) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(d.entry_count); ++i)
            delete[] EntryPointer(d.entries + i * d.entry_size);
        delete[] d.entries;
    }
    delete[] r->data_copy;
    delete r;
}

int CMetadataReservations::Reserve(const mxf_meta_record* source)
{
    if (!source)
        return MUX_E_BAD_PARAMETER;
    // Zero-initialised, so every pointer is null and the deleter can run after any early return
    // below.
    RecordPtr copy(new (std::nothrow) mxf_meta_record{});
    if (!copy)
        return MUX_E_NO_MEMORY;
    mxf_meta_record& r = *copy;
    r.id = source->id;
    r.reserved = source->reserved;
    r.type = source->type;
    std::memcpy(r.key, source->key, sizeof r.key);
    r.size = source->size;
    r.descriptive = source->descriptive;

    try {
        if (r.type == kMetaAs11Core || r.type == kMetaUkDpp || r.type == kMetaAs11Segmentation) {
            if (!source->payload)
                return MUX_E_BAD_PARAMETER;
            if (r.type == kMetaAs11Core)
                r.payload = CopyPayload<as11_core_record>(source->payload);
            else if (r.type == kMetaUkDpp)
                r.payload = CopyPayload<ukdpp_record>(source->payload);
            else
                r.payload = CopyPayload<as11_segment_list>(source->payload);
        } else if (r.descriptive) {
            const mux_descriptive_record& host = source->descriptive_record;
            // The caller sees success although nothing is stored, so a later Update finds no
            // reservation from this call.
            if (!IsP2Kind(host.kind))
                return 0;  // other descriptive kinds are not kept
            if (int rc = CheckEntries(host); rc < 0)
                return rc;
            mux_descriptive_record& d = r.descriptive_record;
            d.kind = host.kind;
            SetP2Labels(d, host.kind);
            d.entry_count = host.entry_count;
            d.entry_size = host.entry_size;
            if (int rc = CopyEntries(d, host, true); rc < 0)
                return rc;
        } else {
            // A record without a payload is accepted: data_copy stays null while data_copy_size
            // still gives the size, so the size alone does not prove that there are bytes.
            r.data_copy_size = r.size;
            if (source->payload) {
                r.data_copy = CopyBytes(source->payload, r.size);
                if (!r.data_copy)
                    return MUX_E_NO_MEMORY;
            }
        }
        // The copying above touches no shared state, so the lock is needed only for the append. If
        // the append throws, copy still owns the record.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        reservations_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

int CMetadataReservations::Update(const mxf_meta_record* source)
{
    if (!source)
        return MUX_E_BAD_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const mxf_meta_record* reservation = nullptr;
    for (const auto& r : reservations_) {
        if (r->id == source->id) {
            reservation = r.get();
            break;
        }
    }
    if (!reservation)
        return MUX_E_NOT_FOUND;

    // The reservation decides how the payload is read; the type in the caller's update record is
    // not looked at.
    const uint32_t type = reservation->type;
    const bool dark = type == kMetaDarkKlv || type == kMetaDarkKlvOwnKey;
    if (!dark && !IsP2Kind(type))
        return MUX_E_NOT_IMPLEMENTED;
    // A descriptive update's payload is itself a whole descriptive record, so its size is checked
    // before it is copied out below.
    if (!dark && source->size != kDescriptiveRecordSize)
        return MUX_E_BAD_VALUE;
    if (!source->payload)
        return MUX_E_BAD_PARAMETER;

    RecordPtr copy(new (std::nothrow) mxf_meta_record{});
    if (!copy)
        return MUX_E_NO_MEMORY;
    mxf_meta_record& u = *copy;
    u.type = type;
    u.id = source->id;
    u.reserved = source->reserved;
    u.size = source->size;

    if (dark) {
        // Here the payload points to a size and data pointer pair, not to the bytes themselves as
        // in Reserve. A size of 0 is accepted and leaves data_copy null.
        mux_meta_bytes_ref ref;
        std::memcpy(&ref, source->payload, sizeof ref);
        if (ref.size && !ref.data)
            return MUX_E_BAD_PARAMETER;
        u.data_copy_size = ref.size;
        if (ref.size) {
            u.data_copy = CopyBytes(ref.data, ref.size);
            if (!u.data_copy)
                return MUX_E_NO_MEMORY;
        }
    } else {
        mux_descriptive_record host;
        std::memcpy(&host, source->payload, sizeof host);
        if (int rc = CheckEntries(host); rc < 0)
            return rc;
        mux_descriptive_record& d = u.descriptive_record;
        u.descriptive = 1;
        // The kind comes from the update, while the kind number and set key repeat the
        // reservation's. If the kind is not a P2 one, the entries keep their lengths but their
        // pointers stay null.
        d.kind = host.kind;
        d.kind_number = reservation->descriptive_record.kind_number;
        std::memcpy(d.set_key, reservation->descriptive_record.set_key, sizeof d.set_key);
        d.entry_count = host.entry_count;
        d.entry_size = host.entry_size;
        if (int rc = CopyEntries(d, host, IsP2Kind(host.kind)); rc < 0)
            return rc;
    }
    try {
        updates_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

bool CMetadataReservations::HasReservations() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return !reservations_.empty();
}

mxf_meta_record* CMetadataReservations::FindFirstReservation(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The lock covers only the search. The returned pointer outlives it because the list holds
    // owning pointers: growth moves those, not the records, and no reservation is removed before
    // the store is destroyed.
    for (auto& record : reservations_)
        if (record->id == id)
            return record.get();
    return nullptr;
}
