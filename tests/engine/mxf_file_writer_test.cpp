// The file writer's partitions, index segments, footer, random index pack
// and final rewrite, driven edit unit by edit unit and read back by the
// tests' own structural reader. The header partition is a bare stand-in
// here (no header metadata), so that the body, index and footer machinery
// is checked on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/mux_data_block.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file.h"
#include "engine_setup_util.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/index_table.h"
#include "engine/sample_queues.h"
#include "engine/writers/mxf_file_gop.h"
#include "mxf_structure_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StandInHeader : public CBasePartition {
public:
    StandInHeader()
        : CBasePartition(nullptr, "HeaderPartition", KeyDictionary::GetKeyByName("HeaderPartitionPack"))
    {
    }
};

// The generic writer with the stand-in header; BuildHeaderMetadata does
// what the file's header metadata build does for the index: the edit rate
// and, for constant-size edit units, the header's index segment.
class TestFile : public CMXFFile {
public:
    using CMXFFile::CMXFFile;
    bool clip = false;

protected:
    int CreateHeaderPartition() override
    {
        if (const int rc = CreateRandomIndexPack(); rc < 0)
            return rc;
        auto h = std::make_unique<StandInHeader>();
        header_ = h.get();
        return AdoptPartition(std::move(h));
    }
    int BuildHeaderMetadata(CBasePartition* header) override
    {
        context_->edit_rate = 25ull | (1ull << 32);
        header->SetEditRate(context_->edit_rate);
        static const uint8_t kLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x07,
                                           0x0D, 0x01, 0x03, 0x01, 0x02, 0x0C, 0x01, 0x00};
        essence_containers_->Add(kLabel);
        header->AddEssenceContainer(kLabel);
        if (!context_->index_per_edit_unit) {
            header->SetBodySID(1);
            if (const int rc = header->AddIndexTable(1, 1); rc < 0)
                return rc;
        }
        if (clip) {
            static const uint8_t kKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                                             0x0D, 0x01, 0x03, 0x01, 0x15, 0x01, 0x09, 0x01};
            clip_ = std::make_unique<CKLVObject>(kKey, nullptr);
            clip_->SetValueLength(kMuxClipUnknownLength);
        }
        return 0;
    }
    int FinalizeHeaderMetadata(CBasePartition* header) override
    {
        header->SetStatus(kPartitionOpenComplete);
        return 0;
    }
};

mux_data_block Block(uint32_t size, uint8_t fill)
{
    auto* p = static_cast<uint8_t*>(std::malloc(size));
    std::memset(p, fill, size);
    return mux_data_block{std::free, p, size, 0};
}

struct Writer {
    explicit Writer(mux_engine_settings settings)
    {
        EXPECT_EQ(muxer.SetSettings(&settings), 0);
        EXPECT_EQ(muxer.Init(), 0);
        file = std::make_unique<TestFile>(muxer.Engine());
        EXPECT_EQ(file->Configure(settings, false), 0);
        file->SetEngineSettings(settings);
        auto p = std::make_unique<mux_track_info>();
        p->kind = MUX_TRACK_PICTURE;
        p->track_number_base = 100;
        p->stream_track_id = 1;
        p->in_this_file = 1;
        p->body_sid = p->index_sid = 1;
        p->edit_rate_num = 25;
        p->edit_rate_den = 1;
        auto a = std::make_unique<mux_track_info>();
        a->kind = MUX_TRACK_SOUND;
        a->essence_type = 23;
        a->stream_track_id = 2;
        a->track_number_base = 300;
        a->in_this_file = 1;
        EXPECT_EQ(file->AddTrack(std::move(p)), 0);
        EXPECT_EQ(file->AddTrack(std::move(a)), 0);
        picture_ = file->FindTrack(1, 0);
        sound_ = file->FindTrack(2, 0);
        // The element key tails that the header metadata build gives them.
        sound_->track_number = 0x16010101;
    }
    ~Writer() { Drain(); }

    void Drain()
    {
        mux_output_sample s;
        while (muxer.GetOutputSample(&s) == 0) {
            out.Take(s);
            muxer.ReleaseOutputSample();
        }
    }

