// The AS-11 index partition keeps its reserved size: the first write pads
// the segment without delta entries with a fill item, the final rewrite
// fills the same bytes with the delta entries. One essence-map track
// leaves an 18-byte fill, written with a one-byte BER length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/mux_data_block.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file_as11.h"
#include "engine_setup_util.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf_structure_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Supplies a partition pack under the header key and nothing else. The null first argument means
// the partition is built without the object that argument would name, so the overrides below set
// its edit rate and status themselves.
class StandInHeader : public CBasePartition {
public:
    StandInHeader()
        : CBasePartition(nullptr, "HeaderPartition", KeyDictionary::GetKeyByName("HeaderPartitionPack"))
    {
    }
};

// The AS-11 writer with a header partition without header metadata.
class TestAs11File : public CMXFFileAS11 {
public:
    using CMXFFileAS11::CMXFFileAS11;

protected:
    // The random index pack is created first, and a negative result stops the set-up before a
    // header exists.
    int CreateHeaderPartition() override
    {
        if (const int rc = CreateRandomIndexPack(); rc < 0)
            return rc;
        auto h = std::make_unique<StandInHeader>();
        // The raw pointer is taken before the move, because h is null afterwards. AdoptPartition
        // receives the ownership and header_ only observes the partition.
        header_ = h.get();
        return AdoptPartition(std::move(h));
    }
    int BuildHeaderMetadata(CBasePartition* header) override
    {
        // The numerator sits in the low 32 bits and the denominator in the high 32 bits, so this
        // is 25/1, the same rate the tracks below are given.
        context_->edit_rate = 25ull | (1ull << 32);
        header->SetEditRate(context_->edit_rate);
        return 0;
    }
    int FinalizeHeaderMetadata(CBasePartition* header) override
    {
        header->SetStatus(kPartitionOpenComplete);
        return 0;
    }
};

// Takes samples until GetOutputSample returns something other than 0. Each sample is handed to out
// before its release, and out must be the same object across calls so that later rewrites land on
// the bytes already collected.
void Drain(CMuxer& muxer, mxfread::OutputFiles& out)
{
    mux_output_sample s;
    while (muxer.GetOutputSample(&s) == 0) {
        out.Take(s);
        muxer.ReleaseOutputSample();
    }
}

