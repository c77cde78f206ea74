// The metadata reservation and update exports. A reservation is checked and
// translated into the engine's record here, then handed to the engine,
// which copies everything it keeps: the host may release its records as
// soon as a call returns.
//
// Reservations close when every input has received its first data: at
// that moment, under the detection lock, the engine learns how many streams
// to expect, and it builds its descriptive-metadata tracks when the last of
// them registers. The flag is therefore tested, and the record handed over,
// under the same lock, so that no reservation is accepted that the tracks
// would miss.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "api/as11_checks.h"
#include "api/meta_translation.h"
#include "api/mux_drivers.h"
#include "api/mux_instance.h"
#include "common/error_codes.h"
#include "common/meta_records.h"
#include "engine/imuxer.h"

namespace {

constexpr int kReserveRefused = 1;
constexpr int kReserveBadContent = 2;
// Internal outcome of the preparation: the record goes to the engine.
constexpr int kHandOver = -1;

// Bytes of a P2 entry that the descriptive-metadata build reads (id,
// payload size and pointer, duration, event start and the three values
// up to the u16 at byte 32).
constexpr uint32_t kP2EntryReadBytes = 34;

constexpr const char* kUnsupportedType = "Unsupported Metadata type";
constexpr const char* kBadDataPointer = "Invalid data pointer for descriptive meta data";
constexpr const char* kBadStructure = "Invalid descriptive meta data structure";

// One reservation on its way to the engine, with the typed payloads the
// record points at during the call.
struct PendingReservation {
    mxf_meta_record record{};
    std::unique_ptr<as11_core_record> core;
    std::unique_ptr<ukdpp_record> ukdpp;
    as11_segment_list segments;
};

// Points the record at a typed payload (types 6 to 8, all descriptive).
void SetTypedPayload(mxf_meta_record& record, uint32_t type, uint32_t size, void* payload)
{
    record.type = type;
    record.size = size;
    record.payload = payload;
    record.descriptive = 1;
}

// A fixed message of the exports (none holds a conversion); texts that
// carry the host's values go as arguments of a format instead.
void Error(const mux_instance* inst, const char* message)
{
    inst->callbacks.error_hook(inst->callbacks.context, message);
}

// AS-11 Core, segmentation and UK DPP sets are written under dynamic local
// tags that only the AS-11 UK DPP profiles' primer pack hands out.
bool ProfileCarriesAs11(const mxf_m_settings& s)
{
    return s.profile == MXF_PROF_AS11_DPP;
}

// P2 descriptive sets are placed at fixed offsets of the header partition
// beyond what the P2 OP-Atom profiles' header partition holds.
bool ProfileCarriesP2Descriptive(const mxf_m_settings& s)
{
    return !(s.profile == MXF_PROF_PANASONIC_P2 &&
             (s.mplex_type == MXF_MUX_TYPE_P2_DVCPRO || s.mplex_type == MXF_MUX_TYPE_P2_AVCI));
}

bool ReservationsClosed(mux_instance* inst)
{
    OsLockEnter(&inst->detection_lock);
    const bool closed = inst->all_inputs_detected != 0;
    OsLockLeave(&inst->detection_lock);
    return closed;
}

// Types 4 and 5: the 96-byte descriptive record, copied into the
// reservation record with its kind set to the type.
int PrepareP2Descriptive(mux_instance* inst, const mxf_reserve_meta_info& info, PendingReservation& r)
{
    if (!ProfileCarriesP2Descriptive(inst->settings)) {
        Error(inst, kUnsupportedType);
        return kReserveRefused;
    }
    if (!info.data) {
        Error(inst, kBadDataPointer);
        return kReserveRefused;
    }
    if (info.size != kDescriptiveRecordSize) {
        Error(inst, kBadStructure);
        return kReserveRefused;
    }
    mux_descriptive_record& d = r.record.descriptive_record;
    std::memcpy(&d, info.data, sizeof d);
    d.kind = info.type;
    bool valid = d.entry_count >= 1 && d.entries && d.entry_size >= kP2EntryReadBytes;
    for (uint64_t i = 0; valid && i < static_cast<uint64_t>(d.entry_count); ++i) {
        uint32_t payload_size;
        std::memcpy(&payload_size, d.entries + i * d.entry_size + kDescriptiveEntryLengthAt, sizeof payload_size);
        valid = payload_size <= kDescriptivePayloadMaxSize;
    }
    if (!valid) {
        Error(inst, kBadStructure);
        return kReserveRefused;
    }
    if (d.entry_count != 1)
        inst->callbacks.warning_hook(inst->callbacks.context,
                                     "Invalid number of descriptive metadata segments for P2, must be 1");
    r.record.type = info.type;
    r.record.descriptive = 1;
    return kHandOver;
}

// Types 6 and 8: reads the host's record and runs its content check. 0 when
// the content is valid, else the export's result (the message printed).
template <class HostRecord>
int ReadCheckedRecord(mux_instance* inst, const mxf_reserve_meta_info& info, const char* null_message,
                      std::string (*check)(const HostRecord&), const char* complaint_format, HostRecord& out)
{
    if (!info.data) {
        Error(inst, null_message);
        return kReserveRefused;
    }
    std::memcpy(&out, info.data, sizeof out);
    const std::string complaints = check(out);
    if (!complaints.empty()) {
        inst->callbacks.error_hook(inst->callbacks.context, complaint_format, complaints.c_str());
        return kReserveBadContent;
    }
    return 0;
}

int PrepareAs11Core(mux_instance* inst, const mxf_reserve_meta_info& info, PendingReservation& r)
{
    as11_core_meta_info core;
    if (int rc = ReadCheckedRecord(inst, info, "AS-11 Core meta data pointer was NULL.", CheckAs11Core,
                                   "Invalid AS-11 Core metadata was given:\n%s", core))
        return rc;
    r.core = std::make_unique<as11_core_record>();
    TranslateAs11Core(core, *r.core);
    SetTypedPayload(r.record, kMetaAs11Core, kAs11CoreRecordSize, r.core.get());
    return kHandOver;
}

// Type 7: a descriptive record whose entries are the parts. No parts: 0,
// nothing reserved.
int PrepareAs11Segments(mux_instance* inst, const mxf_reserve_meta_info& info, PendingReservation& r)
{
    if (!info.data) {
        Error(inst, kBadDataPointer);
        return kReserveRefused;
    }
    if (info.size != kDescriptiveRecordSize) {
        Error(inst, kBadStructure);
        return kReserveRefused;
    }
    descriptive_meta_info d;
    std::memcpy(&d, info.data, sizeof d);
    if (!d.entries) {
        Error(inst, kBadDataPointer);
        return kReserveRefused;
    }
    if (d.entry_size != kAs11SegmentSize || d.entry_count < 0) {
        Error(inst, kBadStructure);
        return kReserveRefused;
    }
    if (d.entry_count == 0)
        return 0;
    r.segments.resize(static_cast<std::size_t>(d.entry_count));
    std::memcpy(r.segments.data(), d.entries, r.segments.size() * sizeof(as11_segment));
    const std::string complaints = CheckAs11Segments(r.segments);
    if (!complaints.empty()) {
        inst->callbacks.error_hook(inst->callbacks.context, "Invalid AS-11 Segmentation metadata was given:\n%s",
                                   complaints.c_str());
        return kReserveBadContent;
    }
    const uint64_t start = inst->settings.start_timecode;
    for (const as11_segment& s : r.segments) {
        if (s.as11_part_som < start) {
            inst->callbacks.error_hook(inst->callbacks.context,
                                       "AS-11 Segmentation Part %d SOM is earlier than the stream start time",
                                       static_cast<int>(s.as11_part_number));
            return kReserveBadContent;
        }
    }
    SetTypedPayload(r.record, kMetaAs11Segmentation, kAs11SegmentSize, &r.segments);
    return kHandOver;
}

int PrepareUkDpp(mux_instance* inst, const mxf_reserve_meta_info& info, PendingReservation& r)
{
    ukdpp_meta_info dpp;
    if (int rc = ReadCheckedRecord(inst, info, "AS-11 UKDPP meta data pointer was NULL.", CheckUkDpp,
                                   "Invalid AS-11 UKDPP metadata was given:\n%s", dpp))
        return rc;
    if (dpp.ukdpp_line_up_start < static_cast<int64_t>(inst->settings.start_timecode)) {
        Error(inst, "AS-11 UKDPP metadata Line Up Start is earlier than the stream start time.");
        return kReserveBadContent;
    }
    r.ukdpp = std::make_unique<ukdpp_record>();
    TranslateUkDpp(dpp, *r.ukdpp);
    SetTypedPayload(r.record, kMetaUkDpp, kUkDppRecordSize, r.ukdpp.get());
    return kHandOver;
}

// Checks the reservation and fills the engine's record: kHandOver, or the
// export's result when the call ends here.
int PrepareReservation(mux_instance* inst, const mxf_reserve_meta_info& info, PendingReservation& r)
{
    mxf_meta_record& record = r.record;
    record.id = info.track_id;
    record.reserved = info.reserved;
    record.size = info.size;
    record.payload = info.data;
    switch (info.type) {
    case kMetaDarkKlv:
        if (!info.klv_key) {
            Error(inst, "Invalid klv_key parameter in a mxf_reserve_meta_info structure");
            return kReserveRefused;
        }
        record.type = kMetaDarkKlv;
        std::memcpy(record.key, info.klv_key, sizeof record.key);
        return kHandOver;
    case kMetaDarkKlvOwnKey:
        record.type = kMetaDarkKlvOwnKey;
        return kHandOver;
    case kMetaP2Static:
    case kMetaP2Event:
        return PrepareP2Descriptive(inst, info, r);
    case kMetaAs11Core:
    case kMetaAs11Segmentation:
    case kMetaUkDpp:
        if (!ProfileCarriesAs11(inst->settings))
            break;
        if (info.type == kMetaAs11Core)
            return PrepareAs11Core(inst, info, r);
        return info.type == kMetaUkDpp ? PrepareUkDpp(inst, info, r) : PrepareAs11Segments(inst, info, r);
    default:
        break;
    }
    Error(inst, kUnsupportedType);
    return kReserveRefused;
}

}  // namespace

