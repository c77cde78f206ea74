// The descriptor builder over detectors that ran on the committed encoder
// fixtures (tests/data/*/README.md give the commands and what ffprobe reports
// for each file; the values expected below are those, or worked out by hand
// from the label layouts and the stream headers listed there). Each
// descriptor is written and read back, so the checks see the items a file
// would carry.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "descriptor_test_util.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/klv_container.h"
#include "mxf/metadata/descriptor_builder.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/package_labels.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/j2k/jp2_stream_descriptor.h"
#include "spl/jpegxs/jpegxs_frame_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"
#include "spl/vc3/vc3_stream_descriptor.h"
#include "spl/ves/ves_stream_detector.h"

using namespace desc_test;

namespace {

using Items = std::map<uint16_t, Bytes>;

Bytes ReadFixture(const std::string& name)
{
    // A missing file gives an empty byte vector, not an error here; Detect then reports the
    // failure with the file name.
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const Bytes& b)
{
    // The dotted lower-case form lets labels be compared as strings, so a mismatch prints as a
    // readable label.
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i)
            s += '.';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// Reads an item as a big-endian number of whatever width it has, so 1, 2, 4 and 8 byte items
// compare alike. A missing item records a failure and returns all ones, a value that none of the
// expectations uses.
uint64_t Num(const Items& items, uint16_t tag)
{
    auto it = items.find(tag);
    if (it == items.end()) {
        ADD_FAILURE() << "no item " << std::hex << tag;
        return ~uint64_t{0};
    }
    uint64_t v = 0;
    for (uint8_t b : it->second)
        v = (v << 8) | b;
    return v;
}

// A missing label comes back as a word that cannot equal a hex string, so the comparison fails
// with a clear message and does not throw.
std::string Label(const Items& items, uint16_t tag)
{
    auto it = items.find(tag);
    return it == items.end() ? "absent" : Hex(it->second);
}

// Serialises the object and parses the result into a map by tag. A null object records a failure
// and gives an empty map. If a tag occurred twice, the last value would win. Tests that use
// items.at on a missing tag get an exception, which ends that test as failed.
Items ItemsOf(CKLVObject* object)
{
    Items items;
    if (!object) {
        ADD_FAILURE() << "no object";
        return items;
    }
    Bytes bytes;
    EXPECT_GE(WriteObject(*object, &bytes), 0);
    for (const ParsedItem& item : ParseItems(bytes))
        items[item.tag] = item.value;
    return items;
}

// A file package: the container the builder links descriptors into.
struct Package {
    CKLVObjectsContainer owner{nullptr};
    CMultipleDescriptor* multiple = nullptr;
    std::optional<MXF_UUID> ref;
    // Holds pointers to the three members above, so a Package has to stay where it was built; a
    // copy would still point into the first one.
    DescriptorPackage view;

    explicit Package(uint32_t profile)
    {
        // The profile index must be in the owner's settings before the first descriptor is made,
        // because the builder's choices depend on it.
        mxf_layout_settings s;
        s.profile_index = profile;
        owner.SetSettings(&s);
        view = {&owner, &multiple, &ref};
    }
    // The newest descriptor of a package without a multiple descriptor. It needs at least one
    // child, so the tests assert that creation succeeded before they call it.
    CKLVObject* Last() { return owner.GetChild(owner.GetChildCount() - 1); }
};

// A track of the engine with its stream record, the detector that ran over
// a fixture and the essence detail read from it.
struct Track {
    // info points to the stream and detail members below, so a Track must not be copied or moved
    // once it is set up.
    mux_track_info info;
    mux_stream_info stream{};
    // Kept with the track and declared before the detector, so the data is still there while the
    // detector exists.
    Bytes bytes;
    std::unique_ptr<SPL::BaseStreamDetector> detector;
    EssenceDetail detail;

    Track(uint32_t essenceType, uint32_t profile, uint32_t rateNum = 25, uint32_t rateDen = 1)
    {
        // Every track starts with number 2, which is also the number the lookups by track use. A
        // test with several tracks in a multiple descriptor gives each its own.
        info.track_id = 2;
        // Types 21 to 23 are sound and everything else counts as picture, so the ANC and VBI tests
        // set the kind themselves afterwards.
        info.kind = essenceType >= 21 && essenceType <= 23 ? MUX_TRACK_SOUND : MUX_TRACK_PICTURE;
        info.essence_type = essenceType;
        info.profile = profile;
        info.edit_rate_num = rateNum;
        info.edit_rate_den = rateDen;
        info.stream = &stream;
    }
    void SetLabel(const Bytes& label) { info.essence_container_label = std::make_unique<UL>(label.data()); }
    // The detail is read from the detector once, here. A detector has to run before it is handed
    // over, and a test that wants to alter the detail has to do so after this call.
    void Use(std::unique_ptr<SPL::BaseStreamDetector> d)
    {
        detector = std::move(d);
        detail = ReadEssenceDetail(detector.get());
        info.essence_detail = &detail;
    }
    // Runs a detector of type D over the fixture.
    template <typename D>
    D* Detect(const std::string& file)
    {
        bytes = ReadFixture(file);
        auto d = std::make_unique<D>();
        bool ok = false;
        // This detector's Detect takes no third argument. The choice is made at compile time,
        // because the call in the other branch would not compile for it.
        if constexpr (std::is_same_v<D, SPL_JPEGXS::JPEGXSEFrameDescriptor>)
            ok = d->Detect(bytes.data(), bytes.size());
        else
            ok = d->Detect(bytes.data(), bytes.size(), false);
        EXPECT_TRUE(ok) << file;
        // Moving the unique_ptr hands over ownership but leaves the object in place, so the raw
        // pointer stays valid for the life of the track.
        D* raw = d.get();
        Use(std::move(d));
        return raw;
    }
};

// Builds an essence container label from the bytes that vary: vv is byte 7, the version, and the
// other three are bytes 13 to 15, which name the mapping and its wrapping.
Bytes EC(uint8_t vv, uint8_t b13, uint8_t b14, uint8_t b15)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, vv, 0x0D, 0x01, 0x03, 0x01, 0x02, b13, b14, b15};
}