// Runs the writer in two stages for each track count. The bytes after Start show the padded
// segment; those after one edit unit and Finish must show the full segment at the same offset and
// with the same total size.
TEST(As11IndexPartition, KeepsItsReserveFromTheFirstWriteToTheRewrite)
{
    struct Case {
        uint32_t sound_tracks;
        uint64_t fill;  // after the 105-byte segment of the first write: 12 + 6n
        uint8_t fill_length[4];
        uint32_t fill_length_size;
    };
    // A fill item needs a 16-byte key plus its length field. With 18 bytes, a one-byte length
    // leaves 1 value byte; a four-byte length would already need 20. With 24 bytes, the four-byte
    // length leaves 4 value bytes.
    const Case cases[] = {
        {1, 18, {0x01}, 1},                     // too small for a 4-byte length
        {2, 24, {0x83, 0x00, 0x00, 0x04}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound_tracks);
        mux_engine_settings settings = GenericSettings();
        settings.profile_index = 22;
        CMuxer muxer;
        ASSERT_EQ(muxer.SetSettings(&settings), 0);
        ASSERT_EQ(muxer.Init(), 0);
        // The writer is built on the muxer's engine, so its output samples are fetched through the
        // muxer in Drain.
        TestAs11File file(muxer.Engine());
        ASSERT_EQ(file.Configure(settings, false), 0);
        file.SetEngineSettings(settings);
        file.Context()->mode = 2;
        file.Context()->index_per_edit_unit = 1;
        file.Layout()->write_random_index_pack = 1;
        for (uint32_t i = 0; i < c.sound_tracks; ++i) {
            auto a = std::make_unique<mux_track_info>();
            a->kind = MUX_TRACK_SOUND;
            a->essence_type = 23;
            a->stream_track_id = 1 + i;
            a->track_number_base = 300;
            a->in_this_file = 1;
            a->body_sid = a->index_sid = 1;
            a->edit_rate_num = 25;
            a->edit_rate_den = 1;
            // The second byte is the track count and the last byte the track's index: with two
            // tracks, the second gets 0x16020101.
            a->track_number = 0x16000100 | (c.sound_tracks << 16) | i;
            ASSERT_EQ(file.AddTrack(std::move(a)), 0);
        }
        ASSERT_EQ(file.Start(), 0);
        mxfread::OutputFiles out;
        Drain(muxer, out);
        // A copy, since out changes when the second Drain runs and first is still the state before
        // the rewrite.
        const Bytes first = out.Bytes(0);
        mxfread::MxfFile parsed;
        ASSERT_EQ(mxfread::Parse(first, parsed), "");
        ASSERT_EQ(parsed.partitions.size(), 3u);
        const mxfread::PartitionPack& index = parsed.partitions[1];
        // Gives 123 bytes for one track and 129 for two; less the 105-byte segment, that leaves
        // the 18 and 24 bytes of fill in the table.
        const uint64_t reserve = 4 + 16 + 6 * c.sound_tracks + 97;
        EXPECT_EQ(index.index_byte_count, reserve);
        // Pack, segment of 105 bytes, fill up to the reserve.
        const uint64_t segment = parsed.klvs[index.first_klv].offset;
        EXPECT_EQ(parsed.klvs[index.first_klv].End() - segment, 105u);
        const mxfread::Klv& fill = parsed.klvs[index.first_klv + 1];
        EXPECT_EQ(mxfread::KindOf(fill.key), mxfread::KlvKind::kFill);
        EXPECT_EQ(fill.End() - fill.offset, c.fill);
        // Skips the 16-byte key to compare just the length field, in as many bytes as the case
        // defines.
        EXPECT_EQ(std::memcmp(&first[fill.offset + 16], c.fill_length, c.fill_length_size), 0);
        // The next partition starts right where the reserve ends, so a rewrite of another size
        // would overwrite it or leave a gap.
        EXPECT_EQ(parsed.partitions[2].offset, segment + reserve);

        // One edit unit with an element per track, then the footer.
        CEditUnit eu(nullptr);
        eu.SetSettings(file.Layout());
        for (uint32_t i = 0; i < c.sound_tracks; ++i) {
            auto* p = static_cast<uint8_t*>(std::malloc(5760));
            std::memset(p, 0x50, 5760);
            mux_data_block b{std::free, p, 5760, 0};
            ASSERT_EQ(eu.AddSoundItem(file.FindTrack(1 + i, 0), &b, 5760, static_cast<uint8_t>(c.sound_tracks),
                                      static_cast<uint8_t>(i)),
                      0);
            // A block whose data pointer is still set after the call is still owned by this loop.
            if (b.data)
                std::free(b.data);
        }
        ASSERT_EQ(file.PrepareDeltaEntries(&eu), 0);
        ASSERT_EQ(file.WriteEditUnit(&eu, 0, 0), 0);
        ASSERT_EQ(file.Finish(), 0);
        Drain(muxer, out);
        EXPECT_EQ(out.Problems(), std::vector<std::string>{});
        const Bytes& final_bytes = out.Bytes(0);
        mxfread::MxfFile done;
        ASSERT_EQ(mxfread::Parse(final_bytes, done), "");
        // The stand-in header has its 8,192-byte fill but no header metadata.
        for (const std::string& problem : mxfread::Check(final_bytes, done))
            if (problem.find("without header metadata") == std::string::npos)
                ADD_FAILURE() << problem;
        // A single segment shows that the rewrite replaced the first one and did not add a second.
        ASSERT_EQ(done.segments.size(), 1u);
        const mxfread::Klv& rewritten = done.klvs[done.segments[0].klv];
        EXPECT_EQ(rewritten.offset, segment);
        EXPECT_EQ(rewritten.End() - rewritten.offset, reserve);
        EXPECT_EQ(done.partitions[1].index_byte_count, reserve);
        EXPECT_EQ(done.segments[0].deltas.size(), c.sound_tracks);
        // Each element is 5760 bytes of sound plus a 16-byte key and a 4-byte length: 5780 for one
        // track, 11560 for two.
        EXPECT_EQ(done.segments[0].edit_unit_byte_count, c.sound_tracks * (5760u + 20));
        EXPECT_EQ(done.segments[0].duration, 1);
    }
}

}  // namespace
