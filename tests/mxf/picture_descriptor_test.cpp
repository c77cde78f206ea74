/*
 * Checks which items the CDCI, RGBA and MPEG video descriptors write, in what order and with which
 * values. Each test fills the public fields, writes the descriptor through WriteObject and
 * compares either the whole set with bytes built by hand or the parsed tags with a list. The
 * choice of items depends on profile, essence container label, class, frame layout and
 * sub-descriptors, so these are set before the write. Sub-descriptors are listed by UID in the
 * parent's last item and written after it as children, which is why some tests cut out the first
 * set before comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/error_codes.h"
#include "descriptor_test_util.h"
#include "common/mux_gop_statistics.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"

using namespace desc_test;

namespace {

const uint8_t kCDCIKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x28, 0x00};
const uint8_t kAVCLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x0A,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0x01};
const uint8_t kAVCVersion1Label[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                       0x0D, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0x02};
const uint8_t kMPEGESLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x02,
                                  0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
const uint8_t kMPEGESOldLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                     0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
const uint8_t kVC3Label[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x0A,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x11, 0x01, 0x00};
const uint8_t kJ2KLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x07,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x0C, 0x01, 0x00};
const uint8_t kBT709Transfer[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
const uint8_t kAVCIntra100Coding[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x0A,
                                        0x04, 0x01, 0x02, 0x02, 0x01, 0x32, 0x31, 0x01};

// The descriptors here have no owner, so the profile is put straight into the object's own
// settings.
void SetProfile(CKLVObject& obj, uint32_t profile)
{
    obj.GetSettings()->profile_index = profile;
}

// A JPEG XS sub-descriptor added without a stream to fill it from.
int AddBareJPEGXSSub(CGenericPictureDescriptor* d)
{
    // The list of sub-descriptors belongs to the concrete classes and not to the generic one, so
    // the type has to be found first. A descriptor that is neither CDCI nor RGBA makes the
    // reference cast throw std::bad_cast.
    auto* sub = new CJPEGXSSubDescriptor(DescriptorKeys::kJPEGXSSub, d);
    if (auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(d))
        return cdci->subDescriptors.Add(*d, sub);
    return dynamic_cast<CRGBAEssenceDescriptor&>(*d).subDescriptors.Add(*d, sub);
}

// The first set of the written bytes.
Bytes FirstSet(const Bytes& bytes)
{
    // Reads the three length bytes behind 0x83; the set ends 20 bytes of key and length later. The
    // end is clamped to the buffer, so a set that was cut short comes back as far as it goes.
    const size_t length = (size_t{bytes[17]} << 16) | (size_t{bytes[18]} << 8) | bytes[19];
    return Bytes(bytes.begin(), bytes.begin() + std::min(bytes.size(), 20 + length));
}

TEST(PictureDescriptor, CDCI1080i422TenBitWithAVCSubDescriptor)
{
    CDCIPictureDescriptor d(kCDCIKey, nullptr);
    SetProfile(d, 1);
    // Gives the descriptor the known UID kUid, without which the whole set could not be compared
    // with fixed bytes.
    FixUid(d);
    d.linkedTrackID = 2;
    d.sampleRate = Packed(25, 1);
    d.containerDuration = 250;
    d.essenceContainer.SetBytes(kAVCLabel);
    d.signalStandard = 4;
    // Layout 1 stores the fields separately, so the heights are per field, 540 for a picture of
    // 1080 lines. It also brings in item 0x3212, which is expected with its default value 1.
    d.frameLayout = 1;
    d.storedWidth = d.sampledWidth = d.displayWidth = 1920;
    d.storedHeight = d.sampledHeight = d.displayHeight = 540;
    d.aspectRatio = Packed(16, 9);
    d.SetVideoLineMap(21, 584);
    d.transferCharacteristic.SetBytes(kBT709Transfer);
    // A colour label is absent when its first byte is 0, whatever follows.
    d.colorPrimaries.SetBytes(kBT709Transfer);
    // Bytes 1 to 15 still hold a real label, so the missing colour primaries item shows that the
    // first byte alone decides.
    d.colorPrimaries.SetByte(0, 0);
    d.pictureEssenceCoding.SetBytes(kAVCIntra100Coding);
    d.componentDepth = 10;
    d.horizontalSubsampling = 2;
    d.verticalSubsampling = 1;
    // Levels for 10-bit video: black 64, white 940, and a colour range of 897 steps, which is 64
    // to 960 inclusive. The 8-bit figures in the MPEG test follow the same pattern, with 16 to 240
    // giving 225.
    d.blackRefLevel = 64;
    d.whiteRefLevel = 940;
    d.colorRange = 897;

    CAVCSubDescriptor* avc = nullptr;
    // Has to happen before the write, since item 0x8100 is built from the sub-descriptors already
    // added.
    ASSERT_EQ(AddAVCSubDescriptor(&d, &avc), 0);
    ASSERT_NE(avc, nullptr);
    // The batch lists the UID the sub-descriptor was added with.
    const uint8_t* avcUid = avc->GetInstanceUID()->Data();

    // The order counts as much as the values. Numeric fields the test leaves alone, such as the
    // offsets, are still written as zeros, while the active format descriptor (0x3218) is left out
    // when unset. The line map is a batch of two 4-byte numbers, so its value takes 16 bytes.
    const Bytes items = Concat({
        Item(0x3006, B4(2)),
        Item(0x3001, Ratio(25, 1)),
        Item(0x3002, B8(250)),
        Item(0x3004, Of(kAVCLabel, 16)),
        Item(0x3215, B1(4)),
        Item(0x3216, B4(0)),
        Item(0x3217, B4(0)),
        Item(0x3205, B4(1920)),
        Item(0x3204, B4(540)),
        Item(0x3209, B4(1920)),
        Item(0x3208, B4(540)),
        Item(0x3211, B4(1)),
        Item(0x3206, B4(0)),
        Item(0x3207, B4(0)),
        Item(0x320A, B4(0)),
        Item(0x320B, B4(0)),
        Item(0x3213, B4(0)),
        Item(0x3214, B4(0)),
        Item(0x3210, Of(kBT709Transfer, 16)),
        Item(0x3212, B1(1)),
        Item(0x320C, B1(1)),
        Item(0x3203, B4(1920)),
        Item(0x3202, B4(540)),
        Item(0x3201, Of(kAVCIntra100Coding, 16)),
        Item(0x320E, Ratio(16, 9)),
        Item(0x320D, Concat({B4(2), B4(4), B4(21), B4(584)})),
        Item(0x3301, B4(10)),
        Item(0x3302, B4(2)),
        Item(0x3308, B4(1)),
        Item(0x3303, B1(0)),
        Item(0x330B, B1(0)),
        Item(0x3307, B2(0)),
        Item(0x3304, B4(64)),
        Item(0x3305, B4(940)),
        Item(0x3306, B4(897)),
        Item(0x8100, Concat({B4(1), B4(16), Of(avcUid, 16)})),
    });
    const Bytes expected = Set(kCDCIKey, kUid, items);

    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    EXPECT_EQ(FirstSet(bytes), expected);
    // The sub-descriptor follows as the descriptor's child.
    ASSERT_GT(bytes.size(), expected.size() + 16);
    // Directly behind the parent set comes the key of the sub-descriptor, without fill in between.
    EXPECT_EQ(Bytes(bytes.begin() + expected.size(), bytes.begin() + expected.size() + 16),
              Of(DescriptorKeys::kAVCSub, 16));
    // The total length of the descriptor covers its children as well as its own set.
    EXPECT_EQ(bytes.size(), d.GetTotalLength());
}

TEST(PictureDescriptor, MPEGVideo422LongGOP)
{
    const uint8_t kMPEGKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x51, 0x00};
    const uint8_t k422PHL[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                 0x04, 0x01, 0x02, 0x02, 0x01, 0x04, 0x03, 0x00};
    CMPEGVideoDescriptor d(kMPEGKey, nullptr);
    SetProfile(d, 5);
    FixUid(d);
    d.linkedTrackID = 1;
    d.sampleRate = Packed(30000, 1001);
    d.containerDuration = 77;  // not written for MPEG-ES
    d.essenceContainer.SetBytes(kMPEGESLabel);
    d.frameLayout = 1;
    d.storedWidth = d.sampledWidth = d.displayWidth = 1920;
    // MPEG-2 codes whole macroblocks of 16 lines, so a field is stored with 34 rows of them, 544
    // lines, although 540 are sampled and displayed.
    d.storedHeight = 544;
    d.sampledHeight = d.displayHeight = 540;
    // A negative offset is written in two's complement, FF FF FF FF in item 0x3216.
    d.storedF2Offset = -1;
    d.aspectRatio = Packed(16, 9);
    d.SetVideoLineMap(21, 584);
    d.pictureEssenceCoding.SetBytes(k422PHL);
    d.componentDepth = 8;
    d.horizontalSubsampling = 2;
    d.verticalSubsampling = 1;
    d.blackRefLevel = 16;
    d.whiteRefLevel = 235;
    d.colorRange = 225;
    d.codedContentType = 2;
    d.closedGOP = 1;
    d.identicalGOP = 1;
    d.maxGOP = 15;
    d.bPictureCount = 2;
    d.bitRate = 50000000;
    d.profileAndLevel = 0x82;

    // SignalStandard isn't set above, so the 1 under 0x3215 is the default of the class. Items
    // 0x8000 to 0x8009 close the set; those for fields the test left alone are present with the
    // value 0.
    const Bytes items = Concat({
        Item(0x3006, B4(1)),
        Item(0x3001, Ratio(30000, 1001)),
        Item(0x3004, Of(kMPEGESLabel, 16)),
        Item(0x3215, B1(1)),
        Item(0x3216, B4(0xFFFFFFFF)),
        Item(0x3217, B4(0)),
        Item(0x3205, B4(1920)),
        Item(0x3204, B4(540)),
        Item(0x3209, B4(1920)),
        Item(0x3208, B4(540)),
        Item(0x3211, B4(1)),
        Item(0x3206, B4(0)),
        Item(0x3207, B4(0)),
        Item(0x320A, B4(0)),
        Item(0x320B, B4(0)),
        Item(0x3213, B4(0)),
        Item(0x3214, B4(0)),
        Item(0x3212, B1(1)),
        Item(0x320C, B1(1)),
        Item(0x3203, B4(1920)),
        Item(0x3202, B4(544)),
        Item(0x3201, Of(k422PHL, 16)),
        Item(0x320E, Ratio(16, 9)),
        Item(0x320D, Concat({B4(2), B4(4), B4(21), B4(584)})),
        Item(0x3301, B4(8)),
        Item(0x3302, B4(2)),
        Item(0x3308, B4(1)),
        Item(0x3303, B1(0)),
        Item(0x330B, B1(0)),
        Item(0x3307, B2(0)),
        Item(0x3304, B4(16)),
        Item(0x3305, B4(235)),
        Item(0x3306, B4(225)),
        Item(0x8000, B1(0)),
        Item(0x8001, B1(0)),
        Item(0x8002, B1(2)),
        Item(0x8003, B1(0)),
        Item(0x8004, B1(1)),
        Item(0x8005, B1(1)),
        Item(0x8006, B2(15)),
        Item(0x8007, B2(2)),
        Item(0x8008, B4(50000000)),
        Item(0x8009, B1(0x82)),
    });
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    // No sub-descriptor was added, so the set is the entire output and can be compared without
    // cutting.
    EXPECT_EQ(bytes, Set(kMPEGKey, kUid, items));
}

struct TagCase {
    const char* name;
    int kind;  // 0 CDCI, 1 RGBA, 2 MPEG video
    uint32_t profile;
    const uint8_t* label;
    uint8_t frameLayout;
    int sub;  // 0 none, 1 AVC, 2 JPEG 2000, 3 JPEG XS
    // Tags in the exact order expected in the set, put together from the groups below and the
    // single items that vary.
    std::vector<uint16_t> tags;
};

// The geometry blocks of the generic picture items.
const std::vector<uint16_t> kSizes = {0x3205, 0x3204, 0x3209, 0x3208, 0x3211};
// Kept apart from kSizes because some cases have the sizes without the offsets: CDCI on AS-11 HD,
// and RGBA with JPEG XS on profile 1.
const std::vector<uint16_t> kOffsets = {0x3206, 0x3207, 0x320A, 0x320B, 0x3213, 0x3214};
// Present in every row of the table. Tag 0x3201 is among them although the loop sets no picture
// coding, so unlike the colour labels that item does not depend on a value being set.
const std::vector<uint16_t> kLayout = {0x320C, 0x3203, 0x3202, 0x3201, 0x320E, 0x320D};
// Part of each CDCI and MPEG video row and of no RGBA row; RGBA has its 0x34xx items in this
// place.
const std::vector<uint16_t> kComponents = {0x3301, 0x3302, 0x3308};
const std::vector<uint16_t> kSiting = {0x3303, 0x330B, 0x3307, 0x3304, 0x3305, 0x3306};
// Expected for the two MPEG-ES labels only. An MPEG video descriptor that carries AVC goes without
// them, so the label decides here and not the class.
const std::vector<uint16_t> kMPEGItems = {0x8000, 0x8001, 0x8002, 0x8003, 0x8004,
                                          0x8005, 0x8006, 0x8007, 0x8008, 0x8009};

// Joins the groups in the order given and removes nothing, so a tag listed twice would be expected
// twice.
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts)
{
    std::vector<uint16_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PictureDescriptor, ItemsFollowProfileLabelAndClass)
{
    // Single differences between rows show the rules. AVC in MPEG video has the F2 offsets 0x3216
    // and 0x3217 on profile 9 but not on profile 1, and 0x3212 appears in the rows with
    // frameLayout 1. Sub-descriptors are listed under 0x8100 for AVC and JPEG XS, but under 0xFFFF
    // for JPEG 2000.
    const TagCase cases[] = {
        {"CDCI on DCI 2K: no track id, geometry or siting", 0, 19, kJ2KLabel, 1, 2,
         Join({{0x3001, 0x3002, 0x3004, 0x3218, 0x3210, 0x3212}, kLayout, kComponents, {0xFFFF}})},
        {"CDCI with VC-3 essence: no siting group, no sub-descriptors", 0, 1, kVC3Label, 0, 0,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3215, 0x3218}, kSizes, kOffsets, {0x3210}, kLayout, kComponents})},
        {"CDCI on P2 OP-Atom", 0, 16, kAVCLabel, 1, 1,
         Join({{0x3001, 0x3002, 0x3004, 0x3218, 0x3210, 0x3212}, kLayout, kComponents, {0x8100}})},
        {"CDCI on AS-11 HD", 0, 22, kAVCLabel, 1, 0,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3218}, kSizes, {0x3210, 0x3212}, kLayout, kComponents})},
        {"CDCI with JPEG XS lists it under 8100", 0, 1, kAVCLabel, 0, 3,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3215, 0x3218}, kSizes, kOffsets, {0x3210}, kLayout, kComponents,
               kSiting, {0x8100}})},
        {"MPEG-ES: no duration, every MPEG item", 2, 1, kMPEGESLabel, 1, 0,
         Join({{0x3006, 0x3001, 0x3004, 0x3215, 0x3218, 0x3216, 0x3217}, kSizes, kOffsets, {0x3210, 0x3212}, kLayout,
               kComponents, kSiting, kMPEGItems})},
        {"MPEG-ES with the older label version", 2, 3, kMPEGESOldLabel, 0, 0,
         Join({{0x3006, 0x3001, 0x3004, 0x3215, 0x3218, 0x3216, 0x3217}, kSizes, kOffsets, {0x3210}, kLayout,
               kComponents, kSiting, kMPEGItems})},
        {"AVC in MPEG video on profile 9", 2, 9, kAVCLabel, 1, 0,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3215, 0x3218, 0x3216, 0x3217}, kSizes, kOffsets, {0x3210, 0x3212},
               kLayout, kComponents, kSiting})},
        {"AVC in MPEG video on profile 1: no F2 offsets", 2, 1, kAVCLabel, 1, 0,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3215, 0x3218}, kSizes, kOffsets, {0x3210, 0x3212}, kLayout,
               kComponents, kSiting})},
        {"AVC version 1 in MPEG video on P2", 2, 17, kAVCVersion1Label, 1, 0,
         Join({{0x3001, 0x3002, 0x3004, 0x3218, 0x3210, 0x3212}, kLayout, kComponents})},
        {"RGBA on P2 OP1b: no reference levels", 1, 18, kAVCLabel, 0, 1,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3218, 0x3210}, kLayout, {0x3401, 0x8100}})},
        {"RGBA on DCI 4K with JPEG 2000", 1, 20, kJ2KLabel, 0, 2,
         Join({{0x3001, 0x3002, 0x3004, 0x3218, 0x3210}, kLayout, {0x3406, 0x3407, 0x3401, 0xFFFF}})},
        {"RGBA with JPEG XS lists it under 8100", 1, 1, kJ2KLabel, 0, 3,
         Join({{0x3006, 0x3001, 0x3002, 0x3004, 0x3218}, kSizes, {0x3210}, kLayout, {0x3406, 0x3407, 0x3401, 0x8100}})},
    };
    for (const TagCase& c : cases) {
        // Adds the name of the row to a failure message, since the rows share the same assertions.
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGenericPictureDescriptor> d;
        if (c.kind == 0)
            d = std::make_unique<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, nullptr);
        else if (c.kind == 1)
            d = std::make_unique<CRGBAEssenceDescriptor>(DescriptorKeys::kRGBAEssence, nullptr);
        else
            d = std::make_unique<CMPEGVideoDescriptor>(DescriptorKeys::kMPEGVideo, nullptr);
        SetProfile(*d, c.profile);
        d->essenceContainer.SetBytes(c.label);
        d->frameLayout = c.frameLayout;
        // Optional items have to be given a value to show up. This one brings in 0x3218 and the
        // transfer characteristic 0x3210, which is why both tags stand in every row.
        d->activeFormatDescriptor = 9;
        d->transferCharacteristic.SetBytes(kBT709Transfer);
        int added = 0;
        if (c.sub == 1)
            added = AddAVCSubDescriptor(d.get());
        else if (c.sub == 2)
            added = AddJPEG2000SubDescriptor(d.get());
        else if (c.sub == 3)
            added = AddBareJPEGXSSub(d.get());
        // A failed ASSERT leaves the test function, so the remaining rows don't run; a tag
        // mismatch is reported with EXPECT and the loop goes on.
        ASSERT_EQ(added, 0);
        Bytes bytes;
        ASSERT_EQ(WriteObject(*d, &bytes), 0);
        EXPECT_EQ(Tags(ParseItems(bytes)), c.tags);
        // The measured length has to match the bytes really written, including a sub-descriptor
        // where the row adds one.
        EXPECT_EQ(bytes.size(), d->GetTotalLength());
    }
}

TEST(PictureDescriptor, FieldDominanceOnlyWithSeparateFields)
{
    // FieldDominance goes directly before FrameLayout, and only for layout 1.
    for (uint8_t layout : {0, 1, 2, 3}) {
        CDCIPictureDescriptor d(kCDCIKey, nullptr);
        // Profile 19 has a short item list. With no optional values set, 0x3001, 0x3002 and 0x3004
        // come first, so 0x3212 is at index 3 for layout 1, directly before 0x320C.
        SetProfile(d, 19);
        d.frameLayout = layout;
        // Differs from the default 1, so the value check can tell a set field from an untouched
        // one. For the other layouts the value must not reach the output at all.
        d.fieldDominance = 2;
        Bytes bytes;
        ASSERT_EQ(WriteObject(d, &bytes), 0);
        const auto items = ParseItems(bytes);
        const auto tags = Tags(items);
        ASSERT_GE(tags.size(), 5u);
        if (layout == 1) {
            EXPECT_EQ(tags[3], 0x3212);
            EXPECT_EQ(ValueOf(items, 0x3212), B1(2));
        } else {
            EXPECT_EQ(std::count(tags.begin(), tags.end(), 0x3212), 0);
        }
        EXPECT_EQ(ValueOf(items, 0x320C), B1(layout));
    }
}

TEST(PictureDescriptor, RGBAReferenceLevelsAndPixelLayout)
{
    CRGBAEssenceDescriptor d(DescriptorKeys::kRGBAEssence, nullptr);
    SetProfile(d, 19);
    // Pairs of a component letter and its bit depth; the unused rest of the 16 bytes is zero and
    // is written too.
    const uint8_t layout[16] = {'R', 8, 'G', 8, 'B', 8};
    d.SetPixelLayout(layout);
    // A null layout is ignored, so the RGB layout from the call before must still be there.
    d.SetPixelLayout(nullptr);
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    const auto items = ParseItems(bytes);
    // The reference levels 255 and 0 are defaults, as the test sets neither. Profile 19 writes
    // them, unlike profile 18 in the table above.
    EXPECT_EQ(ValueOf(items, 0x3406), B4(255));
    EXPECT_EQ(ValueOf(items, 0x3407), B4(0));
    EXPECT_EQ(ValueOf(items, 0x3401), Of(layout, 16));
}

TEST(PictureDescriptor, MPEGVideoDefaultsAndEndOfStreamUpdate)
{
    CMPEGVideoDescriptor d(DescriptorKeys::kMPEGVideo, nullptr);
    SetProfile(d, 1);
    d.essenceContainer.SetBytes(kMPEGESLabel);
    // Larger than the 12 in the statistics, to show that an update does not lower a longest GOP
    // that is already known.
    d.maxGOP = 15;
    mux_gop_statistics stats;
    stats.max_gop_length = 12;  // smaller than the value already there
    stats.max_b_run = 2;
    stats.all_gops_closed = 1;
    d.UpdateFromStreamStats(&stats);
    // A null pointer is accepted and changes nothing; the checks below see the result of the first
    // update.
    d.UpdateFromStreamStats(nullptr);
    EXPECT_EQ(d.maxGOP, 15);
    EXPECT_EQ(d.bPictureCount, 2);
    // Derived by negation: the statistics say whether B runs or GOP lengths vary, and the
    // descriptor records that they are constant or identical. Both "varies" fields are still at
    // their defaults here.
    EXPECT_EQ(d.constantBFrames, 1);
    EXPECT_EQ(d.identicalGOP, 1);
    EXPECT_EQ(d.closedGOP, 1);
    // 0x10018 is cut to 0x0018, which is 24. That is above the 15 stored so far, so it replaces
    // it.
    stats.max_gop_length = 0x10018;  // 16 bits are kept
    stats.b_run_varies = 1;
    stats.gop_length_varies = 1;
    stats.all_gops_closed = 0;
    d.UpdateFromStreamStats(&stats);
    EXPECT_EQ(d.maxGOP, 0x18);
    EXPECT_EQ(d.constantBFrames, 0);
    EXPECT_EQ(d.identicalGOP, 0);
    EXPECT_EQ(d.closedGOP, 0);

    // The MPEG-ES label set at the top is what makes items 0x8006 and 0x8007 appear, so the
    // updated values can be checked in the output as well as in the fields.
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    const auto items = ParseItems(bytes);
    EXPECT_EQ(ValueOf(items, 0x3215), B1(1));  // SignalStandard 1 by default
    EXPECT_EQ(ValueOf(items, 0x3211), B4(1));  // ImageAlignmentOffset 1
    EXPECT_EQ(ValueOf(items, 0x8006), B2(0x18));
    EXPECT_EQ(ValueOf(items, 0x8007), B2(2));
}

TEST(PictureDescriptor, FailedWriteKeepsTheItemsBeforeIt)
{
    CDCIPictureDescriptor d(kCDCIKey, nullptr);
    SetProfile(d, 1);
    ASSERT_EQ(AddJPEG2000SubDescriptor(&d), 0);
    Bytes full;
    ASSERT_EQ(WriteObject(d, &full), 0);
    // Size of the descriptor's own set, used below to place the end of the buffer just before or
    // just after the boundary to the child.
    const size_t ownSet = FirstSet(full).size();
    // A buffer that ends inside the last item of the set, and one that ends
    // inside the child.
    for (size_t capacity : {ownSet - 10, ownSet + 30}) {
        Bytes part;
        EXPECT_EQ(WriteObject(d, &part, capacity), MUX_E_BAD_VALUE);
        ASSERT_LE(part.size(), capacity);
        // What was written before the failure must equal the start of the full output. This works
        // because the same object is written again and keeps its UIDs.
        EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin()));
        // Rules out a write that gives up early: fewer than 30 bytes of the room may stay unused,
        // about the size of the item that no longer fitted.
        EXPECT_GT(part.size(), capacity - 30);
    }
}

}  // namespace
