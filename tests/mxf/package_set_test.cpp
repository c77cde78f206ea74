// Packages, tracks, sequences, source clips, timecode components, fillers and
// the reserved position of a DM track. Expected bytes are built by hand from
// the set layouts: key, four-byte BER length, InstanceUID item, then the
// items with two-byte tags and lengths.
#include <gtest/gtest.h>

#include <cstring>

#include "common/error_codes.h"
#include "common/meta_records.h"
#include "mxf/metadata/data_track.h"
#include "mxf/metadata/dm_frameworks.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "package_test_util.h"

using namespace mxftest;

namespace {

constexpr uint32_t kPictureTrackNumber = 0x15010501;

Bytes Pattern(uint8_t first, size_t n = 32)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

mux_track_info Essence(uint32_t kind, uint32_t id, uint32_t num = 25, uint32_t den = 1)
{
    mux_track_info r;
    r.kind = kind;
    r.track_id = id;
    r.track_number = kPictureTrackNumber;
    r.edit_rate_num = num;
    r.edit_rate_den = den;
    return r;
}

mux_track_info Timecode(uint32_t num, uint32_t den)
{
    mux_track_info r = Essence(MUX_TRACK_TIMECODE, 1, num, den);
    r.track_number = 0;
    r.timecode_marker = 1;
    r.timecode_origin = 1000;
    r.essence_container_label = std::make_unique<UL>(kTimecodeDD);
    return r;
}

// A P2 reservation of the first kind with one 76-byte entry.
struct P2Reservation {
    explicit P2Reservation(uint32_t id = 7)
    {
        record.id = id;
        record.type = kMetaP2Static;
        record.descriptive = 1;
        mux_descriptive_record& d = record.descriptive_record;
        d.kind = kMetaP2Static;
        d.kind_number = 1;
        std::memcpy(d.set_key, kP2StaticSet, 16);
        d.entry_count = 1;
        d.entry_size = 76;
        d.entries = entries;
        uint32_t size = 4;
        std::memcpy(entries + 4, &size, 4);
        const uint8_t* p = payload;
        std::memcpy(entries + 8, &p, sizeof p);
    }
    mxf_meta_record record{};
    uint8_t entries[76] = {};
    uint8_t payload[4] = {1, 2, 3, 4};
};

Bytes Rate(uint32_t num, uint32_t den)
{
    return Concat({BE(num, 4), BE(den, 4)});
}

class PackageTest : public FixedClockTest {};

}  // namespace

// A picture track added to the material package and then to the file
// package: the material clip points at the file package's track, the file
// clip at nothing; the material sequence adds the start duration.
TEST_F(PackageTest, PictureTrackInMaterialAndFilePackage)
{
    HeaderStandIn h;
    auto material = h.Package(true);
    auto file = h.Package(false);
    const Bytes materialUmid = Pattern(0xA0), fileUmid = Pattern(0xC0);
    ASSERT_EQ(material->SetPackageUID(materialUmid.data()), 0);
    ASSERT_EQ(file->SetPackageUID(fileUmid.data()), 0);

    mux_track_info rec = Essence(MUX_TRACK_PICTURE, 2);
    rec.start_duration = 100;
    rec.file_package_umid = std::make_unique<BasicUMID>(fileUmid.data());
    ASSERT_EQ(material->AddTrack(&rec), 0);
    EXPECT_EQ(rec.source_track_id, 2u);
    EXPECT_EQ(rec.in_material_package, 1u);
    ASSERT_EQ(file->AddTrack(&rec), 0);
    EXPECT_EQ(rec.source_track_id, 0u);
    EXPECT_EQ(rec.in_material_package, 0u);
    material->SetTrackDuration(250, -1);
    file->SetTrackDuration(250, 2);

    auto expected = [&](CPackageSet& package, const uint8_t* key, const Bytes& umid, uint32_t trackNumber,
                        uint64_t sequenceDuration, const Bytes& sourcePackage, uint32_t sourceTrack) {
        CDataTrack* t = package.FindTrack(2);
        EXPECT_NE(t, nullptr);
        return Concat({
            Set(key, &package,
                Concat({Item(0x4401, umid), Item(0x4405, kNoonTimestamp), Item(0x4404, kNoonTimestamp),
                        Item(0x4403, Batch({Uid(t->GetTrackSet())}))})),
            Set(kTimelineKey, t->GetTrackSet(),
                Concat({Item(0x4801, BE(2, 4)), Item(0x4804, BE(trackNumber, 4)), Item(0x4B01, Rate(25, 1)),
                        Item(0x4B02, BE(0, 8)), Item(0x4803, Uid(t->GetSequence()))})),
            Set(kSeqKey, t->GetSequence(),
                Concat({Item(0x0201, Id(kPictureDD)), Item(0x0202, BE(sequenceDuration, 8)),
                        Item(0x1001, Batch({Uid(t->GetComponent())}))})),
            Set(kClipKey, t->GetComponent(),
                Concat({Item(0x0201, Id(kPictureDD)), Item(0x1201, BE(0, 8)), Item(0x0202, BE(250, 8)),
                        Item(0x1101, sourcePackage), Item(0x1102, BE(sourceTrack, 4))})),
        });
    };
    EXPECT_EQ(WriteMeasured(*material), expected(*material, kMaterialKey, materialUmid, 0, 350, fileUmid, 2));
    EXPECT_EQ(WriteMeasured(*file), expected(*file, kFileKey, fileUmid, kPictureTrackNumber, 250, Bytes(32), 0));
}