    // One content package: a picture element of `size` bytes and a sound
    // element, indexed and cut the way the generic edit-unit writer does.
    int EditUnit(uint32_t size, bool key_frame)
    {
        CEditUnit eu(nullptr);
        eu.SetSettings(file->Layout());
        mux_data_block pb = Block(size, 0xA0), sb = Block(3840, 0x50);
        const mux_picture_info info{key_frame ? 1u : 2u, 0, 0, key_frame ? 1u : 0u, 0, 0, 0};
        int rc = 0;
        const bool indexed = file->Context()->index_per_edit_unit != 0;
        if (indexed && key_frame)
            rc = file->CutPartition(1, picture_, 0);
        if (rc >= 0)
            rc = eu.AddPictureItem(picture_, &pb, size, &info);
        if (rc >= 0)
            rc = eu.AddSoundItem(sound_, &sb, 3840, 1, 1);
        if (rc >= 0)
            rc = file->PrepareDeltaEntries(&eu);
        if (rc >= 0 && indexed) {
            IndexEntry entry;
            entry.flags = key_frame ? 0x80 : 0x22;
            entry.stream_offset = file->GetBodyOffset();
            rc = file->GetSliceOffsets(entry, &eu);
            if (rc >= 0)
                rc = file->AddIndexEntry(entry, nullptr);
        }
        if (rc >= 0)
            rc = file->WriteEditUnit(&eu, 0, 0);
        if (pb.data)
            std::free(pb.data);
        if (sb.data)
            std::free(sb.data);
        Drain();
        return rc;
    }

    std::vector<std::string> Structure(mxfread::MxfFile& parsed,
                                       const mxfread::CheckOptions& options = {})
    {
        Drain();
        auto& bytes = out.Bytes(0);
        const std::string error = mxfread::Parse(bytes, parsed);
        if (!error.empty())
            return {error};
        auto problems = mxfread::Check(bytes, parsed, options);
        for (const std::string& p : out.Problems())
            problems.push_back(p);
        return problems;
    }

    CMuxer muxer;
    std::unique_ptr<TestFile> file;
    mux_track_info* picture_ = nullptr;
    mux_track_info* sound_ = nullptr;
    mux_track_info& picture() { return *picture_; }
    mxfread::OutputFiles out;
};

mux_engine_settings Settings(uint32_t partition_limit = 0)
{
    mux_engine_settings s = GenericSettings();
    s.partition_limit = partition_limit;
    return s;
}

void Prepare(Writer& w, uint8_t index_per_edit_unit, uint32_t picture_type)
{
    mux_file_context* c = w.file->Context();
    c->mode = 2;
    c->index_per_edit_unit = index_per_edit_unit;
    c->layout->write_random_index_pack = 1;
    w.picture().essence_type = picture_type;
    w.picture().track_number = picture_type == 17 ? 0x18010100 : 0x15010801;
}

TEST(MxfFileWriter, VariableSizeEditUnitsGetBodyPartitionsWithTheirIndex)
{
    // J2K at 25 fps, every picture a key frame, cut every 10 edit units.
    Writer w(Settings(10));
    Prepare(w, 1, 16);
    ASSERT_EQ(w.file->Start(), 0);
    for (uint32_t i = 0; i < 35; ++i)
        ASSERT_EQ(w.EditUnit(1000 + 37 * i, true), 0) << i;
    ASSERT_EQ(w.file->Finish(), 0);

    mxfread::MxfFile f;
    EXPECT_EQ(w.Structure(f), std::vector<std::string>{});
    // Header, the empty first body partition, three cuts, the footer.
    ASSERT_EQ(f.partitions.size(), 6u);
    EXPECT_EQ(f.partitions[1].body_sid, 1u);
    EXPECT_EQ(f.partitions.back().body_sid, 0u);
    ASSERT_EQ(f.segments.size(), 4u);
    const int64_t starts[] = {0, 10, 20, 30}, durations[] = {10, 10, 10, 5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.segments[i].start, starts[i]);
        EXPECT_EQ(f.segments[i].duration, durations[i]);
        EXPECT_EQ(f.segments[i].slice_count, 1);
        // Picture at slice 0, the sound element opens slice 1.
        ASSERT_EQ(f.segments[i].deltas.size(), 2u);
        EXPECT_EQ(f.segments[i].deltas[1].slice, 1);
        EXPECT_EQ(f.segments[i].deltas[1].element_delta, 0u);
    }
    // Every partition was written twice, each in place.
    EXPECT_EQ(w.out.Rewrites(0), f.partitions.size());
    EXPECT_EQ(w.file->TotalEditUnits(), 35u);
}

