// Descriptive metadata on DM tracks: AS-11 Core, UK DPP, AS-11 segmentation
// and P2 frameworks with their segments. The AS-11 items take the primer's
// dynamic tags, handed out from 0x8000 in item order (Core 0x8000-0x8009,
// UK DPP 0x800A-0x802E, segmentation 0x802F-0x8030).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "common/error_codes.h"
#include "common/meta_records.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/dm_frameworks.h"
#include "package_test_util.h"

using namespace mxftest;

namespace {

// Builds descriptive metadata records by hand, adds each as a track to a package and compares the
// sets written with sets spelled out item by item. A record points at its payload; AddTrack turns
// it into a track with a sequence, segments and one framework per segment. The tests share the
// fixture's header and package unless they need fresh ones, so track ids must differ within a
// test. They cover item order and conditions, the timeline of fillers and segments, the P2 entry
// layout and the two-byte length limit.
mxf_meta_record Reservation(uint32_t type, uint32_t id, void* payload)
{
    // The record only points at the payload, so the caller's object must stay alive while the
    // record is used. The tests find the track under 1000 + id: id 3 becomes track 1003.
    mxf_meta_record r{};
    r.type = type;
    r.id = id;
    r.payload = payload;
    return r;
}

as11_core_record Core()
{
    // The caption fields are left for the caller to set. The version 0x0102 has two different
    // bytes, so a swapped byte order would show.
    as11_core_record c;
    c.as11_series_title = "S";
    c.as11_programme_title = "Prog";
    c.as11_episode_title_number = "E1";
    c.as11_shim_name = "UK DPP HD";
    c.as11_audio_track_layout = 3;
    c.as11_primary_audio_language = "eng";
    c.as11_shim_version = 0x0102;
    return c;
}

// A P2 entry block: entries of entrySize bytes with their own payloads, laid
// out as the engine's copy holds them.
struct P2Entries {
    struct Entry {
        uint32_t id, duration, eventStart;
        uint8_t a011;
        uint16_t a012, a013;
        Bytes payload;
        // Stores a null pointer in the block but keeps the size, to imitate an entry whose payload
        // is missing.
        bool nullPayload = false;
    };
    P2Entries(uint32_t kind, uint32_t entrySize, std::vector<Entry> list) : entries(std::move(list))
    {
        // The id is fixed at 9, so each P2 track appears as 1009 and only one fits into a package.
        record = Reservation(kind, 9, nullptr);
        record.descriptive = 1;
        mux_descriptive_record& d = record.descriptive_record;
        d.kind = kind;
        d.kind_number = kind == kMetaP2Static ? 1 : 2;
        std::memcpy(d.set_key, kind == kMetaP2Static ? kP2StaticSet : kP2EventSet, 16);
        std::memcpy(d.framework_label, kP2StaticScheme, 16);
        // Both kinds start from the same scheme label; byte 14 then tells them apart, 1 for static
        // and 2 for event.
        d.framework_label[14] = static_cast<uint8_t>(d.kind_number);
        d.entry_count = static_cast<int32_t>(entries.size());
        d.entry_size = entrySize;
        // The 0xEE filling makes bytes that no field covers recognisable: a reader with a wrong
        // offset or step gets EE instead of a harmless 0.
        block.assign(entries.size() * entrySize, 0xEE);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* e = block.data() + i * entrySize;
            const Entry& x = entries[i];
            const uint32_t size = static_cast<uint32_t>(x.payload.size());
            const uint8_t* p = x.nullPayload ? nullptr : x.payload.data();
            // Id, payload size and payload pointer fill the first 16 bytes without a bounds check,
            // so entrySize must be at least 16 and pointers must be 8 bytes wide.
            std::memcpy(e, &x.id, 4);
            std::memcpy(e + 4, &size, 4);
            std::memcpy(e + 8, &p, 8);
            auto put = [&](uint32_t at, const void* v, size_t n) {
                // A field is written only if it fits completely. With 34-byte entries the last
                // one, at 32 with two bytes, just fits; with 16-byte entries none does.
                if (at + n <= entrySize)
                    std::memcpy(e + at, v, n);
            };
            put(16, &x.duration, 4);
            put(20, &x.eventStart, 4);
            put(24, &x.a011, 1);
            put(28, &x.a012, 2);
            put(32, &x.a013, 2);
        }
        d.entries = block.data();
    }
    // The block holds pointers into these payloads and the record points at the block, so a copy
    // of this struct would still refer to the original's memory.
    std::vector<Entry> entries;
    Bytes block;
    mxf_meta_record record{};
};