// Material-package tracks carry the element key tail only on the P2 OP-Atom
// and AS-11 profiles; file-package tracks always do; a material timecode
// track is number 1 on the P2 OP1b profile.
TEST_F(PackageTest, TrackNumbersByProfile)
{
    struct Case {
        uint32_t profile;
        uint32_t material;
        uint32_t materialTimecode;
    };
    const Case cases[] = {{1, 0, 0},
                          {2, 0, 0},
                          {16, kPictureTrackNumber, 0},
                          {17, kPictureTrackNumber, 0},
                          {18, 0, 1},
                          {21, kPictureTrackNumber, 0},
                          {22, kPictureTrackNumber, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        HeaderStandIn h(false, 0, c.profile);
        auto material = h.Package(true);
        auto file = h.Package(false);
        mux_track_info picture = Essence(MUX_TRACK_SOUND, 3);
        mux_track_info tc = Timecode(25, 1);
        ASSERT_EQ(material->AddTrack(&picture), 0);
        ASSERT_EQ(material->AddTrack(&tc), 0);
        ASSERT_EQ(file->AddTrack(&picture), 0);
        ASSERT_EQ(file->AddTrack(&tc), 0);
        auto number = [](CPackageSet& p, uint32_t id) {
            const auto items = ParseItems(WriteMeasured(*p.FindTrack(id)->GetTrackSet()));
            for (const auto& [tag, value] : items)
                if (tag == 0x4804)
                    return static_cast<uint32_t>(value[0] << 24 | value[1] << 16 | value[2] << 8 | value[3]);
            return 0xFFFFFFFFu;
        };
        EXPECT_EQ(number(*material, 3), c.material);
        EXPECT_EQ(number(*material, 1), c.materialTimecode);
        EXPECT_EQ(number(*file, 3), kPictureTrackNumber);
        EXPECT_EQ(number(*file, 1), 0u);
    }
}

// Timecode tracks: the base is the rounded frame rate (also for 30/1, 60/1
// and 48/1); a half-rate track at 50 or 60 frames halves its edit rate,
// base, start timecode and duration (with the start duration added).
TEST_F(PackageTest, TimecodeComponentsByRate)
{
    struct Case {
        uint32_t num, den;
        bool half;
        bool material;
        uint64_t start;
        uint32_t writtenNum;
        uint16_t base;
        uint64_t startTimecode;
        uint64_t componentDuration;
        uint64_t sequenceDuration;
    };
    const Case cases[] = {
        {50, 1, true, false, 0, 25, 25, 500, 125, 250},
        {50, 1, false, false, 0, 50, 50, 1000, 250, 250},
        {60000, 1001, true, false, 0, 30000, 30, 500, 125, 250},
        {30000, 1001, true, false, 0, 30000, 30, 1000, 250, 250},
        {50, 1, true, true, 10, 25, 25, 500, 130, 130},
        {25, 1, false, true, 10, 25, 25, 1000, 260, 260},
        {24000, 1001, false, false, 0, 24000, 24, 1000, 250, 250},
        {30, 1, false, false, 0, 30, 30, 1000, 250, 250},
        {60, 1, false, false, 0, 60, 60, 1000, 250, 250},
        {48, 1, false, false, 0, 48, 48, 1000, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << "/" << c.den << " half " << c.half << " material "
                                        << c.material);
        HeaderStandIn h;
        auto package = h.Package(c.material);
        mux_track_info tc = Timecode(c.num, c.den);
        tc.half_rate_timecode_first = c.half;
        tc.start_duration = c.start;
        tc.drop_frame = 0x101;  // the low byte is written
        ASSERT_EQ(package->AddTrack(&tc), 0);
        package->SetTrackDuration(250, 1);
        CDataTrack* t = package->FindTrack(1);
        const Bytes expected = Concat({
            Set(kTimelineKey, t->GetTrackSet(),
                Concat({Item(0x4801, BE(1, 4)), Item(0x4804, BE(0, 4)), Item(0x4B01, Rate(c.writtenNum, c.den)),
                        Item(0x4B02, BE(0, 8)), Item(0x4803, Uid(t->GetSequence()))})),
            Set(kSeqKey, t->GetSequence(),
                Concat({Item(0x0201, Id(kTimecodeDD)), Item(0x0202, BE(c.sequenceDuration, 8)),
                        Item(0x1001, Batch({Uid(t->GetComponent())}))})),
            Set(kTimecodeKey, t->GetComponent(),
                Concat({Item(0x0201, Id(kTimecodeDD)), Item(0x0202, BE(c.componentDuration, 8)),
                        Item(0x1502, BE(c.base, 2)), Item(0x1501, BE(c.startTimecode, 8)), Item(0x1503, {0x01})})),
        });
        EXPECT_EQ(WriteMeasured(*t), expected);
    }
}

// P2 OP-Atom material tracks with a start duration begin with a filler;
// file tracks and other profiles do not.
TEST_F(PackageTest, P2MaterialTrackStartsWithFiller)
{
    struct Case {
        uint32_t profile;
        bool material;
        bool filler;
    };
    for (const Case& c : {Case{16, true, true}, Case{17, true, true}, Case{16, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.profile << " material " << c.material);
        HeaderStandIn h(false, 0, c.profile);
        auto package = h.Package(c.material);
        mux_track_info sound = Essence(MUX_TRACK_SOUND, 4);
        sound.start_duration = 25;
        ASSERT_EQ(package->AddTrack(&sound), 0);
        CDataTrack* t = package->FindTrack(4);
        CDataSourceClipFillerSet* filler = t->GetStartFiller();
        ASSERT_EQ(filler != nullptr, c.filler);
        if (!filler)
            continue;
        EXPECT_EQ(WriteMeasured(*t->GetSequence()),
                  Set(kSeqKey, t->GetSequence(),
                      Concat({Item(0x0201, Id(kSoundDD)), Item(0x0202, BE(-1 + 25, 8)),
                              Item(0x1001, Batch({Uid(filler), Uid(t->GetComponent())}))})));
        EXPECT_EQ(WriteMeasured(*filler),
                  Set(kFillerKey, filler, Concat({Item(0x0201, Id(kSoundDD)), Item(0x0202, BE(25, 8))})));
    }
}

TEST_F(PackageTest, NameItemOnlyOnceSet)
{
    HeaderStandIn h;
    auto unnamed = h.Package(false);
    auto empty = h.Package(false);
    auto named = h.Package(false);
    empty->SetName("");
    named->SetName("Clip\xC3\xA9");
    const std::vector<uint16_t> without = {0x4401, 0x4405, 0x4404, 0x4403};
    const std::vector<uint16_t> with = {0x4401, 0x4402, 0x4405, 0x4404, 0x4403};
    EXPECT_EQ(Tags(WriteMeasured(*unnamed)), without);
    EXPECT_EQ(Tags(WriteMeasured(*empty)), with);
    EXPECT_EQ(ParseItems(WriteMeasured(*empty))[1].second, Bytes{});
    EXPECT_EQ(ParseItems(WriteMeasured(*named))[1].second, Concat({Utf16("Clip"), {0x00, 0xE9}}));
}

// A second track with the same id takes the map entry; both stay written
// and listed. Tracks past 255 are counted in full.
TEST_F(PackageTest, TrackMapAndTrackBatch)
{
    HeaderStandIn h;
    auto package = h.Package(false);
    mux_track_info a = Essence(MUX_TRACK_PICTURE, 2), b = Essence(MUX_TRACK_SOUND, 2);
    ASSERT_EQ(package->AddTrack(&a), 0);
    CDataTrack* first = package->FindTrack(2);
    ASSERT_EQ(package->AddTrack(&b), 0);
    EXPECT_NE(package->FindTrack(2), first);
    EXPECT_EQ(package->GetTrackMap().size(), 1u);
    EXPECT_EQ(package->GetChildCount(), 2u);
    EXPECT_EQ(package->GetTracks().GetCount(), 2u);

    package->SetTrackDuration(10, -1);
    EXPECT_EQ(first->GetSequence()->duration, -1);  // no longer in the map
    EXPECT_EQ(package->FindTrack(2)->GetSequence()->duration, 10);

    for (uint32_t id = 3; id < 303; ++id) {
        mux_track_info r = Essence(MUX_TRACK_SOUND, id);
        ASSERT_EQ(package->AddTrack(&r), 0);
    }
    const Bytes batch = ParseItems(WriteMeasured(*package))[3].second;
    EXPECT_EQ(Slice(batch, 0, 8), Concat({BE(302, 4), BE(16, 4)}));
    EXPECT_EQ(batch.size(), 8u + 16 * 302);
}

// A reserved DM track is preceded by a KLV fill that puts its track set at
// 32768 bytes (static) or 114688 bytes (event) into the header partition.
// A header already past the target, or too close to it for a fill item,
// moves the target to the next multiple.
TEST_F(PackageTest, ReservedDMTrackPosition)
{
    struct Case {
        bool isStatic;
        uint64_t before;  // bytes of the partition before the DM track
        uint64_t target;
    };
    const Case cases[] = {
        {true, 20000, 32768},  {true, 32768, 32768},  {true, 32760, 65536},
        {true, 32748, 32768},  {true, 40000, 65536},  {false, 20000, 114688},
        {false, 114690, 229376},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.isStatic ? " static" : " event"));
        HeaderStandIn h(false);
        auto package = h.Package(true);
        P2Reservation p2;
        mux_track_info dm = DMRecord(&p2.record, c.isStatic, !c.isStatic, true);
        ASSERT_EQ(package->AddTrack(&dm), 0);
        ASSERT_EQ(h.metadata->GetChildCount(), 2u);  // preface, then the DM track
        const uint64_t existing = h.partition.GetPack()->CalcTotalLength(true) + h.preface->CalcTotalLength(true);
        ASSERT_EQ(h.metadata->InsertChildAfter(new SizedObject(c.before - existing, h.metadata), "PrefaceSet", 0),
                  0);

        const uint64_t total = h.partition.CalcTotalLength(true);
        CBaseStream stream;
        ASSERT_EQ(stream.AllocateWriteBuffer(total), 0);
        ASSERT_EQ(h.partition.Write(&stream), 0);
        ASSERT_EQ(stream.GetWritePosition(), total);
        OwnedBytes out = stream.DetachBuffer();
        const Bytes b(out.get(), out.get() + total);

        CDataTrack* track = package->FindTrack(1007);
        ASSERT_NE(track, nullptr);
        const uint64_t fill = c.target - c.before;
        EXPECT_EQ(track->GetReservedFill(), fill);
        if (fill) {
            EXPECT_EQ(Slice(b, c.before, 20), Concat({Of(kFillKey, 16), {0x83}, BE(fill - 20, 3)}));
        }
        EXPECT_EQ(Slice(b, c.target, 16), Of(c.isStatic ? kStaticKey : kEventKey, 16));
        EXPECT_EQ(total, c.target + track->GetTotalLength() - fill);
    }
}

