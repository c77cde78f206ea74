/*
 * Checks the HEVC stream parser against what ffmpeg's tracer prints for four sample streams. Each
 * stream is fed in chunks to a processor, and a listener turns its notifications into plain
 * records and copies of the parameter sets. The records must be the same for each chunk size, and
 * must agree with both the traced tables and a separate scan for start codes that does not use the
 * parser. Rows, scanned units and events are matched by index, so all three lists have to keep
 * stream order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spl/hevc/hevc_stream.h"
#include "spl/stream_feed_util.h"

using namespace SPL_HEVC;

namespace {

// One NAL unit as ffmpeg's trace_headers prints it (tests/data/hevc/
// trace_summary.py): type, first_slice_segment_in_pic_flag, slice_type,
// slice_pic_order_cnt_lsb, SEI payload types, and of a picture-timing
// message pic_struct, au_cpb_removal_delay_minus1 and pic_dpb_output_delay.
struct Traced {
    // A field that does not apply to the unit's type is 0 in the tables. For example {1, 1, 1, 4,
    // {}, 0, 0, 0} is the first slice segment of a trailing picture, slice type P, with order
    // count lsb 4.
    unsigned type, first, sliceType, lsb;
    std::vector<std::uint32_t> sei;
    unsigned picStruct, auDelay, dpbDelay;
};

// What trace_headers prints of the sequence parameter set.
struct TracedSps {
    unsigned profile, level;
    // Coded size in luma samples, before cropping. The window offsets below count chroma units, so
    // in 4:2:0 a height of 1088 with a bottom offset of 4 shows 1088 - 2 * 4 = 1080 rows, while
    // 4:2:2 needs an offset of 8 for the same 1080.
    unsigned chroma, width, height;
    unsigned confLeft, confRight, confTop, confBottom;
    unsigned bitDepthLuma, bitDepthChroma, log2PocLsbMinus4;
    unsigned aspectIdc;
    unsigned primaries, transfer, matrix;  // 2 = not described
    unsigned unitsInTick, timeScale;
    unsigned fieldSeq, frameFieldInfo;
    // The four values after nalHrd are compared only when it is set, so streams without an HRD
    // carry zeros. By the standard's formulas, 15624 with rate scale 1 is 15625 * 2^7 = 2,000,000
    // bits per second, and 15624 with size scale 3 is 15625 * 2^7 = 2,000,000 bits of buffer.
    unsigned nalHrd, bitRateScale, cpbSizeScale, bitRateMinus1, cpbSizeMinus1;
};

struct Fixture {
    const char* file;
    TracedSps sps;
    std::vector<Traced> units;
};

// clang-format off
const Fixture kFixtures[] = {
    {"hevc/main_1080p25_bframes_hrd_aud.hevc",
     {1, 120, 1, 1920, 1088, 0, 0, 0, 4, 0, 0, 4, 1, 1, 1, 1, 1, 25, 0, 0, 1, 1, 3, 15624, 15624},
     {
        {35, 0, 0, 0, {}, 0, 0, 0},
        {32, 0, 0, 0, {}, 0, 0, 0},
        {33, 0, 0, 0, {}, 0, 0, 0},
        {34, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {5}, 0, 0, 0},
        {39, 0, 0, 0, {129}, 0, 0, 0},
        {39, 0, 0, 0, {0}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 0, 2},
        {20, 1, 2, 0, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 0, 5},
        {1, 1, 1, 4, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 1, 2},
        {1, 1, 0, 2, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 2, 0},
        {0, 1, 0, 1, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 3, 1},
        {0, 1, 0, 3, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {32, 0, 0, 0, {}, 0, 0, 0},
        {33, 0, 0, 0, {}, 0, 0, 0},
        {34, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {5}, 0, 0, 0},
        {39, 0, 0, 0, {129}, 0, 0, 0},
        {39, 0, 0, 0, {0}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 4, 3},
        {21, 1, 2, 6, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 0, 1},
        {8, 1, 0, 5, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 1, 5},
        {1, 1, 1, 10, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 2, 2},
        {1, 1, 0, 8, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 3, 0},
        {0, 1, 0, 7, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 4, 1},
        {0, 1, 0, 9, {}, 0, 0, 0},
        {35, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 0, 5, 2},
        {1, 1, 1, 11, {}, 0, 0, 0},
     }},
    {"hevc/main_1280x714_headers_once.hevc",
     {1, 93, 1, 1280, 720, 0, 0, 0, 3, 0, 0, 4, 1, 2, 2, 2, 1, 25, 0, 0, 0, 0, 0, 0, 0},
     {
        {32, 0, 0, 0, {}, 0, 0, 0},
        {33, 0, 0, 0, {}, 0, 0, 0},
        {34, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {5}, 0, 0, 0},
        {20, 1, 2, 0, {}, 0, 0, 0},
        {1, 1, 1, 3, {}, 0, 0, 0},
        {1, 1, 0, 2, {}, 0, 0, 0},
        {0, 1, 0, 1, {}, 0, 0, 0},
        {1, 1, 1, 6, {}, 0, 0, 0},
        {1, 1, 0, 5, {}, 0, 0, 0},
        {0, 1, 0, 4, {}, 0, 0, 0},
        {1, 1, 1, 9, {}, 0, 0, 0},
        {1, 1, 0, 8, {}, 0, 0, 0},
        {0, 1, 0, 7, {}, 0, 0, 0},
        {1, 1, 1, 11, {}, 0, 0, 0},
        {0, 1, 0, 10, {}, 0, 0, 0},
     }},
    {"hevc/main422_10_1440x1080_sar4x3.hevc",
     {4, 120, 2, 1440, 1088, 0, 0, 0, 8, 2, 2, 4, 14, 2, 2, 2, 1, 25, 0, 0, 0, 0, 0, 0, 0},
     {
        {32, 0, 0, 0, {}, 0, 0, 0},
        {33, 0, 0, 0, {}, 0, 0, 0},
        {34, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {5}, 0, 0, 0},
        {20, 1, 2, 0, {}, 0, 0, 0},
        {1, 1, 1, 3, {}, 0, 0, 0},
        {1, 1, 0, 2, {}, 0, 0, 0},
        {0, 1, 0, 1, {}, 0, 0, 0},
        {1, 1, 1, 6, {}, 0, 0, 0},
        {1, 1, 0, 5, {}, 0, 0, 0},
        {0, 1, 0, 4, {}, 0, 0, 0},
        {1, 1, 1, 9, {}, 0, 0, 0},
        {1, 1, 0, 8, {}, 0, 0, 0},
        {0, 1, 0, 7, {}, 0, 0, 0},
        {1, 1, 1, 11, {}, 0, 0, 0},
        {0, 1, 0, 10, {}, 0, 0, 0},
     }},
    {"hevc/main_576i25_fields_tff.hevc",
     {1, 90, 1, 720, 288, 0, 0, 0, 0, 0, 0, 4, 1, 2, 2, 2, 1, 50, 1, 1, 0, 0, 0, 0, 0},
     {
        {32, 0, 0, 0, {}, 0, 0, 0},
        {33, 0, 0, 0, {}, 0, 0, 0},
        {34, 0, 0, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {5}, 0, 0, 0},
        {39, 0, 0, 0, {129}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {20, 1, 2, 0, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {1, 1, 1, 3, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {1, 1, 0, 2, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {0, 1, 0, 1, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {1, 1, 1, 6, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {1, 1, 0, 5, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {0, 1, 0, 4, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {1, 1, 1, 9, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {1, 1, 0, 8, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {0, 1, 0, 7, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 2, 0, 0},
        {1, 1, 1, 11, {}, 0, 0, 0},
        {39, 0, 0, 0, {1}, 1, 0, 0},
        {0, 1, 0, 10, {}, 0, 0, 0},
     }},
};
// clang-format on

// What a listener saw of one event.
struct Seen {
    std::uint64_t position = 0;
    std::uint32_t state = 0;
    unsigned type = 0, startCode = 0;
    // Slice and SEI fields keep these zeros for other unit types, so comparing two records never
    // meets an unset value.
    unsigned first = 0, sliceType = 0, lsb = 0;
    std::vector<std::uint32_t> sei;
    unsigned picStruct = 0, auDelay = 0, dpbDelay = 0;
    bool operator==(const Seen&) const = default;
};

// Listens like the input pipeline's consumer: reads each event's header
// and keeps copies of the parameter sets.
class Recorder : public SPL::BaseNotify {
public:
    // Turns one event into a Seen. The header type is found by trying a dynamic_cast to each event
    // parser in turn. An event of another type is still recorded, but with start code length 0,
    // which then fails against the scan's 3 or 4.
    void Notify(SPL::StreamStateHelper* source) override
    {
        // The cast is unchecked, so a Recorder may be subscribed to an HEVC stream and nothing
        // else.
        auto* stream = static_cast<SPL::StreamState<_tagEventHEVCStreamState>*>(source);
        SPL::BaseEvent* event = source->GetEvent();
        Seen seen;
        seen.position = event->GetPosition();
        seen.state = stream->GetState();
        auto common = [&seen](const THEVCHdrNU<>& h) {
            seen.type = h.nal_unit_type;
            seen.startCode = h.start_code_length;
        };
        if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSPS>*>(event)) {
            common(*e->GetHeader());
            // Copied by value because the tests inspect the sets after the processor is gone.
            sps.push_back(*e->GetHeader());
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrVPS>*>(event)) {
            common(*e->GetHeader());
            vps.push_back(*e->GetHeader());
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrPPS>*>(event)) {
            common(*e->GetHeader());
            pps.push_back(*e->GetHeader());
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrAUD>*>(event)) {
            common(*e->GetHeader());
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSlice>*>(event)) {
            const HEVCHdrSlice& h = *e->GetHeader();
            common(h);
            seen.first = h.first_slice_segment_in_pic_flag;
            seen.sliceType = h.slice_type;
            seen.lsb = h.slice_pic_order_cnt_lsb;
        } else if (auto* e = dynamic_cast<SPL::BaseEventParser<HEVCHdrSEI>*>(event)) {
            const HEVCHdrSEI& h = *e->GetHeader();
            common(h);
            seen.sei = h.payload_types;
            // Type 1 is picture timing. Its values are read just when the unit lists that message,
            // so other SEI units leave the three fields at 0, as in the tables.
            if (std::find(h.payload_types.begin(), h.payload_types.end(), 1u) != h.payload_types.end()) {
                seen.picStruct = h.pic_timing.pic_struct;
                seen.auDelay = h.pic_timing.au_cpb_removal_delay_minus1;
                seen.dpbDelay = h.pic_timing.pic_dpb_output_delay;
            }
            if (std::find(h.payload_types.begin(), h.payload_types.end(), 0u) != h.payload_types.end())
                bufferingPeriods.push_back(h.buffering_period);
        }
        events.push_back(seen);
    }

    std::vector<Seen> events;
    std::vector<HEVCHdrVPS> vps;
    std::vector<HEVCHdrSPS> sps;
    std::vector<HEVCHdrPPS> pps;
    std::vector<HEVCBufferingPeriod> bufferingPeriods;
};

// Feeds the stream in chunks, each call seeing the bytes not yet consumed
// plus the new chunk, from an exactly sized copy.
std::unique_ptr<Recorder> RunProcessor(const std::vector<std::uint8_t>& data, std::size_t chunk)
{
    auto recorder = std::make_unique<Recorder>();
    HEVCParserProcessor processor;
    processor.GetStream().Subscribe(recorder.get());
    // The scanner keeps the last start-code length of bytes for the next
    // chunk, which never comes.
    EXPECT_EQ(spl_test::FeedInChunks(processor, data, chunk, true), data.size() - 4);
    // Subscribe was handed a raw pointer, so the tie is cut here before ownership passes to the
    // caller.
    processor.GetStream().Unsubscribe(recorder.get());
    return recorder;
}

// Units of the stream by an independent scan: offset of the start code
// (a zero byte before 00 00 01 belongs to it), its length and the NAL type.
struct ScannedUnit {
    std::uint64_t offset;
    unsigned startCode, type;
};

// Looks for 00 00 01 byte by byte. With 00 00 00 01 at offset 0, i = 0 fails because s[2] is 0; i
// = 1 matches, and the zero before it makes this a four-byte code at offset 0.
std::vector<ScannedUnit> Scan(const std::vector<std::uint8_t>& s)
{
    std::vector<ScannedUnit> out;
    // The bound leaves room for both bytes of the NAL header after the start code. Written as an
    // addition, it also ends at once on inputs under five bytes, where size() - 4 could wrap
    // round.
    for (std::size_t i = 0; i + 4 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            const bool four = i > 0 && s[i - 1] == 0;
            // The type sits in the six bits below the top bit of the first header byte: 0x42 >> 1
            // = 0x21 = 33, a sequence parameter set.
            out.push_back({four ? i - 1 : i, four ? 4u : 3u, unsigned(s[i + 3] >> 1) & 0x3F});
            i += 2;
        }
    }
    return out;
}

// Gives the state the stream should report for a NAL type. 39 and 40 are prefix and suffix SEI.
// Every type not listed counts as a slice, which fits the tables, whose other types are all below
// 32.
std::uint32_t StateOf(unsigned type)
{
    switch (type) {
    case 32: return HEVC_VideoParameterSet;
    case 33: return HEVC_SequenceParameterSet;
    case 34: return HEVC_PictureParameterSet;
    case 35: return HEVC_AccessUnitDelimiter;
    case 39:
    case 40: return HEVC_Sei;
    default: return HEVC_Slice;
    }
}

class HevcFixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(HevcFixtureTest, DeliversTheTracedUnitsInAnyChunking)
{
    const Fixture& fx = GetParam();
    const auto data = spl_test::ReadFixture(fx.file);
    ASSERT_FALSE(data.empty());

    const auto whole = RunProcessor(data, 65536);
    // The run with the largest chunk is the reference, and these sizes must reproduce it event for
    // event. With chunk 1 every start code and header arrives split across calls; 188 is the
    // length of an MPEG transport stream packet.
    for (std::size_t chunk : {std::size_t(1), std::size_t(188)}) {
        const auto r = RunProcessor(data, chunk);
        EXPECT_TRUE(r->events == whole->events) << "chunk " << chunk;
    }

    // Every unit gives one event, at its start code, which is what the
    // stream passes over.
    const auto units = Scan(data);
    const auto& events = whole->events;
    // Fatal checks, since the loop below indexes all three lists with the same i.
    ASSERT_EQ(units.size(), fx.units.size());
    ASSERT_EQ(events.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        const Seen& e = events[i];
        const Traced& t = fx.units[i];
        EXPECT_EQ(e.position, units[i].offset);
        EXPECT_EQ(e.startCode, units[i].startCode);
        EXPECT_EQ(e.type, units[i].type);
        EXPECT_EQ(e.type, t.type);
        EXPECT_EQ(e.state, StateOf(t.type));
        // Types below 32 are the ones that carry slices in HEVC. An IDR slice has no order count
        // lsb in its header, so the type 20 rows expect 0.
        if (t.type < 32) {
            EXPECT_EQ(e.first, t.first);
            EXPECT_EQ(e.sliceType, t.sliceType);
            EXPECT_EQ(e.lsb, t.lsb);
        }
        if (t.type == 39) {
            EXPECT_EQ(e.sei, t.sei);
            EXPECT_EQ(e.picStruct, t.picStruct);
            EXPECT_EQ(e.auDelay, t.auDelay);
            EXPECT_EQ(e.dpbDelay, t.dpbDelay);
        }
    }

    const TracedSps& x = fx.sps;
    // Without these checks an empty sps list would let the loop below pass with nothing compared,
    // and back() on an empty vps is undefined. The picture parameter sets are checked for presence
    // alone.
    ASSERT_FALSE(whole->sps.empty());
    ASSERT_FALSE(whole->vps.empty());
    ASSERT_FALSE(whole->pps.empty());
    // A stream may repeat its sets, as the HRD one does before its type 21 picture; each copy must
    // match the trace.
    for (const HEVCHdrSPS& s : whole->sps) {
        EXPECT_EQ(s.profile_tier_level.general_profile_idc, x.profile);
        EXPECT_EQ(s.profile_tier_level.general_level_idc, x.level);
        EXPECT_EQ(whole->vps.back().profile_tier_level.general_profile_idc, x.profile);
        EXPECT_EQ(s.chroma_format_idc, x.chroma);
        EXPECT_EQ(s.pic_width_in_luma_samples, x.width);
        EXPECT_EQ(s.pic_height_in_luma_samples, x.height);
        EXPECT_EQ(s.conf_win_left_offset, x.confLeft);
        EXPECT_EQ(s.conf_win_right_offset, x.confRight);
        EXPECT_EQ(s.conf_win_top_offset, x.confTop);
        EXPECT_EQ(s.conf_win_bottom_offset, x.confBottom);
        EXPECT_EQ(s.bit_depth_luma_minus8, x.bitDepthLuma);
        EXPECT_EQ(s.bit_depth_chroma_minus8, x.bitDepthChroma);
        EXPECT_EQ(s.log2_max_pic_order_cnt_lsb_minus4, x.log2PocLsbMinus4);
        EXPECT_EQ(s.aspect_ratio_idc, x.aspectIdc);
        EXPECT_EQ(s.colour_primaries, x.primaries);
        EXPECT_EQ(s.transfer_characteristics, x.transfer);
        EXPECT_EQ(s.matrix_coeffs, x.matrix);
        EXPECT_EQ(s.vui_num_units_in_tick, x.unitsInTick);
        EXPECT_EQ(s.vui_time_scale, x.timeScale);
        EXPECT_EQ(s.field_seq_flag, x.fieldSeq);
        EXPECT_EQ(s.frame_field_info_present_flag, x.frameFieldInfo);
        const HEVCHrdParameters& h = s.hrd_parameters;
        EXPECT_EQ(h.nal_hrd_parameters_present_flag, x.nalHrd);
        if (x.nalHrd) {
            EXPECT_EQ(h.bit_rate_scale, x.bitRateScale);
            EXPECT_EQ(h.cpb_size_scale, x.cpbSizeScale);
            EXPECT_EQ(h.sub_layers[0].nal[0].bit_rate_value_minus1, x.bitRateMinus1);
            EXPECT_EQ(h.sub_layers[0].nal[0].cpb_size_value_minus1, x.cpbSizeMinus1);
        }
    }
}

// Each fixture becomes a test named after its file. GoogleTest accepts letters, digits and
// underscores and refuses duplicates, so two files must still differ after the conversion below.
INSTANTIATE_TEST_SUITE_P(Streams, HevcFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // hevc/main_576i25_fields_tff.hevc becomes main_576i25_fields_tff.
                             // Skipping five characters relies on each path starting with the same
                             // directory.
                             std::string name = info.param.file + 5;  // past "hevc/"
                             name = name.substr(0, name.find('.'));
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative char values.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The buffering periods of the HRD stream, as trace_headers prints them.
TEST(HevcFixture, ReadsBufferingPeriodsOfTheHrdStream)
{
    const auto data = spl_test::ReadFixture("hevc/main_1080p25_bframes_hrd_aud.hevc");
    const auto r = RunProcessor(data, 188);
    // Matches the two SEI rows with payload type 0 in the table. Fatal because the loop reads both
    // entries.
    ASSERT_EQ(r->bufferingPeriods.size(), 2u);
    // Counted in 90 kHz ticks. Delay and offset add up to the same total in both periods, 81000 +
    // 9000 = 84769 + 5231 = 90000. That is one second, the time the 2,000,000-bit buffer takes to
    // fill at 2,000,000 bits per second.
    const std::uint32_t delay[] = {81000, 84769};
    const std::uint32_t offset[] = {9000, 5231};
    for (std::size_t i = 0; i < 2; ++i) {
        const HEVCBufferingPeriod& b = r->bufferingPeriods[i];
        EXPECT_EQ(b.bp_seq_parameter_set_id, 0u);
        EXPECT_EQ(b.irap_cpb_params_present_flag, 0);
        EXPECT_EQ(b.concatenation_flag, 0);
        EXPECT_EQ(b.au_cpb_removal_delay_delta_minus1, 0u);
        EXPECT_EQ(b.nal_initial_cpb_removal_delay[0], delay[i]);
        EXPECT_EQ(b.nal_initial_cpb_removal_offset[0], offset[i]);
    }
}

}  // namespace
