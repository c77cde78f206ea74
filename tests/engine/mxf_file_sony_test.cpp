// The XDCAM and XAVC writer's pieces that files of a few frames do not
// reach: delta entries worked out from the track formats, and an index
// entry array that outgrows its local set item.
#include <gtest/gtest.h>

#include <memory>

#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file_sony.h"
#include "engine_setup_util.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/index_table.h"

namespace {

class ExposedSony : public CMXFFileSony {
public:
    using CMXFFileSony::CMXFFileSony;
    using CMXFFile::BuildDeltaEntriesFromTracks;
    int StartBody() { return NewBodyPartition(2); }
};

struct SonyWriter {
    explicit SonyWriter(uint32_t profile)
    {
        mux_engine_settings s = GenericSettings();
        s.profile_index = profile;
        EXPECT_EQ(muxer.SetSettings(&s), 0);
        EXPECT_EQ(muxer.Init(), 0);
        file = std::make_unique<ExposedSony>(muxer.Engine());
        EXPECT_EQ(file->Configure(s, false), 0);
        file->SetEngineSettings(s);
    }
    mux_track_info* Add(uint32_t kind, uint32_t type, uint32_t id, uint32_t num, uint32_t den, mux_stream_info* info)
    {
        auto t = std::make_unique<mux_track_info>();
        t->kind = kind;
        t->essence_type = type;
        t->stream_track_id = id;
        t->track_number_base = kind == MUX_TRACK_PICTURE ? 100 : 300;
        t->in_this_file = 1;
        t->edit_rate_num = num;
        t->edit_rate_den = den;
        t->stream = info;
        EXPECT_EQ(file->AddTrack(std::move(t)), 0);
        return file->FindTrack(id, 0);
    }
    CMuxer muxer;
    std::unique_ptr<ExposedSony> file;
};

TEST(SonyWriter, SoundSamplesPerEditUnitByRate)
{
    struct Case {
        uint32_t num, den, samples;
    };
    for (const Case& c : {Case{30000, 1001, 1602}, Case{25, 1, 1920}, Case{24000, 1001, 2002}, Case{24, 1, 2000},
                          Case{30, 1, 1600}, Case{50, 1, 960}, Case{60000, 1001, 800}, Case{48, 1, 1000},
                          Case{25, 2, 0}, Case{0, 0, 0}})
        EXPECT_EQ(SoundSamplesPerEditUnit(c.num | (uint64_t{c.den} << 32)), c.samples) << c.num << "/" << c.den;
}

// System item with its fill (the KAG), the picture with a slice of its own,
// then each sound element rounded up to the sound item grid of 512: 24-bit
// stereo at 29.97 is 1602 x 3 x 2 = 9,612 bytes, 9,728 on the grid; 16-bit
// mono at 25 is 1920 x 2 = 3,840, 4,096; D-10 sound at 24000/1001 is
// 2002 x 32 + 4 = 64,068, 64,512.
TEST(SonyWriter, DeltaEntriesFromTheTrackFormats)
{
    SonyWriter w(kProfileXavcSxsLongGop);
    mux_stream_info stereo{}, mono{};
    stereo.channels = 2;
    stereo.bits_per_sample = 24;
    mono.channels = 1;
    mono.bits_per_sample = 16;
    w.Add(MUX_TRACK_PICTURE, 13, 1, 30000, 1001, nullptr);
    w.Add(MUX_TRACK_SOUND, 21, 2, 30000, 1001, &stereo);
    w.Add(MUX_TRACK_SOUND, 23, 3, 25, 1, &mono);
    w.Add(MUX_TRACK_SOUND, 22, 4, 24000, 1001, &mono);
    CBodyPartition partition(nullptr);
    ASSERT_EQ(partition.AddIndexTable(1, 2), 0);
    CIndexTable* segment = partition.GetFirstIndexTable();
    ASSERT_EQ(w.file->BuildDeltaEntriesFromTracks(segment, true), 0);
    const auto& d = segment->GetDeltaEntryArray()->GetEntries();
    ASSERT_EQ(d.size(), 5u);
    struct Expected {
        int8_t pos;
        uint8_t slice;
        uint32_t delta;
    };
    const Expected expected[] = {{0, 0, 0}, {-1, 0, 512}, {0, 1, 0}, {0, 1, 9728}, {0, 1, 9728 + 4096}};
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i].pos_table_index, expected[i].pos);
        EXPECT_EQ(d[i].slice, expected[i].slice);
        EXPECT_EQ(d[i].element_delta, expected[i].delta);
    }
    EXPECT_EQ(segment->GetSliceCount(), 1u);
}

// 19-byte entries (two slice offsets): 3,448 fit the 65,535 bytes of the
// local set item, so entry 3,449 opens a copy of the segment that starts
// where the first ends.
TEST(SonyWriter, EntryArrayAtItsSizeLimitContinuesInACopy)
{
    SonyWriter w(kProfileXdcamHd);
    w.file->Context()->edit_rate = 25 | (uint64_t{1} << 32);
    ASSERT_EQ(w.file->StartBody(), 0);
    CBodyPartition* body = w.file->CurrentBodyPartition();
    ASSERT_EQ(body->AddIndexTable(1, 2), 0);
    body->GetFirstIndexTable()->SetSliceCount(2);
    IndexEntry entry;
    entry.slice_offsets = {100, 200};
    for (uint32_t i = 0; i < 3449; ++i) {
        entry.stream_offset = i * 1000ull;
        ASSERT_EQ(w.file->AddIndexEntry(entry, nullptr), 0);
    }
    ASSERT_EQ(body->GetIndexTableCount(), 2u);
    CIndexTable* first = body->GetIndexTable(0);
    CIndexTable* copy = body->GetIndexTable(1);
    EXPECT_EQ(first->GetIndexEntryArray()->GetCount(), 3448u);
    EXPECT_EQ(first->GetIndexDuration(), 3448u);
    EXPECT_EQ(copy->GetIndexEntryArray()->GetCount(), 1u);
    EXPECT_EQ(copy->GetIndexStartPosition(), 3448u);
    EXPECT_EQ(copy->GetIndexEntryArray()->GetEntries()[0].stream_offset, 3448000u);
    EXPECT_EQ(copy->GetBodySID(), 2u);
    EXPECT_EQ(copy->GetSliceCount(), 2u);
}

}  // namespace
