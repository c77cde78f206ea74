#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "mxf/klv/klv_container.h"
#include "mxf/klv/klv_object.h"
#include "mxf/klv/ul_batch.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kPrefaceKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2F, 0x00};
const uint8_t kIdentificationKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                        0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x30, 0x00};
const uint8_t kFillKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02,
                              0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
const uint8_t kUid[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17,
                          0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x9F};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Of(const uint8_t* p, size_t n)
{
    return Bytes(p, p + n);
}

// A local set whose value is its InstanceUID item and `extra` payload bytes,
// measured like the sets of the header metadata.
class TestSet : public CKLVObject {
public:
    TestSet(const uint8_t* key, CKLVObject* owner, Bytes extra = {}) : CKLVObject(key, owner), extra_(extra) {}

    void CalcValueLength() override { SetValueLength(InstanceUIDItemLength() + extra_.size()); }
    uint64_t CalcTotalLength(bool) override
    {
        CalcValueLength();
        SetTotalLength(kKLVKeyLength + BERLengthSize() + GetValueLength());
        return GetTotalLength();
    }
    int Write(CBaseStream* stream) override
    {
        int result = CKLVObject::Write(stream);
        if (result < 0 || extra_.empty())
            return result;
        return stream->WriteBytes(extra_.data(), extra_.size());
    }

private:
    Bytes extra_;
};

// Writes obj into a buffer of `capacity` bytes (its total length when 0).
int WriteObject(CKLVObject& obj, Bytes* out, uint64_t capacity = 0)
{
    if (capacity == 0)
        capacity = obj.CalcTotalLength(true);
    CBaseStream stream;
    stream.AllocateWriteBuffer(capacity);
    int result = obj.Write(&stream);
    uint32_t written = stream.GetWritePosition();
    OwnedBytes buffer = stream.DetachBuffer();
    out->assign(buffer.get(), buffer.get() + written);
    return result;
}

TEST(KLVObject, SetWithOnlyInstanceUIDIs40Bytes)
{
    TestSet set(kPrefaceKey, nullptr);
    MXF_UUID uid(kUid);
    set.SetInstanceUID(&uid);
    EXPECT_EQ(set.CalcTotalLength(true), 40u);
    EXPECT_EQ(set.GetValueLength(), 20u);
    Bytes bytes;
    ASSERT_EQ(WriteObject(set, &bytes), 0);
    EXPECT_EQ(bytes, Concat({Of(kPrefaceKey, 16), {0x83, 0x00, 0x00, 0x14, 0x3C, 0x0A, 0x00, 0x10},
                             Of(kUid, 16)}));
    EXPECT_STREQ(set.GetName(), "PrefaceSet");

    // The base measure of an object with a UID agrees with the set's.
    CKLVObject plain(kPrefaceKey, nullptr);
    plain.SetInstanceUID(&uid);
    EXPECT_EQ(plain.CalcTotalLength(true), 40u);
}

TEST(KLVObject, EightByteBERLength)
{
    TestSet set(kPrefaceKey, nullptr);
    MXF_UUID uid(kUid);
    set.SetInstanceUID(&uid);
    set.SetBERLengthSize(8);
    EXPECT_EQ(set.CalcTotalLength(true), 44u);
    Bytes bytes;
    ASSERT_EQ(WriteObject(set, &bytes), 0);
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 28),
              (Bytes{0x87, 0, 0, 0, 0, 0, 0, 0x14, 0x3C, 0x0A, 0x00, 0x10}));
}

TEST(KLVObject, NewObjectWritesWithUsableLayout)
{
    // A record nobody filled must still give 4-byte BER lengths and no grid.
    mxf_layout_settings fresh;
    EXPECT_EQ(fresh.ber_length_size, 4);
    EXPECT_EQ(fresh.key_length, 16);
    EXPECT_EQ(fresh.item_header_size, 4);
    EXPECT_EQ(fresh.kag, 1u);
    EXPECT_EQ(fresh.picture_item_grid, 1u);
    EXPECT_EQ(fresh.vbi_item_grid, 1u);

    CKLVObject obj(kPrefaceKey, nullptr);
    obj.SetValueLength(0);
    Bytes bytes;
    ASSERT_EQ(WriteObject(obj, &bytes), 0);
    EXPECT_EQ(bytes, Concat({Of(kPrefaceKey, 16), {0x83, 0x00, 0x00, 0x00}}));
}