Bytes Pattern40()
{
    // Forty different bytes, 0x40 to 0x67, so a shifted or shortened payload cannot compare equal.
    Bytes b(40);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(0x40 + i);
    return b;
}

uint16_t Tag(uint32_t item)
{
    // Item numbers run on across the three AS-11 frameworks: item 10, the first of UK DPP, is
    // 0x800A, and item 47, the first of segmentation, is 0x802F.
    return static_cast<uint16_t>(0x8000 + item);
}

class DMTest : public FixedClockTest {
protected:
    // Adds the DM track of the reservation to a material package and
    // returns it (null when refused).
    CDataTrack* Add(mxf_meta_record* reservation, bool isStatic, bool event, int expect = 0)
    {
        // Created on first use and then kept, so several Add calls in one test fill the same
        // package.
        if (!package_)
            package_ = header_.Package(true);
        // The track info is a local and is gone once this returns, while the track stays in use.
        mux_track_info r = DMRecord(reservation, isStatic, event);
        EXPECT_EQ(package_->AddTrack(&r), expect);
        return package_->FindTrack(r.track_id);
    }

    // Declared before the package so that it is destroyed after it.
    HeaderStandIn header_;
    std::unique_ptr<CPackageSet> package_;
};

}  // namespace

// An AS-11 Core track: a named static track, a static segment and the
// framework with its items under dynamic tags. Without closed captions the
// framework writes eight items, with them ten.
TEST_F(DMTest, AS11CoreTrackAndFramework)
{
    // Both passes add to the same package, so the id shifts with captions and the tracks become
    // 1003 and 1004.
    for (uint8_t captions : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(captions));
        as11_core_record core = Core();
        core.as11_closed_captions_present = captions;
        // Type and language are set in both passes; when they are missing from the first output,
        // that is due to the present flag and not to empty values.
        core.as11_closed_captions_type = 2;
        core.as11_closed_captions_language = "fre";
        mxf_meta_record res = Reservation(kMetaAs11Core, 3 + captions, &core);
        CDataTrack* t = Add(&res, true, false);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetDMSegments().size(), 1u);
        CDMSegmentSet* segment = t->GetDMSegments()[0];
        CKLVObject* framework = segment->GetFramework();
        ASSERT_NE(framework, nullptr);

        Bytes items = Concat({Item(Tag(0), Utf16("S")), Item(Tag(1), Utf16("Prog")), Item(Tag(2), Utf16("E1")),
                              Item(Tag(3), Utf16("UK DPP HD")), Item(Tag(4), {3}), Item(Tag(5), Utf16("eng")),
                              Item(Tag(6), {captions})});
        // Tags belong to item numbers, not to written positions: item 9 keeps 0x8009 whether or
        // not items 7 and 8 come before it.
        if (captions)
            items = Concat({items, Item(Tag(7), {2}), Item(Tag(8), Utf16("fre"))});
        items = Concat({items, Item(Tag(9), {0x01, 0x02})});
        // The sets follow in the order track, sequence, segment, framework, each referring to the
        // next by UID. The UIDs are read from the objects because they are generated. Neither the
        // sequence nor the segment of a static track carries a duration.
        const Bytes expected = Concat({
            Set(kStaticKey, t->GetTrackSet(),
                Concat({Item(0x4802, Utf16("AS_11_Core")), Item(0x4801, BE(1003 + captions, 4)),
                        Item(0x4804, BE(0, 4)), Item(0x4803, Uid(t->GetSequence()))})),
            Set(kSeqKey, t->GetSequence(), Concat({Item(0x0201, Of(kDMDD, 16)), Item(0x1001, Batch({Uid(segment)}))})),
            Set(kSegmentKey, segment, Concat({Item(0x0201, Of(kDMDD, 16)), Item(0x6101, Uid(framework))})),
            Set(kCoreKey, framework, items),
        });
        EXPECT_EQ(WriteMeasured(*t), expected);
    }
    // Both tracks live in the header metadata; the scheme is listed once.
    EXPECT_EQ(header_.metadata->GetChildCount(), 4u);
    EXPECT_EQ(package_->GetChildCount(), 0u);
    // A result of 1 means the scheme was already listed, so this call adds nothing and the preface
    // still holds a single entry.
    EXPECT_EQ(header_.preface->AddDMScheme(kCoreScheme), 1);
    EXPECT_EQ(Tags(WriteMeasured(*header_.preface)).back(), 0x3B0B);
    // A batch starts with its count and element size, here 1 and 16, followed by the label.
    EXPECT_EQ(ParseItems(WriteMeasured(*header_.preface)).back().second, Concat({BE(1, 4), BE(16, 4), Of(kCoreScheme, 16)}));
}

