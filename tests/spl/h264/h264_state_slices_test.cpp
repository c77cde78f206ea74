#include <gtest/gtest.h>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_state_slices.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

H264HdrSeqParSet Sps(unsigned pocType, unsigned frameMbsOnly = 1)
{
    H264HdrSeqParSet sps;
    sps.pic_order_cnt_type = static_cast<std::uint8_t>(pocType);
    sps.log2_max_frame_num_minus4 = 0;          // MaxFrameNum 16
    sps.log2_max_pic_order_cnt_lsb_minus4 = 2;  // MaxPicOrderCntLsb 64
    sps.frame_mbs_only_flag = static_cast<std::uint8_t>(frameMbsOnly);
    sps.SetStatusValid();
    return sps;
}

struct S {
    unsigned type = 1;      // NAL unit type
    unsigned ref = 2;       // nal_ref_idc
    unsigned frameNum = 0;
    unsigned lsb = 0;
    int field = 0;          // 0 frame, 1 top field, 2 bottom field
    unsigned idrId = 0;
    unsigned pps = 0;
    unsigned afterSei = 0;
    int deltaBottom = 0;
    unsigned firstMb = 0;
};

H264HdrSlice Slice(const S& s)
{
    H264HdrSlice h;
    h.nal_unit_type = static_cast<std::uint8_t>(s.type);
    h.nal_ref_idc = static_cast<std::uint8_t>(s.ref);
    h.frame_num = s.frameNum;
    h.pic_order_cnt_lsb = s.lsb;
    h.field_pic_flag = s.field != 0;
    h.bottom_field_flag = s.field == 2;
    h.idr_pic_id = s.idrId;
    h.pic_parameter_set_id = s.pps;
    h.follows_sei_or_aud = static_cast<std::uint8_t>(s.afterSei);
    h.delta_pic_order_cnt_bottom = s.deltaBottom;
    h.first_mb_in_slice = s.firstMb;
    h.SetStatusValid();
    return h;
}

struct Expect {
    bool picture;
    bool frame;
    std::uint32_t poc;
};

void RunSlices(const H264HdrSeqParSet& sps, const std::vector<std::pair<S, Expect>>& steps)
{
    H264StateSlices state;
    int i = 0;
    for (const auto& [s, e] : steps) {
        state.AddSlice(Slice(s), sps);
        EXPECT_EQ(state.IsNewPicture(), e.picture) << "step " << i;
        EXPECT_EQ(state.IsNewFrame(), e.frame) << "step " << i;
        EXPECT_EQ(state.GetPOC(), e.poc) << "step " << i;
        ++i;
    }
}

}  // namespace

TEST(H264StateSlices, PictureBoundaries)
{
    const auto sps0 = Sps(0);
    // Two slices of one frame, then a slice after an SEI, then an IDR that
    // equals the previous slice in every other respect.
    RunSlices(sps0, {
                  {{5, 3, 0, 0, 0, 0}, {true, true, 0}},
                  {{5, 3, 0, 0, 0, 0, 0, 0, 0, 30}, {false, false, 0}},
                  {{1, 2, 1, 8, 0, 0, 0, 1}, {true, true, 8}},   // after an SEI
                  {{1, 2, 1, 8}, {false, false, 8}},
                  {{1, 2, 1, 8, 0, 0, 1}, {true, true, 8}},      // other PPS
                  {{1, 0, 1, 8}, {true, true, 8}},               // reference -> non-reference
                  {{1, 0, 1, 10}, {true, true, 10}},             // other lsb
                  {{5, 3, 1, 10}, {true, true, 10}},             // IDR after non-IDR
                  {{5, 3, 1, 10, 0, 1}, {true, true, 10}},       // other idr_pic_id
              });
    // nal_ref_idc 1 and 3 are both reference pictures: same picture.
    RunSlices(sps0, {{{1, 1, 2, 4}, {true, true, 4}}, {{1, 3, 2, 4}, {false, false, 4}}});
}

TEST(H264StateSlices, FieldPairs)
{
    const auto sps = Sps(0, 0);
    RunSlices(sps, {
                 {{5, 3, 0, 0, 1}, {true, true, 0}},      // top field
                 {{5, 3, 0, 0, 1, 0, 0, 0, 0, 99}, {false, false, 0}},
                 {{5, 3, 0, 1, 2}, {true, false, 1}},     // bottom field of the same frame
                 {{1, 2, 0, 1, 1}, {true, true, 1}},      // third field with frame_num 0
                 {{1, 2, 1, 4, 2}, {true, true, 4}},      // other frame_num
                 {{1, 2, 1, 5, 1}, {true, false, 5}},
             });
    // Fields are not compared on pic_order_cnt_lsb.
    RunSlices(sps, {{{1, 2, 3, 8, 1}, {true, true, 8}}, {{1, 2, 3, 9, 1}, {false, false, 8}}});
}

