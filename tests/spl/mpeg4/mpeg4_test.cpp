// MPEG-4 Part 2 visual headers, detection and the parser triple over the
// committed ffmpeg streams and hand-built units.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "spl/format_test_util.h"
#include "spl/framework/parser_processor.h"
#include "spl/mpeg4/mpeg4_builders.h"
#include "spl/mpeg4/mpeg4_parser.h"
#include "spl/mpeg4/mpeg4_stream_descriptor.h"

using Bytes = std::vector<std::uint8_t>;
using namespace SPL_MPEG4;
using spl_test::MakeVol;
using spl_test::MakeVop;
using spl_test::Outcome;
using spl_test::VolSpec;
using spl_test::VopSpec;
using MPEG4Processor = SPL::ParserProcessor<MPEG4Parser, MPEG4ParserConsumer, MPEG4Stream>;

namespace {

// Turns one Parse call into an Outcome and checks on the way that the header's own flags agree
// with it. length is separate from b.size() so that a caller can offer a prefix of the buffer; it
// must not exceed b.size(). extra carries what some headers need besides the bytes, such as the
// layer for a VOP.
template <typename H, typename... Extra>
Outcome ParseWith(H& h, const Bytes& b, std::size_t length, const Extra&... extra)
{
    const bool ok = h.Parse(b.data(), length, extra...);
    // Parse's return value and IsValid must tell the same story, also when the parse fails.
    EXPECT_EQ(ok, h.IsValid());
    if (h.IsValid())
        return Outcome::Valid;
    // Asked before the invalid checks, so a header that is merely cut short is not held to
    // IsInvalid and ShouldSkip.
    if (h.NeedsMoreData())
        return Outcome::NeedMoreData;
    EXPECT_TRUE(h.IsInvalid());
    EXPECT_TRUE(h.ShouldSkip());
    return Outcome::Invalid;
}

}  // namespace

// One vol object is parsed four times with different layers, so each parse must also replace what
// the one before it left.
TEST(MPEG4Headers, VideoObjectLayer)
{
    MPEG4HdrVidObjLayer vol;
    VolSpec s;
    // The largest increment is 29999, which lies between 2^14 = 16384 and 2^15 = 32768, hence the
    // 15 bits expected below.
    s.resolution = 30000;
    Bytes b = MakeVol(s);
    ASSERT_EQ(ParseWith(vol, b, b.size()), Outcome::Valid);
    EXPECT_EQ(vol.vop_time_increment_length, 15u);
    EXPECT_EQ(vol.video_object_layer_width, 352u);
    EXPECT_EQ(vol.video_object_layer_height, 288u);
    // The default spec has verid 0, so no identifier is written and the parser has to supply
    // version 1 itself.
    EXPECT_EQ(vol.video_object_layer_verid, 1);

    // The lower edge: resolution - 1 is 0 and would need no bits, but the field is still one bit
    // wide. fixedIncrement 1 fills that bit, so a width of 0 would lose the value and shift all
    // that follows.
    s.resolution = 1;
    s.fixedRate = 1;
    s.fixedIncrement = 1;
    b = MakeVol(s);
    ASSERT_EQ(ParseWith(vol, b, b.size()), Outcome::Valid);
    EXPECT_EQ(vol.vop_time_increment_length, 1u);
    EXPECT_EQ(vol.fixed_vop_time_increment, 1u);

    // VBV fields: bit rate halves of 15 bits each.
    VolSpec vbv;
    // 98309 in all: the builder writes 98309 >> 15 = 3, a marker bit, then 98309 & 0x7FFF = 5.
    vbv.vbvBitRate = (3 << 15) | 5;
    b = MakeVol(vbv);
    ASSERT_EQ(ParseWith(vol, b, b.size()), Outcome::Valid);
    EXPECT_EQ(vol.first_half_bit_rate, 3);
    EXPECT_EQ(vol.latter_half_bit_rate, 5);
    // 100 here and 50 below are constants in MakeVol, not fields of VolSpec.
    EXPECT_EQ(vol.first_half_vbv_buffer_size, 100);
    EXPECT_EQ(vol.first_half_vbv_occupancy, 50);
    // The width comes after the VBV block, so it is right only if the block was read to its exact
    // length.
    EXPECT_EQ(vol.video_object_layer_width, 352u);

    // A loaded intra matrix of three values (the third 0) is followed at
    // once by load_nonintra_quant_mat.
    VolSpec matrix;
    // MakeVol writes 16, 16, 0. The 0 ends the list early, well short of the 64 values of a full
    // matrix.
    matrix.intraMatrixValues = 3;
    b = MakeVol(matrix);
    ASSERT_EQ(ParseWith(vol, b, b.size()), Outcome::Valid);
    EXPECT_EQ(vol.load_intra_quant_mat, 1);
    EXPECT_EQ(vol.load_nonintra_quant_mat, 0);
    // These two flags are written as 1 after the matrix bits; reading on past the third value
    // would take them from the wrong place.
    EXPECT_EQ(vol.complexity_estimation_disable, 1);
    EXPECT_EQ(vol.resync_marker_disable, 1);
}