TEST(MxfFileWriter, ConstantSizeEditUnitsAreIndexedInTheHeader)
{
    Writer w(Settings());
    Prepare(w, 0, 17);
    ASSERT_EQ(w.file->Start(), 0);
    EXPECT_TRUE(w.file->HeaderPending());
    EXPECT_EQ(w.muxer.Statistics().bytes_per_output[0], 0u);
    for (uint32_t i = 0; i < 12; ++i)
        ASSERT_EQ(w.EditUnit(144000, i == 0), 0);
    EXPECT_FALSE(w.file->HeaderPending());
    ASSERT_EQ(w.file->Finish(), 0);

    mxfread::MxfFile f;
    EXPECT_EQ(w.Structure(f), std::vector<std::string>{});
    ASSERT_EQ(f.partitions.size(), 2u);  // no body partition between the edit units
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].partition, 0u);
    EXPECT_EQ(f.segments[0].duration, 12);
    EXPECT_EQ(f.segments[0].edit_unit_byte_count, w.file->LastEditUnitSize());
    EXPECT_EQ(f.partitions[0].body_sid, 1u);
    EXPECT_EQ(f.partitions[0].essence_bytes, 12ull * w.file->LastEditUnitSize());
}

TEST(MxfFileWriter, WithoutPartitionUpdatesNothingIsWrittenTwice)
{
    mux_engine_settings s = Settings();
    s.disable_update_partitions = 1;
    Writer w(s);
    Prepare(w, 0, 17);
    ASSERT_EQ(w.file->Start(), 0);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_EQ(w.EditUnit(144000, true), 0);
    ASSERT_EQ(w.file->Finish(), 0);
    mxfread::MxfFile f;
    mxfread::CheckOptions options;
    options.expect_final_rewrite = false;
    const auto problems = w.Structure(f, options);
    EXPECT_EQ(w.out.Rewrites(0), 0u);
    // The header's constant-size index keeps the duration it was first
    // written with, so the reader sees too few edit units for the essence.
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].duration, 0);
    EXPECT_EQ(f.partitions[0].footer_partition, 0u);
    EXPECT_EQ(f.partitions[0].status, 1);  // as first written: open, incomplete
    EXPECT_EQ(problems.size(), 1u);
}

TEST(MxfFileWriter, ClipElementLengthIsRewrittenWithTheEssenceBytes)
{
    Writer w(Settings());
    Prepare(w, 1, 16);
    w.file->clip = true;
    ASSERT_EQ(w.file->Start(), 0);
    w.Drain();
    const uint64_t clip_at = w.out.Bytes(0).size() - 24;
    // The clip writer's raw essence, counted as essence bytes of output 0.
    uint64_t essence = 0;
    for (uint32_t n : {5000u, 4000u, 3333u}) {
        mux_output_sample s;
        s.size = n;
        s.buffer = static_cast<uint8_t*>(std::calloc(n, 1));
        s.release = std::free;
        s.offset = -1;
        s.stream_index = 0;
        ASSERT_EQ(w.muxer.PushOutputSample(&s), 0);
        essence += n;
    }
    w.file->AddEditUnits(0, 0, 3);
    ASSERT_EQ(w.file->Finish(), 0);
    w.Drain();
    const auto& bytes = w.out.Bytes(0);
    // First written as the largest 8-byte BER length, now the count.
    ASSERT_GT(bytes.size(), clip_at + 24);
    EXPECT_EQ(bytes[clip_at + 16], 0x87);
    uint64_t length = 0;
    for (int i = 0; i < 7; ++i)
        length = (length << 8) | bytes[clip_at + 17 + i];
    EXPECT_EQ(length, essence);
    mxfread::MxfFile f;
    EXPECT_EQ(mxfread::Parse(bytes, f), "");
    EXPECT_TRUE(w.out.Problems().empty());
}

TEST(MxfFileWriter, PartitionCutRule)
{
    struct Case {
        uint32_t type, rate, limit, step;
        uint64_t in_partition;
        bool due;
    };
    const Case cases[] = {
        // 25 fps, no limit: 240 edit units, one less without a step.
        {16, 25, 0, 0, 239, false}, {16, 25, 0, 0, 240, true},
        {16, 25, 0, 12, 228, false}, {16, 25, 0, 12, 229, true},
        // A limit of 100.
        {16, 25, 100, 0, 99, false}, {16, 25, 100, 0, 100, true},
        {16, 25, 100, 12, 88, false}, {16, 25, 100, 12, 89, true},
        // MPEG-2: GOP step 15 and 300 at 29.97, 12 and 240 at 25, 12 and 480 at 50.
        {10, 30000, 0, 0, 285, false}, {10, 30000, 0, 0, 286, true},
        {10, 25, 0, 0, 228, false}, {10, 25, 0, 0, 229, true},
        {10, 50, 0, 0, 468, false}, {10, 50, 0, 0, 469, true},
        // The caller's step when smaller than the GOP step.
        {13, 25, 0, 6, 234, false}, {13, 25, 0, 6, 235, true},
        {16, 60000, 0, 0, 599, false}, {16, 60, 0, 0, 600, true},
    };
    for (const Case& c : cases) {
        const mux_partition_rule rule = PartitionRule(c.type, c.rate);
        EXPECT_EQ(PartitionCutDue(rule, c.limit, c.step, c.in_partition), c.due)
            << c.type << " " << c.rate << " " << c.limit << " " << c.step << " " << c.in_partition;
    }
}