// Key byte 14 of the descriptor classes.
constexpr uint8_t kCDCI = 0x28, kRGBA = 0x29, kMPEG = 0x51, kAES3 = 0x47, kWave = 0x48, kGeneric = 0x42;

uint8_t ClassOf(CKLVObject* o)
{
    // Returns 0 for a missing object or key, which matches none of the class constants, so the
    // class check fails without a crash.
    return o && o->GetKey() ? o->GetKey()->GetByte(14) : 0;
}

// --- sound ---

TEST(DescriptorBuilderSound, ChannelsBlockAlignAndRatesPerClass)
{
    const Bytes aes3Label = EC(0x01, 0x06, 0x03, 0x00);
    // The block align is channels times bytes per sample, so two channels of 24 bits give 2 x 3 =
    // 6. Split audio describes one channel, which makes it 3. Essence type 21 becomes a wave
    // descriptor on profile index 22. On profile index 7 a 44,100 Hz stream gets 48,000 as its
    // sample rate item, while its audio sampling rate stays 44,100.
    struct Case {
        uint32_t essence, profile, bits, channels, rate, split;
        uint8_t cls;
        uint32_t wantChannels, wantAlign, wantRate;
    } cases[] = {
        {21, 1, 24, 2, 48000, 0, kAES3, 2, 6, 48000},   {21, 1, 16, 2, 48000, 0, kAES3, 2, 4, 48000},
        {21, 1, 24, 8, 48000, 0, kAES3, 8, 24, 48000},  {21, 1, 16, 8, 48000, 0, kAES3, 8, 16, 48000},
        {21, 1, 24, 2, 48000, 1, kAES3, 1, 3, 48000},   {23, 1, 24, 2, 48000, 0, kWave, 2, 6, 48000},
        {23, 1, 16, 8, 48000, 0, kWave, 8, 16, 48000},  {23, 1, 16, 2, 48000, 0, kWave, 2, 4, 48000},
        {23, 1, 24, 8, 48000, 0, kWave, 8, 24, 48000},  {21, 22, 24, 2, 48000, 0, kWave, 2, 6, 48000},
        {21, 7, 24, 2, 44100, 0, kAES3, 2, 6, 48000},   {21, 1, 16, 2, 44100, 0, kAES3, 2, 4, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.essence << " p" << c.profile << " " << c.bits << "b x" << c.channels);
        Package pkg(c.profile);
        Track t(c.essence, c.profile);
        t.stream.sample_rate = c.rate;
        t.info.split_audio = c.split;
        t.SetLabel(aes3Label);
        t.Use(std::make_unique<SPL_QD_AES3::QD_AES3StreamDetector>(11, c.rate, c.bits, c.channels));
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        CKLVObject* d = pkg.Last();
        ASSERT_EQ(ClassOf(d), c.cls);
        // The reference the package will carry must name this very descriptor.
        EXPECT_TRUE(pkg.ref && *pkg.ref == *d->GetInstanceUID());
        const Items items = ItemsOf(d);
        EXPECT_EQ(Num(items, 0x3D07), c.wantChannels);
        EXPECT_EQ(Num(items, 0x3D0A), c.wantAlign);
        // Bytes per second use the real audio rate, also where the sample rate item differs: 6 x
        // 44,100 = 264,600 in the profile index 7 case.
        EXPECT_EQ(Num(items, 0x3D09), uint64_t{c.wantAlign} * c.rate);
        EXPECT_EQ(Num(items, 0x3D01), c.bits);
        EXPECT_EQ(Hex(items.at(0x3001)), Hex(Ratio(c.wantRate, 1)));
        EXPECT_EQ(Hex(items.at(0x3D03)), Hex(Ratio(c.rate, 1)));
        // The track's label is passed through unchanged, even when the descriptor is of the wave
        // class.
        EXPECT_EQ(Hex(items.at(0x3004)), Hex(aes3Label));
    }
}

TEST(DescriptorBuilderSound, D10SoundTakesThePictureContainer)
{
    // Two situations: without a picture descriptor in the package the sound keeps its own label
    // with the last two bytes cleared; with one, it repeats the picture's full label.
    const Bytes d10 = EC(0x01, 0x01, 0x01, 0x01);  // D-10 625/50 at 50 Mb/s
    {
        Package pkg(4);
        Track sound(22, 4);
        sound.stream.sample_rate = 48000;
        sound.SetLabel(d10);
        sound.Use(std::make_unique<SPL_QD_AES3::QD_AES3StreamDetector>(12, 48000, 24, 4));
        sound.info.split_audio = 1;  // D-10 sound keeps every channel
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &sound.info, false, false, 0), 0);
        const Items items = ItemsOf(pkg.Last());
        EXPECT_EQ(ClassOf(pkg.Last()), kGeneric);
        EXPECT_EQ(Label(items, 0x3004), Hex(EC(0x01, 0x01, 0x00, 0x00)));
        EXPECT_EQ(Num(items, 0x3D07), 4u);
        EXPECT_EQ(Num(items, 0x3D01), 24u);
    }
    {
        Package pkg(4);
        Track picture(11, 4);
        picture.SetLabel(d10);
        picture.Detect<SPL_VES::VESStreamDetector>("mpeg2/m2v_576i25_422_intra.m2v");
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &picture.info, false, false, 0), 0);
        // This sound track has no label at all, so the one found below must come from the picture.
        // The picture's descriptor therefore has to be made first.
        Track sound(22, 4);
        sound.stream.sample_rate = 48000;
        sound.Use(std::make_unique<SPL_QD_AES3::QD_AES3StreamDetector>(12, 48000, 24, 4));
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &sound.info, false, false, 0), 0);
        EXPECT_EQ(Label(ItemsOf(pkg.Last()), 0x3004), Hex(d10));
    }
}

// --- picture descriptors from the fixtures ---