// Each case differs from a valid default layer in what its name says, and the outcome separates
// data that is wrong from data that is too short.
TEST(MPEG4Headers, VideoObjectLayerRefusals)
{
    struct Case {
        const char* name;
        Bytes bytes;
        Outcome outcome;
    };
    VolSpec type19;
    type19.typeIndication = 19;
    VolSpec badMarker;
    badMarker.markerAfterWidth = 0;
    VolSpec zeroResolution;
    zeroResolution.resolution = 0;
    VolSpec reservedExtension;
    // All three fields are needed: MakeVol writes the extension only for shape 3 with a verid
    // other than 0 and 1.
    reservedExtension.shape = 3;
    reservedExtension.verid = 2;
    reservedExtension.shapeExtension = 13;
    // The marker after the width is bit 82 of this layer: 10 bytes end
    // inside the width.
    Bytes cut = MakeVol({});
    // 69 bits come before the width, so these 80 bits hold 11 of its 13.
    cut.resize(10);
    Bytes notVol = MakeVol({});
    // Byte 3 is the last byte of the start code. Layer codes run from 0x20 to 0x2F, so 0x30 is the
    // first value past them.
    notVol[3] = 0x30;
    const std::vector<Case> cases = {
        {"type indication 19", MakeVol(type19), Outcome::Invalid},
        {"0 marker after the width", MakeVol(badMarker), Outcome::Invalid},
        {"cut before the width marker", cut, Outcome::NeedMoreData},
        {"resolution 0", MakeVol(zeroResolution), Outcome::Invalid},
        {"shape extension 13", MakeVol(reservedExtension), Outcome::Invalid},
        {"start code 30", notVol, Outcome::Invalid},
        {"four bytes", MakeVol({}), Outcome::NeedMoreData},
    };
    for (const auto& c : cases) {
        MPEG4HdrVidObjLayer vol;
        // This case is picked by its name: its bytes are a complete layer, and the length alone
        // cuts it to the start code. Renaming it in the table without changing this line would
        // offer the whole layer, which is valid.
        const std::size_t length = std::string(c.name) == "four bytes" ? 4 : c.bytes.size();
        EXPECT_EQ(ParseWith(vol, c.bytes, length), c.outcome) << c.name;
    }
    // The default picture size of a layer that is not parsed.
    MPEG4HdrVidObjLayer fresh;
    fresh.Reset();
    EXPECT_EQ(fresh.video_object_layer_width, 320u);
    EXPECT_EQ(fresh.video_object_layer_height, 240u);
}