TEST(MxfFileWriter, FillTooSmallForItsKeyGrowsByOneGridStep)
{
    // A gap of 1 to 19 bytes cannot hold a fill key and a 4-byte length.
    EXPECT_EQ(PartitionFillLength(0x80000, 0x80000 - 5, 0x80000, 4), 0x80005u);
    EXPECT_EQ(PartitionFillLength(0x80000, 0x80000 - 19, 0x80000, 4), 0x80013u);
    EXPECT_EQ(PartitionFillLength(0x80000, 0x80000 - 20, 0x80000, 4), 20u);
    EXPECT_EQ(PartitionFillLength(1024, 1024 - 3, 512, 4), 515u);
    EXPECT_EQ(PartitionFillLength(1024, 1024, 512, 4), 0u);
    EXPECT_EQ(PartitionFillLength(1024, 2000, 512, 4), 0u);
    // A fixed header size has no grid: the gap becomes the smallest item
    // (key and length), which is still a whole fill item.
    EXPECT_EQ(PartitionFillLength(0x7F6C, 0x7F6C - 5, 0, 4), 20u);
    EXPECT_EQ(PartitionFillLength(0x20000, 0x20000 - 1, 0, 8), 24u);
    EXPECT_EQ(PartitionFillLength(0x7F6C, 0x7F6C - 20, 0, 4), 20u);
    EXPECT_EQ(PartitionFillLength(0x7F6C, 0x7F6C - 300, 0, 4), 300u);
}

}  // namespace

namespace {

TEST(MxfFileWriter, GopStatisticsFromThePictures)
{
    // I B B P B B P | open I B B P | closed I B P, worked out by hand.
    struct Pic {
        uint32_t type, closed, sequence_header, parameter_set, size;
    };
    const Pic pics[] = {
        {1, 1, 1, 1, 900}, {3, 0, 0, 1, 100}, {3, 0, 0, 1, 100}, {2, 0, 0, 1, 300},
        {3, 0, 0, 1, 100}, {3, 0, 0, 1, 100}, {2, 0, 0, 1, 300}, {1, 0, 1, 1, 1200},
        {3, 0, 0, 1, 100}, {3, 0, 0, 1, 100}, {2, 0, 0, 0, 300}, {1, 1, 1, 1, 800},
        {3, 0, 0, 1, 100}, {2, 0, 0, 1, 300},
    };
    mux_track_info track;
    track.kind = MUX_TRACK_PICTURE;
    track.essence_type = 10;
    CGopCounters counters;
    for (const Pic& p : pics) {
        CEditUnit eu(nullptr);
        mux_data_block block = Block(p.size + 8, 0);
        const mux_picture_info info{p.type, 0, 0, p.closed, p.sequence_header, p.parameter_set, 8};
        ASSERT_EQ(eu.AddPictureItem(&track, &block, p.size + 8, &info), 0);
        counters.Update(eu);
    }
    counters.Finish(14);
    const mux_gop_statistics& s = counters.Statistics();
    EXPECT_EQ(s.max_picture_size, 1200u);  // value length less the picture offset
    EXPECT_EQ(s.max_gop_length, 7u);
    EXPECT_EQ(s.gop_length_varies, 1u);    // the third GOP is 4 long
    EXPECT_EQ(s.max_b_run, 2u);
    EXPECT_EQ(s.b_run_varies, 1u);
    EXPECT_EQ(s.frame_picture_seen, 1u);
    EXPECT_EQ(s.all_gops_closed, 0u);      // three I pictures, two closed
    EXPECT_EQ(counters.IPictures(), 3u);
    EXPECT_EQ(s.sps_in_every_picture, 0u);
    EXPECT_EQ(s.sps_per_i_picture, 1u);
    EXPECT_EQ(s.sps_once, 0u);
    EXPECT_EQ(s.pps_in_every_picture, 1u);  // all but one picture
    EXPECT_EQ(s.pps_per_i_picture, 0u);
    EXPECT_EQ(s.pps_once, 0u);
}

}  // namespace

