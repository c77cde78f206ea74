#include <gtest/gtest.h>

#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/primer_pack.h"
#include "object_bytes.h"

using namespace mxftest;

namespace {

const uint8_t* PrimerKey()
{
    return KeyDictionary::GetKeyByName("PrimerPack");
}

uint32_t U32At(const Bytes& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Entry i of a written primer (after key, 4-byte BER length and the batch
// header): its tag and label.
Bytes EntryAt(const Bytes& b, size_t i)
{
    return Slice(b, 28 + 18 * i, 18);
}

const uint8_t kCoreLabel1[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, 0x01};
const uint8_t kSegLabel1[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                0x0D, 0x01, 0x07, 0x01, 0x0B, 0x02, 0x01, 0x01};
const uint8_t kDppLabel1[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                0x0D, 0x0C, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00};
const uint8_t kDppLabel25[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                 0x0D, 0x0C, 0x01, 0x01, 0x01, 0x01, 0x25, 0x00};

// A primer of the profile's type with the common grid settings.
struct Primer {
    explicit Primer(uint32_t profile) : pack(PrimerKey(), nullptr)
    {
        mxf_layout_settings s = GridSettings(profile);
        pack.SetSettings(&s);
        pack.SetPrimerType(PrimerTypeForProfile(profile));
    }
    CPrimerPack pack;
};

}  // namespace

// Batch bytes per primer type: A-D always (109 entries), then the further
// batches of the type; type 8 adds the 49 AS-11 labels.
TEST(PrimerPack, BatchSizePerType)
{
    struct Case {
        uint32_t type;
        uint32_t bytes;
    } cases[] = {{0, 2808}, {1, 1962}, {2, 2142}, {3, 2250}, {4, 1962},
                 {5, 2376}, {6, 1962}, {7, 2178}, {8, 1962 + 18 * 49}};
    for (const Case& c : cases) {
        CPrimerPack primer(PrimerKey(), nullptr);
        primer.SetPrimerType(c.type);
        EXPECT_EQ(primer.GetBatchSize(), c.bytes) << "type " << c.type;
        primer.CalcValueLength();
        EXPECT_EQ(primer.GetValueLength(), 8u + c.bytes) << "type " << c.type;
    }
}

TEST(PrimerPack, TypeByProfile)
{
    const uint32_t expected[23] = {0, 0, 2, 1, 1, 2, 1, 1, 0, 4, 3, 3, 3, 3, 3, 3, 6, 6, 5, 7, 7, 8, 8};
    for (uint32_t p = 1; p <= 22; ++p)
        EXPECT_EQ(PrimerTypeForProfile(p), expected[p]) << "profile " << p;
}

// Profile 1 at KAG 512: value 2,816 bytes with count 156, then fill from
// 2,836 up to 3,072.
TEST(PrimerPack, Profile1WritesCannedBatchesAndFill)
{
    Primer p(1);
    CPrimerPack& primer = p.pack;
    const Bytes b = WriteMeasured(primer);
    ASSERT_EQ(b.size(), 3072u);
    EXPECT_EQ(Slice(b, 0, 16), Of(PrimerKey(), 16));
    EXPECT_EQ(Slice(b, 16, 12), (Bytes{0x83, 0x00, 0x0B, 0x00, 0, 0, 0, 156, 0, 0, 0, 18}));
    // First entry: the InstanceUID tag and label; the first of batch H
    // follows the 109 entries of A to D.
    EXPECT_EQ(EntryAt(b, 0), (Bytes{0x3C, 0x0A, 0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                                    0x15, 0x02, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Slice(EntryAt(b, 109), 0, 2), (Bytes{0x80, 0x00}));
    EXPECT_EQ(Slice(EntryAt(b, 155), 0, 2), (Bytes{0x81, 0x14}));  // last of batch E
    EXPECT_EQ(Slice(b, 2836, 16), Of(kFillKey, 16));
    EXPECT_EQ(U32At(b, 2852), 0x83000000u | (3072 - 2836 - 20));
}

// Profile 21: 109 canned entries, then the 49 dynamic ones in label order
// (core, segmentation, UK DPP), tags handed out in core, UK DPP,
// segmentation order.
TEST(PrimerPack, Profile21WritesDynamicTagsInLabelOrder)
{
    Primer p(21);
    CPrimerPack& primer = p.pack;
    const Bytes b = WriteMeasured(primer);
    EXPECT_EQ(U32At(b, 20), 158u);
    EXPECT_EQ(EntryAt(b, 109), Concat({{0x80, 0x00}, Of(kCoreLabel1, 16)}));
    EXPECT_EQ(EntryAt(b, 119), Concat({{0x80, 0x2F}, Of(kSegLabel1, 16)}));
    EXPECT_EQ(EntryAt(b, 121), Concat({{0x80, 0x0A}, Of(kDppLabel1, 16)}));
    EXPECT_EQ(EntryAt(b, 157), Concat({{0x80, 0x2E}, Of(kDppLabel25, 16)}));

    uint16_t tag = 0;
    EXPECT_EQ(primer.GetTag(kDppLabel1, &tag), 0);
    EXPECT_EQ(tag, 0x800A);
    EXPECT_EQ(primer.GetTag(kSegLabel1, &tag), 0);
    EXPECT_EQ(tag, 0x802F);
}

TEST(PrimerPack, TagLookupFailsWithoutDynamicTags)
{
    Primer p(9);
    CPrimerPack& primer = p.pack;
    uint16_t tag = 0;
    EXPECT_EQ(primer.GetTag(kDppLabel1, &tag), MUX_E_NOT_FOUND);
    // Canned tags are not looked up either.
    const uint8_t instanceUid[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                     0x01, 0x01, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(primer.GetTag(instanceUid, &tag), MUX_E_NOT_FOUND);
}

// Profiles 2, 3, 4, 19 and 20 write the primer without fill.
TEST(PrimerPack, Profile3HasNoFill)
{
    Primer p(3);
    CPrimerPack& primer = p.pack;
    const Bytes b = WriteMeasured(primer);
    EXPECT_EQ(b.size(), 20u + 8 + 1962);
    EXPECT_NE(b.size() % 512, 0u);
}

TEST(PrimerPack, StreamTooSmallFailsTheWrite)
{
    Primer p(1);
    CPrimerPack& primer = p.pack;
    const uint64_t total = primer.CalcTotalLength(true);
    CBaseStream stream;
    ASSERT_EQ(stream.AllocateWriteBuffer(total - 1), 0);
    EXPECT_EQ(primer.Write(&stream), MUX_E_BAD_VALUE);
}