TEST(MPEG4Headers, VideoObjectPlane)
{
    MPEG4HdrVidObjLayer vol;
    // The layer has resolution 25, so the VOP's time increment is 5 bits wide (24 is 11000 in
    // binary). A VOP does not carry that width itself, so MakeVop must be given the same
    // resolution; its default is also 25.
    const Bytes vb = MakeVol({});
    ASSERT_TRUE(vol.Parse(vb.data(), vb.size()));

    MPEG4HdrVidObjPlane vop;
    // The values are type and increment, in the order of VopSpec: a P-VOP at increment 7.
    Bytes b = MakeVop({1, 7});
    ASSERT_EQ(ParseWith(vop, b, b.size(), vol), Outcome::Valid);
    EXPECT_EQ(vop.picture_type, 1u);
    EXPECT_EQ(vop.vop_time_increment, 7u);
    EXPECT_EQ(vop.vop_rounding_type, 0);
    EXPECT_EQ(vop.intra_dc_vlc_thr, 0);

    // vop_coded 0: valid, later fields untouched.
    vop.vop_rounding_type = 5;
    // MakeVop writes 0 for both fields when it writes them at all, so 5 and 6 can survive only if
    // the parser leaves them alone.
    vop.intra_dc_vlc_thr = 6;
    b = MakeVop({1, 3, 25, 0});
    ASSERT_EQ(ParseWith(vop, b, b.size(), vol), Outcome::Valid);
    EXPECT_EQ(vop.vop_coded, 0);
    EXPECT_EQ(vop.vop_rounding_type, 5);
    EXPECT_EQ(vop.intra_dc_vlc_thr, 6);

    // Five bytes whose last six bits are 1: modulo_time_base runs out.
    const Bytes five = {0x00, 0x00, 0x01, 0xB6, 0x3F};
    // 0x3F is 00 for the coding type and then six ones. modulo_time_base is a run of ones closed
    // by a 0, and that 0 has not arrived, so more data could still complete the header.
    EXPECT_EQ(ParseWith(vop, five, five.size(), vol), Outcome::NeedMoreData);

    // Without a valid layer a VOP is invalid; its coding type alone is read.
    MPEG4HdrVidObjLayer none;
    b = MakeVop({2, 1});
    EXPECT_EQ(ParseWith(vop, b, b.size(), none), Outcome::Invalid);
    // The coding type is the two bits right after the start code, ahead of any field whose width
    // depends on the layer, so this call takes no layer.
    ASSERT_TRUE(vop.ParseCodingType(b.data(), b.size()));
    EXPECT_EQ(vop.vop_coding_type, 2);
}

TEST(MPEG4Headers, ShortHeaders)
{
    MPEG4HdrGOV gov;
    const Bytes govBytes = spl_test::BitWriter()
                               .Put(0x000001B3, 32).Put(1, 5).Put(2, 6).Put(1, 1).Put(3, 6).Put(1, 1).Put(0, 1)
                               .Align().bytes();
    ASSERT_TRUE(gov.Parse(govBytes.data(), govBytes.size() + 0)) ;
    EXPECT_EQ(gov.time_code_hours, 1);
    EXPECT_EQ(gov.time_code_minutes, 2);
    EXPECT_EQ(gov.time_code_seconds, 3);
    EXPECT_EQ(gov.closed_gov, 1);
    Bytes badGov = govBytes;
    // Hours take bits 32 to 36, minutes 37 to 42, and the marker is bit 43. Byte 5 starts at bit
    // 40, which puts the marker at mask 0x10.
    badGov[5] &= static_cast<std::uint8_t>(~0x10);  // the marker bit after the minutes
    EXPECT_FALSE(gov.Parse(badGov.data(), badGov.size() + 1 > 7 ? badGov.size() : 7));

    MPEG4HdrVisObjStart vo;
    // 0x09 is 0, 0001, 0, 01: the identifier flag, the type, the signal type flag and two bits
    // left over. The verid of 1 expected below is therefore a default, not something read.
    const Bytes voBytes = {0x00, 0x00, 0x01, 0xB5, 0x09};  // no identifier, type 1, no signal type
    ASSERT_TRUE(vo.Parse(voBytes.data(), voBytes.size()));
    EXPECT_EQ(vo.visual_object_verid, 1);
    EXPECT_EQ(vo.visual_object_type, 1);
}

