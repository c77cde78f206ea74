/*
 * Writes structural metadata sets with WriteMeasured and checks them by byte offset. A set starts
 * with a 16-byte key and a 4-byte length, then the 20-byte InstanceUID item, so the first item of
 * its own stands at offset 40. An item is a 2-byte tag, a 2-byte length and the value; a batch
 * value opens with a 4-byte count and a 4-byte element size. Inserting or resizing an item
 * therefore moves each later offset in the test.
 */
#include <gtest/gtest.h>

#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/structural_sets.h"
#include "object_bytes.h"

using namespace mxftest;

namespace {

const uint8_t kUid[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x46, 0x17,
                          0x98, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x9F};

// Runs from 0xA0 to 0xBF with no byte repeated, so a shifted or swapped part of the package ID
// shows up in the comparison.
Bytes Umid()
{
    Bytes u(32);
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<uint8_t>(0xA0 + i);
    return u;
}

}  // namespace

// Value 72: InstanceUID, LinkedPackageUID, IndexSID 1, BodySID 2.
TEST(StructuralSets, EssenceContainerDataIs92Bytes)
{
    const uint8_t* key = KeyDictionary::GetKeyByName("EssenceContainerDataSet");
    // Neither SID is assigned below; the 1 and 2 in the expected bytes are the set's defaults.
    CEssenceContainerSet set(key, nullptr);
    const MXF_UUID uid(kUid);
    set.SetInstanceUID(&uid);
    const Bytes umid = Umid();
    const BasicUMID package(umid.data());
    set.SetLinkedPackage(&package);
    const Bytes b = WriteMeasured(set);
    const Bytes expected = Concat({Of(key, 16),
                                   {0x83, 0x00, 0x00, 0x48, 0x3C, 0x0A, 0x00, 0x10},
                                   Of(kUid, 16),
                                   {0x27, 0x01, 0x00, 0x20},
                                   umid,
                                   {0x3F, 0x06, 0x00, 0x04, 0, 0, 0, 1, 0x3F, 0x07, 0x00, 0x04, 0, 0, 0, 2}});
    EXPECT_EQ(b.size(), 92u);
    EXPECT_EQ(b, expected);
}