namespace {

// The P2 OP1b sound element joins n samples; its buffer is sized from the
// samples taken, so samples longer than a nominal frame (2002 samples at
// 48 kHz) still fit.
TEST(MxfFileWriter, P2Op1bSoundElementHoldsEverySampleTaken)
{
    mux_engine_stream stream;
    stream.info = std::make_unique<mux_stream_info>(WaveAudio(3));
    stream.info->channels = 1;
    stream.queue_mode = kQueueEachSample;
    CMuxSampleQueues queues;
    Bytes expected;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t size = 2100 * 3;  // longer than 2002 samples of 3 bytes
        mux_data_block block = Block(size, static_cast<uint8_t>(0x10 + i));
        au_struct au = DefaultAuStruct();
        au.size = size;
        au.sound_track_count = 1;
        ASSERT_TRUE(queues.Push(au, &block, stream));
        expected.insert(expected.end(), size, static_cast<uint8_t>(0x10 + i));
    }
    uint64_t total = 0;
    OwnedBytes joined = JoinSoundSamples(queues, 3, 0, 3, &total);
    ASSERT_TRUE(joined);
    ASSERT_EQ(total, expected.size());
    EXPECT_EQ(std::memcmp(joined.get(), expected.data(), expected.size()), 0);
    EXPECT_EQ(queues.Count(3, 0), 0u);
    // A missing sample gives nothing.
    EXPECT_FALSE(JoinSoundSamples(queues, 3, 0, 1, &total));
}

}  // namespace

namespace {

uint32_t WordAt(const uint8_t* element, uint32_t sample, uint32_t slot)
{
    const uint8_t* p = element + 4 + 32 * sample + 4 * slot;
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// D-10 sound element words worked out by hand from the AES3 sub-frame
// layout. 24-bit 12 34 56: v = 12345600, (v & FF0F0F00 | slot << 20) << 4
// = 20406000 (slot 0) or 21406000 (slot 1), (v >> 12) & 0F0F0F = 010305;
// slot 0 adds the block start bit 08000000 to every 192nd word.
TEST(MxfFileWriter, D10SoundElement)
{
    // Two samples of stereo 24-bit, then a shorter mono 16-bit source.
    const uint8_t stereo24[] = {0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x00};
    const uint8_t mono16[] = {0x12, 0x34};
    uint64_t size = 0;
    OwnedBytes e = MakeD10SoundElement({{stereo24, sizeof stereo24, 2, 3}, {mono16, 2, 1, 2}}, &size);
    ASSERT_TRUE(e);
    ASSERT_EQ(size, 4u + 32 * 2);
    EXPECT_EQ(e.get()[0], 0);
    EXPECT_EQ(e.get()[1], 2);  // sample count, little-endian
    EXPECT_EQ(e.get()[2], 0);
    EXPECT_EQ(e.get()[3], 0x07);  // slots 0, 1, 2 carry a channel
    EXPECT_EQ(WordAt(e.get(), 0, 0), 0x28416305u);
    EXPECT_EQ(WordAt(e.get(), 0, 1), 0x21416305u);
    // AB CD EF: (v & FF0F0F00) << 4 = B0D0F000, (v >> 12) & 0F0F0F = 0A0C0E.
    EXPECT_EQ(WordAt(e.get(), 1, 0), 0xB0DAFC0Eu);
    EXPECT_EQ(WordAt(e.get(), 1, 1), 0x00100000u << 4);  // silence in slot 1
    // The 16-bit source in slot 2: (0x0204 | 2 << 12) << 12 | 0x103.
    EXPECT_EQ(WordAt(e.get(), 0, 2), 0x02204103u);
    EXPECT_EQ(WordAt(e.get(), 1, 2), 0u) << "past its own samples";
    EXPECT_EQ(WordAt(e.get(), 0, 3), 0u);

    // Five stereo sources fill the eight slots; the fifth is dropped. 1920
    // samples make 61,444 bytes.
    const std::vector<uint8_t> frame(1920 * 2 * 3, 0);
    std::vector<d10_sound_source> five(5, d10_sound_source{frame.data(), frame.size(), 2, 3});
    OwnedBytes full = MakeD10SoundElement(five, &size);
    ASSERT_TRUE(full);
    EXPECT_EQ(size, 61444u);
    EXPECT_EQ(full.get()[3], 0xFF);
    // Nothing usable: no element.
    EXPECT_FALSE(MakeD10SoundElement({{nullptr, 0, 2, 3}}, &size));
}

}  // namespace
