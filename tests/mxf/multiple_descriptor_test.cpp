/*
 * Checks how a multiple descriptor turns engine tracks into child descriptors, and what it
 * refuses. Each test builds Track objects, passes their info records to AddFileDescriptor, then
 * inspects the children, the batches of references, the package rate and container, or the written
 * bytes. The order of the calls matters, because the first video track replaces a rate taken from
 * earlier sound and a labelled track can replace the package container. Tests that need a stream
 * detector feed it sample data first and attach the result to the track as essence detail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "descriptor_test_util.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/vc3/vc3_stream_descriptor.h"

using namespace desc_test;

namespace {

const uint8_t kMultipleKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x44, 0x00};
// The container value expected when no track has supplied a replacement: the first test finds it
// in item 0x3004, and the D10 test finds it before the labelled track is added.
const uint8_t kMultipleWrappings[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                        0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};
const uint8_t kAES3FrameWrap[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x03, 0x00};
const uint8_t kD10Label[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01};

// A track of the engine with its stream record.
struct Track {
    mux_track_info info;
    // Value-initialised, so stream fields that a test does not set start from their defaults.
    mux_stream_info stream{};

    Track(uint32_t id, uint32_t kind, uint32_t essenceType, uint32_t profile, uint32_t rateNum, uint32_t rateDen)
    {
        info.track_id = id;
        info.kind = kind;
        info.essence_type = essenceType;
        info.profile = profile;
        info.edit_rate_num = rateNum;
        info.edit_rate_den = rateDen;
        // The pointer refers to this object's own member, so a Track must stay where it was built.
        // A moved one would still point at the stream of the old object.
        info.stream = &stream;
        // Sound descriptors take their rate from here, which is why the tests expect 48000/1 for
        // sound whatever edit rate the track has.
        stream.sample_rate = 48000.0;
    }
    void SetLabel(const uint8_t* label) { info.essence_container_label = std::make_unique<UL>(label); }
};

// A file that cannot be opened gives an empty string, because the iterators meet at once. Callers
// therefore assert that the result is not empty before they parse it. Binary mode keeps the bytes
// unchanged.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MultipleDescriptor, AVCOnXAVCWithAES3)
{
    CMultipleDescriptor m(kMultipleKey, nullptr);
    m.GetSettings()->profile_index = 12;
    // The expected bytes below are built with kUid, so the set needs that fixed identifier. The
    // children keep their own, which are read back from the objects.
    FixUid(m);
    Track video(1, 1, 14, 12, 30000, 1001);
    Track audio(2, 2, 21, 12, 30000, 1001);
    audio.SetLabel(kAES3FrameWrap);
    ASSERT_EQ(m.AddFileDescriptor(&video.info), 0);
    ASSERT_EQ(m.AddFileDescriptor(&audio.info), 0);

    // The constraint comes right before the CDCI descriptor it was made with.
    ASSERT_EQ(m.GetChildCount(), 3u);
    auto* constraint = dynamic_cast<ContainerConstraintSubDescriptor*>(m.GetChild(0));
    auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(m.GetChild(1));
    auto* aes3 = dynamic_cast<CAES3AudioDescriptor*>(m.GetChild(2));
    ASSERT_TRUE(constraint && cdci && aes3);
    EXPECT_EQ(cdci->linkedTrackID, 1u);
    EXPECT_EQ(cdci->sampleRate, Packed(30000, 1001));
    EXPECT_TRUE(cdci->essenceContainer.Equals(EssenceContainerLabels::kAVC));
    EXPECT_EQ(aes3->linkedTrackID, 2u);
    EXPECT_EQ(aes3->sampleRate, Packed(48000, 1));  // the sound rate, not the edit rate
    ASSERT_NE(aes3->GetEssenceContainer(), nullptr);
    EXPECT_TRUE(aes3->GetEssenceContainer()->Equals(kAES3FrameWrap));

    // Both batches start with an entry count and an entry size of 16. Item 0x3F01 lists just the
    // two file descriptors, so its value is 8 + 2 * 16 = 40 bytes. The constraint is referenced
    // from 0x8100 instead, with 8 + 16 = 24 bytes. The rate in 0x3001 is that of the video track.
    const Bytes items = Concat({
        Item(0x3001, Ratio(30000, 1001)),
        Item(0x3004, Of(kMultipleWrappings, 16)),
        Item(0x3F01, Concat({B4(2), B4(16), Of(cdci->GetInstanceUID()->Data(), 16),
                             Of(aes3->GetInstanceUID()->Data(), 16)})),
        Item(0x8100, Concat({B4(1), B4(16), Of(constraint->GetInstanceUID()->Data(), 16)})),
    });
    const Bytes expected = Set(kMultipleKey, kUid, items);
    Bytes bytes;
    ASSERT_EQ(WriteObject(m, &bytes), 0);
    // The extra 16 bytes keep the key comparison of the first child, further down, inside the
    // buffer.
    ASSERT_GE(bytes.size(), expected.size() + 16);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expected.size()), expected);
    // The children follow in order, the constraint first.
    EXPECT_EQ(Bytes(bytes.begin() + expected.size(), bytes.begin() + expected.size() + 16),
              Of(DescriptorKeys::kContainerConstraintSub, 16));
    // The total length covers the set together with its children, not the set alone.
    EXPECT_EQ(bytes.size(), m.GetTotalLength());
}

TEST(MultipleDescriptor, RateFollowsTheFirstVideoTrack)
{
    CMultipleDescriptor m(kMultipleKey, nullptr);
    Track audio(1, 2, 21, 1, 48000, 1);
    // The video comes second on purpose: its 25/1 has to replace the 48000/1 already taken from
    // the sound track. The later tracks at 50/1 and 60/1 must then leave 25/1 in place.
    Track video(2, 1, 10, 1, 25, 1);
    Track audio2(3, 2, 23, 1, 50, 1);
    Track anc(4, 4, 40, 1, 60, 1);
    audio.SetLabel(kAES3FrameWrap);
    audio2.SetLabel(kAES3FrameWrap);
    ASSERT_EQ(m.AddFileDescriptor(&audio.info), 0);
    EXPECT_EQ(m.sampleRate, Packed(48000, 1));
    ASSERT_EQ(m.AddFileDescriptor(&video.info), 0);
    EXPECT_EQ(m.sampleRate, Packed(25, 1));
    ASSERT_EQ(m.AddFileDescriptor(&audio2.info), 0);
    ASSERT_EQ(m.AddFileDescriptor(&anc.info), 0);
    EXPECT_EQ(m.sampleRate, Packed(25, 1));

    // Without a constraint there is no SubDescriptors item.
    Bytes bytes;
    ASSERT_EQ(WriteObject(m, &bytes), 0);
    const auto tags = Tags(ParseItems(bytes));
    EXPECT_EQ(tags, (std::vector<uint16_t>{0x3001, 0x3004, 0x3F01}));
    // All four tracks are referenced, whatever their kind and whether or not they changed the
    // package rate.
    EXPECT_EQ(m.GetFileDescriptors().GetCount(), 4u);
}

TEST(MultipleDescriptor, DescriptorClassByEssenceTypeAndProfile)
{
    const std::string cid1274 = ReadFixture("vc3/vc3_1920x1080_cid1274.dnxhd");
    const std::string cid1270 = ReadFixture("vc3/vc3_256x144_cid1270.dnxhd");
    ASSERT_FALSE(cid1274.empty());
    ASSERT_FALSE(cid1270.empty());
    SPL_VC3::VC3StreamDescriptor vc3Ycc, vc3Rgb;
    ASSERT_TRUE(vc3Ycc.Detect(reinterpret_cast<const uint8_t*>(cid1274.data()), cid1274.size(), false));
    ASSERT_TRUE(vc3Rgb.Detect(reinterpret_cast<const uint8_t*>(cid1270.data()), cid1270.size(), false));
    // The two codestreams have the same size and differ in the last argument alone, which is what
    // separates the CDCI row from the RGBA row of type 19 below.
    const Bytes xsPlain = JPEGXSCodestream(1920, 1080, 0);
    const Bytes xsTransformed = JPEGXSCodestream(1920, 1080, 1);
    SPL_JPEGXS::JPEGXSEFrameDescriptor xsYcc, xsRgb;
    ASSERT_TRUE(xsYcc.Detect(xsPlain.data(), xsPlain.size()));
    ASSERT_TRUE(xsRgb.Detect(xsTransformed.data(), xsTransformed.size()));

    // Several rows form pairs that change one input. Type 13 with profile 1 moves from MPEG to
    // CDCI when constraint is 1, type 16 with profile 1 moves from CDCI to RGBA when secondary is
    // 3, and types 18 and 19 are decided by the detector.
    const struct {
        uint32_t essenceType;
        uint32_t profile;
        uint32_t secondary;
        uint32_t constraint;
        SPL::BaseStreamDetector* detector;
        const char* name;  // dictionary name of the new descriptor
        const uint8_t* label;  // its essence container, null when left unset
    } cases[] = {
        {10, 1, 0, 0, nullptr, "MPEGVideoDescriptor", EssenceContainerLabels::kMPEGES},
        {13, 9, 0, 0, nullptr, "MPEGVideoDescriptor", EssenceContainerLabels::kAVC},
        {15, 17, 0, 0, nullptr, "MPEGVideoDescriptor", EssenceContainerLabels::kAVCVersion1},
        {13, 1, 0, 0, nullptr, "MPEGVideoDescriptor", EssenceContainerLabels::kAVC},
        {13, 1, 0, 1, nullptr, "CDCIPictureDescriptor", EssenceContainerLabels::kAVC},
        {14, 18, 0, 0, nullptr, "CDCIPictureDescriptor", EssenceContainerLabels::kAVC},
        {14, 10, 0, 0, nullptr, "CDCIPictureDescriptor", EssenceContainerLabels::kAVC},
        {16, 1, 0, 0, nullptr, "CDCIPictureDescriptor", nullptr},
        {16, 1, 3, 0, nullptr, "RGBAEssenceDescriptor", nullptr},
        {16, 19, 0, 0, nullptr, "RGBAEssenceDescriptor", nullptr},
        {17, 16, 0, 0, nullptr, "CDCIPictureDescriptor", nullptr},
        {18, 1, 0, 0, &vc3Ycc, "CDCIPictureDescriptor", nullptr},
        {18, 1, 0, 0, &vc3Rgb, "RGBAEssenceDescriptor", nullptr},
        {19, 1, 0, 0, &xsYcc, "CDCIPictureDescriptor", nullptr},
        {19, 1, 0, 0, &xsRgb, "RGBAEssenceDescriptor", nullptr},
        {21, 22, 0, 0, nullptr, "WaveAudioDescriptor", kAES3FrameWrap},
        {21, 5, 0, 0, nullptr, "AES3AudioDescriptor", kAES3FrameWrap},
        {22, 4, 0, 0, nullptr, "GenericSoundDescriptor", kAES3FrameWrap},
        {23, 1, 0, 0, nullptr, "WaveAudioDescriptor", kAES3FrameWrap},
        {40, 1, 0, 0, nullptr, "ANCDataDescriptor", EssenceContainerLabels::kANCData},
        {51, 1, 0, 0, nullptr, "VBIDataDescriptor", EssenceContainerLabels::kVBIData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.essenceType << " profile " << c.profile);
        CMultipleDescriptor m(kMultipleKey, nullptr);
        // Derives the track kind from the type ranges used in the table: 51 gives 4, 23 gives 2
        // and 19 gives 1.
        const uint32_t kind = c.essenceType >= 40 ? 4 : c.essenceType >= 21 ? 2 : 1;
        Track t(7, kind, c.essenceType, c.profile, 25, 1);
        t.stream.secondary_code = c.secondary;
        t.info.avc_container_constraint = c.constraint;
        // Kept in a local because the track record stores just its address, so it must live until
        // AddFileDescriptor has run.
        const EssenceDetail detail = ReadEssenceDetail(c.detector);
        t.info.essence_detail = &detail;
        if (kind == 2)
            t.SetLabel(kAES3FrameWrap);
        ASSERT_EQ(m.AddFileDescriptor(&t.info), 0);
        CKLVObject* d = m.FindDescriptor(c.name, 7);
        ASSERT_NE(d, nullptr);
        // The file descriptor is the last child even when a constraint was added, as the
        // constraint goes in before it.
        EXPECT_EQ(d, m.GetChild(m.GetChildCount() - 1));
        // A constraint is expected for CDCI descriptors of types 13 to 15 alone. Type 14 gives 1,
        // while type 15 with an MPEG descriptor and type 16 with a CDCI one both give 0.
        EXPECT_EQ(m.GetSubDescriptors().GetCount(), std::string(c.name) == "CDCIPictureDescriptor" &&
                                                            c.essenceType >= 13 && c.essenceType <= 15
                                                        ? 1u
                                                        : 0u);
        if (auto* picture = dynamic_cast<CGenericPictureDescriptor*>(d)) {
            EXPECT_EQ(picture->sampleRate, Packed(25, 1));
            if (c.label)
                EXPECT_TRUE(picture->essenceContainer.Equals(c.label));
            else
                EXPECT_EQ(picture->essenceContainer.GetByte(0), 0);
            if (auto* mpeg = dynamic_cast<CMPEGVideoDescriptor*>(d)) {
                EXPECT_EQ(mpeg->signalStandard, 1);
            }
        } else {
            auto* leaf = dynamic_cast<CLeafFileDescriptor*>(d);
            ASSERT_NE(leaf, nullptr);
            ASSERT_NE(leaf->GetEssenceContainer(), nullptr);
            EXPECT_TRUE(leaf->GetEssenceContainer()->Equals(c.label));
            // Sound uses the stream's sample rate, whereas data tracks of kind 4 use the edit
            // rate, here 25/1.
            EXPECT_EQ(leaf->sampleRate, kind == 2 ? Packed(48000, 1) : Packed(25, 1));
        }
    }
}

TEST(MultipleDescriptor, D10LabelBecomesThePackageContainer)
{
    CMultipleDescriptor m(kMultipleKey, nullptr);
    Track d10(1, 1, 11, 4, 25, 1);
    // Without a label on the track the add still succeeds and the package container stays as it
    // was.
    ASSERT_EQ(m.AddFileDescriptor(&d10.info), 0);
    EXPECT_TRUE(m.essenceContainer.Equals(kMultipleWrappings));
    Track labelled(2, 1, 11, 4, 25, 1);
    labelled.SetLabel(kD10Label);
    ASSERT_EQ(m.AddFileDescriptor(&labelled.info), 0);
    EXPECT_TRUE(m.essenceContainer.Equals(kD10Label));
    // Both tracks produce a descriptor of this name, so id 2 is needed to reach the one made from
    // the labelled track.
    auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(m.FindDescriptor("CDCIPictureDescriptor", 2));
    ASSERT_NE(cdci, nullptr);
    EXPECT_EQ(cdci->essenceContainer.GetByte(0), 0);  // left to the builder
}

TEST(MultipleDescriptor, RefusedTracks)
{
    CMultipleDescriptor m(kMultipleKey, nullptr);
    EXPECT_EQ(m.AddFileDescriptor(nullptr), MUX_E_BAD_PARAMETER);
    SPL_VC3::VC3StreamDescriptor vc3Detector;  // not a JPEG XS one
    Track vc3(1, 1, 18, 1, 25, 1);  // no VC-3 detector
    EXPECT_EQ(m.AddFileDescriptor(&vc3.info), MUX_E_NO_MEMORY);
    Track xs(4, 1, 19, 1, 25, 1);  // no JPEG XS detector
    const EssenceDetail vc3Detail = ReadEssenceDetail(&vc3Detector);
    xs.info.essence_detail = &vc3Detail;
    EXPECT_EQ(m.AddFileDescriptor(&xs.info), MUX_E_NO_MEMORY);
    Track unknown(2, 1, 12, 1, 25, 1);
    EXPECT_EQ(m.AddFileDescriptor(&unknown.info), MUX_E_NOT_IMPLEMENTED);
    // A refused track must leave nothing behind, neither a child nor a reference to one.
    EXPECT_EQ(m.GetChildCount(), 0u);
    EXPECT_EQ(m.GetFileDescriptors().GetCount(), 0u);
    // A sound stream without a usable rate gets 0/0.
    Track silent(3, 2, 23, 1, 25, 1);
    silent.stream.sample_rate = -1.0;
    // An unusable rate is not a reason for refusal: the descriptor is still created, with both
    // parts of its rate zero.
    ASSERT_EQ(m.AddFileDescriptor(&silent.info), 0);
    auto* wave = dynamic_cast<CWaveAudioDescriptor*>(m.FindDescriptor("WaveAudioDescriptor", 3));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->sampleRate, 0u);
}

TEST(MultipleDescriptor, FindDescriptorByNameAndTrack)
{
    CMultipleDescriptor m(kMultipleKey, nullptr);
    // Track 3 is added before track 2, so the lookup for any track can return 2 only if it goes by
    // id and not by order of insertion.
    Track a3(3, 2, 21, 1, 25, 1);
    Track a2(2, 2, 21, 1, 25, 1);
    Track v(5, 1, 13, 12, 25, 1);
    ASSERT_EQ(m.AddFileDescriptor(&a3.info), 0);
    ASSERT_EQ(m.AddFileDescriptor(&a2.info), 0);
    ASSERT_EQ(m.AddFileDescriptor(&v.info), 0);
    // Any track: the first of that name in ascending track-id order.
    CKLVObject* any = m.FindDescriptor("AES3AudioDescriptor", CMultipleDescriptor::kAnyTrack);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(dynamic_cast<CLeafFileDescriptor*>(any)->linkedTrackID, 2u);
    CKLVObject* three = m.FindDescriptor("AES3AudioDescriptor", 3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(dynamic_cast<CLeafFileDescriptor*>(three)->linkedTrackID, 3u);
    EXPECT_NE(m.FindDescriptor("CDCIPictureDescriptor", 5), nullptr);
    // Name and track must match together. Track 3 exists and so does a CDCI descriptor, but that
    // one belongs to track 5.
    EXPECT_EQ(m.FindDescriptor("CDCIPictureDescriptor", 3), nullptr);
    EXPECT_EQ(m.FindDescriptor("WaveAudioDescriptor", CMultipleDescriptor::kAnyTrack), nullptr);
    // Names that are not file descriptor names never match.
    EXPECT_EQ(m.FindDescriptor("MultipleDescriptorSet", CMultipleDescriptor::kAnyTrack), nullptr);
    EXPECT_EQ(m.FindDescriptor("JPEG2000SubDescriptor", CMultipleDescriptor::kAnyTrack), nullptr);
    EXPECT_EQ(m.FindDescriptor(nullptr, 2), nullptr);
}

}  // namespace
