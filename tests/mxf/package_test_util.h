// Test helpers for packages, tracks and descriptive metadata: a fixed clock,
// a header partition stand-in (pack, header metadata with primer and
// preface) and builders of local-set bytes worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/base_stream.h"
#include "common/clock_source.h"
#include "common/meta_records.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/klv/klv_container.h"
#include "mxf/metadata/header_links.h"
#include "mxf/metadata/package_labels.h"
#include "mxf/metadata/package_set.h"
#include "mxf/partition/base_partition.h"
#include "object_bytes.h"

namespace mxftest {

// Keys and labels as the standard gives them.
inline const uint8_t kMaterialKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x36, 0x00};
inline const uint8_t kFileKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x37, 0x00};
inline const uint8_t kTimelineKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x3B, 0x00};
inline const uint8_t kStaticKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x3A, 0x00};
inline const uint8_t kEventKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                               0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x39, 0x00};
inline const uint8_t kSeqKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0F, 0x00};
inline const uint8_t kClipKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x11, 0x00};
inline const uint8_t kTimecodeKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x14, 0x00};
inline const uint8_t kFillerKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x09, 0x00};
inline const uint8_t kPictureDD[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                0x01, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00};
inline const uint8_t kSoundDD[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                              0x01, 0x03, 0x02, 0x02, 0x02, 0x00, 0x00, 0x00};
inline const uint8_t kTimecodeDD[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x01, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00};
inline const uint8_t kDMDD[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                           0x01, 0x03, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00};
inline const uint8_t kP2StaticSet[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x09,
                               0x0E, 0x0E, 0x01, 0x01, 0x11, 0x01, 0x01, 0x00};
inline const uint8_t kSegmentKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x41, 0x00};
inline const uint8_t kCoreKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, 0x00};
inline const uint8_t kSegmentationKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                      0x0D, 0x01, 0x07, 0x01, 0x0B, 0x02, 0x01, 0x00};
inline const uint8_t kCoreScheme[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x00, 0x00};
inline const uint8_t kP2EventSet[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x09,
                                 0x0E, 0x0E, 0x01, 0x01, 0x11, 0x01, 0x02, 0x00};
// Ends in the same eight bytes as kP2StaticSet. Only indexes 4 and 7 tell the two apart, 04 and 08
// here against 01 and 09 there, so a comparison has to cover all 16 bytes.
inline const uint8_t kP2StaticScheme[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x08,
                                     0x0E, 0x0E, 0x01, 0x01, 0x11, 0x01, 0x01, 0x00};

// 2026-12-29 12:00:00 UTC, as an MXF timestamp.
inline const Bytes kNoonTimestamp = {0x07, 0xEA, 0x0C, 0x1D, 0x0C, 0x00, 0x00, 0x00};

inline bool NoonNow(void*, timespec* out)
{
    // Must stay in step with kNoonTimestamp. 1767225600 is the start of 2026; 362 days of 86400
    // seconds lead to 29 December, and 43200 more to noon, which gives 1798545600.
    out->tv_sec = 1798545600;
    out->tv_nsec = 0;
    return true;
}
// gmtime_r returns null when the time cannot be expressed as a calendar date, and that becomes
// false here.
inline bool NoonUtc(void*, time_t t, tm* out)
{
    return gmtime_r(&t, out) != nullptr;
}
// Both conversion slots hold the same UTC function, so the time zone of the machine running the
// tests cannot change a result whichever slot is called.
inline const ClockSource kNoonClock = {NoonNow, NoonUtc, NoonUtc, nullptr};

// Installs the fixed clock for the test's lifetime.
class FixedClockTest : public ::testing::Test {
protected:
    // SetClockSource hands back the source it replaces, and TearDown puts that one back so that
    // later tests don't inherit the fixed time. A derived fixture with its own SetUp or TearDown
    // has to call these as well.
    void SetUp() override { previous_ = SetClockSource(&kNoonClock); }
    void TearDown() override { SetClockSource(previous_); }

private:
    const ClockSource* previous_ = nullptr;
};