struct Want {
    uint8_t cls;
    // For interlaced pictures with separate fields these are the lines of one field, for example
    // 1,088 / 2 = 544 stored and 540 shown. JPEG XS is different and gives the full 1,080.
    uint32_t width, storedHeight, displayHeight;
    uint32_t aspectNum, aspectDen;
    uint32_t frameLayout;
    uint32_t depth, hsub, vsub;  // depth 0: an RGBA descriptor
    // First lines of the two fields in the video line map; the second is 0 for progressive
    // pictures.
    uint32_t line1, line2;
    const char* coding;
};

void CheckPicture(const Items& items, const Want& w)
{
    EXPECT_EQ(Num(items, 0x3203), w.width);
    EXPECT_EQ(Num(items, 0x3202), w.storedHeight);
    // The display height is an optional item, so it is compared where it is written and passed
    // over where it is not.
    if (items.count(0x3208)) {
        EXPECT_EQ(Num(items, 0x3208), w.displayHeight);
    }
    EXPECT_EQ(Hex(items.at(0x320E)), Hex(Ratio(w.aspectNum, w.aspectDen)));
    EXPECT_EQ(Num(items, 0x320C), w.frameLayout);
    // Field dominance has to be present exactly when the layout is 1, and absent otherwise.
    EXPECT_EQ(items.count(0x3212), w.frameLayout == 1 ? 1u : 0u);
    if (w.depth) {
        EXPECT_EQ(Num(items, 0x3301), w.depth);
        EXPECT_EQ(Num(items, 0x3302), w.hsub);
        EXPECT_EQ(Num(items, 0x3308), w.vsub);
    }
    // The line map is written as an array: the element count 2, the element size 4, then the two
    // line numbers.
    EXPECT_EQ(Hex(items.at(0x320D)), Hex(Concat({B4(2), B4(4), B4(w.line1), B4(w.line2)})));
    EXPECT_EQ(Label(items, 0x3201), w.coding);
}

TEST(DescriptorBuilderPicture, Mpeg2FromFfmpegStreams)
{
    // ffprobe: 1920x1080 interlaced (tt), DAR 16:9, Main@High 4:2:0 or
    // 4:2:2@High; 720x576 4:2:2@Main intra, DAR 4:3. bit_rate_value 0x3FFFF
    // in every sequence header: 104,857,200 bit/s.
    struct Case {
        const char* file;
        uint32_t profile, gop;
        Want want;
        uint32_t profileAndLevel, colorSiting, signalStandard, maxGop;
    } cases[] = {
        {"mpeg2/m2v_1080i25_420_closed.m2v", 1, 4,
         {kMPEG, 1920, 544, 540, 16, 9, 1, 8, 2, 2, 21, 584, "06.0e.2b.34.04.01.01.03.04.01.02.02.01.03.03.00"},
         0x44, 0xFF, 1, 4},
        {"mpeg2/m2v_1080i2997_422_open.m2v", 1, 4,
         {kMPEG, 1920, 544, 540, 16, 9, 1, 8, 2, 1, 21, 584, "06.0e.2b.34.04.01.01.03.04.01.02.02.01.04.03.00"},
         0x82, 0x00, 1, 4},
        {"mpeg2/m2v_576i25_422_intra.m2v", 1, 1,
         {kMPEG, 720, 288, 288, 4, 3, 1, 8, 2, 1, 21, 584, "06.0e.2b.34.04.01.01.03.04.01.02.02.01.02.02.00"},
         0x85, 0x00, 1, 1},
        // XDCAM: no coding for this rate; 4:2:0 sited 6 on profile index 5;
        // default GOP 12 at 25 frames.
        {"mpeg2/m2v_1080i25_420_open.m2v", 5, 0,
         {kMPEG, 1920, 544, 540, 16, 9, 1, 8, 2, 2, 21, 584, "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00"},
         0x44, 0x06, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Package pkg(c.profile);
        Track t(10, c.profile);
        t.Detect<SPL_VES::VESStreamDetector>(c.file);
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, c.gop), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), c.want.cls);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, c.want);
        EXPECT_EQ(Num(items, 0x3212), 1u);  // top field first
        EXPECT_EQ(Num(items, 0x8009), c.profileAndLevel);
        // The sequence header counts the bit rate in units of 400 bit/s: 0x3FFFF is 262,143, and
        // 262,143 x 400 = 104,857,200.
        EXPECT_EQ(Num(items, 0x8008), 104857200u);
        EXPECT_EQ(Num(items, 0x8002), 2u);  // interlaced content
        EXPECT_EQ(Num(items, 0x8006), c.maxGop);
        EXPECT_EQ(Num(items, 0x3303), c.colorSiting);
        EXPECT_EQ(Num(items, 0x3215), c.signalStandard);
        EXPECT_EQ(Num(items, 0x3304), 16u);
        EXPECT_EQ(Num(items, 0x3305), 235u);
        EXPECT_EQ(Num(items, 0x3306), 225u);
        // No label was set on these tracks, so the builder supplies this one itself, the same for
        // each fixture.
        EXPECT_EQ(Label(items, 0x3004), "06.0e.2b.34.04.01.01.02.0d.01.03.01.02.04.60.01");
        EXPECT_EQ(Label(items, 0x3210), "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00");
    }
}