TEST(StructuralSets, PrefaceItemsAndEmptyDMSchemes)
{
    mxf_layout_settings s;
    const uint8_t op[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                            0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
    s.operational_pattern.SetBytes(op);
    const uint8_t* key = KeyDictionary::GetKeyByName("PrefaceSet");
    CPrefaceSet preface(key, nullptr);
    preface.SetSettings(&s);
    const MXF_UUID ident(kUid), storage(kUid);
    preface.AddIdentification(&ident);
    preface.SetContentStorage(&storage);
    const uint8_t ec[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                            0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
    EXPECT_EQ(preface.AddEssenceContainer(ec), 0);
    // The same label again returns 1 and is not stored, so the batch at offset 126 still counts
    // one element.
    EXPECT_EQ(preface.AddEssenceContainer(ec), 1);

    // The identification batch starts at 58, the content storage item at 86, the operational
    // pattern at 106, the container batch at 126 and the empty scheme batch at 154. A batch of one
    // label has length 8 + 16 = 0x18; an empty one keeps its header, with count 0 and element size
    // 0x10. The operational pattern comes from the settings, not from a setter.
    const Bytes b = WriteMeasured(preface);
    // 20 + 12 + 6 + (12 + 16) + 20 + 20 + (12 + 16) + 12, no primary package.
    EXPECT_EQ(b.size(), 20u + 146);
    EXPECT_EQ(Slice(b, 16, 4), (Bytes{0x83, 0x00, 0x00, 146}));
    EXPECT_EQ(Slice(b, 40 + 12, 6), (Bytes{0x3B, 0x05, 0x00, 0x02, 0x01, 0x03}));
    EXPECT_EQ(Slice(b, 58, 12), (Bytes{0x3B, 0x06, 0x00, 0x18, 0, 0, 0, 1, 0, 0, 0, 0x10}));
    EXPECT_EQ(Slice(b, 106, 4), (Bytes{0x3B, 0x09, 0x00, 0x10}));
    EXPECT_EQ(Slice(b, 110, 16), Of(op, 16));
    EXPECT_EQ(Slice(b, 126, 12), (Bytes{0x3B, 0x0A, 0x00, 0x18, 0, 0, 0, 1, 0, 0, 0, 0x10}));
    EXPECT_EQ(Slice(b, b.size() - 12, 12), (Bytes{0x3B, 0x0B, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x10}));

    // A primary package adds its 20 bytes after the version.
    preface.SetPrimaryPackage(&ident);
    const Bytes withPrimary = WriteMeasured(preface);
    EXPECT_EQ(withPrimary.size(), b.size() + 20);
    EXPECT_EQ(Slice(withPrimary, 58, 4), (Bytes{0x3B, 0x08, 0x00, 0x10}));
}

// Strings are stored as two bytes per character, high byte first, without a terminator. The string
// under 0x3C02 is not assigned and is still written, as an item of length 0. For 0x3C09, 0x3C05
// and 0x3C06 only tag and length are compared, because the test gives them no values.
TEST(StructuralSets, IdentificationWritesSettingsStrings)
{
    mxf_layout_settings s;
    s.company_name = {0x00, 0x51};  // "Q"
    s.version_string = {0x00, 0x31, 0x00, 0x2E};
    const uint8_t* key = KeyDictionary::GetKeyByName("IdentificationSet");
    CIdentificationSet ident(key, nullptr);
    ident.SetSettings(&s);
    const Bytes b = WriteMeasured(ident);
    // 20 + 20 + (4 + 2) + (4 + 0) + (4 + 4) + 20 + 12.
    ASSERT_EQ(b.size(), 20u + 90);
    EXPECT_EQ(Slice(b, 40, 4), (Bytes{0x3C, 0x09, 0x00, 0x10}));
    EXPECT_EQ(Slice(b, 60, 6), (Bytes{0x3C, 0x01, 0x00, 0x02, 0x00, 0x51}));
    EXPECT_EQ(Slice(b, 66, 4), (Bytes{0x3C, 0x02, 0x00, 0x00}));
    EXPECT_EQ(Slice(b, 70, 8), (Bytes{0x3C, 0x04, 0x00, 0x04, 0x00, 0x31, 0x00, 0x2E}));
    EXPECT_EQ(Slice(b, 78, 4), (Bytes{0x3C, 0x05, 0x00, 0x10}));
    EXPECT_EQ(Slice(b, 98, 4), (Bytes{0x3C, 0x06, 0x00, 0x08}));
}

TEST(StructuralSets, ContentStorageBatches)
{
    const uint8_t* key = KeyDictionary::GetKeyByName("ContentStorageSet");
    CContentStorageSet storage(key, nullptr);
    const MXF_UUID a(kUid);
    storage.AddPackage(&a);
    storage.AddPackage(&a);  // no duplicate check for packages
    EXPECT_EQ(storage.AddEssenceContainerData(&a), 0);
    EXPECT_EQ(storage.AddEssenceContainerData(&a), 1);
    // Two packages give length 8 + 32 = 0x28 at offset 40, which puts the next batch at 40 + 12 +
    // 32 = 84. The refused duplicate leaves that one at count 1.
    const Bytes b = WriteMeasured(storage);
    // 20 + (12 + 32) + (12 + 16)
    ASSERT_EQ(b.size(), 20u + 92);
    EXPECT_EQ(Slice(b, 40, 12), (Bytes{0x19, 0x01, 0x00, 0x28, 0, 0, 0, 2, 0, 0, 0, 0x10}));
    EXPECT_EQ(Slice(b, 84, 12), (Bytes{0x19, 0x02, 0x00, 0x18, 0, 0, 0, 1, 0, 0, 0, 0x10}));
}