// A DM track needs header metadata to live in: without one nothing is
// built, listed or linked.
TEST_F(PackageTest, DMTrackWithoutHeaderMetadataIsRefused)
{
    HeaderStandIn h;
    auto package = h.Package(true);
    package->SetHeaderPartition(nullptr);
    P2Reservation p2;
    mux_track_info dm = DMRecord(&p2.record, true, false, true);
    EXPECT_EQ(package->AddTrack(&dm), MUX_E_NOT_FOUND);
    EXPECT_EQ(package->GetTracks().GetCount(), 0u);
    EXPECT_TRUE(package->GetTrackMap().empty());
    EXPECT_EQ(package->GetChildCount(), 0u);
    EXPECT_EQ(package->AddTrack(nullptr), MUX_E_BAD_PARAMETER);
}

// Descriptors are found among the package's children by dictionary name,
// or inside the multiple descriptor when the package has one.
TEST_F(PackageTest, FindDescriptorByName)
{
    HeaderStandIn h;
    auto package = h.Package(false);
    const uint8_t* cdci = KeyDictionary::GetKeyByName("CDCIPictureDescriptor");
    auto* descriptor = new CKLVObject(cdci, package.get());
    package->AddChild(descriptor);
    EXPECT_EQ(package->FindDescriptor("CDCIPictureDescriptor", 2), descriptor);
    EXPECT_EQ(package->FindDescriptor("GenericSoundDescriptor", 2), nullptr);
    EXPECT_EQ(package->FindDescriptor("NoSuchName", 2), nullptr);
    EXPECT_EQ(package->FindDescriptor(nullptr, 2), nullptr);

    auto* multiple = new CMultipleDescriptor(KeyDictionary::GetKeyByName("MultipleDescriptorSet"), package.get());
    package->AddChild(multiple);
    package->SetMultipleDescriptor(multiple);
    EXPECT_EQ(package->FindDescriptor("CDCIPictureDescriptor", 2), nullptr);
}