// Without a primer pack, or with one that holds no dynamic tags, an AS-11
// framework stops after its InstanceUID with -27.
TEST_F(DMTest, AS11FrameworkNeedsDynamicTags)
{
    for (bool withPrimer : {false, true}) {
        // The second argument is the number of dynamic tags, so even the header with a primer has
        // none to give.
        HeaderStandIn h(withPrimer, 0);
        auto package = h.Package(true);
        as11_core_record core = Core();
        mxf_meta_record res = Reservation(kMetaAs11Core, 3, &core);
        mux_track_info r = DMRecord(&res, true, false);
        // Adding the track succeeds all the same; the missing tags come to light only on writing.
        ASSERT_EQ(package->AddTrack(&r), 0);
        CKLVObject* framework = package->FindTrack(1003)->GetDMSegments()[0]->GetFramework();
        const uint64_t total = framework->CalcTotalLength(true);
        CBaseStream stream;
        // The buffer has the full measured size, so the early stop cannot come from a lack of
        // room.
        ASSERT_EQ(stream.AllocateWriteBuffer(total), 0);
        EXPECT_EQ(framework->Write(&stream), MUX_E_NOT_FOUND);
        // 16 bytes of key, 4 of length and 20 for the InstanceUID item.
        EXPECT_EQ(stream.GetWritePosition(), 40u);
    }
}