TEST(KLVObject, BERLengthThatCannotHoldTheValueFails)
{
    const struct {
        uint8_t berSize;
        uint64_t valueLength;
    } cases[] = {{0, 0}, {4, 0x1000000}, {10, 1}};
    for (const auto& c : cases) {
        CKLVObject obj(kPrefaceKey, nullptr);
        obj.SetBERLengthSize(c.berSize);
        obj.SetValueLength(c.valueLength);
        Bytes bytes;
        EXPECT_LT(WriteObject(obj, &bytes, 64), 0) << int(c.berSize);
    }
}

TEST(KLVObject, WriteIntoTooSmallBufferStops)
{
    TestSet set(kPrefaceKey, nullptr);
    set.SetInstanceUID(nullptr);
    Bytes bytes;
    EXPECT_EQ(WriteObject(set, &bytes, 39), MUX_E_BAD_VALUE);
    EXPECT_EQ(bytes.size(), 24u);  // key, length and item header; the UID did not fit
    CBaseStream noBuffer;
    EXPECT_EQ(set.Write(&noBuffer), MUX_E_BAD_VALUE);
    EXPECT_EQ(set.Write(nullptr), MUX_E_BAD_PARAMETER);
}

TEST(KLVObject, OwnerSettingsAreCopied)
{
    CKLVObject owner(kPrefaceKey, nullptr);
    owner.GetSettings()->kag = 512;
    owner.GetSettings()->product_name = {0x00, 0x41};
    CKLVObject child(kIdentificationKey, &owner);
    EXPECT_EQ(child.GetSettings()->kag, 512u);
    child.SetKAG(4);
    child.GetSettings()->product_name.push_back(0x42);
    EXPECT_EQ(owner.GetSettings()->kag, 512u);
    EXPECT_EQ(owner.GetSettings()->product_name.size(), 2u);
    EXPECT_EQ(child.GetOwner(), &owner);

    mxf_layout_settings copy;
    {
        mxf_layout_settings source;
        source.operational_pattern.SetByte(0, 0x06);
        source.company_name = {0x00, 0x51};
        source.product_uid.SetByte(15, 0x77);
        source.sound_item_grid = 512;
        copy.Assign(&source);
    }
    EXPECT_EQ(copy.operational_pattern.GetByte(0), 0x06);
    EXPECT_EQ(copy.company_name, (Bytes{0x00, 0x51}));
    EXPECT_EQ(copy.product_uid.GetByte(15), 0x77);
    EXPECT_EQ(copy.sound_item_grid, 512u);
}

TEST(KLVObject, InstanceUIDs)
{
    CKLVObject a(kPrefaceKey, nullptr);
    EXPECT_EQ(a.GetInstanceUID(), nullptr);
    a.SetInstanceUID(nullptr);
    CKLVObject b(kPrefaceKey, nullptr);
    b.SetInstanceUID(nullptr);
    ASSERT_NE(a.GetInstanceUID(), nullptr);
    ASSERT_NE(b.GetInstanceUID(), nullptr);
    EXPECT_FALSE(*a.GetInstanceUID() == *b.GetInstanceUID());
    MXF_UUID given(kUid);
    a.SetInstanceUID(&given);
    EXPECT_TRUE(a.GetInstanceUID()->Equals(kUid));

    // SetKey keeps the name.
    a.SetKey(kIdentificationKey);
    EXPECT_TRUE(a.GetKey()->Equals(kIdentificationKey));
    EXPECT_STREQ(a.GetName(), "PrefaceSet");
    a.SetKey(nullptr);
    EXPECT_EQ(a.GetKey()->GetByte(0), 0);
}

struct AlignCase {
    uint64_t length;
    uint32_t grid;
    uint8_t berSize;
    uint64_t aligned;
};