TEST(H264StateSlices, PocType0)
{
    const auto sps = Sps(0);  // MaxPicOrderCntLsb 64
    RunSlices(sps, {
                 {{5, 3, 0, 0}, {true, true, 0}},
                 {{1, 2, 1, 60}, {true, true, 0xFFFFFFFC}},        // 60 after 0 lies behind: -4
                 {{5, 3, 0, 0, 0, 1}, {true, true, 0}},
                 {{1, 2, 1, 30}, {true, true, 30}},
                 {{1, 2, 2, 60}, {true, true, 60}},
                 {{1, 2, 3, 4}, {true, true, 68}},                 // wrap forward
                 {{1, 0, 4, 62}, {true, true, 62}},                // back across the wrap
                 {{1, 2, 4, 8}, {true, true, 72}},                 // non-reference did not move prev
                 {{1, 2, 5, 12, 0, 0, 0, 0, -2}, {true, true, 74}}, // bottom earlier than top
             });
    // A frame-coded interlaced picture (MBAFF as in the x264 stream):
    // delta_pic_order_cnt_bottom 1 keeps the POC at the top field's count.
    RunSlices(Sps(0, 0), {{{1, 2, 1, 6, 0, 0, 0, 0, 1}, {true, true, 6}}});
}

TEST(H264StateSlices, PocType1)
{
    auto sps = Sps(1);
    sps.num_ref_frames_in_pic_order_cnt_cycle = 2;
    sps.offset_for_ref_frame[0] = 4;
    sps.offset_for_ref_frame[1] = 2;
    sps.offset_for_non_ref_pic = -5;
    sps.offset_for_top_to_bottom_field = 1;
    // expectedDeltaPerPicOrderCntCycle 6.
    RunSlices(sps, {
                 {{5, 3, 0}, {true, true, 0}},   // IDR: abs 0 -> 0, bottom 1
                 {{1, 2, 1}, {true, true, 4}},   // abs 1: cycle 0, entry 0 -> 4
                 {{1, 2, 2}, {true, true, 6}},   // abs 2: 4 + 2
                 {{1, 0, 3}, {true, true, 1}},   // abs 3 - 1 = 2 (non-ref): 4 + 2 - 5
                 {{1, 2, 3}, {true, true, 10}},  // abs 3: 6 + 4
             });

    // An empty cycle: every frame gets the offsets only (no division by the
    // cycle length).
    auto empty = Sps(1);
    empty.offset_for_non_ref_pic = -3;
    RunSlices(empty, {{{5, 3, 0}, {true, true, 0}}, {{1, 2, 1}, {true, true, 0}}, {{1, 0, 2}, {true, true, 0xFFFFFFFD}}});

    // The longest cycle the syntax allows, with offsets that overflow 32
    // bits when summed: counts wrap instead of overflowing.
    auto big = Sps(1);
    big.num_ref_frames_in_pic_order_cnt_cycle = 255;
    for (auto& o : big.offset_for_ref_frame)
        o = 0x7FFFFFF0;
    H264StateSlices state;
    for (unsigned fn = 0; fn < 16; ++fn) {
        H264HdrSlice s = Slice({fn == 0 ? 5u : 1u, 2, fn});
        state.AddSlice(s, big);
    }
    EXPECT_TRUE(state.IsNewPicture());
}

TEST(H264StateSlices, PocType2)
{
    const auto sps = Sps(2);
    // No IDR since the start: frame_num 4 gives 7 as non-reference, 8 as reference.
    RunSlices(sps, {{{1, 0, 4}, {true, true, 7}}});
    RunSlices(sps, {{{1, 2, 4}, {true, true, 8}}});
    // frame_num wrap adds MaxFrameNum (16).
    RunSlices(sps, {
                 {{5, 3, 0}, {true, true, 0}},
                 {{1, 2, 15}, {true, true, 30}},
                 {{1, 2, 0}, {true, true, 32}},
             });
}

TEST(H264StateSlices, InvalidSpsAndReset)
{
    H264StateSlices state;
    H264HdrSeqParSet invalid;
    state.AddSlice(Slice({5, 3, 0, 0}), Sps(0));
    state.AddSlice(Slice({5, 3, 0, 0}), Sps(0));
    ASSERT_FALSE(state.IsNewPicture());
    state.AddSlice(Slice({1, 2, 1, 6}), invalid);
    EXPECT_FALSE(state.IsNewPicture()) << "an invalid SPS changes nothing";
    EXPECT_EQ(state.GetPOC(), 0u);
    state.ResetSlice();
    state.AddSlice(Slice({5, 3, 0, 0}), Sps(0));
    EXPECT_TRUE(state.IsNewPicture()) << "after ResetSlice the next slice starts a picture";
    EXPECT_TRUE(state.IsNewFrame());
}