// UK DPP: optional items follow their present flags and the values they
// depend on; an empty text is an item of length 0.
TEST_F(DMTest, UKDPPItemsFollowTheirConditions)
{
    // The 22 items written for a default record; the other 15 numbers between 10 and 46 depend on
    // flags or values.
    const std::vector<uint32_t> always = {10, 11, 12, 13, 19, 22, 23, 24, 26, 27, 28, 30,
                                          31, 32, 33, 34, 36, 39, 40, 41, 45, 46};
    auto with = [&](std::initializer_list<uint32_t> add, std::initializer_list<uint32_t> drop) {
        std::vector<uint32_t> out;
        // Rebuilding the list in ascending order makes the expectation cover item order as well as
        // presence. An item named in both lists ends up dropped.
        for (uint32_t i = 10; i <= 46; ++i) {
            bool in = std::find(always.begin(), always.end(), i) != always.end();
            if (std::find(add.begin(), add.end(), i) != add.end())
                in = true;
            if (std::find(drop.begin(), drop.end(), i) != drop.end())
                in = false;
            if (in)
                out.push_back(i);
        }
        return out;
    };
    struct Case {
        const char* name;
        void (*change)(ukdpp_record&);
        std::vector<uint32_t> items;
    };
    const Case cases[] = {
        {"defaults", [](ukdpp_record&) {}, with({}, {})},
        {"3d 2", [](ukdpp_record& r) { r.ukdpp_3d = 2; }, with({}, {})},
        {"3d 1", [](ukdpp_record& r) { r.ukdpp_3d = 1; }, with({20}, {})},
        {"signing 1", [](ukdpp_record& r) { r.ukdpp_signing_present = 1; }, with({}, {40})},
        {"signing 2", [](ukdpp_record& r) { r.ukdpp_signing_present = 2; }, with({}, {})},
        {"pse 2", [](ukdpp_record& r) { r.ukdpp_pse_pass = 2; }, with({}, {23, 24})},
        {"other id", [](ukdpp_record& r) { r.ukdpp_other_identifier_present = 1; }, with({14, 15}, {})},
        {"present flags",
         [](ukdpp_record& r) {
             // Seven flags, seven more items: each flag brings in exactly one.
             r.ukdpp_genre_present = r.ukdpp_distributor_present = r.ukdpp_picture_ratio_present = 1;
             r.ukdpp_product_placement_present = r.ukdpp_video_comments_present = 1;
             r.ukdpp_audio_comments_present = r.ukdpp_textless_elements_exist_present = 1;
         },
         with({16, 17, 18, 21, 25, 29, 42}, {})},
        {"descriptions and captions",
         [](ukdpp_record& r) { r.ukdpp_audio_description_present = r.ukdpp_open_captions_present = 1; },
         with({35, 37, 38}, {})},
        {"has text 0", [](ukdpp_record& r) { r.ukdpp_programme_has_text_present = 1; }, with({43}, {})},
        {"has text 1",
         [](ukdpp_record& r) {
             // The flag alone brings item 43. Item 44 also needs the value to be 1, which the
             // previous case leaves at 0.
             r.ukdpp_programme_has_text_present = 1;
             r.ukdpp_programme_has_text = 1;
         },
         with({43, 44}, {})},
    };
    // Counts up from 20, giving each of the eleven cases its own track in the shared package.
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ukdpp_record dpp;
        dpp.ukdpp_production_number = "P1";
        dpp.ukdpp_picture_ratio_num = 16;
        dpp.ukdpp_picture_ratio_den = 9;
        dpp.ukdpp_line_up_start = 0x0102030405060708;
        dpp.ukdpp_completion_date = 0x07E805060708090Aull;  // 2024-05-06 07:08:09, 10 quarter-ms
        // Runs after the common values are set, so a case can override any of them.
        c.change(dpp);
        mxf_meta_record res = Reservation(kMetaUkDpp, id++, &dpp);
        CDataTrack* t = Add(&res, true, false);
        ASSERT_NE(t, nullptr);
        const auto items = ParseItems(WriteMeasured(*t->GetDMSegments()[0]->GetFramework()));
        std::vector<uint16_t> tags, expected;
        for (const auto& [tag, value] : items)
            tags.push_back(tag);
        for (uint32_t i : c.items)
            expected.push_back(Tag(i));
        EXPECT_EQ(tags, expected);
        // Looked up only for items that were written: item 18, the ratio 16:9 as two 4-byte
        // numbers, is checked only in the case that sets its flag.
        const std::map<uint16_t, Bytes> values = {
            {Tag(10), Utf16("P1")},
            {Tag(11), {}},  // empty synopsis
            {Tag(18), Concat({BE(16, 4), BE(9, 4)})},
            {Tag(30), BE(0x0102030405060708, 8)},
            {Tag(41), {0x07, 0xE8, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}},
        };
        for (const auto& [tag, value] : items) {
            auto it = values.find(tag);
            if (it != values.end()) {
                EXPECT_EQ(value, it->second) << tag;
            }
        }
    }
}