TEST(DescriptorBuilderPicture, AvcFromX264Streams)
{
    const Bytes avcLabel = EC(0x0A, 0x10, 0x60, 0x01);
    // On profile index 1 the progressive stream without the container constraint gets the MPEG
    // class, while the constrained ones get the CDCI class. Profile index 12 leads to CDCI without
    // the constraint too. The siting changes with the class: 6 for 4:2:0 under CDCI, 0 under MPEG.
    struct Case {
        const char* file;
        uint32_t essence, profile, constraint;
        int32_t avcClass;
        Want want;
        // The levels follow the bit depth. For 8 bits they are 16, 235 and 225, the number of
        // chroma codes from 16 to 240; for 10 bits the levels become 64 and 940, and 64 to 960
        // makes 897 codes.
        uint32_t black, white, range;  // 0: the items are not written
        uint32_t colorSiting;
    } cases[] = {
        // ffprobe: High, 1920x1080 progressive, coded 1088, DAR 16:9.
        {"h264/high_1080p25_bframes.h264", 13, 1, 0, 0,
         {kMPEG, 1920, 1088, 1080, 16, 9, 0, 8, 2, 2, 42, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.40.01"},
         16, 235, 225, 0},
        // ffprobe: High, 1920x1080 MBAFF (tt), SAR 1:1, DAR 16:9.
        {"h264/high_1080i25_mbaff_bframes.h264", 13, 1, 1, 0,
         {kCDCI, 1920, 544, 540, 16, 9, 1, 8, 2, 2, 21, 584, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.40.01"},
         16, 235, 225, 6},
        // ffprobe: 720x576, SAR 64:45, DAR 16:9, intra only.
        {"h264/high_576p25_intra_sar64x45.h264", 13, 12, 0, 0,
         {kCDCI, 720, 576, 576, 16, 9, 0, 8, 2, 2, 26, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.01.31.40.01"},
         16, 235, 225, 6},
        // ffprobe: High 4:2:2 Intra, yuv422p10, 1920x1080 interlaced, class 100.
        {"h264/avci100_1080i_head.h264", 14, 1, 1, 100,
         {kCDCI, 1920, 544, 540, 16, 9, 1, 10, 2, 1, 21, 584, "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02"},
         64, 940, 897, 0},
        // P2 AVC Ultra stores the visible 540 lines and writes no levels.
        {"h264/avci100_1080i_head.h264", 14, 18, 0, 100,
         {kCDCI, 1920, 540, 540, 16, 9, 1, 10, 2, 1, 21, 584, "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02"},
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " p" << c.profile);
        Package pkg(c.profile);
        Track t(c.essence, c.profile);
        t.info.avc_container_constraint = c.constraint;
        // The AVC-Intra class comes from the stream record, not from the detector, so it has to be
        // set before the descriptor is made.
        t.stream.avc_intra_class = c.avcClass;
        t.SetLabel(avcLabel);
        t.Detect<SPL_H264::H264StreamDescriptor>(c.file);
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), c.want.cls);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, c.want);
        if (c.black) {
            EXPECT_EQ(Num(items, 0x3304), c.black);
            EXPECT_EQ(Num(items, 0x3305), c.white);
            EXPECT_EQ(Num(items, 0x3306), c.range);
            EXPECT_EQ(Num(items, 0x3303), c.colorSiting);
        } else {
            // Adding the counts checks in one go that none of the four items was written.
            EXPECT_EQ(items.count(0x3304) + items.count(0x3305) + items.count(0x3306) + items.count(0x3303), 0u);
        }
        EXPECT_EQ(Label(items, 0x3004), Hex(avcLabel));
    }
}

TEST(DescriptorBuilderPicture, AvcSubDescriptorFromSpsAndHrd)
{
    // Zero already means that the item must be absent, so leaving a value unchecked needs a marker
    // of its own.
    constexpr uint32_t kSkip = 0xFFFFFFFF;
    // trace_headers of the fixtures: constraint flags, level_idc,
    // max_num_ref_frames and the HRD parameters.
    struct Case {
        const char* file;
        uint32_t essence, profile;
        // The constraint byte has constraint_set0_flag in its highest bit, so set1 reads 0x40 and
        // set3 reads 0x10. The content kind is 1 for the progressive streams and 3 for the MBAFF
        // one.
        uint32_t avcProfile, level, constraint, contentKind, refFrames;
        uint32_t maxRate, avgRate;  // 0: not written; kSkip: not checked
        bool ultra;                 // the GOP items are left out
    } cases[] = {
        // High 4:2:2 Intra, constraint_set3_flag, level 4.1, MBAFF.
        {"h264/avci100_1080i_head.h264", 14, 12, 122, 41, 0x10, 3, 0, 0, 0, false},
        // High@3.0 intra, constraint_set3_flag, progressive, no reference frames.
        {"h264/high_576p25_intra_sar64x45.h264", 13, 12, 100, 30, 0x10, 1, 0, 0, 0, false},
        // Main@3.0, constraint_set1_flag, 3 reference frames, NAL HRD
        // (4686 + 1) x 64 = 299,968 bit/s; profile index 18 rounds it to
        // 300,000 and takes two thirds as the average.
        {"h264/main_360p2997_hrd_sei.h264", 13, 12, 77, 30, 0x40, 1, 3, 299968, 0, false},
        {"h264/main_360p2997_hrd_sei.h264", 13, 18, 77, 30, 0x40, 1, 3, 300000, 200000, false},
        {"h264/avci100_1080i_head.h264", 14, 18, 122, 41, 0x10, 3, 0, kSkip, kSkip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " p" << c.profile);
        Package pkg(c.profile);
        Track t(c.essence, c.profile, 25, 1);
        t.Detect<SPL_H264::H264StreamDescriptor>(c.file);
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        // The AVC details hang below the picture descriptor as its first sub-descriptor. The cast
        // gives null if there is none or if it is of another class, and the assert stops before it
        // is used.
        auto* sub = dynamic_cast<CAVCSubDescriptor*>(GetSubDescriptorAt(pkg.Last(), 0));
        ASSERT_NE(sub, nullptr);
        const Items items = ItemsOf(sub);
        EXPECT_EQ(Num(items, 0x8108), c.avcProfile);
        EXPECT_EQ(Num(items, 0x810A), c.level);
        EXPECT_EQ(Num(items, 0x8109), c.constraint);
        EXPECT_EQ(Num(items, 0x8102), c.contentKind);
        // 0x8107 is the maximum and 0x8114 the average bit rate; both follow the same three-way
        // rule of absent, skipped or equal.
        for (auto [tag, want] : {std::pair{uint16_t{0x8107}, c.maxRate}, std::pair{uint16_t{0x8114}, c.avgRate}}) {
            if (want == 0) {
                EXPECT_EQ(items.count(tag), 0u) << std::hex << tag;
            } else if (want != kSkip) {
                EXPECT_EQ(Num(items, tag), want) << std::hex << tag;
            }
        }
        // Intra means essence type 14 here, not a stream that happens to be all intra. The 576p
        // fixture has nothing but intra pictures, yet as type 13 it gets 0xFF and zeros like any
        // long-GOP stream.
        const bool intra = c.essence == 14;
        EXPECT_EQ(Num(items, 0x810B), intra ? 0u : 0xFFu);
        if (c.ultra) {
            EXPECT_EQ(items.count(0x8101) + items.count(0x8105) + items.count(0x810C), 0u);
        } else {
            EXPECT_EQ(Num(items, 0x8101), intra ? 1u : 0u);
            EXPECT_EQ(Num(items, 0x8105), intra ? 1u : 0u);
            EXPECT_EQ(Num(items, 0x810C), c.refFrames);
        }
    }
}