extern "C" QD_MUX_API int mxfMuxReserveMetadata(mux_instance* inst, const mxf_reserve_meta_info* info)
{
    if (!inst || inst->sticky_error)
        return 1;
    if (!info) {
        Error(inst, "Pointer to the mxf_reserve_meta_info structure is NULL");
        return 1;
    }
    if (info->size == 0) {
        Error(inst, "Invalid size parameter in a mxf_reserve_meta_info structure");
        return 1;
    }
    constexpr const char* kClosed = "Can't reserve meta data space after muxer was initialized";
    if (ReservationsClosed(inst)) {
        Error(inst, kClosed);
        return 1;
    }
    int rc;
    bool closed = false;
    try {
        PendingReservation pending;
        const int prepared = PrepareReservation(inst, *info, pending);
        if (prepared != kHandOver)
            return prepared;
        OsLockEnter(&inst->detection_lock);
        closed = inst->all_inputs_detected != 0;
        rc = closed ? 0 : inst->muxer->ReserveMetadata(&pending.record);
        OsLockLeave(&inst->detection_lock);
    } catch (const std::bad_alloc&) {
        rc = MUX_E_NO_MEMORY;
    }
    if (closed) {
        Error(inst, kClosed);
        return 1;
    }
    if (rc != 0) {
        inst->callbacks.error_hook(inst->callbacks.context, "Error reserving space for metadata, code = %d", rc);
        return 1;
    }
    return 0;
}

extern "C" QD_MUX_API int mxfMuxUpdateMetadata(mux_instance* inst, const mxf_update_meta_info* info)
{
    if (!inst || inst->sticky_error)
        return 1;
    if (!info) {
        Error(inst, "Pointer to the mxf_update_meta_info structure is NULL");
        return 1;
    }
    if (!info->data) {
        Error(inst, "Invalid data parameter in a mxf_update_meta_info structure");
        return 1;
    }
    if (info->size <= 0) {
        Error(inst, "Invalid size parameter in a mxf_update_meta_info structure");
        return 1;
    }
    mxf_meta_record record{};
    record.id = info->track_id;
    record.reserved = info->reserved;
    record.size = static_cast<uint32_t>(info->size);
    record.payload = info->data;
    const int rc = inst->muxer->UpdateMetadata(&record);
    if (rc == MUX_E_NOT_IMPLEMENTED) {
        Error(inst, kUnsupportedType);
        return 1;
    }
    if (rc != 0) {
        inst->callbacks.error_hook(inst->callbacks.context, "Error updating metadata, code = %d", rc);
        return 1;
    }
    WriteOutputSamples(inst);
    return inst->sticky_error ? 1 : 0;
}