// Parts at 100 (50) and 200 (25) from a timecode origin of 90: filler 10,
// segment 50, filler 50, segment 25 and a trailing filler that takes what a
// track duration of 200 leaves over, once.
TEST_F(DMTest, SegmentationTimeline)
{
    struct Case {
        uint32_t origin;
        std::vector<int64_t> components;  // durations; segments marked by 1000 + duration
        uint64_t accumulated;
        int64_t trailing;
    };
    // With origin 90, 10 + 50 + 50 + 25 gives 135, and 200 - 135 leaves 65. With origin 100 the
    // first part starts at the origin, so the leading filler disappears and the sums are 125 and
    // 75.
    const Case cases[] = {
        {90, {10, 1050, 50, 1025, 0}, 135, 65},
        {100, {1050, 50, 1025, 0}, 125, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        // Each part holds its number, the total, its start and its duration; number and total come
        // back as items 47 and 48.
        as11_segment_list parts = {{1, 2, 100, 50}, {2, 2, 200, 25}};
        mxf_meta_record res = Reservation(kMetaAs11Segmentation, 30 + c.origin, &parts);
        if (!package_)
            package_ = header_.Package(true);
        mux_track_info r = DMRecord(&res, false, false);
        // Has to be set before AddTrack, which lays out the fillers relative to it.
        r.timecode_origin = c.origin;
        ASSERT_EQ(package_->AddTrack(&r), 0);
        CDataTrack* t = package_->FindTrack(r.track_id);
        EXPECT_EQ(t->GetAccumulatedDuration(), c.accumulated);

        // Components in sequence order, and children in the same order with
        // each framework behind its segment.
        std::vector<int64_t> durations;
        // The first two children are not components. For origin 90 the walk meets filler 2,
        // segment 3, framework 4, filler 5, segment 6, framework 7 and trailing filler 8.
        uint32_t child = 2;
        const ULBatch& components = t->GetSequence()->GetComponents();
        // Fatal, because the loop steps through components and children together and would
        // otherwise compare the wrong pairs.
        ASSERT_EQ(components.GetCount(), c.components.size());
        for (uint32_t i = 0; i < components.GetCount(); ++i) {
            CKLVObject* object = t->GetChild(child++);
            ASSERT_TRUE(object->GetInstanceUID()->Equals(components.GetElement(i)->Data()));
            if (auto* filler = dynamic_cast<CDataSourceClipFillerSet*>(object)) {
                durations.push_back(filler->duration);
            } else {
                auto* segment = dynamic_cast<CDMSegmentSet*>(object);
                ASSERT_NE(segment, nullptr);
                durations.push_back(1000 + segment->duration);
                // The framework takes a child slot but is no component, so the child index moves
                // on twice for a segment.
                EXPECT_EQ(t->GetChild(child++), segment->GetFramework());
            }
        }
        EXPECT_EQ(durations, c.components);

        package_->SetTrackDuration(200, static_cast<int32_t>(r.track_id));
        EXPECT_EQ(t->GetTrailingFiller()->duration, c.trailing);
        // The second call must not resize the trailing filler again, while the sequence duration
        // still follows the new value.
        package_->SetTrackDuration(400, static_cast<int32_t>(r.track_id));
        EXPECT_EQ(t->GetTrailingFiller()->duration, c.trailing);
        EXPECT_EQ(t->GetSequence()->duration, 400);

        CDMSegmentSet* first = t->GetDMSegments()[0];
        EXPECT_EQ(WriteMeasured(*first), Set(kSegmentKey, first,
                                             Concat({Item(0x0201, Of(kDMDD, 16)), Item(0x0202, BE(50, 8)),
                                                     Item(0x6101, Uid(first->GetFramework()))})));
        EXPECT_EQ(WriteMeasured(*first->GetFramework()),
                  Set(kSegmentationKey, first->GetFramework(),
                      Concat({Item(Tag(47), BE(1, 2)), Item(Tag(48), BE(2, 2))})));
        EXPECT_EQ(ParseItems(WriteMeasured(*t->GetTrackSet()))[0].second, Utf16("AS_11_Segmentation"));
    }
}

// P2 first kind: a static segment (no Duration, no EventStartPosition) and
// a framework with A001 = 0 and the payload under A002.
TEST_F(DMTest, P2StaticEntry)
{
    // Duration 300, start 12 and the three A01x values are filled in on purpose: none of them may
    // appear in the static output.
    P2Entries p2(kMetaP2Static, 76, {{5, 300, 12, 1, 2, 3, Pattern40()}});
    CDataTrack* t = Add(&p2.record, true, false);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetDMSegments().size(), 1u);
    CDMSegmentSet* segment = t->GetDMSegments()[0];
    EXPECT_EQ(segment->entryId, 5u);
    EXPECT_EQ(WriteMeasured(*segment),
              Set(kSegmentKey, segment, Concat({Item(0x0201, Of(kDMDD, 16)), Item(0x6101, Uid(segment->GetFramework()))})));
    // The payload is written unchanged under A002, after the single byte A001.
    EXPECT_EQ(WriteMeasured(*segment->GetFramework()),
              Set(kP2StaticSet, segment->GetFramework(), Concat({Item(0xA001, {0}), Item(0xA002, Pattern40())})));
    // Adding the track has already listed the scheme label with its patched byte 14, so adding it
    // again returns 1.
    EXPECT_EQ(header_.preface->AddDMScheme(p2.record.descriptive_record.framework_label), 1);
}