TEST(DescriptorBuilderPicture, DvFromFfmpegFrames)
{
    // ffprobe: 720x576 4:2:0 DAR 4:3; 720x480 4:1:1 16:9; DVCPRO 50 720x576
    // 4:2:2 16:9; DVCPRO HD 1080i (raster 1920x1080) and 720p (1280x720).
    struct Case {
        const char* file;
        uint8_t mapping;
        Want want;
        uint32_t fieldDominance;  // 0: not written
        const char* primaries;
    } cases[] = {
        {"dv/dv25_576i25.dv", 0x02,
         {kCDCI, 720, 288, 288, 4, 3, 1, 8, 2, 2, 23, 335, "06.0e.2b.34.04.01.01.01.04.01.02.02.02.01.02.00"}, 2,
         "06.0e.2b.34.04.01.01.06.04.01.01.01.03.02.00.00"},
        {"dv/dv25_480i2997_169.dv", 0x40,
         {kCDCI, 720, 240, 240, 16, 9, 1, 8, 4, 1, 23, 285, "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.01.00"}, 2,
         "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"},
        {"dv/dv50_576i25.dv", 0x51,
         {kCDCI, 720, 288, 288, 16, 9, 1, 8, 2, 1, 23, 335, "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.04.00"}, 2,
         "06.0e.2b.34.04.01.01.06.04.01.01.01.03.02.00.00"},
        {"dv/dvhd_1080i25.dv", 0x61,
         {kCDCI, 1920, 540, 540, 16, 9, 1, 10, 2, 1, 21, 584, "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.06.00"}, 1,
         "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"},
        {"dv/dvhd_720p5994.dv", 0x62,
         {kCDCI, 1280, 720, 720, 16, 9, 0, 10, 2, 1, 26, 0, "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.07.00"}, 0,
         "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Package pkg(1);
        Track t(17, 1);
        t.SetLabel(EC(0x01, 0x02, c.mapping, 0x01));
        t.Detect<SPL_DV::DVStreamDescriptor>(c.file);
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, c.want);
        if (c.fieldDominance) {
            EXPECT_EQ(Num(items, 0x3212), c.fieldDominance);
        }
        EXPECT_EQ(Label(items, 0x3219), c.primaries);
        // The DVCPRO HD cases are described with 10 bits, so their black level is 16 x 4 = 64.
        EXPECT_EQ(Num(items, 0x3304), c.want.depth == 8 ? 16u : 64u);
        EXPECT_EQ(Label(items, 0x3004), Hex(EC(0x01, 0x02, c.mapping, 0x01)));
    }

    // P2: the stream decides the coding and the clip-wrapped container, which
    // replaces the track's label.
    Package pkg(16);
    Track t(17, 16);
    // The label set here names mapping 0x02, but the stream is DVCPRO 50, which is 0x51. The
    // result below can therefore only come from looking at the stream.
    t.SetLabel(EC(0x01, 0x02, 0x02, 0x01));
    t.Detect<SPL_DV::DVStreamDescriptor>("dv/dv50_576i25.dv");
    ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
    const Items items = ItemsOf(pkg.Last());
    EXPECT_EQ(Label(items, 0x3201), "06.0e.2b.34.04.01.01.01.04.01.02.02.02.02.04.00");
    EXPECT_EQ(Label(items, 0x3004), Hex(EC(0x01, 0x02, 0x51, 0x02)));
    // The builder writes to the track as well: the label object in the track info is changed, so
    // code that reads it after this call sees the clip-wrapped one.
    EXPECT_EQ(Hex(Of(t.info.essence_container_label->Data(), 16)), Hex(EC(0x01, 0x02, 0x51, 0x02)));
    EXPECT_EQ(Num(items, 0x3202), 288u);
    EXPECT_EQ(Hex(items.at(0x320E)), Hex(Ratio(16, 9)));
    EXPECT_EQ(items.count(0x3208), 0u);  // no display geometry on P2
}