const AlignCase kAlignCases[] = {
    {1000, 512, 4, 1024},  // gap 24 holds a fill KLV
    {1004, 512, 4, 1024},  // gap 20: exactly a fill key and its length
    {1010, 512, 4, 1536},  // gap 14 is too small: one grid further
    {1024, 512, 4, 1024},
    {0, 512, 4, 0},
    {1000, 512, 8, 1024},  // gap 24 = 16 + 8
    {1001, 512, 8, 1536},  // gap 23 < 24
    {1001, 4, 4, 1028},    // grid smaller than a fill KLV: r + grid + 20
    {1000, 1, 4, 1000},
    {1000, 0, 4, 1000},
    {1001, 0, 4, 1001},
    {0x100000001ull, 0, 4, 0x100000001ull},
};

TEST(KLVObject, AlignToKAG)
{
    for (const AlignCase& c : kAlignCases) {
        mxf_layout_settings settings;
        settings.ber_length_size = c.berSize;
        EXPECT_EQ(AlignToKAG(c.length, c.grid, &settings), c.aligned)
            << c.length << " on " << c.grid << " with BER " << int(c.berSize);
    }
    EXPECT_EQ(AlignToKAG(1010, 512, nullptr), 1536u);
}

// An object with a fixed value of `valueLength` zero bytes and a total
// length aligned to the fill grid.
class PaddedObject : public CKLVObject {
public:
    PaddedObject(uint64_t valueLength, const char* name, uint32_t kag, uint32_t pictureGrid)
        : CKLVObject(kPrefaceKey, nullptr)
    {
        SetName(name);
        GetSettings()->kag = kag;
        GetSettings()->picture_item_grid = pictureGrid;
        SetValueLength(valueLength);
    }
    uint64_t CalcTotalLength(bool) override
    {
        uint32_t grid = std::string(GetName()) == "PictureItem" ? GetSettings()->picture_item_grid
                                                                : GetSettings()->kag;
        SetTotalLength(AlignToKAG(kKLVKeyLength + BERLengthSize() + GetValueLength(), grid, GetSettings()));
        return GetTotalLength();
    }
    int Write(CBaseStream* stream) override
    {
        int result = CKLVObject::Write(stream);
        if (result >= 0)
            result = stream->WriteBytes(nullptr, GetValueLength());
        if (result >= 0)
            result = WriteFill(stream);
        return result;
    }
};

struct FillCase {
    uint64_t valueLength;
    const char* name;
    uint32_t kag;
    uint32_t pictureGrid;
    uint64_t total;
    Bytes fillLength;  // BER length of the fill; empty: no fill written
};

const FillCase kFillCases[] = {
    {492, "Set", 512, 1, 512, {}},                        // ends on the grid
    {472, "Set", 512, 1, 512, {0x83, 0x00, 0x00, 0x00}},  // gap of exactly 20
    {462, "Set", 512, 1, 512, {0x83, 0x00, 0x00, 0x0A}},  // gap 30
    {482, "Set", 512, 1, 1024, {0x83, 0x00, 0x01, 0xF6}}, // gap 10 moves on: 522 - 20 = 502
    {462, "Set", 1, 512, 482, {}},                        // KAG 1: no fill
    {462, "PictureItem", 1, 512, 512, {0x83, 0x00, 0x00, 0x0A}},  // item grid
    {462, "PictureItem", 512, 1, 482, {}},
};

TEST(KLVObject, WriteFill)
{
    for (const FillCase& c : kFillCases) {
        PaddedObject obj(c.valueLength, c.name, c.kag, c.pictureGrid);
        EXPECT_EQ(obj.CalcTotalLength(true), c.total) << c.valueLength << " " << c.name;
        Bytes bytes;
        ASSERT_EQ(WriteObject(obj, &bytes), 0) << c.valueLength << " " << c.name;
        ASSERT_EQ(bytes.size(), c.total);
        if (c.fillLength.empty())
            continue;
        const size_t at = 20 + c.valueLength;
        EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 16), Of(kFillKey, 16));
        EXPECT_EQ(Bytes(bytes.begin() + at + 16, bytes.begin() + at + 20), c.fillLength);
        for (size_t i = at + 20; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], 0) << i;
    }
}