// P2 second kind: an event track (EventEditRate, no EditRate), a segment with
// Duration and EventStartPosition, and a framework with A011 to A014.
TEST_F(DMTest, P2EventEntry)
{
    P2Entries p2(kMetaP2Event, 76, {{6, 300, 12, 0x05, 0x0102, 0x0304, {0xAA, 0xBB, 0xCC}}});
    CDataTrack* t = Add(&p2.record, false, true);
    ASSERT_NE(t, nullptr);
    CDMSegmentSet* segment = t->GetDMSegments()[0];
    // An event track has no name item here, and its rate 25/1 goes under 4901.
    EXPECT_EQ(WriteMeasured(*t->GetTrackSet()),
              Set(kEventKey, t->GetTrackSet(),
                  Concat({Item(0x4801, BE(1009, 4)), Item(0x4804, BE(0, 4)),
                          Item(0x4901, Concat({BE(25, 4), BE(1, 4)})), Item(0x4803, Uid(t->GetSequence()))})));
    // Duration and start are 4-byte fields in the entry but 8-byte items in the segment. The start
    // comes last, behind the framework reference.
    EXPECT_EQ(WriteMeasured(*segment),
              Set(kSegmentKey, segment,
                  Concat({Item(0x0201, Of(kDMDD, 16)), Item(0x0202, BE(300, 8)),
                          Item(0x6101, Uid(segment->GetFramework())), Item(0x0601, BE(12, 8))})));
    EXPECT_EQ(WriteMeasured(*segment->GetFramework()),
              Set(kP2EventSet, segment->GetFramework(),
                  Concat({Item(0xA011, {0x05}), Item(0xA012, {0x01, 0x02}), Item(0xA013, {0x03, 0x04}),
                          Item(0xA014, {0xAA, 0xBB, 0xCC})})));
}

// The entry walk steps by the record's entry size and reads each entry's
// own payload copy; fields past a short entry read as 0, a null payload
// gives zero bytes.
TEST_F(DMTest, P2EntryWalkFollowsTheEntrySize)
{
    struct Case {
        uint32_t entrySize;
        uint32_t secondDuration;
        uint16_t secondA013;
    };
    // 96 and 76 leave padding behind the fields, 34 is the smallest size that holds A013, and 16
    // has only id, size and pointer, so the duration reads as 0. At size 34 the second entry
    // starts at offset 34 and its pointer at 42, which is not aligned.
    for (const Case& c : {Case{96, 50, 0x0B0C}, Case{76, 50, 0x0B0C}, Case{34, 50, 0x0B0C}, Case{16, 0, 0}}) {
        SCOPED_TRACE(c.entrySize);
        P2Entries p2(kMetaP2Event, c.entrySize,
                     {{21, 300, 12, 1, 2, 3, {0x11, 0x12}},
                      {22, 50, 7, 9, 0x0A, 0x0B0C, {0x21, 0x22, 0x23}},
                      {23, 60, 8, 9, 0x0A, 0x0B0C, {0, 0, 0, 0}, true}});
        // A new header and package for each pass, since every pass adds track 1009.
        HeaderStandIn h;
        auto package = h.Package(true);
        mux_track_info r = DMRecord(&p2.record, false, true);
        ASSERT_EQ(package->AddTrack(&r), 0);
        const auto& segments = package->FindTrack(1009)->GetDMSegments();
        ASSERT_EQ(segments.size(), 3u);
        EXPECT_EQ(segments[1]->entryId, 22u);
        EXPECT_EQ(segments[1]->duration, c.secondDuration);
        auto* second = dynamic_cast<CDMFrameworkP2*>(segments[1]->GetFramework());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->entryId, 22u);
        EXPECT_EQ(second->valueA013, c.secondA013);
        // The second entry is the telling one: a step other than entrySize would land in padding
        // or in another entry.
        EXPECT_EQ(second->GetPayload(), Bytes({0x21, 0x22, 0x23}));
        auto* third = dynamic_cast<CDMFrameworkP2*>(segments[2]->GetFramework());
        // Its pointer is null but its size is 4, so the payload becomes four zero bytes instead of
        // being dropped.
        EXPECT_EQ(third->GetPayload(), Bytes(4, 0));
    }
}