TEST(DescriptorBuilderPicture, Vc3FromDnxhdFrames)
{
    // One label serves all four streams, although their coding labels differ with the compression
    // ID.
    const Bytes vc3Label = EC(0x0A, 0x11, 0x01, 0x00);
    // ffprobe: DNXHD 1920x1080 8 bits (ID 1253); DNXHR LB 1920x1080 and
    // 1280x720 8 bits (ID 1274); all progressive.
    struct Case {
        const char* file;
        Want want;
    } cases[] = {
        {"vc3/vc3_1920x1080_cid1253.dnxhd",
         {kCDCI, 1920, 1080, 1080, 16, 9, 0, 8, 2, 1, 42, 0, "06.0e.2b.34.04.01.01.0a.04.01.02.02.71.13.00.00"}},
        {"vc3/vc3_1920x1080_cid1274.dnxhd",
         {kCDCI, 1920, 1080, 1080, 16, 9, 0, 8, 2, 1, 0, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.28.00.00"}},
        {"vc3/vc3_1280x720_cid1274.dnxhd",
         {kCDCI, 1280, 720, 720, 16, 9, 0, 8, 2, 1, 0, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.28.00.00"}},
        // ffprobe: DNXHR 444, 256x144, 10 bits: described as RGB.
        {"vc3/vc3_256x144_cid1270.dnxhd",
         {kRGBA, 256, 144, 144, 16, 9, 0, 0, 0, 0, 0, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.71.24.00.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Package pkg(1);
        Track t(18, 1);
        t.SetLabel(vc3Label);
        t.Detect<SPL_VC3::VC3StreamDescriptor>(c.file);
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), c.want.cls);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, c.want);
        EXPECT_EQ(Num(items, 0x3211), 8192u);
        EXPECT_EQ(items.count(0x3303), 0u);  // no colour-siting group with VC-3
        if (c.want.cls == kRGBA) {
            // The pixel layout is a list of pairs, a component letter and its bit depth: 0x52 is
            // R, 0x47 is G, 0x42 is B, with 0x0A for 10 bits. Zeros fill the rest of the 16 bytes.
            EXPECT_EQ(Label(items, 0x3401), "52.0a.47.0a.42.0a.00.00.00.00.00.00.00.00.00.00");
            // The 10-bit range leaves out the four codes at either end: 4 at the bottom and 1,023
            // - 4 = 1,019 at the top.
            EXPECT_EQ(Num(items, 0x3406), 1019u);
            EXPECT_EQ(Num(items, 0x3407), 4u);
        }
        EXPECT_EQ(Label(items, 0x3004), Hex(vc3Label));
    }
}

TEST(DescriptorBuilderPicture, Jpeg2000FromOpenjpegCodestreams)
{
    const Bytes j2kLabel = EC(0x07, 0x0C, 0x01, 0x00);
    // ffprobe/opj_dump: 2048x1080 4:2:2 10 bits; 4096x2160 RGB 8 bits;
    // 1920x1080 4:2:0 8 bits (JP2, precision 8: Ssiz 7).
    {
        Package pkg(1);
        Track t(16, 1);
        t.Detect<SPL_J2K::J2kStreamDescriptor>("j2k/j2k_2048x1080_yuv422p10.j2c");
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), kCDCI);
        const Items items = ItemsOf(pkg.Last());
        // The aspect ratio is the picture size reduced by 8, since 2,048 / 8 = 256 and 1,080 / 8 =
        // 135. The label checked below comes from the builder, as the track was given none.
        CheckPicture(items, {kCDCI, 2048, 1080, 1080, 256, 135, 0, 10, 2, 1, 1, 0,
                             "06.0e.2b.34.04.01.01.07.04.01.02.02.03.01.01.00"});
        EXPECT_EQ(Label(items, 0x3004), Hex(j2kLabel));
    }
    {
        Package pkg(20);
        Track t(16, 20, 24, 1);
        t.Detect<SPL_J2K::J2kStreamDescriptor>("j2k/j2k_4096x2160_rgb24.j2c");
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), kRGBA);
        const Items items = ItemsOf(pkg.Last());
        // On profile index 20 the aspect ratio is the plain size, not reduced. The display height
        // is left out of the descriptor, so the 0 given for it is not compared.
        CheckPicture(items, {kRGBA, 4096, 2160, 0, 4096, 2160, 0, 0, 0, 0, 0, 0,
                             "06.0e.2b.34.04.01.01.09.04.01.02.02.03.01.01.04"});
        // The source has 8-bit RGB samples, but this profile index describes 12-bit components
        // with the codes 0xD8, 0xD9 and 0xDA. The maximum is accordingly 2^12 - 1 = 4,095.
        EXPECT_EQ(Label(items, 0x3401), "d8.0c.d9.0c.da.0c.00.00.00.00.00.00.00.00.00.00");
        EXPECT_EQ(Num(items, 0x3406), 4095u);
        EXPECT_EQ(Label(items, 0x3210), "06.0e.2b.34.04.01.01.08.04.01.01.01.01.07.00.00");
        EXPECT_EQ(items.count(0x3006), 0u);
        const Items sub = ItemsOf(GetSubDescriptorAt(pkg.Last(), 0));
        EXPECT_EQ(Num(sub, 0xFFFE), 4u);
        EXPECT_EQ(Num(sub, 0xFFFD), 4096u);
        EXPECT_EQ(Num(sub, 0xFFFC), 2160u);
        EXPECT_EQ(Num(sub, 0xFFF5), 3u);
        // An array of three entries of three bytes: the precision minus one, then the horizontal
        // and vertical sample spacing. 0x0B therefore means 12 bits, in step with the pixel layout
        // above and not with the 8-bit source.
        EXPECT_EQ(Label(sub, 0xFFF4), "00.00.00.03.00.00.00.03.0b.01.01.0b.01.01.0b.01.01");
    }
    {
        Package pkg(1);
        Track t(16, 1);
        // The secondary code 1 goes with the JP2 file detector used here; the bare codestreams
        // above leave it at 0.
        t.stream.secondary_code = 1;
        t.Detect<SPL_J2K::JP2StreamDescriptor>("j2k/jp2_1920x1080_yuv420p_2frames.jp2");
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), kRGBA);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, {kRGBA, 1920, 1080, 0, 16, 9, 0, 0, 0, 0, 1, 0,
                             "06.0e.2b.34.04.01.01.07.04.01.02.02.03.01.01.00"});
        const Items sub = ItemsOf(GetSubDescriptorAt(pkg.Last(), 0));
        EXPECT_EQ(Num(sub, 0xFFF5), 3u);
        EXPECT_EQ(Num(sub, 0xFFFE), 0u);
        // 0x07 stands for 8 bits. The 02.02 of the second and third components is the 4:2:0
        // chroma, halved in both directions.
        EXPECT_EQ(Label(sub, 0xFFF4), "00.00.00.03.00.00.00.03.07.01.01.07.02.02.07.02.02");
    }
}

