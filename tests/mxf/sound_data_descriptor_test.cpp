/*
 * Builds sound and data descriptors, writes them through WriteObject and compares the result with
 * a set assembled by hand, or with a list of the expected tags. A write needs an essence container
 * label set beforehand, and for the sound classes the profile_index in the settings decides which
 * items appear. FixUid gives a descriptor the known kUid, which the byte-for-byte comparisons
 * depend on; tests that look only at tags or single values leave it out. Item order is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/error_codes.h"
#include "descriptor_test_util.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/sound_data_descriptors.h"

using namespace desc_test;

namespace {

// The four set keys differ only in byte 14, counting from 0. The byte-for-byte tests pass one to
// the constructor and expect the same one in the written set.
const uint8_t kAES3Key[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x47, 0x00};
const uint8_t kWaveKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x48, 0x00};
const uint8_t kANCKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                             0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x5C, 0x00};
const uint8_t kVBIKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                             0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x5B, 0x00};
const uint8_t kAES3FrameWrap[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x03, 0x00};
const uint8_t kWaveFrameWrap[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                    0x0D, 0x01, 0x03, 0x01, 0x02, 0x06, 0x01, 0x00};
const uint8_t kANCLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x09,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x0E, 0x00, 0x00};
const uint8_t kVBILabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x09,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x0D, 0x00, 0x00};

TEST(SoundDescriptor, AES3OnIMXWithChannelStatus)
{
    CAES3AudioDescriptor d(kAES3Key, nullptr);
    d.GetSettings()->profile_index = 5;
    FixUid(d);
    d.linkedTrackID = 3;
    d.sampleRate = Packed(48000, 1);
    d.containerDuration = 99;  // not written on this profile
    d.SetEssenceContainer(kAES3FrameWrap);
    d.channelCount = 8;
    d.quantizationBits = 24;
    // Eight channels of 3 bytes make 24 bytes per sample frame, and 48000 x 24 = 1152000 bytes per
    // second.
    d.blockAlign = 24;
    d.avgBps = 1152000;
    // Written as a single signed byte under tag 0x3D04: -20 becomes 256 - 20 = 236 = 0xEC.
    d.audioRefLevel = -20;

    // A batch with one element: count 1, element size 0x18, then 0x85 followed by 23 zero bytes.
    // The size of 32 is the 8-byte batch header plus the 24-byte element.
    Bytes fixedStatus = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x85};
    fixedStatus.resize(32, 0x00);
    const Bytes items = Concat({
        Item(0x3006, B4(3)),
        Item(0x3001, Ratio(48000, 1)),
        Item(0x3004, Of(kAES3FrameWrap, 16)),
        Item(0x3D03, Ratio(48000, 1)),
        Item(0x3D02, B1(1)),
        Item(0x3D04, B1(0xEC)),
        Item(0x3D07, B4(8)),
        Item(0x3D01, B4(24)),
        Item(0x3D0A, B2(24)),
        Item(0x3D09, B4(1152000)),
        Item(0x3D10, {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01}),
        Item(0x3D11, fixedStatus),
    });
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    EXPECT_EQ(bytes, Set(kAES3Key, kUid, items));
}

// The average rate 0x3D09 comes before the block align 0x3D0A here, the reverse of the AES3 order,
// so the two classes cannot share one sequence for this pair. The duration 0x3002 is written on
// this profile.
TEST(SoundDescriptor, WaveWritesEveryItemBlockAlignLast)
{
    CWaveAudioDescriptor d(kWaveKey, nullptr);
    d.GetSettings()->profile_index = 22;
    FixUid(d);
    d.linkedTrackID = 4;
    d.sampleRate = Packed(48000, 1);
    d.containerDuration = 1500;
    d.SetEssenceContainer(kWaveFrameWrap);
    d.channelCount = 1;
    d.quantizationBits = 24;
    // One channel of 3 bytes, so the rate below is 48000 x 3 = 144000.
    d.blockAlign = 3;
    d.avgBps = 144000;
    const Bytes items = Concat({
        Item(0x3006, B4(4)),
        Item(0x3001, Ratio(48000, 1)),
        Item(0x3002, B8(1500)),
        Item(0x3004, Of(kWaveFrameWrap, 16)),
        Item(0x3D03, Ratio(48000, 1)),
        Item(0x3D02, B1(1)),
        Item(0x3D07, B4(1)),
        Item(0x3D01, B4(24)),
        Item(0x3D09, B4(144000)),
        Item(0x3D0A, B2(3)),
    });
    Bytes bytes;
    ASSERT_EQ(WriteObject(d, &bytes), 0);
    EXPECT_EQ(bytes, Set(kWaveKey, kUid, items));
}

// Class and profile together select the items. On profile 1 the generic class leaves out 0x3006
// while AES3 writes it. In these rows 0x3D04 appears on 4 and 7 for generic and on 1 and 15 for
// AES3, 0x3002 only for AES3 on 16 and 18, and 0x3D10 with 0x3D11 only for AES3 on 15. A changed
// profile condition in the writer has to be matched here.
TEST(SoundDescriptor, ItemsByProfile)
{
    const std::vector<uint16_t> aes3Core = {0x3D03, 0x3D02};
    const struct {
        int kind;  // 0 generic, 1 AES3
        uint32_t profile;
        std::vector<uint16_t> tags;
    } cases[] = {
        {0, 1, {0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01}},
        {0, 4, {0x3006, 0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D04, 0x3D07, 0x3D01}},
        {0, 7, {0x3006, 0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D04, 0x3D07, 0x3D01}},
        {0, 21, {0x3006, 0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01}},
        {0, 16, {0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01}},
        {1, 1, {0x3006, 0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D04, 0x3D07, 0x3D01, 0x3D0A, 0x3D09}},
        {1, 15,
         {0x3006, 0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D04, 0x3D07, 0x3D01, 0x3D0A, 0x3D09, 0x3D10, 0x3D11}},
        {1, 16, {0x3001, 0x3002, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01, 0x3D0A, 0x3D09}},
        {1, 18, {0x3006, 0x3001, 0x3002, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01, 0x3D0A, 0x3D09}},
        {1, 21, {0x3001, 0x3004, 0x3D03, 0x3D02, 0x3D07, 0x3D01, 0x3D0A, 0x3D09}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " profile " << c.profile);
        std::unique_ptr<CSoundDescriptorBase> d;
        if (c.kind == 0)
            d = std::make_unique<CGenericSoundDescriptor>(DescriptorKeys::kGenericSound, nullptr);
        else
            d = std::make_unique<CAES3AudioDescriptor>(DescriptorKeys::kAES3Audio, nullptr);
        // Has to be in place before the write, which picks the items by it. Most other fields keep
        // their defaults, so a listed item such as 0x3002 is written although its value was never
        // assigned.
        d->GetSettings()->profile_index = c.profile;
        d->SetEssenceContainer(kAES3FrameWrap);
        Bytes bytes;
        ASSERT_EQ(WriteObject(*d, &bytes), 0);
        EXPECT_EQ(Tags(ParseItems(bytes)), c.tags);
        // The tag list does not show a wrong value size. Comparing the announced length with the
        // bytes produced catches a length calculation whose conditions have drifted from those of
        // the write.
        EXPECT_EQ(bytes.size(), d->GetTotalLength());
    }
}

// No profile and no audio field is assigned, so the 48000/1 rate and the value 1 under 0x3D02 are
// defaults. The InstanceUID is also there without FixUid. The label is set only because the write
// would fail without it.
TEST(SoundDescriptor, FreshDescriptorsAre48kLocked)
{
    CGenericSoundDescriptor generic(DescriptorKeys::kGenericSound, nullptr);
    CWaveAudioDescriptor wave(DescriptorKeys::kWaveAudio, nullptr);
    CAES3AudioDescriptor aes3(DescriptorKeys::kAES3Audio, nullptr);
    for (CSoundDescriptorBase* d : {static_cast<CSoundDescriptorBase*>(&generic),
                                    static_cast<CSoundDescriptorBase*>(&wave),
                                    static_cast<CSoundDescriptorBase*>(&aes3)}) {
        d->SetEssenceContainer(kAES3FrameWrap);
        Bytes bytes;
        ASSERT_EQ(WriteObject(*d, &bytes), 0);
        const auto items = ParseItems(bytes);
        EXPECT_EQ(ValueOf(items, 0x3D03), Ratio(48000, 1));
        EXPECT_EQ(ValueOf(items, 0x3D02), B1(1));
        EXPECT_NE(d->GetInstanceUID(), nullptr);
    }
}

TEST(SoundDescriptor, NoEssenceContainerFailsWithoutWriting)
{
    CWaveAudioDescriptor wave(DescriptorKeys::kWaveAudio, nullptr);
    CANCDataDescriptor anc(DescriptorKeys::kANCData, nullptr);
    for (CLeafFileDescriptor* d : {static_cast<CLeafFileDescriptor*>(&wave), static_cast<CLeafFileDescriptor*>(&anc)}) {
        d->SetEssenceContainer(nullptr);  // changes nothing
        Bytes bytes;
        // The missing label is reported as an error and no partial set is left in the output.
        EXPECT_EQ(WriteObject(*d, &bytes, 256), MUX_E_NOT_FOUND);
        EXPECT_TRUE(bytes.empty());
    }
    // A label replaces the one before it.
    wave.SetEssenceContainer(kAES3FrameWrap);
    wave.SetEssenceContainer(kWaveFrameWrap);
    ASSERT_NE(wave.GetEssenceContainer(), nullptr);
    EXPECT_TRUE(wave.GetEssenceContainer()->Equals(kWaveFrameWrap));
}

TEST(DataDescriptor, ANCAndVBIWriteTheFileDescriptorItems)
{
    const struct {
        const uint8_t* key;
        const uint8_t* label;
    } cases[] = {{kANCKey, kANCLabel}, {kVBIKey, kVBILabel}};
    for (const auto& c : cases) {
        std::unique_ptr<CDataDescriptor> d;
        // This compares addresses, not key bytes. It works because the table holds the address of
        // kANCKey itself; a copy of the key would select the VBI class.
        if (c.key == kANCKey)
            d = std::make_unique<CANCDataDescriptor>(c.key, nullptr);
        else
            d = std::make_unique<CVBIDataDescriptor>(c.key, nullptr);
        d->GetSettings()->profile_index = 19;  // no profile condition
        FixUid(*d);
        d->linkedTrackID = 5;
        d->sampleRate = Packed(30000, 1001);
        // Needs 33 bits, so a duration cut to four bytes would come out as 0.
        d->containerDuration = 0x100000000;
        d->SetEssenceContainer(c.label);
        const Bytes items = Concat({
            Item(0x3006, B4(5)),
            Item(0x3001, Ratio(30000, 1001)),
            Item(0x3002, B8(0x100000000)),
            Item(0x3004, Of(c.label, 16)),
        });
        Bytes bytes;
        ASSERT_EQ(WriteObject(*d, &bytes), 0);
        EXPECT_EQ(bytes, Set(c.key, kUid, items));
        // Key 16, length 4, InstanceUID 20, track 8, rate 12, duration 12 and label 20 make 92
        // bytes. Each item includes 4 bytes for its tag and length.
        EXPECT_EQ(d->GetTotalLength(), 16u + 4 + 20 + 8 + 12 + 12 + 20);
    }
}

}  // namespace