// An object of a fixed total length that writes that many zero bytes.
class SizedObject : public CKLVObject {
public:
    SizedObject(uint64_t size, CKLVObject* owner) : CKLVObject(nullptr, owner), size_(size) {}
    // Stores the size in totalLength_ as well as returning it, so code that reads the stored
    // length after measuring sees the same number.
    uint64_t CalcTotalLength(bool) override { return totalLength_ = size_; }
    int Write(CBaseStream* stream) override { return stream->WriteBytes(nullptr, size_); }

private:
    uint64_t size_;
};

// A header partition as the packages see it: its pack, then the keyless
// "HeaderMetadata" container holding (optionally) a primer pack of the given
// type and a preface.
class StandInPartition : public CBasePartition {
public:
    // The container is registered twice: AddChild makes it part of the partition's tree, and
    // headerMetadata_ tells the base class which child is the header metadata. The public pointer
    // is a shortcut for tests to the same object.
    StandInPartition() : CBasePartition(nullptr, "HeaderPartition", KeyDictionary::GetKeyByName("HeaderPartitionPack"))
    {
        metadata = new CKLVObjectsContainer(this);
        metadata->SetName("HeaderMetadata");
        AddChild(metadata);
        headerMetadata_ = metadata;
    }
    CKLVObjectsContainer* metadata;
};

// The members are declared so that settings is built before the partition and destroyed after it.
// Without a primer, the primer pointer stays null, and tests that ask for that case must not
// dereference it.
struct HeaderStandIn {
    explicit HeaderStandIn(bool withPrimer = true, uint32_t primerType = 8, uint32_t profile = 1)
    {
        // The profile has to be in settings before SetSettings, and the primer and preface are
        // created after that, under a container whose partition already has its settings.
        settings.profile_index = profile;
        partition.SetSettings(&settings);
        metadata = partition.metadata;
        if (withPrimer) {
            primer = new CPrimerPack(KeyDictionary::GetKeyByName("PrimerPack"), metadata);
            metadata->AddChild(primer);
            primer->SetPrimerType(primerType);
        }
        preface = new CPrefaceSet(KeyDictionary::GetKeyByName("PrefaceSet"), metadata);
        metadata->AddChild(preface);
    }

    // A package owned by the caller whose settings come from the header
    // metadata and whose tracks reach this partition.
    std::unique_ptr<CPackageSet> Package(bool material)
    {
        // The metadata container is passed as owner, but the package is not added to its children,
        // so the unique_ptr remains the one that deletes it. The package is given raw pointers
        // into this object, so HeaderStandIn must outlive it.
        auto p = std::make_unique<CPackageSet>((material ? kMaterialPackageKey : kFilePackageKey).data(), metadata);
        p->SetHeaderPartition(&partition);
        return p;
    }

    mxf_layout_settings settings;
    StandInPartition partition;
    CKLVObjectsContainer* metadata = nullptr;
    CPrimerPack* primer = nullptr;
    CPrefaceSet* preface = nullptr;
};

// A DM track record for a reservation, as the engine makes it: TrackID =
// reservation id + 1000, the file's edit rate 25/1, the DM data definition.
inline mux_track_info DMRecord(mxf_meta_record* reservation, bool isStatic, bool event, bool reserveFill = false)
{
    // The reservation must not be null, since its id is read at once: id 5 gives track 1005. The
    // record keeps the plain pointer, so the reservation has to live as long as the record is
    // used. The data definition travels in essence_container_label.
    mux_track_info r;
    r.kind = MUX_TRACK_DM;
    r.track_id = reservation->id + 1000;
    r.edit_rate_num = 25;
    r.edit_rate_den = 1;
    r.descriptive_metadata = 1;
    r.is_static = isStatic;
    r.is_event = event;
    r.reserve_fill = reserveFill;
    r.reservation = reservation;
    r.essence_container_label = std::make_unique<UL>(kDMDD);
    return r;
}