TEST(DescriptorBuilderPicture, JpegXsFromBareCodestreams)
{
    // Hand-built codestreams: profile 0x1500, three 10-bit components.
    struct Case {
        uint16_t height;
        uint8_t cpih;
        bool interlaced;
        Want want;
        const char* container;
    } cases[] = {
        {540, 0, true,
         {kCDCI, 1920, 1080, 1080, 16, 9, 1, 10, 2, 1, 1, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.05.00"},
         "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.21.02.00"},
        {1080, 1, false,
         {kRGBA, 1920, 1080, 1080, 16, 9, 0, 0, 0, 0, 1, 0, "06.0e.2b.34.04.01.01.0d.04.01.02.02.03.08.05.00"},
         "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.21.01.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Package pkg(1);
        Track t(19, 1);
        // The interlacing is stated in two places, the track info and the stream flags, and the
        // test keeps them in agreement.
        t.info.interlaced = c.interlaced;
        t.stream.flags = c.interlaced ? kMuxStreamInterlaced : 0;
        t.bytes = JPEGXSCodestream(1920, c.height, c.cpih);
        auto d = std::make_unique<SPL_JPEGXS::JPEGXSEFrameDescriptor>();
        ASSERT_TRUE(d->Detect(t.bytes.data(), t.bytes.size()));
        t.Use(std::move(d));
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        ASSERT_EQ(ClassOf(pkg.Last()), c.want.cls);
        const Items items = ItemsOf(pkg.Last());
        CheckPicture(items, c.want);
        EXPECT_EQ(Label(items, 0x3004), c.container);
        if (c.want.cls == kRGBA) {
            EXPECT_EQ(Label(items, 0x3401), "52.0a.47.0a.42.0a.00.00.00.00.00.00.00.00.00.00");
            // This is the full 10-bit maximum, unlike the 1,019 of the VC-3 RGB descriptor.
            EXPECT_EQ(Num(items, 0x3406), 1023u);
        }
        const Items sub = ItemsOf(GetSubDescriptorAt(pkg.Last(), 0));
        // The sub-descriptor also carries the frame height, 1,080 for the field codestream of 540
        // lines.
        EXPECT_EQ(Num(sub, 0xFFE3), c.want.storedHeight);
    }
}

// --- faults ---

TEST(DescriptorBuilderFaults, RefusedDetectors)
{
    // JPEG XS in jxes frames: only bare codestreams are described.
    {
        Package pkg(1);
        Track t(19, 1);
        t.Use(std::make_unique<SPL_JPEGXS::JPEGXSFrameDescriptor>());
        // A descriptor that cannot be made is reported with this code, and nothing may be left
        // behind in the package.
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), MUX_E_NO_MEMORY);
        EXPECT_EQ(pkg.owner.GetChildCount(), 0u);
    }
    // A JPEG 2000 detector without a valid SIZ (it never detected).
    {
        Package pkg(1);
        Track t(16, 1);
        t.Use(std::make_unique<SPL_J2K::J2kStreamDescriptor>());
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), MUX_E_NO_MEMORY);
        // The second call takes the JP2 route with the same detector and has to be refused as
        // well.
        t.stream.secondary_code = 1;
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), MUX_E_NO_MEMORY);
    }
    // RGB JPEG XS with a two-component table.
    {
        Package pkg(1);
        Track t(19, 1);
        t.bytes = JPEGXSCodestream(1920, 1080, 1);
        // The length counts its own two bytes, and each component takes two more: 2 + 2 x 2 = 6.
        // Detect still accepts the stream with a table of four bytes, so it is the builder that
        // has to notice that RGB needs three components.
        t.bytes[37] = 6;  // CDT length: two components
        auto d = std::make_unique<SPL_JPEGXS::JPEGXSEFrameDescriptor>();
        ASSERT_TRUE(d->Detect(t.bytes.data(), t.bytes.size()));
        ASSERT_EQ(d->GetHeader().component_table.size(), 4u);
        t.Use(std::move(d));
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), MUX_E_NO_MEMORY);
    }
    // Wrong detector kinds.
    {
        Package pkg(1);
        Track t(18, 1);
        // The essence type says VC-3 but the detector is for JPEG 2000. Below, a sound track gets
        // a VC-3 detector. A missing track is a different fault and has its own code.
        t.Use(std::make_unique<SPL_J2K::J2kStreamDescriptor>());
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), MUX_E_NO_MEMORY);
        Track s(21, 1);
        s.Use(std::make_unique<SPL_VC3::VC3StreamDescriptor>());
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, &s.info, false, false, 0), MUX_E_NO_MEMORY);
        EXPECT_EQ(CreateTrackDescriptor(pkg.view, nullptr, false, false, 0), MUX_E_BAD_PARAMETER);
    }
}

TEST(DescriptorBuilderFaults, Avc444IntraIsRgbaAloneAndInAMultipleDescriptor)
{
    // The AVC-Intra stream with its profile_idc taken as CAVLC 4:4:4 Intra.
    for (bool inMultiple : {false, true}) {
        SCOPED_TRACE(inMultiple);
        Package pkg(18);
        Track t(14, 18);
        t.stream.avc_intra_class = 100;
        t.Detect<SPL_H264::H264StreamDescriptor>("h264/avci100_1080i_head.h264");
        // This has to follow Detect, which reads the detail afresh; set earlier, the value would
        // be overwritten.
        t.detail.h264->sps.profile_idc = 44;
        ASSERT_GE(CreateTrackDescriptor(pkg.view, &t.info, inMultiple, true, 0), 0);
        // Inside a multiple descriptor the picture is not a child of the package, so it is looked
        // up by class name and track number, 2 being the one Track assigns.
        CKLVObject* picture = inMultiple ? pkg.multiple->FindDescriptor("RGBAEssenceDescriptor", 2) : pkg.Last();
        ASSERT_EQ(ClassOf(picture), kRGBA);
        const Items items = ItemsOf(picture);
        EXPECT_EQ(Label(items, 0x3401), "52.0a.47.0a.42.0a.00.00.00.00.00.00.00.00.00.00");
        EXPECT_EQ(Label(items, 0x3201), "06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02");
        // The pixel layout is written but the levels are not, which matches the AVC case of the
        // same profile index further up.
        EXPECT_EQ(items.count(0x3406), 0u);  // no reference levels on P2
        EXPECT_NE(dynamic_cast<CAVCSubDescriptor*>(GetSubDescriptorAt(picture, 0)), nullptr);
    }
}