TEST(MPEG4Detection, Fixtures)
{
    struct Case {
        const char* file;
        std::uint8_t profileAndLevel;  // ffprobe: Simple Profile L1, Advanced Simple Profile L1
        std::uint8_t interlaced;
    };
    const Case cases[] = {
        {"mpeg4/m4v_352x288_25_ip.m4v", 0x01, 0},
        {"mpeg4/m4v_352x288_2997_bf2.m4v", 0xF1, 0},
        {"mpeg4/m4v_352x288_25_ildct_qpel_matrix.m4v", 0xF1, 1},
    };
    for (const auto& c : cases) {
        const Bytes s = spl_test::ReadFixture(c.file);
        MPEG4StreamDescriptor d;
        ASSERT_TRUE(d.Detect(s.data(), s.size())) << c.file;
        EXPECT_EQ(d.GetLayer().video_object_layer_width, 352u) << c.file;
        EXPECT_EQ(d.GetLayer().video_object_layer_height, 288u) << c.file;
        EXPECT_EQ(d.GetLayer().interlaced, c.interlaced) << c.file;
        ASSERT_TRUE(d.GetSequenceHeader().IsValid()) << c.file;
        EXPECT_EQ(d.GetSequenceHeader().profile_and_level_indication, c.profileAndLevel) << c.file;
        // The configuration runs from the sequence start code to the start
        // code after the layer.
        ASSERT_GT(d.GetConfigLength(), 4u);
        // Comparing with the start of the file also shows that the configuration begins at byte 0,
        // with no header before the layer dropped.
        EXPECT_EQ(std::memcmp(d.GetConfig(), s.data(), d.GetConfigLength()), 0);
        const std::uint8_t* after = s.data() + d.GetConfigLength();
        EXPECT_TRUE(after[0] == 0 && after[1] == 0 && after[2] == 1) << c.file;
    }
}

TEST(MPEG4Detection, WhereItStartsAndWhatItNeeds)
{
    const Bytes s = spl_test::ReadFixture("mpeg4/m4v_352x288_25_ip.m4v");
    // From the layer on: detected, the configuration is the layer alone.
    std::size_t volAt = 0;
    // Finds the first layer start code. The bound keeps s[i + 3] inside the buffer.
    for (std::size_t i = 0; i + 4 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] >= 0x20 && s[i + 3] <= 0x2F) {
            volAt = i;
            break;
        }
    // 0 would mean that no layer was found or that nothing precedes it; in both cases cutting
    // there would remove no headers.
    ASSERT_GT(volAt, 0u);
    const Bytes fromVol(s.begin() + static_cast<std::ptrdiff_t>(volAt), s.end());
    MPEG4StreamDescriptor d;
    ASSERT_TRUE(d.Detect(fromVol.data(), fromVol.size()));
    EXPECT_FALSE(d.GetSequenceHeader().IsValid());
    EXPECT_EQ(std::memcmp(d.GetConfig(), fromVol.data(), 4), 0);

    // A layer followed only by P-VOPs is not detected.
    const Bytes vol = MakeVol({});
    // The descriptor has just succeeded on another buffer, so Detect must judge this one afresh.
    // The stream below differs in having a type 0 VOP after its good layer.
    Bytes onlyP = spl_test::Concat({vol, MakeVop({1, 1}), MakeVop({1, 2}), MakeVop({1, 3})});
    EXPECT_FALSE(d.Detect(onlyP.data(), onlyP.size()));
    // A layer that fails is passed over; the next one is taken.
    VolSpec bad;
    bad.markerAfterWidth = 0;
    Bytes second = spl_test::Concat({MakeVol(bad), vol, MakeVop({0, 0}), MakeVop({1, 1})});
    ASSERT_TRUE(d.Detect(second.data(), second.size()));
    EXPECT_EQ(d.GetLayer().video_object_layer_width, 352u);
}

