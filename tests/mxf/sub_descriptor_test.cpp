/*
 * Exercises the sub-descriptors that hang below a picture descriptor: what they write, how they
 * are attached and found again, and how they are filled from stream data. The writing tests set
 * fields directly and compare whole sets or tag lists. The Add functions create the object, make
 * it a child of the picture descriptor and can hand back a pointer to it. UpdateFromStreamStats
 * turns the statistics gathered over a stream into AVC fields, so it has to run before the set is
 * written, and it leaves some values that are already known alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "descriptor_test_util.h"
#include "common/mux_gop_statistics.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"

using namespace desc_test;

namespace {

const uint8_t kAVCSubKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x6E, 0x00};
const uint8_t kJ2KSubKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x5A, 0x00};
const uint8_t kJPEGXSSubKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x7F, 0x01, 0x01,
                                   0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x81, 0x02};
const uint8_t kConstraintKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                    0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x67, 0x00};

// Gives each AVC item a value, with both bit rates non-zero because a zero rate drops its item.
// The profile index and essence type are left to the caller, since they decide which items are
// written.
void FillAVC(CAVCSubDescriptor& d)
{
    d.constantBPictureFlag = 1;
    d.codedContentKind = 2;
    d.closedGOPIndicator = 1;
    d.identicalGOPIndicator = 1;
    d.maximumGOPSize = 30;
    d.maximumBPictureCount = 4;
    d.maximumBitrate = 50000000;
    d.averageBitrate = 40000000;
    d.profile = 100;
    d.profileConstraint = 0x0C;
    d.level = 41;
    d.decodingDelay = 3;
    d.maximumRefFrames = 4;
    d.sequenceParameterSetFlag = 0x30;
    d.pictureParameterSetFlag = 0x30;
}

// The order is not numeric: 0x810C and then 0x8102 follow 0x8106, and 0x8114 stands between 0x8107
// and 0x8108. Sorting the items by tag would break the comparison.
TEST(SubDescriptor, AVCWritesItsItemsInOrder)
{
    CAVCSubDescriptor d(kAVCSubKey, nullptr);
    FixUid(d);
    d.profileIndex = 1;
    FillAVC(d);
    const Bytes items = Concat({
        Item(0x8101, B1(1)),
        Item(0x8103, B1(1)),
        Item(0x8104, B1(1)),
        Item(0x8105, B2(30)),
        Item(0x8106, B2(4)),
        Item(0x810C, B1(4)),
        Item(0x8102, B1(2)),
        Item(0x8107, B4(50000000)),
        Item(0x8114, B4(40000000)),
        Item(0x8108, B1(100)),
        Item(0x8109, B1(0x0C)),
        Item(0x810A, B1(41)),
        Item(0x810B, B1(3)),
        Item(0x810D, B1(0x30)),
        Item(0x810E, B1(0x30)),
    });
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    EXPECT_EQ(bytes, Set(kAVCSubKey, kUid, items));
}

// The first six items, 0x8101 to 0x810C in writing order, are dropped only when profile 18 meets
// essence type 14 or 15. The rows 18/13 and 12/14 show that neither condition is enough alone.
// Independently of that, bit rates of zero remove 0x8107 and 0x8114, which leaves 7 items for
// 18/15 and 13 for 1/13.
TEST(SubDescriptor, AVCItemsOnP2AVCUltraAndWithoutBitRates)
{
    const std::vector<uint16_t> all = {0x8101, 0x8103, 0x8104, 0x8105, 0x8106, 0x810C, 0x8102, 0x8107,
                                       0x8114, 0x8108, 0x8109, 0x810A, 0x810B, 0x810D, 0x810E};
    const struct {
        uint32_t profileIndex;
        uint32_t essenceType;
        bool bitRates;
        std::vector<uint16_t> tags;
    } cases[] = {
        {18, 14, true, {0x8102, 0x8107, 0x8114, 0x8108, 0x8109, 0x810A, 0x810B, 0x810D, 0x810E}},
        {18, 15, false, {0x8102, 0x8108, 0x8109, 0x810A, 0x810B, 0x810D, 0x810E}},
        {18, 13, true, all},
        {12, 14, true, all},
        {1, 13, false,
         {0x8101, 0x8103, 0x8104, 0x8105, 0x8106, 0x810C, 0x8102, 0x8108, 0x8109, 0x810A, 0x810B, 0x810D, 0x810E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profileIndex << "/" << c.essenceType);
        CAVCSubDescriptor d(kAVCSubKey, nullptr);
        d.GetSettings()->profile_index = c.profileIndex;
        FillAVC(d);
        // The sub-descriptor's own profileIndex is a separate field from the profile_index in its
        // layout settings, so both are assigned.
        d.profileIndex = c.profileIndex;
        d.essenceType = c.essenceType;
        // Must come after FillAVC, which sets both rates.
        if (!c.bitRates)
            d.maximumBitrate = d.averageBitrate = 0;
        Bytes bytes;
        ASSERT_EQ(WriteObject(d, &bytes), 0);
        EXPECT_EQ(Tags(ParseItems(bytes)), c.tags);
        EXPECT_EQ(bytes.size(), d.GetTotalLength());
    }
}

TEST(SubDescriptor, JPEG2000SizAndComponentSizing)
{
    JPEG2000SubDescriptor d(kJ2KSubKey, nullptr);
    d.GetSettings()->profile_index = 20;
    FixUid(d);
    d.rsiz = 4;
    d.xsiz = 4096;
    d.ysiz = 2160;
    d.xtsiz = 4096;
    d.ytsiz = 2160;
    d.csiz = 3;
    // The DCI profiles always give 12-bit components without subsampling.
    const uint8_t siz[9] = {0x07, 1, 1, 0x07, 2, 1, 0x07, 2, 1};
    // The list passed in says 8 bits (0x07 is the depth minus one) with subsampled second and
    // third components. On profile 20 those bytes are not used: each entry is written as 0x0B, 1,
    // 1.
    d.SetComponentSizing(3, siz);
    const Bytes items = Concat({
        Item(0xFFFE, B2(4)),
        Item(0xFFFD, B4(4096)),
        Item(0xFFFC, B4(2160)),
        Item(0xFFFB, B4(0)),
        Item(0xFFFA, B4(0)),
        Item(0xFFF9, B4(4096)),
        Item(0xFFF8, B4(2160)),
        Item(0xFFF7, B4(0)),
        Item(0xFFF6, B4(0)),
        Item(0xFFF5, B2(3)),
        Item(0xFFF4, {0, 0, 0, 3, 0, 0, 0, 3, 0x0B, 1, 1, 0x0B, 1, 1, 0x0B, 1, 1}),
    });
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    EXPECT_EQ(bytes, Set(kJ2KSubKey, kUid, items));

    // Elsewhere the entries come from the SIZ component list.
    JPEG2000SubDescriptor generic(kJ2KSubKey, nullptr);
    generic.GetSettings()->profile_index = 1;
    Bytes empty;
    ASSERT_EQ(WriteObject(generic, &empty), 0);
    // With no components the item is still written, as a batch header with count 0 and element
    // size 3.
    EXPECT_EQ(ValueOf(ParseItems(empty), 0xFFF4), (Bytes{0, 0, 0, 0, 0, 0, 0, 3}));
    // Off the DCI profiles the bytes go out unchanged, including the top bit of 0x89 in the fourth
    // entry.
    const uint8_t four[12] = {0x09, 1, 1, 0x09, 2, 1, 0x09, 2, 1, 0x89, 1, 1};
    generic.SetComponentSizing(4, four);
    generic.SetComponentSizing(2, nullptr);  // no list, nothing appended
    ASSERT_EQ(WriteObject(generic, &bytes), 0);
    EXPECT_EQ(ValueOf(ParseItems(bytes), 0xFFF4), Concat({B4(4), B4(3), Of(four, 12)}));
}

TEST(SubDescriptor, JPEGXSAndContainerConstraint)
{
    CJPEGXSSubDescriptor xs(kJPEGXSSubKey, nullptr);
    FixUid(xs);
    xs.ppih = 0x1500;
    xs.plev = 0x20;
    xs.wf = 1920;
    xs.hf = 1080;
    Bytes bytes;
    ASSERT_EQ(WriteObject(xs, &bytes), 0);
    // While the component table is empty, 0xFFE5 is left out altogether rather than written with
    // length 0.
    const Bytes core = Concat({Item(0xFFE0, B2(0x1500)), Item(0xFFE1, B2(0x20)), Item(0xFFE2, B2(1920)),
                               Item(0xFFE3, B2(1080))});
    EXPECT_EQ(bytes, Set(kJPEGXSSubKey, kUid, core));
    // Written as plain bytes with no count or element size in front, unlike the JPEG 2000
    // component item.
    xs.componentTable = {10, 0x11, 10, 0x21, 10, 0x21};
    ASSERT_EQ(WriteObject(xs, &bytes), 0);
    EXPECT_EQ(bytes, Set(kJPEGXSSubKey, kUid, Concat({core, Item(0xFFE5, {10, 0x11, 10, 0x21, 10, 0x21})})));

    ContainerConstraintSubDescriptor constraint(kConstraintKey, nullptr);
    FixUid(constraint);
    // This set has no items of its own: 16 for the key, 4 for the length and 20 for the
    // InstanceUID item make 40, of which 20 are value.
    EXPECT_EQ(constraint.CalcTotalLength(true), 40u);
    EXPECT_EQ(constraint.GetValueLength(), 20u);
    ASSERT_EQ(WriteObject(constraint, &bytes), 0);
    EXPECT_EQ(bytes, Set(kConstraintKey, kUid, {}));
}

TEST(SubDescriptor, AddingAndFinding)
{
    CDCIPictureDescriptor cdci(DescriptorKeys::kCDCIPicture, nullptr);
    EXPECT_EQ(GetSubDescriptorAt(&cdci, 0), nullptr);
    CAVCSubDescriptor* avc = nullptr;
    JPEG2000SubDescriptor* j2k = nullptr;
    // The returned pointers name the same objects as the child list of cdci, and the test does not
    // delete them.
    ASSERT_EQ(AddAVCSubDescriptor(&cdci, &avc), 0);
    ASSERT_EQ(AddJPEG2000SubDescriptor(&cdci, &j2k), 0);
    // Both are children and both are listed; the last one added is found
    // and decides the tag.
    ASSERT_EQ(cdci.GetChildCount(), 2u);
    EXPECT_EQ(cdci.GetChild(0), avc);
    EXPECT_EQ(cdci.GetChild(1), j2k);
    // The index does not walk the list of added sub-descriptors: with two attached, index 0 gives
    // the later one and index 1 gives null.
    EXPECT_EQ(GetSubDescriptorAt(&cdci, 0), j2k);
    EXPECT_EQ(GetSubDescriptorAt(&cdci, 1), nullptr);
    cdci.GetSettings()->profile_index = 19;
    Bytes bytes;
    ASSERT_EQ(WriteObject(cdci, &bytes), 0);
    // A batch of 16-byte InstanceUIDs in the order of adding, so the earlier sub-descriptor stays
    // referenced although the lookup no longer returns it.
    EXPECT_EQ(ValueOf(ParseItems(bytes), 0xFFFF),
              Concat({B4(2), B4(16), Of(avc->GetInstanceUID()->Data(), 16), Of(j2k->GetInstanceUID()->Data(), 16)}));
    // Sub-descriptors take their owner's layout settings.
    CRGBAEssenceDescriptor rgba(DescriptorKeys::kRGBAEssence, nullptr);
    // Set before the add, so that the new sub-descriptor can be seen to carry 20 as well.
    rgba.GetSettings()->profile_index = 20;
    ASSERT_EQ(AddJPEG2000SubDescriptor(&rgba, &j2k), 0);
    EXPECT_EQ(j2k->GetSettings()->profile_index, 20u);
    EXPECT_EQ(GetSubDescriptorAt(&rgba, 0), j2k);

    CMPEGVideoDescriptor mpeg(DescriptorKeys::kMPEGVideo, nullptr);
    // MUX_E_NO_MEMORY here means that this kind of picture descriptor took no sub-descriptor, and
    // nothing is attached. A null descriptor is told apart by MUX_E_BAD_PARAMETER.
    EXPECT_EQ(AddAVCSubDescriptor(&mpeg), MUX_E_NO_MEMORY);
    EXPECT_EQ(mpeg.GetChildCount(), 0u);
    EXPECT_EQ(AddAVCSubDescriptor(nullptr), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(GetSubDescriptorAt(&mpeg, 0), nullptr);
    EXPECT_EQ(GetSubDescriptorAt(nullptr, 0), nullptr);
}

// The rate is the largest picture in bytes x 8 x pictures per second. For a 1001 denominator the
// numerator is taken in thousands, so 30000/1001 gives 30 x 100,000 x 8 = 24,000,000 and not about
// 23,976,000.
TEST(SubDescriptor, AVCMaximumBitRateFromLargestPicture)
{
    const struct {
        uint32_t num, den;
        uint32_t expected;
    } cases[] = {
        {25, 1, 20000000},     // 25 x 100,000 x 8
        {30000, 1001, 24000000},  // counted as 30
        {60000, 1001, 48000000},
        {60, 1, 48000000},     // whole rates are not divided
        {50, 1, 40000000},
    };
    for (const auto& c : cases) {
        CAVCSubDescriptor d(kAVCSubKey, nullptr);
        d.editRate = Packed(c.num, c.den);
        mux_gop_statistics stats;
        stats.max_picture_size = 100000;
        // Keeps these cases frame coded; without it an undecided kind would become field coded.
        stats.frame_picture_seen = 1;
        d.UpdateFromStreamStats(&stats);
        EXPECT_EQ(d.maximumBitrate, c.expected) << c.num << "/" << c.den;
    }
    // A rate already known is kept.
    CAVCSubDescriptor known(kAVCSubKey, nullptr);
    known.maximumBitrate = 7;
    mux_gop_statistics stats;
    stats.max_picture_size = 100000;
    known.UpdateFromStreamStats(&stats);
    EXPECT_EQ(known.maximumBitrate, 7u);
}

// A kind of 0 or 2 is decided from the statistics: 4 once a frame picture was seen, otherwise 2.
// Kinds 1 and 3 stay and count as frame coded. Field coding doubles the lengths, so a GOP of 12
// with runs of 3 B pictures becomes 24 and 6, with delay 4 instead of 2. On profile 18 with
// essence type 14 only the B count doubles; GOP size and delay stay at 12 and 2.
TEST(SubDescriptor, AVCEndOfStreamFieldCodingAndParameterSets)
{
    const struct {
        const char* name;
        uint32_t profileIndex;
        uint32_t essenceType;
        uint8_t kindBefore;
        uint32_t framePictureSeen;
        uint8_t kind, gop, bCount, delay;
    } cases[] = {
        {"field coded", 1, 13, 0, 0, 2, 24, 6, 4},
        {"frame coded", 1, 13, 0, 1, 4, 12, 3, 2},
        {"field coded on P2 OP1b", 18, 14, 0, 0, 2, 12, 6, 2},
        {"kind 1 is kept and frame coded", 1, 13, 1, 0, 1, 12, 3, 2},
        {"kind 3 is kept", 18, 13, 3, 0, 3, 12, 3, 2},
        {"kind 2 is decided again", 1, 13, 2, 1, 4, 12, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAVCSubDescriptor d(kAVCSubKey, nullptr);
        d.profileIndex = c.profileIndex;
        d.essenceType = c.essenceType;
        d.codedContentKind = c.kindBefore;
        mux_gop_statistics stats;
        stats.max_gop_length = 12;
        stats.max_b_run = 3;
        stats.frame_picture_seen = c.framePictureSeen;
        stats.all_gops_closed = 1;
        // Yields identicalGOPIndicator 0, while all_gops_closed yields closedGOPIndicator 1.
        // Nothing set here clears constantBPictureFlag.
        stats.gop_length_varies = 1;
        d.UpdateFromStreamStats(&stats);
        EXPECT_EQ(d.codedContentKind, c.kind);
        EXPECT_EQ(d.maximumGOPSize, c.gop);
        EXPECT_EQ(d.maximumBPictureCount, c.bCount);
        EXPECT_EQ(d.decodingDelay, c.delay);
        EXPECT_EQ(d.constantBPictureFlag, 1);
        EXPECT_EQ(d.identicalGOPIndicator, 0);
        EXPECT_EQ(d.closedGOPIndicator, 1);
    }

    const struct {
        uint32_t profileIndex, essenceType;
        int placement;  // 0 every picture, 1 per I picture, 2 once, 3 none
        uint8_t sps, pps;
    } flags[] = {
        {1, 13, 0, 0x20, 0x20}, {18, 14, 0, 0xA0, 0xA0}, {18, 13, 0, 0x20, 0xA0},
        {1, 13, 1, 0x30, 0x30}, {1, 13, 2, 0x90, 0x90},  {1, 13, 3, 0x55, 0x66},
    };
    for (const auto& f : flags) {
        CAVCSubDescriptor d(kAVCSubKey, nullptr);
        d.profileIndex = f.profileIndex;
        d.essenceType = f.essenceType;
        // Start values that match no computed result, so finding 0x55 and 0x66 afterwards proves
        // that the fields were left alone when no placement was seen.
        d.sequenceParameterSetFlag = 0x55;
        d.pictureParameterSetFlag = 0x66;
        // The conditional expressions below choose which statistics field is assigned to.
        // Placement 3 also lands on the "once" fields but stores false there, so no placement is
        // reported at all.
        mux_gop_statistics stats;
        (f.placement == 0 ? stats.sps_in_every_picture : f.placement == 1 ? stats.sps_per_i_picture
                                                                          : stats.sps_once) = f.placement < 3;
        (f.placement == 0 ? stats.pps_in_every_picture : f.placement == 1 ? stats.pps_per_i_picture
                                                                          : stats.pps_once) = f.placement < 3;
        d.UpdateFromStreamStats(&stats);
        EXPECT_EQ(d.sequenceParameterSetFlag, f.sps) << f.profileIndex << " " << f.placement;
        EXPECT_EQ(d.pictureParameterSetFlag, f.pps) << f.profileIndex << " " << f.placement;
    }

    CAVCSubDescriptor untouched(kAVCSubKey, nullptr);
    // Null statistics are accepted and leave the fields at their initial zeros.
    untouched.UpdateFromStreamStats(nullptr);
    EXPECT_EQ(untouched.codedContentKind, 0);
    EXPECT_EQ(untouched.maximumBitrate, 0u);
}

}  // namespace

namespace {

// An interlaced codestream holds a single field, so its height of 540 is doubled to the frame
// height of 1080; the progressive height is taken as it is. The remaining items come out the same
// in both cases.
TEST(SubDescriptor, JPEGXSFilledFromTheStream)
{
    const struct {
        uint16_t height;
        bool interlaced;
        uint16_t hf;
    } cases[] = {{1080, false, 1080}, {540, true, 1080}};
    for (const auto& c : cases) {
        const Bytes codestream = JPEGXSCodestream(1920, c.height, 0);
        SPL_JPEGXS::JPEGXSEFrameDescriptor detector;
        ASSERT_TRUE(detector.Detect(codestream.data(), codestream.size()));
        mux_stream_info stream{};
        stream.flags = c.interlaced ? kMuxStreamInterlaced : 0;
        // Read only after Detect has succeeded, since the detail is taken from the detector's
        // results.
        const EssenceDetail detail = ReadEssenceDetail(&detector);
        mux_track_info track;
        // The track only points to stream and detail, so both locals have to stay alive until the
        // add call has read them.
        track.stream = &stream;
        track.essence_detail = &detail;

        CDCIPictureDescriptor cdci(DescriptorKeys::kCDCIPicture, nullptr);
        CJPEGXSSubDescriptor* xs = nullptr;
        ASSERT_EQ(AddJPEGXSSubDescriptor(&cdci, &track, &xs), 0);
        ASSERT_NE(xs, nullptr);
        EXPECT_EQ(GetSubDescriptorAt(&cdci, 0), xs);
        // Has to follow the add, which creates the object with an InstanceUID of its own that the
        // expected bytes could not predict.
        FixUid(*xs);
        const Bytes items = Concat({Item(0xFFE0, B2(0x1500)), Item(0xFFE1, B2(0x20)), Item(0xFFE2, B2(1920)),
                                    Item(0xFFE3, B2(c.hf)), Item(0xFFE5, {10, 0x11, 10, 0x22, 10, 0x22})});
        Bytes bytes;
        ASSERT_EQ(WriteObject(*xs, &bytes), 0);
        EXPECT_EQ(bytes, Set(kJPEGXSSubKey, kUid, items));
    }

    // Without the bare-codestream detector nothing is added.
    CRGBAEssenceDescriptor rgba(DescriptorKeys::kRGBAEssence, nullptr);
    mux_track_info noDetector;
    // A track without essence detail and a null track give different errors, and the child count
    // below shows that neither leaves a half-filled sub-descriptor attached.
    EXPECT_EQ(AddJPEGXSSubDescriptor(&rgba, &noDetector), MUX_E_NO_MEMORY);
    EXPECT_EQ(AddJPEGXSSubDescriptor(&rgba, nullptr), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(rgba.GetChildCount(), 0u);
}

}  // namespace