// --- multiple descriptor and data ---

TEST(DescriptorBuilderMultiple, FirstTrackMakesItLaterTracksAddToIt)
{
    Package pkg(12);
    // The three tracks need different numbers, because FindDescriptor tells the descriptors apart
    // by name and track.
    Track video(13, 12, 30000, 1001);
    video.info.track_id = 2;
    video.Detect<SPL_H264::H264StreamDescriptor>("h264/main_360p2997_hrd_sei.h264");
    Track audio(21, 12, 30000, 1001);
    audio.info.track_id = 3;
    audio.stream.sample_rate = 48000;
    audio.SetLabel(EC(0x01, 0x06, 0x03, 0x00));
    audio.Use(std::make_unique<SPL_QD_AES3::QD_AES3StreamDetector>(11, 48000, 24, 2));
    Track anc(40, 12, 30000, 1001);
    anc.info.track_id = 4;
    anc.info.kind = MUX_TRACK_ANC;

    // Placed first so that linking at the front can be told from appending: afterwards the
    // multiple descriptor must be child 0, ahead of this one.
    CKLVObject* before = new CKLVObjectsContainer(nullptr);  // another child of the package
    pkg.owner.AddChild(before);
    ASSERT_EQ(CreateTrackDescriptor(pkg.view, &video.info, true, true, 0), 0);
    ASSERT_NE(pkg.multiple, nullptr);
    EXPECT_EQ(pkg.owner.GetChild(0), pkg.multiple);  // linked at the front
    // The package refers to the multiple descriptor, not to the first track's own descriptor.
    EXPECT_TRUE(pkg.ref && *pkg.ref == *pkg.multiple->GetInstanceUID());
    CMultipleDescriptor* first = pkg.multiple;
    ASSERT_EQ(CreateTrackDescriptor(pkg.view, &audio.info, true, true, 0), 0);
    ASSERT_EQ(CreateTrackDescriptor(pkg.view, &anc.info, true, true, 0), 0);
    EXPECT_EQ(pkg.multiple, first);
    EXPECT_EQ(pkg.owner.GetChildCount(), 2u);
    // The three track descriptors are counted here, while the package still has just two children:
    // the multiple descriptor and the one added beforehand.
    EXPECT_EQ(pkg.multiple->GetFileDescriptors().GetCount(), 3u);

    const Items sound = ItemsOf(pkg.multiple->FindDescriptor("AES3AudioDescriptor", 3));
    EXPECT_EQ(Num(sound, 0x3D0A), 6u);
    EXPECT_EQ(Hex(sound.at(0x3001)), Hex(Ratio(48000, 1)));
    const Items picture = ItemsOf(pkg.multiple->FindDescriptor("CDCIPictureDescriptor", 2));
    EXPECT_EQ(Num(picture, 0x3203), 640u);
    // The height is coded in whole macroblocks of 16 lines: 360 lines need 23 rows, and 23 x 16 =
    // 368.
    EXPECT_EQ(Num(picture, 0x3202), 368u);

    // An essence type without a descriptor makes nothing more.
    Track other(12, 12);
    other.info.track_id = 5;
    // Success without a descriptor: the result is 0 and the child count does not change, so a
    // caller cannot conclude from the result that something was made.
    EXPECT_EQ(CreateTrackDescriptor(pkg.view, &other.info, false, false, 0), 0);
    EXPECT_EQ(pkg.owner.GetChildCount(), 2u);
}

TEST(DescriptorBuilderData, AncAndVbiTakeTheirContainers)
{
    for (uint32_t essence : {40u, 51u}) {
        Package pkg(1);
        // No detector is attached. For these data types the track info alone is enough: the label
        // follows from the essence type, the linked track number is the track's 2 and the rate is
        // its edit rate.
        Track t(essence, 1);
        t.info.kind = essence == 40 ? MUX_TRACK_ANC : MUX_TRACK_VBI;
        ASSERT_EQ(CreateTrackDescriptor(pkg.view, &t.info, false, false, 0), 0);
        const Items items = ItemsOf(pkg.Last());
        EXPECT_EQ(Label(items, 0x3004), Hex(EC(0x09, essence == 40 ? 0x0E : 0x0D, 0x00, 0x00)));
        EXPECT_EQ(Num(items, 0x3006), 2u);
        EXPECT_EQ(Hex(items.at(0x3001)), Hex(Ratio(25, 1)));
    }
}

TEST(DescriptorBuilderPackage, FilePackageNamesItsDescriptor)
{
    // Goes through a real package set in place of the Package helper, so the reference is checked
    // in the bytes that are written.
    CPackageSet package(kFilePackageKey.data(), nullptr);
    mxf_layout_settings settings;
    settings.profile_index = 1;
    package.SetSettings(&settings);
    Track t(17, 1);
    t.SetLabel(EC(0x01, 0x02, 0x02, 0x01));
    t.Detect<SPL_DV::DVStreamDescriptor>("dv/dv25_576i25.dv");
    ASSERT_EQ(package.CreateDescriptor(&t.info, false, false, 0), 0);
    CKLVObject* descriptor = package.FindDescriptor("CDCIPictureDescriptor", 2);
    ASSERT_NE(descriptor, nullptr);
    const Items items = ItemsOf(&package);
    // Item 0x4701 has to hold the instance UID of the descriptor that was just made; a reader
    // follows it to find the descriptor.
    EXPECT_EQ(Label(items, 0x4701), Hex(Of(descriptor->GetInstanceUID()->Data(), 16)));
    EXPECT_EQ(package.CreateDescriptor(nullptr, false, false, 0), MUX_E_BAD_PARAMETER);
}

}  // namespace