TEST(KLVObject, FillWithTotalBelowValueWritesNothing)
{
    PaddedObject obj(100, "Set", 512, 1);
    obj.SetTotalLength(50);
    CBaseStream stream;
    stream.AllocateWriteBuffer(4096);
    EXPECT_EQ(obj.WriteFill(&stream), 0);
    EXPECT_EQ(stream.GetWritePosition(), 0u);
}

// Container of three named sets "A", "B", "C" for the list operations.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"})
            container.AddChild(Named(name));
    }
    static CKLVObject* Named(const char* name)
    {
        auto* obj = new CKLVObject(kPrefaceKey, nullptr);
        obj->SetName(name);
        return obj;
    }
    std::string Names()
    {
        std::string names;
        for (uint32_t i = 0; i < container.GetChildCount(); ++i)
            names += container.GetChild(i)->GetName();
        return names;
    }
    CKLVObjectsContainer container{nullptr};
};

TEST_F(ContainerTest, InsertChildAfter)
{
    const struct {
        const char* after;
        int32_t skip;
        const char* names;
    } cases[] = {
        {"A", 0, "AXBC"},  // directly behind the named child
        {"A", 1, "ABXC"},
        {"B", 1, "ABCX"},
        {"C", 1, "ABCX"},  // skip past the last child appends
        {"A", 7, "ABCX"},
        {"A", -2, "AXBC"},
    };
    for (const auto& c : cases) {
        CKLVObjectsContainer list(nullptr);
        for (const char* name : {"A", "B", "C"})
            list.AddChild(Named(name));
        ASSERT_EQ(list.InsertChildAfter(Named("X"), c.after, c.skip), 0);
        std::string names;
        for (uint32_t i = 0; i < list.GetChildCount(); ++i)
            names += list.GetChild(i)->GetName();
        EXPECT_EQ(names, c.names) << c.after << " skip " << c.skip;
    }

    // No child of that name: the list is unchanged and the caller keeps the
    // child (freed here; the sanitizer reports a leak or double free).
    CKLVObject* orphan = Named("X");
    EXPECT_EQ(container.InsertChildAfter(orphan, "Z", 0), MUX_E_NOT_FOUND);
    EXPECT_EQ(Names(), "ABC");
    delete orphan;
    EXPECT_EQ(container.InsertChildAfter(nullptr, "A", 0), MUX_E_BAD_PARAMETER);
}

TEST_F(ContainerTest, AddRemoveAndFind)
{
    container.AddChild(Named("F"), true);
    EXPECT_EQ(Names(), "FABC");
    CKLVObject* b = container.GetChild(2);
    container.RemoveChild(b);
    container.RemoveChild(nullptr);
    EXPECT_EQ(Names(), "FAC");
    delete b;
    EXPECT_EQ(container.AddChild(nullptr), MUX_E_BAD_PARAMETER);

    container.AddChild(new CKLVObject(kIdentificationKey, nullptr));
    UL ident(kIdentificationKey);
    CKLVObject* found = container.FindChildByUL(&ident);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName(), "IdentificationSet");
    std::list<CKLVObject*> prefaces;
    container.FindChildrenByKey(kPrefaceKey, &prefaces);
    EXPECT_EQ(prefaces.size(), 3u);
    container.FindChildrenByKey(kPrefaceKey, nullptr);
}

TEST(KLVContainer, FindByNameAndPath)
{
    CKLVObjectsContainer header(nullptr);
    header.SetName("HeaderMetadata");
    header.AddChild(new CKLVObject(kPrefaceKey, &header));
    auto* package = new CKLVObjectsContainer(nullptr);
    package->SetName("Package");
    auto* ident = new CKLVObject(kIdentificationKey, package);
    package->AddChild(ident);
    header.AddChild(package);
    auto* later = new CKLVObject(kIdentificationKey, &header);
    later->SetName("Later");
    header.AddChild(later);

    CKLVObject* preface = header.FindByName("PrefaceSet");
    ASSERT_NE(preface, nullptr);
    EXPECT_TRUE(preface->GetKey()->Equals(kPrefaceKey));
    // The walk ends at the first container child and searches inside it.
    EXPECT_EQ(header.FindByName("IdentificationSet"), ident);
    EXPECT_EQ(header.FindChild(nullptr, "Later", true), nullptr);
    EXPECT_EQ(header.FindChild(nullptr, "Later", false), later);

    EXPECT_EQ(header.FindByPath("Package.IdentificationSet"), ident);
    EXPECT_EQ(header.FindByPath("PrefaceSet"), preface);
    // A missing first name ends the search, although the second is here.
    EXPECT_EQ(header.FindByPath("Missing.PrefaceSet"), nullptr);
    EXPECT_EQ(header.FindByPath(""), nullptr);
    EXPECT_EQ(header.FindByPath(nullptr), nullptr);
    EXPECT_EQ(header.FindByPath((std::string(100, 'x') + ".PrefaceSet").c_str()), nullptr);
    EXPECT_EQ(header.FindByPath(std::string(256, 'P').c_str()), nullptr);
}

