/*
 * Builds header partitions for several layout profiles, writes them to memory and compares the
 * bytes with the object tree they came from. Header ties together the settings, the UMIDs and the
 * partition; WriteAll turns a partition into bytes, and ReadBE and ItemOf pick numbers and tagged
 * items out of them. The later tests add dark packets and P2 descriptive records to the header
 * metadata, update them in place and write again, checking that lengths and offsets hold. Records
 * refer to their payloads by pointer, so the tests keep the payload buffers in locals that outlive
 * the calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/error_codes.h"
#include "common/meta_records.h"
#include "mxf/metadata/dark_metadata_packet.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/dm_frameworks.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/primer_pack.h"
#include "mxf/metadata/structural_sets.h"
#include "mxf/partition/header_partition.h"
#include "package_test_util.h"

using namespace mxftest;

namespace {

const uint8_t kOp1a[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                           0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
const uint8_t kPrimerKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                0x0D, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
const uint8_t kPrefaceKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2F, 0x00};
const uint8_t kXmlTextKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05,
                                 0x03, 0x01, 0x02, 0x20, 0x01, 0x00, 0x00, 0x00};

// A UMID whose bytes start at seed; variant changes only the last byte.
BasicUMID Umid(uint8_t seed, uint8_t last = 0)
{
    // Umid(0x10) holds 0x10 to 0x2F, Umid(0x40) 0x40 to 0x5F and Umid(0x70) 0x70 to 0x8F, so the
    // packages of one header share no byte value. Umid(0x10, 1) ends in 0x30 instead of 0x2F and
    // is otherwise equal to Umid(0x10).
    uint8_t b[32];
    for (int i = 0; i < 32; ++i)
        b[i] = static_cast<uint8_t>(seed + i);
    b[31] = static_cast<uint8_t>(b[31] + last);
    return BasicUMID(b);
}

mxf_layout_settings Settings(uint32_t profile)
{
    mxf_layout_settings s;
    s.profile_index = profile;
    s.kag = 512;
    s.operational_pattern.SetBytes(kOp1a);
    return s;
}

// The partition is built from pointers to settings and to the UMIDs. These are declared before it,
// so they exist when it is constructed in the body and are destroyed after it. metadata is
// borrowed from the partition and ends with it.
struct Header {
    Header(uint32_t profile, uint32_t files)
        : settings(Settings(profile)), material(Umid(0x10)), file{Umid(0x40), Umid(0x70)}
    {
        // files may be 0, 1 or 2, as the file array has two elements.
        std::vector<const BasicUMID*> f;
        for (uint32_t i = 0; i < files; ++i)
            f.push_back(&file[i]);
        partition = std::make_unique<CHeaderPartition>(nullptr, &settings, std::vector<const BasicUMID*>{&material}, f);
        metadata = partition->GetHeaderMetadata();
    }
    mxf_layout_settings settings;
    BasicUMID material;
    BasicUMID file[2];
    std::unique_ptr<CHeaderPartition> partition;
    CHeaderMetadata* metadata = nullptr;
};

// Writes into a 1 MiB buffer and returns only the bytes up to the write position; the status of
// Write goes to *result. The check inside is an EXPECT because gtest's ASSERT macros need a
// function that returns void.
Bytes WriteAll(CKLVObject& object, int* result)
{
    CBaseStream stream;
    EXPECT_EQ(stream.AllocateWriteBuffer(1 << 20), 0);
    *result = object.Write(&stream);
    const uint64_t n = stream.GetWritePosition();
    OwnedBytes out = stream.DetachBuffer();
    return Bytes(out.get(), out.get() + n);
}

// Big-endian, for n up to 8: the bytes 00 00 00 12 (hex) give 18. The caller must make sure that
// at + n lies within b.
uint64_t ReadBE(const Bytes& b, size_t at, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// Returns the value of the first item with the tag. A missing tag records a failure and gives an
// empty value, so the test goes on to its next check.
Bytes ItemOf(const Bytes& set, uint16_t tag)
{
    for (const auto& [t, value] : ParseItems(set))
        if (t == tag)
            return value;
    ADD_FAILURE() << "no item " << std::hex << tag;
    return {};
}

Bytes SetBytes(CKLVObject* set)
{
    return WriteMeasured(*set);
}

class HeaderMetadataTest : public FixedClockTest {};

}  // namespace

// Profile 1, one material and one file package: the pack on the 512-byte
// grid, the primer at 512, the preface after the primer's fill, the sets
// linked by their UIDs, SIDs 1. The final rewrite closes the partition and
// keeps every length.
TEST_F(HeaderMetadataTest, Profile1Layout)
{
    Header h(1, 1);
    CHeaderMetadata& m = *h.metadata;
    const char* names[] = {"PrimerPack", "PrefaceSet", "IdentificationSet", "ContentStorageSet",
                           "EssenceContainerDataSet"};
    // Five fixed sets, then the material package at index 5 and the file package at index 6.
    ASSERT_EQ(m.GetChildCount(), 7u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(m.GetChild(i)->GetName(), names[i]) << i;
    EXPECT_TRUE(m.GetChild(5)->GetKey()->Equals(kMaterialKey));
    EXPECT_TRUE(m.GetChild(6)->GetKey()->Equals(kFileKey));
    EXPECT_EQ(h.partition->GetChild(1), &m);
    EXPECT_STREQ(m.GetName(), "HeaderMetadata");

    int r = 0;
    const Bytes b = WriteAll(*h.partition, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(b.size() % 512, 0u);
    // Byte 13 of the pack key tells the kind of partition, 2 for a header; byte 14 is its status,
    // checked after the rewrite below.
    EXPECT_EQ(b[13], 0x02);
    // The pack has a 16-byte key and a 4-byte length, and the count lies 32 bytes into the value.
    // It leaves out the first 512 bytes, which hold the pack and its fill.
    EXPECT_EQ(ReadBE(b, 20 + 32, 8), b.size() - 512) << "HeaderByteCount";
    EXPECT_EQ(Slice(b, 512, 16), Of(kPrimerKey, 16));
    // After the 16-byte key comes one byte for the length form and three length bytes, at 512 +
    // 17. The value starts at 512 + 20 with the entry count and the entry size, 18 being a 2-byte
    // tag and a 16-byte UID. Those two numbers are the 8 in 8 + 18 * count.
    const uint64_t primerValue = ReadBE(b, 512 + 17, 3);
    const uint64_t count = ReadBE(b, 512 + 20, 4);
    EXPECT_EQ(ReadBE(b, 512 + 24, 4), 18u);
    EXPECT_EQ(primerValue, 8 + 18 * count);
    EXPECT_EQ(count, m.GetPrimer()->GetBatchSize() / 18);
    // The primer's total length includes its fill, so adding it to 512 lands on the preface.
    const size_t prefaceAt = 512 + m.GetPrimer()->GetTotalLength();
    EXPECT_EQ(prefaceAt % 512, 0u);
    EXPECT_EQ(Slice(b, prefaceAt, 16), Of(kPrefaceKey, 16));

    const Bytes preface = SetBytes(m.GetPreface());
    // A set written by itself must give the same bytes as inside the partition; that is why the
    // items can be checked on separately written sets from here on.
    EXPECT_EQ(Slice(b, prefaceAt, preface.size()), preface);
    EXPECT_EQ(ItemOf(preface, 0x3B06), Batch({Uid(m.GetIdentification())}));
    EXPECT_EQ(ItemOf(preface, 0x3B03), Uid(m.GetContentStorage()));
    EXPECT_EQ(ItemOf(preface, 0x3B05), BE(0x0103, 2));
    const Bytes storage = SetBytes(m.GetContentStorage());
    EXPECT_EQ(ItemOf(storage, 0x1901), Batch({Uid(m.GetMaterialPackages()[0]), Uid(m.GetFilePackages()[0])}));
    EXPECT_EQ(ItemOf(storage, 0x1902), Batch({Uid(m.GetEssenceContainerSets()[0])}));
    const Bytes ecd = SetBytes(m.GetEssenceContainerSets()[0]);
    EXPECT_EQ(ItemOf(ecd, 0x2701), Of(h.file[0].Data(), 32));
    EXPECT_EQ(ItemOf(ecd, 0x3F06), BE(1, 4));
    EXPECT_EQ(ItemOf(ecd, 0x3F07), BE(1, 4));
    EXPECT_EQ(m.GetFilePackages()[0]->GetBodySID(), 1u);
    EXPECT_EQ(m.GetMaterialPackages()[0]->GetFilePackageUID(), h.file[0]);

    h.partition->SetStatus(4);
    const Bytes again = WriteAll(*h.partition, &r);
    ASSERT_GE(r, 0);
    ASSERT_EQ(again.size(), b.size());
    EXPECT_EQ(again[14], 0x04);
    // The comparison starts behind the status byte: closing the partition may change nothing after
    // it, lengths included.
    EXPECT_EQ(Slice(again, 15, again.size() - 15), Slice(b, 15, b.size() - 15));
}

// Packages are found by all 32 bytes of their UMID and by their kind.
TEST(HeaderMetadata, PackagesFoundByWholeUmid)
{
    Header h(1, 2);
    CHeaderMetadata& m = *h.metadata;
    // Umid(0x70) is the second file package, so a hit also shows that the search goes past the
    // first.
    const BasicUMID material = Umid(0x10), file = Umid(0x70);
    const BasicUMID lateMaterial = Umid(0x10, 1), lateFile = Umid(0x70, 1);
    EXPECT_EQ(m.FindMaterialPackage(&material), m.GetMaterialPackages()[0]);
    EXPECT_EQ(m.FindMaterialPackage(&lateMaterial), nullptr);
    EXPECT_EQ(m.FindFilePackage(&file), m.GetFilePackages()[1]);
    EXPECT_EQ(m.FindFilePackage(&lateFile), nullptr);
    // A UMID that exists, but belongs to the other kind of package, is not found either.
    EXPECT_EQ(m.FindFilePackage(&material), nullptr);
    EXPECT_EQ(m.FindMaterialPackage(&file), nullptr);
    EXPECT_EQ(m.FindMaterialPackage(nullptr), nullptr);
    h.partition->SetEditRate(PackRational(Rational{25, 1}));
    EXPECT_EQ(m.GetMaterialPackages()[0]->GetEditRate(), PackRational(Rational{25, 1}));
    EXPECT_EQ(m.GetFilePackages()[1]->GetEditRate(), PackRational(Rational{25, 1}));
    const uint8_t label[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
    // The first call returns 0; repeating the label returns 1 and adds no second entry to the
    // pack. The label reaches the preface as well.
    EXPECT_EQ(h.partition->AddEssenceContainer(label), 0);
    EXPECT_EQ(h.partition->AddEssenceContainer(label), 1);
    EXPECT_TRUE(m.GetPreface()->GetEssenceContainers().Contains(label));
    EXPECT_EQ(h.partition->GetPack()->GetEssenceContainers().GetCount(), 1u);
}

TEST(HeaderMetadata, SIDsVersionAndPrimaryPackageByProfile)
{
    // body and index are the SIDs of the first file package, and the second gets one more. Profile
    // 18 thus gives body SIDs 1 and 2 and index SIDs 101 and 102.
    const struct { uint32_t profile; uint32_t body; uint32_t index; uint16_t version; bool primary; } cases[] = {
        {1, 1, 1, 0x0103, false},  {2, 2, 1, 0x0102, false}, {9, 2, 1, 0x0103, false},
        {16, 2, 1, 0x0103, true},  {17, 2, 1, 0x0103, true}, {18, 1, 101, 0x0103, false},
        {19, 1, 1, 0x0102, true},  {21, 1, 1, 0x0103, false}};
    for (const auto& c : cases) {
        Header h(c.profile, 2);
        CHeaderMetadata& m = *h.metadata;
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(m.GetFilePackages()[i]->GetBodySID(), c.body + i) << c.profile;
            EXPECT_EQ(m.GetEssenceContainerSets()[i]->GetBodySID(), c.body + i) << c.profile;
            EXPECT_EQ(m.GetEssenceContainerSets()[i]->GetIndexSID(), c.index + i) << c.profile;
        }
        EXPECT_EQ(m.GetPreface()->GetVersion(), c.version) << c.profile;
        EXPECT_EQ(m.GetPrimer()->GetPrimerType(), PrimerTypeForProfile(c.profile)) << c.profile;
        // The pointer is null when the profile sets no primary package, so it is asserted before
        // it is dereferenced.
        const MXF_UUID* primary = m.GetPreface()->GetPrimaryPackage();
        if (c.primary) {
            ASSERT_NE(primary, nullptr) << c.profile;
            EXPECT_EQ(*primary, *m.GetFilePackages()[0]->GetInstanceUID());
        } else {
            EXPECT_EQ(primary, nullptr) << c.profile;
        }
    }
}

// Profile 9: pack and header metadata end together on a 65,536-byte grid,
// also when the sets alone end ten bytes short of it.
TEST(HeaderMetadata, Profile9AlignsPackAndMetadata)
{
    Header h(9, 1);
    int r = 0;
    const Bytes plain = WriteAll(*h.partition, &r);
    ASSERT_GE(r, 0);
    EXPECT_EQ(plain.size(), 65536u);
    const uint64_t pack = h.partition->GetPack()->GetTotalLength();
    // The children are measured without the fill that follows them, which gives the room left on
    // the grid.
    h.metadata->CalcTotalLength(true);
    const uint64_t sets = h.metadata->GetChildrenLength();
    mxf_meta_record dark{};
    dark.type = kMetaDarkKlvOwnKey;
    dark.id = 1;
    // The packet adds 20 bytes of its own, a 16-byte key and a 4-byte length. Pack, sets, those 20
    // and the payload then add up to 65536 - 10 = 65526.
    std::vector<uint8_t> payload(65536 - 10 - pack - sets - 20, 0x5A);
    dark.data_copy = payload.data();
    dark.data_copy_size = static_cast<uint32_t>(payload.size());

    Header tight(9, 1);
    ASSERT_EQ(tight.metadata->AddReservedMetadata(&dark), 0);
    tight.metadata->CalcTotalLength(true);
    ASSERT_EQ(pack + tight.metadata->GetChildrenLength(), 65526u);
    const Bytes b = WriteAll(*tight.partition, &r);
    ASSERT_GE(r, 0);
    // A fill needs at least 20 bytes for its key and length, and only ten are left before 65536.
    // It therefore runs on to the next grid point, 2 * 65536 = 131072.
    EXPECT_EQ(b.size(), 131072u);
    // Here the metadata follows the pack directly, so the pack length alone is subtracted, not a
    // whole grid step.
    EXPECT_EQ(ReadBE(b, 20 + 32, 8), 131072u - pack);
    EXPECT_EQ(Slice(b, 65526, 16), Of(kFillKey, 16));
}

// Reserved packets keep their length: a shorter update leaves the old tail.
TEST(HeaderMetadata, ReservedPacketsAndTheirUpdates)
{
    Header h(1, 1);
    CHeaderMetadata& m = *h.metadata;
    EXPECT_EQ(m.AddReservedMetadata(nullptr), MUX_E_BAD_PARAMETER);
    std::vector<uint8_t> reserved(30);
    for (size_t i = 0; i < reserved.size(); ++i)
        reserved[i] = static_cast<uint8_t>(i);
    mxf_meta_record text{};
    // Despite its name this type is written under kXmlTextKey, while kMetaDarkKlv below takes the
    // key from the record.
    text.type = kMetaDarkKlvOwnKey;
    text.id = 7;
    text.data_copy = reserved.data();
    text.data_copy_size = 30;
    ASSERT_EQ(m.AddReservedMetadata(&text), 0);
    mxf_meta_record own{};
    own.type = kMetaDarkKlv;
    own.id = 8;
    std::memcpy(own.key, kP2StaticSet, 16);
    // The size is set but data_copy stays null; the packet is then reserved as four zero bytes.
    own.data_copy_size = 4;
    ASSERT_EQ(m.AddReservedMetadata(&own), 0);
    mxf_meta_record other{};
    other.type = 3;
    // A record of another type is accepted with 0 but adds no child, so the count is 7 + 2 = 9.
    EXPECT_EQ(m.AddReservedMetadata(&other), 0);
    ASSERT_EQ(m.GetChildCount(), 9u);

    std::vector<uint8_t> update(20, 0xFF);
    mxf_meta_record u{};
    u.type = kMetaDarkKlvOwnKey;
    u.id = 7;
    u.data_copy = update.data();
    u.data_copy_size = 20;
    EXPECT_EQ(m.UpdateReservedMetadata(&u), 0);
    // An id that was never reserved also returns 0, and the bytes compared at the end show that
    // nothing changed.
    u.id = 99;
    EXPECT_EQ(m.UpdateReservedMetadata(&u), 0);
    EXPECT_EQ(m.UpdateReservedMetadata(nullptr), MUX_E_BAD_PARAMETER);

    // The length stays 30: twenty bytes of 0xFF from the update, then the old values 20 to 29.
    Bytes expected = Concat({Of(kXmlTextKey, 16), {0x83, 0, 0, 30}, Bytes(20, 0xFF)});
    for (uint8_t i = 20; i < 30; ++i)
        expected.push_back(i);
    EXPECT_EQ(WriteMeasured(*m.GetChild(7)), expected);
    EXPECT_EQ(WriteMeasured(*m.GetChild(8)), Concat({Of(kP2StaticSet, 16), {0x83, 0, 0, 4}, Bytes(4, 0)}));
}

namespace {

// One P2 entry of 16 bytes: id, payload length, payload pointer.
struct P2Entry {
    // block is laid out in host byte order, with the id at 0, the length at 4 and the address of
    // the payload at 8. For id 5 and 40 bytes that is 5, 40 and bytes.data(). The address points
    // into this object's own vector, so a copy of the struct would still refer to the payload of
    // the first one.
    explicit P2Entry(uint32_t id, const Bytes& payload) : bytes(payload), block(16, 0)
    {
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const uint8_t* p = bytes.data();
        std::memcpy(block.data(), &id, 4);
        std::memcpy(block.data() + 4, &size, 4);
        std::memcpy(block.data() + 8, &p, 8);
    }
    Bytes bytes;
    Bytes block;
};

// Fills in the record but keeps only a pointer to entry.block, so entry must outlive the record's
// use. Fields not named here, such as dm_track, keep their values, which lets a record be
// described again.
void DescribeP2(mxf_meta_record& r, uint32_t id, P2Entry& entry)
{
    r.type = kMetaP2Static;
    r.id = id;
    r.descriptive = 1;
    mux_descriptive_record& d = r.descriptive_record;
    d.kind = kMetaP2Static;
    d.kind_number = 1;
    std::memcpy(d.set_key, kP2StaticSet, 16);
    std::memcpy(d.framework_label, kP2StaticScheme, 16);
    d.entry_count = 1;
    d.entry_size = 16;
    d.entries = entry.block.data();
}

}  // namespace

// The update reaches the P2 set of the reservation's DM track in the
// material package whose UMID equals the reference's in all 32 bytes. A
// payload that outgrows the header partition's fill makes the in-place
// rewrite fail instead of running into the essence.
TEST_F(HeaderMetadataTest, DescriptiveUpdateByWholeUmidAndRewriteLength)
{
    Header h(1, 1);
    CHeaderMetadata& m = *h.metadata;
    P2Entry reservedEntry(5, Bytes(40, 0x11));
    mxf_meta_record reservation{};
    DescribeP2(reservation, 9, reservedEntry);
    mux_track_info track;
    track.kind = MUX_TRACK_DM;
    track.track_id = 1009;
    track.edit_rate_num = 25;
    track.edit_rate_den = 1;
    track.descriptive_metadata = 1;
    track.is_static = 1;
    track.reservation = &reservation;
    track.essence_container_label = std::make_unique<UL>(kDMDD);
    ASSERT_EQ(m.GetMaterialPackages()[0]->AddTrack(&track), 0);
    CDataTrack* dm = m.GetMaterialPackages()[0]->FindTrack(1009);
    ASSERT_NE(dm, nullptr);
    std::list<CKLVObject*> sets;
    dm->FindChildrenByKey(kP2StaticSet, &sets);
    // Asserted before front(), which is undefined on an empty list.
    ASSERT_EQ(sets.size(), 1u);
    auto* framework = dynamic_cast<CDMFrameworkP2*>(sets.front());
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(framework->GetPayload(), Bytes(40, 0x11));

    int r = 0;
    const Bytes first = WriteAll(*h.partition, &r);
    ASSERT_GE(r, 0);

    P2Entry updateEntry(5, Bytes(3, 0x22));
    mxf_meta_record update{};
    DescribeP2(update, 9, updateEntry);
    EXPECT_EQ(m.UpdateDescriptiveMetadata(&update), MUX_E_BAD_PARAMETER) << "no package reference";
    // update holds the address of track, so the UMIDs assigned to track below are seen without
    // setting dm_track again.
    update.dm_track = &track;
    track.material_package_umid = std::make_unique<BasicUMID>(Umid(0x10, 1));
    EXPECT_EQ(m.UpdateDescriptiveMetadata(&update), MUX_E_BAD_PARAMETER) << "UMID differs in byte 31";
    // The refused update must leave the old payload in place.
    EXPECT_EQ(framework->GetPayload(), Bytes(40, 0x11));
    track.material_package_umid = std::make_unique<BasicUMID>(Umid(0x10));
    ASSERT_EQ(m.UpdateDescriptiveMetadata(&update), 0);
    EXPECT_EQ(framework->GetPayload(), Bytes(3, 0x22));

    const Bytes shorter = WriteAll(*h.partition, &r);
    ASSERT_GE(r, 0);
    // The payload shrank from 40 to 3 bytes, yet the partition keeps its size, as the fill takes
    // up the difference.
    EXPECT_EQ(shorter.size(), first.size());

    // Grown past the fill that follows the header metadata.
    const uint64_t room = m.GetTotalLength() - m.GetChildrenLength();
    // room was measured with the 3-byte payload in place, so 3 + room + 1 is one byte more than
    // the fill can give.
    P2Entry longEntry(5, Bytes(3 + room + 1, 0x33));
    DescribeP2(update, 9, longEntry);
    ASSERT_EQ(m.UpdateDescriptiveMetadata(&update), 0);
    const Bytes longer = WriteAll(*h.partition, &r);
    // The update itself succeeds; only the write notices the overflow, and it fails before a byte
    // is written.
    EXPECT_EQ(r, MUX_E_BAD_VALUE);
    EXPECT_TRUE(longer.empty());
}

// A reserved P2 DM track in the material package of a real header partition:
// the KLV fill before it puts its track set at byte 32768 (static) or 114688
// (event) of the partition, the partition still ends on the KAG and the
// pack counts every header byte.
TEST_F(HeaderMetadataTest, ReservedDMTrackLandsAtItsOffset)
{
    const struct { bool isStatic; uint64_t offset; const uint8_t* trackKey; } cases[] = {
        {true, 32768, kStaticKey}, {false, 114688, kEventKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Header h(1, 1);
        P2Entry entry(5, Bytes(40, 0x11));
        mxf_meta_record reservation{};
        DescribeP2(reservation, 9, entry);
        mux_track_info picture;
        picture.kind = MUX_TRACK_PICTURE;
        picture.track_id = 2;
        picture.track_number = 0x15010501;
        picture.edit_rate_num = 25;
        picture.edit_rate_den = 1;
        ASSERT_EQ(h.metadata->GetFilePackages()[0]->AddTrack(&picture), 0);
        // isStatic and its negation are passed, so each case asks for exactly one of the two track
        // kinds.
        mux_track_info dm = DMRecord(&reservation, c.isStatic, !c.isStatic, true);
        ASSERT_EQ(h.metadata->GetMaterialPackages()[0]->AddTrack(&dm), 0);
        // With the tracks added there is one child more than the usual seven.
        ASSERT_EQ(h.metadata->GetChildCount(), 8u);

        int r = 0;
        const Bytes b = WriteAll(*h.partition, &r);
        ASSERT_GE(r, 0);
        // Asserted first, because the slice at c.offset needs a partition that reaches that far.
        ASSERT_GT(b.size(), c.offset);
        EXPECT_EQ(b.size() % 512, 0u);
        EXPECT_EQ(ReadBE(b, 20 + 32, 8), b.size() - 512) << "HeaderByteCount";
        EXPECT_EQ(Slice(b, c.offset, 16), Of(c.trackKey, 16));
        const uint64_t fill = h.metadata->GetMaterialPackages()[0]->FindTrack(1009)->GetReservedFill();
        // Fewer than 20 bytes could not hold the key and length, and fill - 20 below would wrap
        // around as unsigned.
        ASSERT_GE(fill, 20u);
        // The fill ends where the track set begins, so its key lies at c.offset - fill. Its length
        // field leaves out its own 20 bytes of key and length: a fill of 1000 would state 980.
        EXPECT_EQ(Slice(b, c.offset - fill, 20), Concat({Of(kFillKey, 16), {0x83}, BE(fill - 20, 3)}));
    }
}