// Writes the low bytes of value, most significant first. BE(0x1234, 2) gives 12 34, while higher
// bits that don't fit are dropped: BE(0x12345, 2) gives 23 45. The count may be at most 8, the
// width of the value.
inline Bytes BE(uint64_t value, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

// Two bytes of tag, two bytes of length, then the value, so a value can hold at most 65535 bytes.
// A 16-byte UID under 0x3C0A becomes 3C 0A 00 10 and the UID, 20 bytes in all.
inline Bytes Item(uint16_t tag, const Bytes& value)
{
    return Concat({BE(tag, 2), BE(value.size(), 2), value});
}

inline Bytes Id(const uint8_t* bytes, size_t n = 16)
{
    return Of(bytes, n);
}

// Reads the UID from the live object, so expected bytes stay right even when the UID differs from
// run to run.
inline Bytes Uid(CKLVObject* object)
{
    return Of(object->GetInstanceUID()->Data(), 16);
}

// A local set: key, four-byte BER length, InstanceUID item, the items.
inline Bytes Set(const uint8_t* key, CKLVObject* object, const Bytes& items)
{
    // The 20 is the InstanceUID item, 4 bytes of tag and length plus 16 of UID. With 30 bytes of
    // items the length field says 50 and the whole set takes 70 bytes, as the key and the length
    // itself aren't counted.
    const uint64_t length = 20 + items.size();
    return Concat({Of(key, 16), {0x83}, BE(length, 3), Item(0x3C0A, Uid(object)), items});
}

inline Bytes Batch(const std::vector<Bytes>& uids)
{
    // Count, then element size, then the elements. Two UIDs give 00000002 00000010 and 32 more
    // bytes; an empty list still states the size 16. The entries are not checked, so each must be
    // exactly 16 bytes.
    Bytes out = Concat({BE(uids.size(), 4), BE(16, 4)});
    for (const Bytes& u : uids)
        out.insert(out.end(), u.begin(), u.end());
    return out;
}

// UTF-16BE of an ASCII text.
inline Bytes Utf16(const std::string& text)
{
    // No terminator and no byte order mark are added: "AB" gives 00 41 00 42.
    Bytes out;
    for (char c : text) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

// The (tag, value) items after the InstanceUID of a local set written at the
// start of bytes.
inline std::vector<std::pair<uint16_t, Bytes>> ParseItems(const Bytes& set)
{
    std::vector<std::pair<uint16_t, Bytes>> items;
    EXPECT_GE(set.size(), 20u);
    // Expects the four-byte length form that Set writes, 0x83 at index 16 and three length bytes
    // after it; 00 00 68 gives 104.
    const size_t length = (size_t{set[17]} << 16) | (size_t{set[18]} << 8) | set[19];
    size_t at = 20;
    // An item needs at least its 4-byte header inside both the stated length and the buffer. Fewer
    // bytes left over end the loop and show up in the check of the end position.
    while (at + 4 <= 20 + length && at + 4 <= set.size()) {
        const uint16_t tag = static_cast<uint16_t>(set[at] << 8 | set[at + 1]);
        const size_t n = static_cast<size_t>(set[at + 2] << 8 | set[at + 3]);
        // Only an InstanceUID in first place is left out. If the set starts with another item, or
        // 0x3C0A turns up again later, the item stays in the list and a comparison will reveal it.
        if (at > 20 || tag != 0x3C0A)
            items.emplace_back(tag, Slice(set, at + 4, n));
        at += 4 + n;
    }
    // The last item has to end exactly where the set's length says. An item length that is too
    // long overshoots the end, and stray bytes leave the position short of it.
    EXPECT_EQ(at, 20 + length);
    return items;
}

// Keeps order and duplicates, so comparing with a list of tags also checks the sequence in which
// the items were written.
inline std::vector<uint16_t> Tags(const Bytes& set)
{
    std::vector<uint16_t> tags;
    for (const auto& [tag, value] : ParseItems(set))
        tags.push_back(tag);
    return tags;
}

}  // namespace mxftest
