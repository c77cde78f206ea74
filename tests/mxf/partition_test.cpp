/*
 * Checks partition packs and whole partitions by writing them into memory and comparing bytes or
 * single fields. Settings from PackSettings go into a pack or partition, WriteInto or
 * WriteMeasured produces the bytes, and ReadU64 picks the two byte counts out of the pack.
 * PartitionWithMetadata adds a header metadata child of a chosen size, so a test can resize it
 * between writes. Those tests depend on order: the first successful write fixes the partition's
 * length, and later writes of the same object have to fill exactly that length or fail.
 */
#include <gtest/gtest.h>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/partition_pack.h"
#include "object_bytes.h"

using namespace mxftest;

namespace {

const uint8_t kOp1a[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                           0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
const uint8_t kD10Container[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                   0x0D, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01};
const uint8_t kMpegContainer[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                                    0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};

// The default KAG of 512 pads a pack to a multiple of 512 bytes. Tests that don't call this work
// with packs without that padding.
mxf_layout_settings PackSettings(uint32_t profile, uint32_t kag = 512)
{
    mxf_layout_settings s;
    s.profile_index = profile;
    s.kag = kag;
    s.operational_pattern.SetBytes(kOp1a);
    return s;
}

// Big-endian, so 0x123456 becomes 00 00 00 00 00 12 34 56.
Bytes U64(uint64_t v)
{
    Bytes b(8);
    for (int i = 0; i < 8; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
    return b;
}

// Writes the object into a buffer of `room` bytes and returns what it wrote.
Bytes WriteInto(CKLVObject& object, uint64_t room, int* result)
{
    // Does not measure the object first, so a partition written this way has to work out its
    // lengths and byte counts within Write. After a failure the bytes written up to then are still
    // returned, which lets a test assert that a refused write left nothing behind.
    CBaseStream stream;
    EXPECT_EQ(stream.AllocateWriteBuffer(room), 0);
    *result = object.Write(&stream);
    // The position is read before DetachBuffer takes the buffer away from the stream; it says how
    // much of the allocated room holds real output.
    const uint64_t n = stream.GetWritePosition();
    OwnedBytes out = stream.DetachBuffer();
    return Bytes(out.get(), out.get() + n);
}

// The inverse of U64. It does not check the size, so eight bytes must exist from at onwards;
// callers assert that the write succeeded first.
uint64_t ReadU64(const Bytes& b, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | b[at + i];
    return v;
}

// Offsets of the pack's counts in a written pack (key 16, BER length 4).
constexpr size_t kHeaderByteCountAt = 20 + 32;
// The value starts with two 2-byte versions, the 4-byte KAG and three 8-byte partition offsets, 32
// bytes together. HeaderByteCount comes next, and its eight bytes put IndexByteCount at 40.
constexpr size_t kIndexByteCountAt = 20 + 40;

// Stands for the header metadata: a dark set whose value length the test
// chooses.
class SizedSet : public CKLVObject {
public:
    SizedSet(CKLVObject* owner, uint64_t value) : CKLVObject(KeyDictionary::GetKeyByName("XMLText"), owner)
    {
        valueLength_ = value;
    }
    void Resize(uint64_t value) { valueLength_ = value; }
    uint64_t CalcTotalLength(bool) override
    {
        // With the four-byte length a value of 1000 makes 1020 bytes, the number the tests expect
        // in HeaderByteCount.
        totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
        return totalLength_;
    }
    int Write(CBaseStream* stream) override
    {
        // The zeros of the value follow only when the base class's write succeeded; otherwise its
        // error is passed on unchanged.
        const int r = CKLVObject::Write(stream);
        return r < 0 ? r : stream->WriteBytes(nullptr, valueLength_);
    }
};

// A partition with the header key whose second child stands for the
// header metadata.
class PartitionWithMetadata : public CBasePartition {
public:
    explicit PartitionWithMetadata(uint64_t metadataValue)
        : CBasePartition(nullptr, "HeaderPartition", KeyDictionary::GetKeyByName("HeaderPartitionPack"))
    {
        // The settings are a local that ends with the constructor, so this relies on SetSettings
        // not holding on to the pointer.
        const mxf_layout_settings s = PackSettings(1);
        SetSettings(&s);
        metadata_ = new SizedSet(this, metadataValue);
        AddChild(metadata_);
        headerMetadata_ = metadata_;
    }
    SizedSet* metadata_;
};

}  // namespace

// One essence container, KAG 512: value 104, 124 bytes of pack, fill to 512.
TEST(PartitionPack, HeaderPackBytesWithOneContainer)
{
    CPartitionPack pack(KeyDictionary::GetKeyByName("HeaderPartitionPack"), nullptr);
    const mxf_layout_settings s = PackSettings(1);
    pack.SetSettings(&s);
    pack.SetOffset(0);
    pack.SetFooterPartition(0x123456);
    pack.SetHeaderByteCount(0x2000);
    pack.SetIndexSID(1);
    pack.SetBodySID(1);
    EXPECT_EQ(pack.AddEssenceContainer(kD10Container), 0);
    // The total includes the fill up to the KAG, the value length does not: 88 fixed bytes plus
    // one 16-byte label make 104.
    EXPECT_EQ(pack.CalcTotalLength(true), 512u);
    EXPECT_EQ(pack.GetValueLength(), 104u);

    const Bytes b = WriteMeasured(pack);
    // Key, length and value take 124 bytes, which leaves 388 up to 512. The fill item spends 20 of
    // them on its own key and length, hence the length 0x170 and 368 zeros.
    const Bytes expected = Concat({
        {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00},
        {0x83, 0x00, 0x00, 0x68},
        {0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x02, 0x00},
        U64(0), U64(0), U64(0x123456), U64(0x2000), U64(0),
        {0, 0, 0, 1}, U64(0), {0, 0, 0, 1},
        Of(kOp1a, 16),
        {0, 0, 0, 1, 0, 0, 0, 0x10}, Of(kD10Container, 16),
        Of(kFillKey, 16), {0x83, 0x00, 0x01, 0x70}, Bytes(368, 0)});
    EXPECT_EQ(b, expected);
}

TEST(PartitionPack, MinorVersionByProfile)
{
    // The profiles sit on both sides of the points where the version changes: 2 to 4 and 19 to 20
    // give 2, while their neighbours 1, 5, 18 and 21 give 3.
    const struct { uint32_t profile; uint16_t minor; } cases[] = {
        {1, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {18, 3}, {19, 2}, {20, 2}, {21, 3}};
    for (const auto& c : cases) {
        CPartitionPack pack(KeyDictionary::GetKeyByName("BodyPartitionPack"), nullptr);
        const mxf_layout_settings s = PackSettings(c.profile);
        pack.SetSettings(&s);
        const Bytes b = WriteMeasured(pack);
        // The minor version is the second 16-bit number of the value, at bytes 22 and 23 behind
        // the 20 bytes of key and length.
        EXPECT_EQ(b[22], 0u) << c.profile;
        EXPECT_EQ(b[23], c.minor) << c.profile;
    }
}

TEST(PartitionPack, EssenceContainersAddAndReplace)
{
    CPartitionPack pack(KeyDictionary::GetKeyByName("BodyPartitionPack"), nullptr);
    EXPECT_EQ(pack.AddEssenceContainer(kD10Container), 0);
    // Adding a label that is already listed returns 1 and leaves the count alone.
    EXPECT_EQ(pack.AddEssenceContainer(kD10Container), 1);
    EXPECT_EQ(pack.GetEssenceContainers().GetCount(), 1u);
    // Just kD10Container is listed at this point, so asking to replace kMpegContainer returns 0.
    // The later call for kD10Container returns 2, and the new label stands at index 0, so position
    // and count are kept.
    EXPECT_EQ(pack.ReplaceEssenceContainer(kMpegContainer, kOp1a), 0);
    EXPECT_EQ(pack.AddEssenceContainer(kMpegContainer), 0);
    EXPECT_EQ(pack.ReplaceEssenceContainer(kD10Container, kOp1a), 2);
    EXPECT_TRUE(pack.GetEssenceContainers().GetElement(0)->Equals(kOp1a));
    EXPECT_TRUE(pack.GetEssenceContainers().GetElement(1)->Equals(kMpegContainer));
    // Without alignment the pack is exactly key, length and value.
    EXPECT_EQ(pack.CalcTotalLength(true), 20u + 88 + 32);
}

TEST(Partition, BodyAndFooterKeepBodySID2AndStatusByte)
{
    CBodyPartition body(nullptr);
    EXPECT_STREQ(body.GetName(), "BodyPartition");
    EXPECT_EQ(body.GetBodySID(), 2u);
    EXPECT_EQ(body.GetChild(0), body.GetPack());
    // Turning the body partition into a footer changes the kind byte of the key, index 13, and
    // leaves BodySID at its default of 2.
    body.SetPackKey(KeyDictionary::GetKeyByName("FooterPartitionPack"));
    EXPECT_EQ(body.GetBodySID(), 2u);
    EXPECT_EQ(body.GetPack()->GetKey()->Data()[13], 0x04);
    body.SetOffset(0x4000);
    EXPECT_EQ(body.GetPack()->GetThisPartition(), 0x4000u);

    // The status goes into byte 14 of the key, next to the kind byte, which must still say header
    // after the change.
    PartitionWithMetadata header(64);
    header.SetStatus(kPartitionClosedComplete);
    int r = 0;
    const Bytes b = WriteInto(header, 4096, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(b[13], 0x02);
    EXPECT_EQ(b[14], 0x04);
}

TEST(Partition, SegmentsAddCopyAndFinalize)
{
    CBodyPartition p(nullptr);
    // There is no segment to copy yet, which is an error and not a silent success.
    EXPECT_EQ(p.AddIndexTableCopy(), MUX_E_BAD_PARAMETER);
    // Set before AddIndexTable, because the new segment takes its edit rate from the partition.
    p.SetEditRate(PackRational(Rational{25, 1}));
    ASSERT_EQ(p.AddIndexTable(3, 2), 0);
    EXPECT_EQ(p.GetIndexSID(), 3u);
    CIndexTable* first = p.GetFirstIndexTable();
    EXPECT_EQ(first->GetIndexEditRate(), PackRational(Rational{25, 1}));
    EXPECT_EQ(first->GetIndexSID(), 3u);
    EXPECT_EQ(first->GetBodySID(), 2u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(first->AddIndexEntry(IndexEntry{}), 0);
    ASSERT_EQ(p.AddIndexTableCopy(), 0);
    // The copy gets an entry array with nothing in it. The partition now has three children, the
    // pack and two segments.
    ASSERT_EQ(p.GetLastIndexTable()->CreateIndexEntryArray(), 0);
    EXPECT_EQ(p.GetIndexTableCount(), 2u);
    EXPECT_EQ(p.GetChildCount(), 3u);
    // Out of range: nothing happens.
    p.SetIndexStartPosition(5, 7);
    p.SetEditUnitByteCount(5, 7);
    p.SetIndexDuration(5, 7);

    // Drops the segment without entries, from the child list too, and gives the remaining one a
    // duration equal to its three entries. The pointer first stays valid because that segment is
    // the one kept.
    p.FinalizeIndexTables();
    ASSERT_EQ(p.GetIndexTableCount(), 1u);
    EXPECT_EQ(p.GetChildCount(), 2u);
    EXPECT_EQ(first->GetIndexDuration(), 3u);
    int r = 0;
    const Bytes b = WriteInto(p, 1 << 16, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(ReadU64(b, kIndexByteCountAt), first->GetTotalLength());
    EXPECT_EQ(b.size(), p.GetPack()->GetTotalLength() + first->GetTotalLength());
}

// The byte counts follow the partition at every write: when the header
// metadata shrinks before the rewrite, HeaderByteCount shrinks with it, the
// index segment moves up and the freed bytes are fill counted with the index.
TEST(Partition, RewriteRecomputesCountsAndKeepsLength)
{
    PartitionWithMetadata p(1000);
    ASSERT_EQ(p.AddIndexTable(1, 1), 0);
    int r = 0;
    const Bytes first = WriteInto(p, 1 << 16, &r);
    ASSERT_GE(r, 0);
    const uint64_t segment = p.GetFirstIndexTable()->GetTotalLength();
    EXPECT_EQ(ReadU64(first, kHeaderByteCountAt), 1020u);
    EXPECT_EQ(ReadU64(first, kIndexByteCountAt), segment);
    EXPECT_EQ(p.GetFirstWrittenLength(), first.size());

    // The set shrinks from 1020 to 620 bytes. The 400 freed bytes become one fill item behind the
    // segment, 20 bytes of key and length and 380 (0x17C) of zeros, and IndexByteCount grows by
    // the full 400.
    p.metadata_->Resize(600);
    const Bytes second = WriteInto(p, 1 << 16, &r);
    ASSERT_GE(r, 0);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(ReadU64(second, kHeaderByteCountAt), 620u);
    EXPECT_EQ(ReadU64(second, kIndexByteCountAt), segment + 400);
    const size_t fillAt = 512 + 620 + segment;
    EXPECT_EQ(Slice(second, fillAt, 16), Of(kFillKey, 16));
    EXPECT_EQ(Slice(second, fillAt + 16, 4), (Bytes{0x83, 0x00, 0x01, 0x7C}));

    // Grown past the first length: refused, nothing written.
    p.metadata_->Resize(1001);
    // One byte over the length of the first write is enough for a refusal.
    const Bytes third = WriteInto(p, 1 << 16, &r);
    EXPECT_EQ(r, MUX_E_BAD_VALUE);
    EXPECT_TRUE(third.empty());
    // Shorter by less than a fill item: refused as well.
    p.metadata_->Resize(990);
    // 990 leaves 10 bytes to fill, but a fill item needs at least 20 for its key and length, so
    // the gap cannot be closed.
    WriteInto(p, 1 << 16, &r);
    EXPECT_EQ(r, MUX_E_BAD_VALUE);
}

// Without index segments the fill of a shorter rewrite belongs to the
// header metadata; counts a writer set stay as set.
TEST(Partition, RewriteFillCountsWithHeaderAndPinnedCountsStay)
{
    PartitionWithMetadata p(1000);
    int r = 0;
    const Bytes first = WriteInto(p, 1 << 16, &r);
    ASSERT_GE(r, 0);
    // The set now takes 520 bytes and the fill 500, which together give the old count of 1020.
    p.metadata_->Resize(500);
    const Bytes second = WriteInto(p, 1 << 16, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(ReadU64(second, kHeaderByteCountAt), 1020u);
    EXPECT_EQ(ReadU64(second, kIndexByteCountAt), 0u);

    // A writer that writes the pack alone asks for the counts first.
    PartitionWithMetadata alone(300);
    // Computes the counts without writing, so the first written length is still 0 and no length
    // has been fixed yet.
    alone.UpdateByteCounts();
    EXPECT_EQ(alone.GetPack()->GetHeaderByteCount(), 320u);
    EXPECT_EQ(alone.GetFirstWrittenLength(), 0u);

    PartitionWithMetadata pinned(1000);
    // Neither number matches the real content, 1020 bytes of metadata and no index segment, so
    // finding them in the output shows that a write does not overwrite counts set by hand.
    pinned.SetHeaderByteCount(0x7F6C);
    pinned.SetIndexByteCount(0x100);
    const Bytes b = WriteInto(pinned, 1 << 16, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(ReadU64(b, kHeaderByteCountAt), 0x7F6Cu);
    EXPECT_EQ(ReadU64(b, kIndexByteCountAt), 0x100u);
}
