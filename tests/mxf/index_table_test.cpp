#include <gtest/gtest.h>

#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/index_table.h"
#include "object_bytes.h"

using namespace mxftest;

namespace {

const uint8_t kUid[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17,
                          0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x9F};

const uint8_t* SegmentKey()
{
    return KeyDictionary::GetKeyByName("IndexTableSegment");
}

// A segment of profile `profile` with the given KAG and a fixed UID.
struct Segment {
    explicit Segment(uint32_t profile, uint32_t kag = 1) : table(SegmentKey(), nullptr)
    {
        mxf_layout_settings s;
        s.profile_index = profile;
        s.kag = kag;
        table.SetSettings(&s);
        const MXF_UUID uid(kUid);
        table.SetInstanceUID(&uid);
        table.SetIndexEditRate(PackRational(Rational{25, 1}));
        table.SetIndexSID(1);
        table.SetBodySID(2);
    }
    CIndexTable table;
};

const Bytes kHead = Concat({{0x3C, 0x0A, 0x00, 0x10},
                            Of(kUid, 16),
                            {0x3F, 0x0B, 0x00, 0x08, 0, 0, 0, 25, 0, 0, 0, 1},
                            {0x3F, 0x0C, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}});

}  // namespace

// Only EditUnitByteCount: 20 + 36 + 24 + 5; no SliceCount item in the P2
// profiles.
TEST(IndexTable, ConstantEditUnitSizeSegment)
{
    struct Case {
        uint32_t profile;
        uint64_t value;
    } cases[] = {{1, 85}, {16, 80}, {17, 80}, {18, 80}, {21, 85}};
    for (const Case& c : cases) {
        Segment seg(c.profile);
        seg.table.SetEditUnitByteCount(0x1234);
        const Bytes b = WriteMeasured(seg.table);
        EXPECT_EQ(seg.table.GetValueLength(), c.value) << "profile " << c.profile;
        EXPECT_EQ(b.size(), 20 + c.value);
        EXPECT_EQ(Slice(b, 20, kHead.size()), kHead);
        EXPECT_EQ(Slice(b, 76, 8), (Bytes{0x3F, 0x05, 0x00, 0x04, 0x00, 0x00, 0x12, 0x34}));
        if (c.value == 85) {
            EXPECT_EQ(Slice(b, b.size() - 5, 5), (Bytes{0x3F, 0x08, 0x00, 0x01, 0x00}));
        }
    }
}

// Delta entries for a system item, a picture element that ends slice 0 and
// a sound element; two index entries of one slice offset each, the second
// holding no offset of its own (written as 0).
TEST(IndexTable, DeltaAndIndexEntries)
{
    Segment seg(1);
    seg.table.SetSliceCount(1);
    ASSERT_EQ(seg.table.CreateDeltaEntryArray(), 0);
    CDeltaEntryArray* deltas = seg.table.GetDeltaEntryArray();
    EXPECT_EQ(deltas->AddDelta(512, false, false), 0);
    EXPECT_EQ(deltas->AddDelta(100352, true, false), 0);
    EXPECT_EQ(deltas->AddDelta(4096, false, true), 1);
    EXPECT_EQ(deltas->GetSliceCount(), 1u);

    IndexEntry first;
    first.flags = 0xC0;
    first.slice_offsets = {100864};
    IndexEntry second;
    second.temporal_offset = -1;
    second.key_frame_offset = -1;
    second.flags = 0x22;
    second.stream_offset = 105472;
    ASSERT_EQ(seg.table.AddIndexEntry(first), 0);
    ASSERT_EQ(seg.table.AddIndexEntry(second), 0);
    EXPECT_EQ(seg.table.GetIndexDuration(), 2u);

    const Bytes b = WriteMeasured(seg.table);
    const Bytes expected = Concat({Of(SegmentKey(), 16),
                                   {0x83, 0x00, 0x00, 157},
                                   kHead,
                                   {0x3F, 0x0D, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 2},
                                   {0x3F, 0x05, 0x00, 0x04, 0, 0, 0, 0},
                                   {0x3F, 0x06, 0x00, 0x04, 0, 0, 0, 1},
                                   {0x3F, 0x07, 0x00, 0x04, 0, 0, 0, 2},
                                   {0x3F, 0x08, 0x00, 0x01, 0x01},
                                   {0x3F, 0x09, 0x00, 0x1A, 0, 0, 0, 3, 0, 0, 0, 6},
                                   {0x00, 0x00, 0, 0, 0x00, 0x00},
                                   {0x00, 0x00, 0, 0, 0x02, 0x00},
                                   {0xFF, 0x01, 0, 0, 0x00, 0x00},
                                   {0x3F, 0x0A, 0x00, 0x26, 0, 0, 0, 2, 0, 0, 0, 15},
                                   {0x00, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x8A, 0x00},
                                   {0xFF, 0xFF, 0x22, 0, 0, 0, 0, 0, 0x01, 0x9C, 0x00, 0, 0, 0, 0}});
    EXPECT_EQ(b, expected);

    // Every entry carries exactly SliceCount offsets, whatever it holds.
    seg.table.SetSliceCount(2);
    const Bytes two = WriteMeasured(seg.table);
    EXPECT_EQ(two.size(), b.size() + 8);
    EXPECT_EQ(Slice(two, two.size() - 46, 12), (Bytes{0, 0, 0, 2, 0, 0, 0, 19, 0x00, 0x00, 0xC0, 0}));
    EXPECT_EQ(Slice(two, two.size() - 27, 8), (Bytes{0x00, 0x01, 0x8A, 0x00, 0, 0, 0, 0}));
    seg.table.SetSliceCount(0);
    EXPECT_EQ(WriteMeasured(seg.table).size(), b.size() - 8);
}