namespace {

// Keeps the state of each notification and, for VOP events, the position as well. The static_cast
// in Notify holds only for a source whose states are E_MPEG4StreamState, so subscribe it to no
// other kind of stream.
struct EventRecorder : SPL::BaseNotify {
    std::vector<E_MPEG4StreamState> states;
    std::vector<std::uint64_t> vopPositions;
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* s = static_cast<SPL::StreamState<E_MPEG4StreamState>*>(source);
        states.push_back(s->GetState());
        // The event's type decides, not the state, because MPEG4_VideoObjectPlane and
        // MPEG4_VisualObject are both 4 and a state alone cannot tell them apart.
        if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVidObjPlane>*>(source->GetEvent()))
            vopPositions.push_back(source->GetEvent()->GetPosition());
    }
};

// Each call has its own processor and recorder, so runs with different chunk sizes share nothing.
EventRecorder Feed(const Bytes& s, std::size_t chunk)
{
    MPEG4Processor p;
    EventRecorder r;
    p.GetStream().Subscribe(&r);
    spl_test::FeedInChunks(p, s, chunk);
    // The stream holds a pointer to this local, so it has to be withdrawn before r is returned and
    // its address may stop being valid.
    p.GetStream().Unsubscribe(&r);
    return r;
}

}  // namespace

// Every VOP is an event, at the packet positions ffprobe reports, whatever
// the chunking.
TEST(MPEG4Processor, SameEventsInEveryChunking)
{
    const Bytes s = spl_test::ReadFixture("mpeg4/m4v_352x288_25_ip.m4v");
    const std::vector<std::uint64_t> packets = {0,     11633, 14242, 15427, 16637, 17725, 18694, 19614,
                                                20385, 21233, 22145, 23018, 23884, 40430, 41181, 41941,
                                                42739, 43531, 44321, 45079, 45872, 46739, 47535, 48337,
                                                49081, 65526, 66251, 67079, 67896, 68781};
    const EventRecorder whole = Feed(s, 1 << 20);
    // Must stop the test on a mismatch, since the loop below indexes both vectors with the same i.
    ASSERT_EQ(whole.vopPositions.size(), packets.size());
    // ffprobe's packets start at the headers before a VOP; the VOP follows them.
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // VOP i must lie from packets[i] up to, but not including, packets[i + 1]: the first in 0
        // to 11632, for example. The last one has a lower bound only.
        EXPECT_GE(whole.vopPositions[i], packets[i]) << i;
        if (i + 1 < packets.size()) {
            EXPECT_LT(whole.vopPositions[i], packets[i + 1]) << i;
        }
    }
    // Chunks of 1 byte split every start code. With 65536 the border falls ten bytes after the
    // packet at 65526, so data is carried over there too.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{188}, std::size_t{65536}}) {
        const EventRecorder r = Feed(s, chunk);
        EXPECT_EQ(r.states, whole.states) << chunk;
        // Equal positions also mean that they count from the start of the stream, not from the
        // start of a chunk.
        EXPECT_EQ(r.vopPositions, whole.vopPositions) << chunk;
    }
    EXPECT_EQ(whole.states.front(), MPEG4_VisualObjectSequence);
}

TEST(MPEG4Processor, NoVopBeforeALayer)
{
    // The first VOP comes before any layer, and without one its header cannot be valid. It must be
    // dropped without hindering the layer and the VOPs that follow.
    const Bytes s = spl_test::Concat({MakeVop({0, 0}), MakeVol({}), MakeVop({0, 0}), MakeVop({1, 1})});
    const EventRecorder r = Feed(s, 4096);
    EXPECT_EQ(r.vopPositions.size(), 2u);  // the two after the layer
}

// Pins the numbers themselves, so reordering or inserting enumerators fails here even where the
// names still compile.
TEST(MPEG4Processor, StateValues)
{
    EXPECT_EQ(MPEG4_UserData, 0);
    EXPECT_EQ(MPEG4_GOV, 1);
    EXPECT_EQ(MPEG4_VideoObject, 2);
    EXPECT_EQ(MPEG4_VideoObjectLayer, 3);
    EXPECT_EQ(MPEG4_VideoObjectPlane, 4);
    EXPECT_EQ(MPEG4_VisualObject, 4);
    EXPECT_EQ(MPEG4_VisualObjectSequence, 6);
}