TEST(KLVContainer, WriteMeasureAndSettings)
{
    CKLVObjectsContainer container(nullptr);
    EXPECT_EQ(container.GetKey(), nullptr);
    EXPECT_TRUE(container.IsContainer());
    CBaseStream stream;
    EXPECT_EQ(container.Write(&stream), 0);  // empty: nothing to write

    MXF_UUID uid(kUid);
    auto* first = new TestSet(kPrefaceKey, &container);
    first->SetInstanceUID(&uid);
    auto* second = new TestSet(kIdentificationKey, &container, {0xAA, 0xBB});
    container.AddChild(first);
    container.AddChild(second);
    EXPECT_EQ(container.CalcTotalLength(true), 40u + 22u);
    EXPECT_EQ(container.CalcTotalLength(false), 124u);  // added to the last total

    Bytes bytes;
    ASSERT_EQ(WriteObject(container, &bytes, 62), 0);
    EXPECT_EQ(bytes, Concat({Of(kPrefaceKey, 16), {0x83, 0x00, 0x00, 0x14, 0x3C, 0x0A, 0x00, 0x10},
                             Of(kUid, 16), Of(kIdentificationKey, 16), {0x83, 0x00, 0x00, 0x02, 0xAA, 0xBB}}));
    // The second child does not fit: its error comes back and ends the write.
    EXPECT_EQ(WriteObject(container, &bytes, 50), MUX_E_BAD_VALUE);

    mxf_layout_settings settings;
    settings.ber_length_size = 8;
    settings.kag = 512;
    container.SetSettings(&settings);
    EXPECT_EQ(first->GetSettings()->ber_length_size, 8);
    EXPECT_EQ(second->GetSettings()->kag, 512u);
    EXPECT_EQ(container.CalcTotalLength(true), 44u + 26u);
}

TEST(ULBatch, WritesCountSizeAndElements)
{
    const uint8_t a[16] = {0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const uint8_t b[16] = {0xB0};
    const uint8_t c[16] = {0xC0, 0xC1};
    ULBatch batch;
    batch.Add(b);
    batch.Add(c);
    batch.Add(a, true);
    EXPECT_EQ(batch.GetLength(), 56u);
    CBaseStream stream;
    stream.AllocateWriteBuffer(batch.GetLength());
    ASSERT_EQ(batch.Write(&stream), 0);
    OwnedBytes out = stream.DetachBuffer();
    EXPECT_EQ(Bytes(out.get(), out.get() + 56),
              Concat({{0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10}, Of(a, 16), Of(b, 16), Of(c, 16)}));
    EXPECT_TRUE(batch.Contains(c));
    EXPECT_FALSE(batch.Contains(nullptr));

    batch.Clear();
    const uint8_t cleared[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(std::memcmp(batch.GetHeader().Data(), cleared, 8), 0);
    EXPECT_EQ(batch.GetLength(), 8u);
}

TEST(ULBatch, CountAbove255)
{
    ULBatch batch;
    for (int i = 0; i < 300; ++i)
        batch.Add(nullptr);
    const uint8_t header[8] = {0x00, 0x00, 0x01, 0x2C, 0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(std::memcmp(batch.GetHeader().Data(), header, 8), 0);
    EXPECT_EQ(batch.GetLength(), 8u + 16u * 300u);
}

}  // namespace