// Item lengths have two bytes: a P2 payload or an AS-11 text past 65,535
// bytes is refused when the track is built (nothing is linked) and when a
// payload is replaced (the old one stays).
TEST_F(DMTest, ValuesPastTwoByteLengthsAreRefused)
{
    // One byte more than a two-byte length can express.
    P2Entries p2(kMetaP2Static, 76, {{5, 0, 0, 0, 0, 0, Bytes(65536, 1)}});
    EXPECT_EQ(Add(&p2.record, true, false, MUX_E_BAD_VALUE), nullptr);

    as11_core_record core = Core();
    core.as11_programme_title.assign(32768, 'x');  // 65,536 bytes as UTF-16
    mxf_meta_record res = Reservation(kMetaAs11Core, 3, &core);
    EXPECT_EQ(Add(&res, true, false, MUX_E_BAD_VALUE), nullptr);

    ukdpp_record dpp;
    // 40,000 characters become 80,000 bytes as UTF-16.
    dpp.ukdpp_synopsis.assign(40000, 'y');
    mxf_meta_record dppRes = Reservation(kMetaUkDpp, 4, &dpp);
    EXPECT_EQ(Add(&dppRes, true, false, MUX_E_BAD_VALUE), nullptr);
    // Three refused tracks must leave no trace, neither in the header metadata nor in the
    // package's track list.
    EXPECT_EQ(header_.metadata->GetChildCount(), 2u);  // primer and preface only
    EXPECT_EQ(package_->GetTracks().GetCount(), 0u);

    // The record still points at core, so changing the title is enough to try again, and id 3 is
    // free because the earlier attempt was refused.
    core.as11_programme_title.assign(32767, 'x');  // 65,534 bytes still fit
    EXPECT_NE(Add(&res, true, false), nullptr);

    P2Entries small(kMetaP2Static, 76, {{5, 0, 0, 0, 0, 0, {1, 2, 3}}});
    CDataTrack* t = Add(&small.record, true, false);
    ASSERT_NE(t, nullptr);
    auto* framework = dynamic_cast<CDMFrameworkP2*>(t->GetDMSegments()[0]->GetFramework());
    const Bytes big(65536, 2), fits(65535, 3);
    EXPECT_EQ(framework->SetPayload(big.data(), 65536), MUX_E_BAD_VALUE);
    // A null source with a size is refused with a different code than an oversized payload. After
    // both refusals the three original bytes must still be there.
    EXPECT_EQ(framework->SetPayload(nullptr, 3), MUX_E_NO_MEMORY);
    EXPECT_EQ(framework->GetPayload(), Bytes({1, 2, 3}));
    EXPECT_EQ(framework->SetPayload(fits.data(), 65535), 0);
    // Item 1 is the payload under A002, behind A001; at 65,535 bytes it uses the largest length
    // that can be written.
    EXPECT_EQ(ParseItems(WriteMeasured(*framework))[1].second.size(), 65535u);
}
