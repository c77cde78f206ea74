// Every descriptor class on every profile index: the measured length is the
// number of bytes written, and every set's value length covers exactly its
// items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/mux_stream_info.h"
#include "descriptor_test_util.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"

using namespace desc_test;

namespace {

namespace EC = EssenceContainerLabels;
namespace Key = DescriptorKeys;

// Runs each descriptor through the same cycle: a factory builds it for one profile index,
// CalcTotalLength measures it, WriteObject writes it into a buffer, and CheckSets walks the result
// set by set. The factories cross labels, frame layouts and sub-descriptors, then add sound, data,
// sub-descriptor and multiple-descriptor cases. The number of sets found must be one for the
// object itself plus its child count. Only lengths and structure are compared here, so most field
// values are arbitrary.
const uint8_t kColourLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                  0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
const uint8_t kZero[16] = {};
const uint8_t kMPEGESOld[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};

// Walks the sets one after another; each set's items must end exactly at the
// end of its value. Returns the number of sets.
int CheckSets(const Bytes& bytes)
{
    size_t at = 0;
    int sets = 0;
    // A set header takes 20 bytes: 16 of key, the byte 83 and three of length. With fewer than 20
    // bytes left the loop ends, and the check after it reports the rest.
    while (at + 20 <= bytes.size()) {
        // The length is big-endian: 00 01 2C gives 300, so the set ends at at + 320. Widening to
        // size_t comes before the shift.
        const size_t length = (size_t{bytes[at + 17]} << 16) | (size_t{bytes[at + 18]} << 8) | bytes[at + 19];
        const size_t end = at + 20 + length;
        // Stops the walk at once, since a wrong length form or an end past the buffer would send
        // the item loop out of bounds.
        if (bytes[at + 16] != 0x83 || end > bytes.size()) {
            ADD_FAILURE() << "set " << sets << " has a bad length";
            return sets;
        }
        size_t item = at + 20;
        // Each item is a two-byte tag, a two-byte length and the value, so an empty item still
        // advances by 4. An oversized length carries item past end and one to three stray bytes
        // leave it short; both fail the comparison below.
        while (item + 4 <= end)
            item += 4 + ((size_t{bytes[item + 2]} << 8) | bytes[item + 3]);
        // Not fatal: the walk resumes at the declared end, so later sets are still examined.
        EXPECT_EQ(item, end) << "items of set " << sets << " do not fill its value";
        at = end;
        ++sets;
    }
    EXPECT_EQ(at, bytes.size()) << "bytes behind the last set";
    return sets;
}

using Factory = std::function<std::unique_ptr<CKLVObject>(uint32_t profile)>;

template <typename Picture>
void FillPicture(Picture& d, const uint8_t* label, uint8_t layout)
{
    // The label must point at 16 bytes. One colour label serves three fields because lengths are
    // compared, not contents.
    d.essenceContainer.SetBytes(label);
    d.frameLayout = layout;
    d.activeFormatDescriptor = 10;
    d.transferCharacteristic.SetBytes(kColourLabel);
    d.colorPrimaries.SetBytes(kColourLabel);
    d.codingEquations.SetBytes(kColourLabel);
}

// 0 none, 1 AVC, 2 JPEG 2000, 3 JPEG XS.
void AddSub(CGenericPictureDescriptor& d, CSubDescriptorList& list, int sub, uint32_t profile)
{
    // With sub 0 no branch runs and the descriptor gets no sub-descriptor here. A failed ASSERT
    // leaves only this helper, so the factory still returns its object, but the failure is
    // recorded.
    if (sub == 1) {
        CAVCSubDescriptor* avc = nullptr;
        ASSERT_EQ(AddAVCSubDescriptor(&d, &avc), 0);
        avc->profileIndex = profile;
        avc->essenceType = 14;
        avc->maximumBitrate = 1;
    } else if (sub == 2) {
        JPEG2000SubDescriptor* j2k = nullptr;
        ASSERT_EQ(AddJPEG2000SubDescriptor(&d, &j2k), 0);
        // Three bytes per component, as in a JPEG 2000 SIZ segment: depth minus one, then
        // horizontal and vertical spacing. 9, 2, 1 is a 10-bit component at half width.
        const uint8_t siz[9] = {9, 1, 1, 9, 2, 1, 9, 2, 1};
        j2k->SetComponentSizing(3, siz);
    } else if (sub == 3) {
        auto* xs = new CJPEGXSSubDescriptor(Key::kJPEGXSSub, &d);
        // Two bytes per component, depth then sampling, so this table describes two components.
        xs->componentTable = {10, 0x11, 10, 0x21};
        ASSERT_EQ(list.Add(d, xs), 0);
    }
}

std::vector<std::pair<std::string, Factory>> Factories()
{
    // Collects 124 factories: 96 CDCI and RGBA, 12 MPEG, 5 sound and data, 9 single
    // sub-descriptors, one container constraint and one multiple.
    std::vector<std::pair<std::string, Factory>> out;
    const std::pair<const char*, const uint8_t*> labels[] = {
        {"AVC", EC::kAVC},    {"AVC v1", EC::kAVCVersion1}, {"MPEG-ES", EC::kMPEGES},
        {"MPEG-ES old", kMPEGESOld}, {"VC-3", EC::kVC3}, {"none", kZero}};
    for (const auto& [labelName, labelValue] : labels) {
        const auto label = labelValue;  // a lambda may not capture a structured binding (C++17 rules of clang 14)
        for (uint8_t layout : {0, 1}) {
            for (int sub = 0; sub < 4; ++sub) {
                const std::string suffix = std::string(labelName) + " layout " + std::to_string(layout) +
                                           " sub " + std::to_string(sub);
                // The lambda copies the label pointer, not the bytes, so the array behind it must
                // outlive the factory. A label array local to this function would dangle.
                out.emplace_back("CDCI " + suffix, [=](uint32_t profile) {
                    auto d = std::make_unique<CDCIPictureDescriptor>(Key::kCDCIPicture, nullptr);
                    d->GetSettings()->profile_index = profile;
                    FillPicture(*d, label, layout);
                    AddSub(*d, d->subDescriptors, sub, profile);
                    return d;
                });
                out.emplace_back("RGBA " + suffix, [=](uint32_t profile) {
                    auto d = std::make_unique<CRGBAEssenceDescriptor>(Key::kRGBAEssence, nullptr);
                    d->GetSettings()->profile_index = profile;
                    FillPicture(*d, label, layout);
                    AddSub(*d, d->subDescriptors, sub, profile);
                    return d;
                });
            }
            out.emplace_back(std::string("MPEG ") + labelName + " layout " + std::to_string(layout),
                             [=](uint32_t profile) {
                                 auto d = std::make_unique<CMPEGVideoDescriptor>(Key::kMPEGVideo, nullptr);
                                 d->GetSettings()->profile_index = profile;
                                 FillPicture(*d, label, layout);
                                 return d;
                             });
        }
    }
    // Accepts a raw pointer of any descriptor class and takes ownership through the base type, so
    // the five sound and data factories share one setup.
    auto leaf = [](auto* d, uint32_t profile) {
        d->GetSettings()->profile_index = profile;
        d->SetEssenceContainer(EC::kANCData);
        return std::unique_ptr<CKLVObject>(d);
    };
    out.emplace_back("generic sound",
                     [=](uint32_t p) { return leaf(new CGenericSoundDescriptor(Key::kGenericSound, nullptr), p); });
    out.emplace_back("wave", [=](uint32_t p) { return leaf(new CWaveAudioDescriptor(Key::kWaveAudio, nullptr), p); });
    out.emplace_back("AES3", [=](uint32_t p) { return leaf(new CAES3AudioDescriptor(Key::kAES3Audio, nullptr), p); });
    out.emplace_back("ANC", [=](uint32_t p) { return leaf(new CANCDataDescriptor(Key::kANCData, nullptr), p); });
    out.emplace_back("VBI", [=](uint32_t p) { return leaf(new CVBIDataDescriptor(Key::kVBIData, nullptr), p); });
    for (uint32_t type : {13u, 14u, 15u}) {
        for (bool rates : {false, true}) {
            out.emplace_back("AVC sub type " + std::to_string(type) + (rates ? " with rates" : ""),
                             [=](uint32_t p) {
                                 auto d = std::make_unique<CAVCSubDescriptor>(Key::kAVCSub, nullptr);
                                 d->GetSettings()->profile_index = p;
                                 d->profileIndex = p;
                                 d->essenceType = type;
                                 // Without rates both bit rates are 0, so each type is measured
                                 // with and without them.
                                 d->maximumBitrate = d->averageBitrate = rates ? 1000 : 0;
                                 return d;
                             });
        }
    }
    out.emplace_back("JPEG 2000 sub", [](uint32_t p) {
        auto d = std::make_unique<JPEG2000SubDescriptor>(Key::kJPEG2000Sub, nullptr);
        d->GetSettings()->profile_index = p;
        const uint8_t siz[12] = {};
        // Four components at three bytes each need the 12 bytes of siz.
        d->SetComponentSizing(4, siz);
        return d;
    });
    for (bool table : {false, true}) {
        out.emplace_back(std::string("JPEG XS sub") + (table ? " with table" : ""), [=](uint32_t p) {
            auto d = std::make_unique<CJPEGXSSubDescriptor>(Key::kJPEGXSSub, nullptr);
            d->GetSettings()->profile_index = p;
            if (table)
                d->componentTable = {8, 0x11, 8, 0x21, 8, 0x21};
            return d;
        });
    }
    out.emplace_back("container constraint", [](uint32_t p) {
        auto d = std::make_unique<ContainerConstraintSubDescriptor>(Key::kContainerConstraintSub, nullptr);
        d->GetSettings()->profile_index = p;
        return d;
    });
    out.emplace_back("multiple", [](uint32_t p) {
        auto m = std::make_unique<CMultipleDescriptor>(Key::kMultiple, nullptr);
        m->GetSettings()->profile_index = p;
        mux_stream_info stream{};
        stream.sample_rate = 48000;
        const uint32_t types[] = {13, 21, 22, 23, 10, 17, 40, 50};
        uint32_t id = 1;
        for (uint32_t type : types) {
            mux_track_info t;
            t.track_id = id++;
            t.profile = p;
            t.essence_type = type;
            // Types 13, 10 and 17 become kind 1, types 21 to 23 kind 2, and 40 and 50 kind 4.
            t.kind = type < 20 ? 1 : type < 40 ? 2 : 4;
            t.edit_rate_num = 25;
            t.edit_rate_den = 1;
            // The track info and the stream are locals: both are gone by the time the test
            // measures and writes the returned object.
            t.stream = &stream;
            t.essence_container_label = std::make_unique<UL>(EC::kANCData);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(m->AddFileDescriptor(&t), 0);
        }
        return m;
    });
    return out;
}

TEST(DescriptorLength, MeasuredEqualsWrittenOnEveryProfile)
{
    const auto factories = Factories();
    for (uint32_t profile = 1; profile <= 22; ++profile) {
        for (const auto& [name, make] : factories) {
            SCOPED_TRACE(testing::Message() << name << " on profile " << profile);
            std::unique_ptr<CKLVObject> d = make(profile);
            const uint64_t measured = d->CalcTotalLength(true);
            Bytes bytes;
            // The 64 spare bytes let a set that writes more than it measured show up as a size
            // mismatch instead of running out of buffer.
            ASSERT_EQ(WriteObject(*d, &bytes, measured + 64), 0);
            EXPECT_EQ(bytes.size(), measured);
            const int sets = CheckSets(bytes);
            const auto* container = dynamic_cast<const CKLVObjectsContainer*>(d.get());
            // An object that is not a container must produce exactly one set; one with a single
            // child must produce two.
            EXPECT_EQ(sets, 1 + (container ? static_cast<int>(container->GetChildCount()) : 0));
        }
    }
}

}  // namespace