TEST(IndexTable, SegmentEndsOnTheKAG)
{
    Segment seg(1, 512);
    ASSERT_EQ(seg.table.CreateIndexEntryArray(), 0);
    const Bytes b = WriteMeasured(seg.table);
    ASSERT_EQ(b.size(), 512u);
    // The empty entry array, then fill.
    EXPECT_EQ(Slice(b, 20 + 85, 12), (Bytes{0x3F, 0x0A, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(b, 117, 16), Of(kFillKey, 16));
}

TEST(IndexTable, LocalSetLimit)
{
    CIndexEntryArray entries(2);
    EXPECT_EQ(entries.GetEntryLength(), 19u);
    entries.GetEntries().resize(3447);
    EXPECT_FALSE(entries.ExceedsLocalSetLimit());
    entries.GetEntries().resize(3448);
    EXPECT_TRUE(entries.ExceedsLocalSetLimit());

    // A segment past the two-byte item length fails instead of wrapping it.
    Segment seg(1);
    seg.table.SetSliceCount(2);
    for (int i = 0; i < 3449; ++i)
        ASSERT_EQ(seg.table.AddIndexEntry(IndexEntry{}), 0);
    const uint64_t total = seg.table.CalcTotalLength(true);
    CBaseStream stream;
    ASSERT_EQ(stream.AllocateWriteBuffer(total), 0);
    EXPECT_EQ(seg.table.Write(&stream), MUX_E_BAD_VALUE);
}

TEST(IndexTable, CopyContinuesThePreviousSegment)
{
    Segment seg(1);
    seg.table.SetSliceCount(1);
    seg.table.SetIndexStartPosition(100);
    ASSERT_EQ(seg.table.CreateDeltaEntryArray(), 0);
    seg.table.GetDeltaEntryArray()->AddDelta(1000, true, false);
    ASSERT_EQ(seg.table.AddIndexEntry(IndexEntry{}), 0);
    seg.table.SetIndexDuration(50);

    CIndexTable copy(&seg.table);
    EXPECT_EQ(copy.GetIndexStartPosition(), 150u);
    EXPECT_EQ(copy.GetIndexDuration(), 0u);
    EXPECT_EQ(copy.GetIndexSID(), 1u);
    EXPECT_EQ(copy.GetBodySID(), 2u);
    EXPECT_EQ(copy.GetIndexEditRate(), seg.table.GetIndexEditRate());
    EXPECT_EQ(copy.GetSliceCount(), 1);
    EXPECT_EQ(copy.GetIndexEntryArray(), nullptr);
    ASSERT_NE(copy.GetDeltaEntryArray(), nullptr);
    EXPECT_EQ(copy.GetDeltaEntryArray()->GetEntries().size(), 1u);
    EXPECT_EQ(copy.GetDeltaEntryArray()->GetCurrentSlice(), 1);
    EXPECT_FALSE(copy.GetInstanceUID()->Equals(kUid));

    // A shorter duration cuts the entries.
    seg.table.SetIndexDuration(0);
    EXPECT_EQ(seg.table.GetIndexEntryArray()->GetCount(), 0u);
}

TEST(IndexTable, DeltaSlicesAndRunningDelta)
{
    CDeltaEntryArray deltas;
    EXPECT_EQ(deltas.GetSliceCount(), 0u);
    deltas.AddDelta(1000, false, false);
    deltas.AddDelta(200, false, false);
    deltas.AddDelta(200, false, false);
    const auto& e = deltas.GetEntries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].element_delta, 0u);
    EXPECT_EQ(e[1].element_delta, 1000u);
    EXPECT_EQ(e[2].element_delta, 1200u);
    EXPECT_EQ(e[2].slice, 0);
    EXPECT_EQ(deltas.GetSliceCount(), 0u);
    // A new slice that holds nothing yet does not count.
    deltas.AddDelta(300, true, false);
    EXPECT_EQ(deltas.GetSliceCount(), 0u);
    deltas.AddDelta(300, false, false);
    EXPECT_EQ(deltas.GetSliceCount(), 1u);
    deltas.Clear();
    EXPECT_TRUE(deltas.GetEntries().empty());
    EXPECT_EQ(deltas.GetCurrentSlice(), 1);
}
