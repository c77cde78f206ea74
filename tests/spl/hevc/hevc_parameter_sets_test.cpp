/*
 * Checks the parsing of video, sequence and picture parameter sets. A test changes fields of a
 * VpsSpec, SpsSpec or PpsSpec whose defaults describe a valid set, a Build function turns the spec
 * into bytes, and Parse reads them into a header object and returns an Outcome. Tables of single
 * changes probe the limits, often with the last accepted value beside the first refused one. Other
 * tests parse twice into the same object to see what carries over, or feed cut units and huge
 * counts that must end in a request for more data.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "spl/hevc/hevc_pps.h"
#include "spl/hevc/hevc_sps.h"
#include "spl/hevc/hevc_test_util.h"
#include "spl/hevc/hevc_vps.h"

using namespace SPL_HEVC;
using namespace hevctest;

namespace {

// ---- video parameter set ----------------------------------------------

TEST(HevcVps, ParsesFieldsOfAGoodSet)
{
    VpsSpec v;
    v.id = 3;
    v.maxSubLayersMinus1 = 1;
    // Nesting may be 0 here because there are two sub-layers; with a single one the set is
    // refused, as the table of broken constraints shows.
    v.nesting = 0;
    // One entry for two sub-layers: the highest sub-layer is described by the general profile and
    // level, so the list is one shorter than the number of sub-layers.
    v.ptl.subLayers = {SubLayerPtl{false, true}};
    v.timing = true;
    v.unitsInTick = 1001;
    v.timeScale = 60000;
    v.numHrd = 1;
    // The HRD, unlike the profile list, has an entry for the highest sub-layer too, so two
    // sub-layers need two.
    v.hrd.subLayers = {HrdSubLayerSpec{}, HrdSubLayerSpec{}};
    v.hrd.subLayers[1].bitRateMinus1 = 99;
    THEVCHdrVPS<> vps;
    ASSERT_EQ(Parse(vps, BuildVps(v)), Outcome::Valid);
    EXPECT_EQ(vps.vps_video_parameter_set_id, 3);
    EXPECT_EQ(vps.vps_max_sub_layers_minus1, 1);
    EXPECT_EQ(vps.profile_tier_level.general_profile_idc, 1);
    EXPECT_EQ(vps.profile_tier_level.general_level_idc, 120);
    ASSERT_EQ(vps.sub_layer_ordering.size(), 2u);
    EXPECT_EQ(vps.sub_layer_ordering[1].max_latency_increase_plus1, 5u);
    EXPECT_EQ(vps.vps_num_units_in_tick, 1001u);
    EXPECT_EQ(vps.vps_time_scale, 60000u);
    ASSERT_EQ(vps.hrd_parameters.size(), 1u);
    EXPECT_EQ(vps.hrd_parameters[0].sub_layers[1].nal[0].bit_rate_value_minus1, 99u);
    EXPECT_EQ(vps.vps_extension_flag, 0);
}

TEST(HevcVps, RejectsBrokenConstraints)
{
    struct Case {
        const char* name;
        // Applied to a default spec, which is valid by itself, so a refusal can be put down to
        // this one change.
        std::function<void(VpsSpec&)> change;
        Outcome outcome;
    };
    // The layer set limit lies on the coded minus 1 value: 1023 passes and 1024 does not. Cases
    // that set numHrd also turn timing on, because the HRD count is coded only within the timing
    // part.
    const Case cases[] = {
        {"reserved bits FFFE", [](VpsSpec& v) { v.reserved = 0xFFFE; }, Outcome::InvalidSkip},
        {"external base layer with layers", [](VpsSpec& v) { v.baseLayerInternal = 0; v.maxLayersMinus1 = 1; },
         Outcome::InvalidSkip},
        {"seven sub-layers minus 1", [](VpsSpec& v) { v.maxSubLayersMinus1 = 7; v.nesting = 0; },
         Outcome::InvalidSkip},
        {"one sub-layer without nesting", [](VpsSpec& v) { v.nesting = 0; }, Outcome::InvalidSkip},
        {"profile space 1", [](VpsSpec& v) { v.ptl.profileSpace = 1; }, Outcome::InvalidSkip},
        {"1024 layer sets", [](VpsSpec& v) { v.numLayerSetsMinus1 = 1024; }, Outcome::InvalidSkip},
        {"1023 layer sets", [](VpsSpec& v) { v.numLayerSetsMinus1 = 1023; }, Outcome::Valid},
        {"1025 HRDs", [](VpsSpec& v) { v.timing = true; v.numHrd = 1025; }, Outcome::InvalidSkip},
        // 33 schedules would run past the 32-entry tables.
        {"HRD with 33 CPBs",
         [](VpsSpec& v) { v.timing = true; v.numHrd = 1; v.hrd.subLayers[0].cpbCntMinus1 = 32; },
         Outcome::InvalidSkip},
    };
    for (const auto& c : cases) {
        VpsSpec v;
        c.change(v);
        THEVCHdrVPS<> vps;
        EXPECT_EQ(Parse(vps, BuildVps(v)), c.outcome) << c.name;
    }
}

// ---- sequence parameter set -------------------------------------------

TEST(HevcSps, ParsesFieldsOfAGoodSet)
{
    SpsSpec s;
    s.id = 5;
    s.chroma = 2;
    s.bitDepthLuma = 2;
    s.bitDepthChroma = 2;
    s.confRight = 6;
    s.confBottom = 8;
    s.log2PocLsbMinus4 = 12;
    // Scaling lists, PCM, reference picture sets and long-term entries all lie before the VUI. A
    // wrong bit count in one of them would shift the VUI values checked at the end.
    s.scalingList = true;
    s.pcm = true;
    s.numRps = 2;
    s.rps = [](RbspWriter& w) {
        // Set 0 has 2 negative and 1 positive pictures, 3 delta POCs in all, so the predicted set
        // codes 4 entries. An entry whose first flag is 0 is followed by a second flag: the bits
        // 1, 1, 0 1, 1 are four entries in five bits.
        WriteExplicitRps(w, true, 2, 1);
        // predicted from set 0: delta_rps_sign 0, abs_delta_rps_minus1 0,
        // then flags for its 3 delta POCs and the set itself
        w.u(1, 1).u(1, 0).ue(0).u(1, 1).u(1, 1).u(1, 0).u(1, 1).u(1, 1);
    };
    s.longTerm = true;
    // The coded count and the number of entries written are set apart from each other, which lets
    // the test for cut units announce far more entries than it writes. They must agree for a good
    // set.
    s.numLongTerm = 2;
    s.longTermWritten = 2;
    s.vui = [](RbspWriter& w) {
        VuiSpec v;
        // 255 is the one aspect ratio code that is followed by an explicit width and height; with
        // another code sarW and sarH would not be in the stream.
        v.aspectIdc = 255;
        v.sarW = 4;
        v.sarH = 3;
        v.primaries = 9;
        v.transfer = 16;
        v.matrix = 9;
        v.chromaLoc = true;
        v.chromaLocTop = 5;
        v.chromaLocBottom = 5;
        v.fieldSeq = 1;
        v.frameFieldInfo = 1;
        v.unitsInTick = 1001;
        v.timeScale = 30000;
        v.hrdPresent = true;
        v.hrd.vcl = true;
        v.restriction = true;
        // 0 differs from the default of 15, so it shows that the field was read. 15 is the upper
        // end of the range, as 16 is refused.
        v.mvH = 0;
        v.mvV = 15;
        WriteVui(w, v);
    };
    THEVCHdrSPS<> sps;
    ASSERT_EQ(Parse(sps, BuildSps(s)), Outcome::Valid);
    EXPECT_EQ(sps.sps_seq_parameter_set_id, 5u);
    EXPECT_EQ(sps.chroma_format_idc, 2u);
    EXPECT_EQ(sps.pic_width_in_luma_samples, 1920u);
    EXPECT_EQ(sps.pic_height_in_luma_samples, 1080u);
    EXPECT_EQ(sps.conformance_window_flag, 1);
    // The offsets are kept as coded, in chroma units. With 4:2:2 chroma the 6 stands for 12 luma
    // samples, but the field still holds 6.
    EXPECT_EQ(sps.conf_win_right_offset, 6u);
    EXPECT_EQ(sps.conf_win_bottom_offset, 8u);
    EXPECT_EQ(sps.bit_depth_luma_minus8, 2u);
    EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb_minus4, 12u);
    EXPECT_EQ(sps.sps_max_dec_pic_buffering_minus1, 4u);
    EXPECT_EQ(sps.sps_max_latency_increase_plus1, 5u);
    EXPECT_EQ(sps.CtbLog2SizeY(), 6u);
    // Partial CTBs count as whole ones: 1080 / 64 is 16.875 and gives 17 rows, while 1920 / 64 is
    // exactly 30 columns.
    EXPECT_EQ(sps.PicSizeInCtbsY(), 30u * 17u);
    EXPECT_EQ(sps.aspect_ratio_idc, 255);
    EXPECT_EQ(sps.sar_width, 4);
    EXPECT_EQ(sps.sar_height, 3);
    EXPECT_EQ(sps.colour_primaries, 9);
    EXPECT_EQ(sps.transfer_characteristics, 16);
    EXPECT_EQ(sps.matrix_coeffs, 9);
    EXPECT_EQ(sps.chroma_sample_loc_type_bottom_field, 5u);
    EXPECT_EQ(sps.field_seq_flag, 1);
    EXPECT_EQ(sps.frame_field_info_present_flag, 1);
    EXPECT_EQ(sps.vui_num_units_in_tick, 1001u);
    EXPECT_EQ(sps.vui_time_scale, 30000u);
    EXPECT_EQ(sps.hrd_parameters.nal_hrd_parameters_present_flag, 1);
    EXPECT_EQ(sps.hrd_parameters.vcl_hrd_parameters_present_flag, 1);
    EXPECT_EQ(sps.hrd_parameters.initial_cpb_removal_delay_length_minus1, 18);
    EXPECT_EQ(sps.hrd_parameters.sub_layers[0].vcl[0].cpb_size_value_minus1, 15624u);
    EXPECT_EQ(sps.bitstream_restriction_flag, 1);
    EXPECT_EQ(sps.log2_max_mv_length_horizontal, 0u);
    EXPECT_EQ(sps.log2_max_mv_length_vertical, 15u);
}

TEST(HevcSps, DefaultsHoldWithoutVuiOrHrd)
{
    SpsSpec s;
    // A null writer leaves the VUI out of the set, so the values below can come only from the
    // parser's own defaults.
    s.vui = nullptr;
    THEVCHdrSPS<> sps;
    ASSERT_EQ(Parse(sps, BuildSps(s)), Outcome::Valid);
    // 2 is the code for unspecified in all three colour fields.
    EXPECT_EQ(sps.colour_primaries, 2);
    EXPECT_EQ(sps.transfer_characteristics, 2);
    EXPECT_EQ(sps.matrix_coeffs, 2);
    EXPECT_EQ(sps.log2_max_mv_length_horizontal, 15u);
    // Lengths are held minus 1, so 23 means delays of 24 bits when no HRD gives other lengths.
    EXPECT_EQ(sps.hrd_parameters.au_cpb_removal_delay_length_minus1, 23);
    EXPECT_EQ(sps.hrd_parameters.dpb_output_delay_length_minus1, 23);
}

TEST(HevcSps, JudgesEachSetOnItsOwnValues)
{
    SpsSpec bad;
    bad.log2PocLsbMinus4 = 13;
    SpsSpec good;
    good.log2PocLsbMinus4 = 3;
    good.width = 1280;
    // The same object takes both sets, the bad one first. A failure that stayed behind in the
    // object would make the good set fail as well.
    THEVCHdrSPS<> sps;
    EXPECT_EQ(Parse(sps, BuildSps(bad)), Outcome::InvalidSkip);
    EXPECT_EQ(Parse(sps, BuildSps(good)), Outcome::Valid);
    EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb_minus4, 3u);
    EXPECT_EQ(sps.pic_width_in_luma_samples, 1280u);
}

// Sub-layer entries of profile_tier_level are passed over by the bits they
// take, so the fields after them come out right.
TEST(HevcSps, ReadsPastSubLayerProfilesAndLevels)
{
    struct Case {
        const char* name;
        std::vector<SubLayerPtl> subLayers;
        Outcome outcome;
    };
    // The two values say whether a profile and whether a level is present. A profile takes 88 bits
    // and a level 8, so an entry counted wrongly moves every later field.
    const SubLayerPtl level{false, true};
    const SubLayerPtl profile{true, false};
    SubLayerPtl profileSpace1 = profile;
    profileSpace1.profileSpace = 1;
    // Compatibility flag j is bit 31 - j of the word: flag 1 is 0x40000000 and flag 4 is
    // 0x08000000, which add up to 0x48000000.
    SubLayerPtl flagAbove3 = profile;
    flagAbove3.compatibility = 0x48000000;  // flags 1 and 4
    // The profile is still 1 here, but bit 31 - 2 is the one set, so the flag that belongs to the
    // profile itself is clear.
    SubLayerPtl ownFlagMissing = profile;
    ownFlagMissing.compatibility = 0x20000000;  // flag 2, profile 1
    // Profile 4 needs flag 4, which no sub-layer profile may set: such a
    // sub-layer never passes.
    SubLayerPtl rext = profile;
    rext.profileIdc = 4;
    rext.compatibility = 0x08000000;
    const Case cases[] = {
        {"levels without profiles on two sub-layers", {level, level}, Outcome::Valid},
        {"level on one sub-layer", {level}, Outcome::Valid},
        {"profile and level", {SubLayerPtl{true, true}, level}, Outcome::Valid},
        {"nothing present", {SubLayerPtl{}, SubLayerPtl{}, SubLayerPtl{}}, Outcome::Valid},
        {"sub-layer profile space 1", {profileSpace1}, Outcome::InvalidSkip},
        {"compatibility flag above 3", {flagAbove3}, Outcome::InvalidSkip},
        {"own compatibility flag clear", {ownFlagMissing}, Outcome::InvalidSkip},
        {"sub-layer profile 4", {rext}, Outcome::InvalidSkip},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        // The highest sub-layer has no entry of its own, so the list length is already the count
        // minus 1: two entries mean three sub-layers.
        s.maxSubLayersMinus1 = unsigned(c.subLayers.size());
        // Every case has at least two sub-layers, which is what allows nesting to be 0.
        s.nesting = 0;
        s.ptl.subLayers = c.subLayers;
        s.id = 7;
        s.width = 720;
        s.height = 576;
        THEVCHdrSPS<> sps;
        // Fatal on a mismatch, as the field checks below mean nothing after a wrong outcome. It
        // ends the whole test, so later cases do not run either.
        ASSERT_EQ(Parse(sps, BuildSps(s)), c.outcome) << c.name;
        if (c.outcome != Outcome::Valid)
            continue;
        EXPECT_EQ(sps.sps_max_sub_layers_minus1, c.subLayers.size()) << c.name;
        EXPECT_EQ(sps.sps_seq_parameter_set_id, 7u) << c.name;
        EXPECT_EQ(sps.pic_width_in_luma_samples, 720u) << c.name;
        EXPECT_EQ(sps.pic_height_in_luma_samples, 576u) << c.name;
        // ordering values of the highest sub-layer
        EXPECT_EQ(sps.sps_max_latency_increase_plus1, 5u + c.subLayers.size()) << c.name;
        // The time scale lies in the VUI near the end of the set. Finding the default 25 there
        // shows that everything in between was passed over by the right number of bits.
        EXPECT_EQ(sps.vui_time_scale, 25u) << c.name;
    }
}

TEST(HevcSps, RejectsBrokenConstraints)
{
    struct Case {
        const char* name;
        std::function<void(SpsSpec&)> change;
        Outcome outcome;
    };
    // Turns a change to a VuiSpec into the writer that SpsSpec::vui expects. The change is
    // captured by value because the writer runs later, inside BuildSps, when the parameter f is
    // gone. The VuiSpec is made anew on each run, so changes do not add up.
    auto vui = [](std::function<void(VuiSpec&)> f) {
        return [f](RbspWriter& w) {
            VuiSpec v;
            f(v);
            WriteVui(w, v);
        };
    };
    // The CTB size is 3 + log2MinCbMinus3 + log2DiffMaxMinCb as a power of two, so differences of
    // 0, 1 and 4 give 8, 16 and 128. In the overflow case 0xFFFFFFF0 + 3 + 0x13 is 0x100000006,
    // which wraps to 6 in 32 bits and would look like a proper 64x64 CTB; the sum has to be judged
    // without the wrap.
    const Case cases[] = {
        {"lsb length 13", [](SpsSpec& s) { s.log2PocLsbMinus4 = 13; }, Outcome::InvalidSkip},
        {"seven sub-layers minus 1", [](SpsSpec& s) { s.maxSubLayersMinus1 = 7; }, Outcome::InvalidSkip},
        {"one sub-layer without nesting", [](SpsSpec& s) { s.nesting = 0; }, Outcome::InvalidSkip},
        {"profile space 2", [](SpsSpec& s) { s.ptl.profileSpace = 2; }, Outcome::InvalidSkip},
        {"sps id 16", [](SpsSpec& s) { s.id = 16; }, Outcome::InvalidSkip},
        {"sps id 15", [](SpsSpec& s) { s.id = 15; }, Outcome::Valid},
        {"chroma format 4", [](SpsSpec& s) { s.chroma = 4; }, Outcome::InvalidSkip},
        {"width 0", [](SpsSpec& s) { s.width = 0; }, Outcome::InvalidSkip},
        {"height 0", [](SpsSpec& s) { s.height = 0; }, Outcome::InvalidSkip},
        {"luma bit depth 15", [](SpsSpec& s) { s.bitDepthLuma = 7; }, Outcome::InvalidSkip},
        {"chroma bit depth 14", [](SpsSpec& s) { s.bitDepthChroma = 6; }, Outcome::Valid},
        // CtbLog2SizeY outside 4..6 would make slice addresses undefined.
        {"CTB 8x8", [](SpsSpec& s) { s.log2DiffMaxMinCb = 0; }, Outcome::InvalidSkip},
        {"CTB 16x16", [](SpsSpec& s) { s.log2DiffMaxMinCb = 1; }, Outcome::Valid},
        {"CTB 128x128", [](SpsSpec& s) { s.log2DiffMaxMinCb = 4; }, Outcome::InvalidSkip},
        {"CTB size overflowing 32 bits",
         [](SpsSpec& s) { s.log2MinCbMinus3 = 0xFFFFFFF0u; s.log2DiffMaxMinCb = 0x13; }, Outcome::InvalidSkip},
        {"64 reference picture sets",
         [](SpsSpec& s) {
             s.numRps = 64;
             s.rps = [](RbspWriter& w) {
                 // Set 0 cannot be predicted and so has no prediction flag in the stream. The
                 // second argument tells the writer to leave the flag out.
                 for (int i = 0; i < 64; ++i)
                     WriteExplicitRps(w, i == 0, 1, 0);
             };
         },
         Outcome::Valid},
        {"65 reference picture sets",
         [](SpsSpec& s) {
             // All 65 sets are really written, so the refusal comes from the count and not from
             // running out of data.
             s.numRps = 65;
             s.rps = [](RbspWriter& w) {
                 for (int i = 0; i < 65; ++i)
                     WriteExplicitRps(w, i == 0, 1, 0);
             };
         },
         Outcome::InvalidSkip},
        {"65 negative pictures",
         [](SpsSpec& s) {
             // One set is enough: the limit on pictures applies within a set, separately from the
             // limit on the number of sets.
             s.numRps = 1;
             s.rps = [](RbspWriter& w) { WriteExplicitRps(w, true, 65, 0); };
         },
         Outcome::InvalidSkip},
        {"65 positive pictures",
         [](SpsSpec& s) {
             s.numRps = 1;
             s.rps = [](RbspWriter& w) { WriteExplicitRps(w, true, 0, 65); };
         },
         Outcome::InvalidSkip},
        {"prediction from 64 delta POCs",
         [](SpsSpec& s) {
             s.numRps = 2;
             s.rps = [](RbspWriter& w) {
                 // 40 + 24 gives set 0 exactly 64 delta POCs. The set predicted from it codes one
                 // entry more, for set 0 itself, so j runs from 0 to 64 and up to 65 pictures
                 // could result.
                 WriteExplicitRps(w, true, 40, 24);
                 w.u(1, 1).u(1, 0).ue(0);
                 for (int j = 0; j <= 64; ++j)
                     w.u(1, 1);
             };
         },
         Outcome::InvalidSkip},
        {"prediction from 63 delta POCs",
         [](SpsSpec& s) {
             s.numRps = 2;
             s.rps = [](RbspWriter& w) {
                 // One picture fewer than in the case above: 63 delta POCs and set 0 itself make
                 // 64 entries, the most that is accepted.
                 WriteExplicitRps(w, true, 40, 23);
                 w.u(1, 1).u(1, 0).ue(0);
                 for (int j = 0; j <= 63; ++j)
                     w.u(1, 1);
             };
         },
         Outcome::Valid},
        // A failed VUI check makes the whole set invalid.
        {"chroma sample location 6", [&](SpsSpec& s) { s.vui = vui([](VuiSpec& v) { v.chromaLoc = true; v.chromaLocTop = 6; }); },
         Outcome::InvalidSkip},
        {"zero time scale", [&](SpsSpec& s) { s.vui = vui([](VuiSpec& v) { v.timeScale = 0; }); }, Outcome::InvalidSkip},
        {"zero units in tick", [&](SpsSpec& s) { s.vui = vui([](VuiSpec& v) { v.unitsInTick = 0; }); },
         Outcome::InvalidSkip},
        {"motion vector length 16",
         [&](SpsSpec& s) { s.vui = vui([](VuiSpec& v) { v.restriction = true; v.mvV = 16; }); }, Outcome::InvalidSkip},
        // 33 schedules would run past the 32-entry tables.
        {"HRD with 33 CPBs",
         [&](SpsSpec& s) {
             // The count is coded minus 1, so 32 asks for 33 schedules; 31 in the next case fills
             // the 32 entries exactly.
             s.vui = vui([](VuiSpec& v) { v.hrdPresent = true; v.hrd.subLayers[0].cpbCntMinus1 = 32; });
         },
         Outcome::InvalidSkip},
        {"HRD with 32 CPBs",
         [&](SpsSpec& s) {
             s.vui = vui([](VuiSpec& v) { v.hrdPresent = true; v.hrd.subLayers[0].cpbCntMinus1 = 31; });
         },
         Outcome::Valid},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        c.change(s);
        // A new parser for each case keeps the values of one set from hiding or causing an error
        // in the next.
        THEVCHdrSPS<> sps;
        EXPECT_EQ(Parse(sps, BuildSps(s)), c.outcome) << c.name;
    }
}

TEST(HevcSps, KeepsTheLastGoodHrdAndSkipsRestrictionAfterAFailedOne)
{
    SpsSpec s;
    s.vui = [](RbspWriter& w) {
        VuiSpec v;
        v.hrdPresent = true;
        // 40 means 41 schedules, over the limit of 32. The restriction fields follow the HRD in
        // the stream, where their position is no longer known once the HRD has failed.
        v.hrd.subLayers[0].cpbCntMinus1 = 40;
        v.restriction = true;
        v.mvH = 3;
        WriteVui(w, v);
    };
    THEVCHdrSPS<> sps;
    EXPECT_EQ(Parse(sps, BuildSps(s)), Outcome::InvalidSkip);
    // The HRD written has its NAL flag set, yet 0 is found: a failed HRD is not taken over, not
    // even in part. This object has parsed nothing before, so the last good HRD is the default
    // one.
    EXPECT_EQ(sps.hrd_parameters.nal_hrd_parameters_present_flag, 0);
    EXPECT_EQ(sps.hrd_parameters.sub_layers[0].cpb_cnt_minus1, 0u);
    EXPECT_EQ(sps.bitstream_restriction_flag, 0);
    // The default stays in place of the 3 that was written, since reading ended at the HRD.
    EXPECT_EQ(sps.log2_max_mv_length_horizontal, 15u);
}

TEST(HevcSps, ReadsTheMultiLayerForm)
{
    SpsSpec s;
    // A layer above 0 together with the value 7 selects the multi-layer form, which leaves out the
    // profile, picture size and bit depths. On layer 0 the same 7 is refused.
    s.layerId = 1;
    s.maxSubLayersMinus1 = 7;
    s.id = 2;
    s.log2PocLsbMinus4 = 6;
    THEVCHdrSPS<> sps;
    ASSERT_EQ(Parse(sps, BuildSps(s)), Outcome::Valid);
    EXPECT_EQ(sps.nuh_layer_id, 1);
    EXPECT_EQ(sps.sps_seq_parameter_set_id, 2u);
    EXPECT_EQ(sps.pic_width_in_luma_samples, 0u);
    // Without a picture size there are no CTBs to count. The result has to be 0 rather than a
    // value left from elsewhere, because slice parsing takes 0 as having no address range.
    EXPECT_EQ(sps.PicSizeInCtbsY(), 0u);
    EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb_minus4, 6u);
    // The VUI is still read in this form, after the parts that were left out.
    EXPECT_EQ(sps.vui_time_scale, 25u);
}

// A cut unit asks for more data at every length short of its end, and a
// huge count of long-term entries stops at the first overrun.
TEST(HevcSps, AsksForMoreDataWhenCut)
{
    SpsSpec s;
    s.scalingList = true;
    s.numRps = 2;
    s.rps = [](RbspWriter& w) {
        // Both forms of an explicit set are used, the first without a prediction flag and the
        // second with one, so that cuts fall into each of them.
        WriteExplicitRps(w, true, 3, 1);
        WriteExplicitRps(w, false, 1, 1);
    };
    s.vui = [](RbspWriter& w) {
        VuiSpec v;
        v.hrdPresent = true;
        v.restriction = true;
        WriteVui(w, v);
    };
    const Bytes unit = BuildSps(s);
    // The last byte holds only the extension flag and the trailing bits.
    for (std::size_t n = 0; n + 1 < unit.size(); ++n) {
        // Length 0 is included, so empty input also asks for more data. A new object per length
        // makes sure that nothing read from a longer or shorter cut helps.
        THEVCHdrSPS<> sps;
        EXPECT_EQ(Parse(sps, unit, n), Outcome::NeedMoreData) << n << " of " << unit.size();
    }

    SpsSpec huge;
    huge.longTerm = true;
    // The largest value a 32-bit Exp-Golomb code can hold, with three entries behind it. Leaving
    // out the VUI keeps the unit short, so the data ends soon after them.
    huge.numLongTerm = 0xFFFFFFFEu;
    huge.longTermWritten = 3;
    huge.vui = nullptr;
    THEVCHdrSPS<> sps;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Parse(sps, BuildSps(huge)), Outcome::NeedMoreData);
    // The outcome alone would not show a loop that ran through all four thousand million entries
    // and failed afterwards; the time limit does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// ---- picture parameter set --------------------------------------------

TEST(HevcPps, ParsesFieldsAndChecksRanges)
{
    struct Case {
        const char* name;
        std::function<void(PpsSpec&)> change;
        Outcome outcome;
    };
    // The lowest init qp is -(26 + 6 * (bit depth - 8)). The PPS is parsed without its SPS, so the
    // bound is the one for 14 bits, the greatest depth: -(26 + 36) = -62.
    const Case cases[] = {
        {"defaults", [](PpsSpec&) {}, Outcome::Valid},
        {"cb offset 13", [](PpsSpec& p) { p.cbOffset = 13; }, Outcome::InvalidSkip},
        {"cb offset -12", [](PpsSpec& p) { p.cbOffset = -12; }, Outcome::Valid},
        {"cr offset -13", [](PpsSpec& p) { p.crOffset = -13; }, Outcome::InvalidSkip},
        {"pps id 64", [](PpsSpec& p) { p.id = 64; }, Outcome::InvalidSkip},
        {"pps id 63", [](PpsSpec& p) { p.id = 63; }, Outcome::Valid},
        {"sps id 16", [](PpsSpec& p) { p.spsId = 16; }, Outcome::InvalidSkip},
        {"15 default l0 references", [](PpsSpec& p) { p.refL0 = 15; }, Outcome::InvalidSkip},
        {"15 default l1 references", [](PpsSpec& p) { p.refL1 = 15; }, Outcome::InvalidSkip},
        {"init qp -63", [](PpsSpec& p) { p.initQp = -63; }, Outcome::InvalidSkip},
        {"init qp -62", [](PpsSpec& p) { p.initQp = -62; }, Outcome::Valid},
        {"init qp 26", [](PpsSpec& p) { p.initQp = 26; }, Outcome::InvalidSkip},
    };
    for (const auto& c : cases) {
        PpsSpec p;
        p.id = 9;
        p.spsId = 3;
        p.initQp = -4;
        // The change comes after the base values so that it can replace them, as the cases on the
        // ids and on init qp do.
        c.change(p);
        THEVCHdrPPS<> pps;
        EXPECT_EQ(Parse(pps, BuildPps(p)), c.outcome) << c.name;
    }

    PpsSpec p;
    p.id = 9;
    p.spsId = 3;
    p.dependentSlices = 1;
    p.extraBits = 2;
    p.initQp = -4;
    p.cbOffset = 3;
    p.crOffset = -5;
    THEVCHdrPPS<> pps;
    ASSERT_EQ(Parse(pps, BuildPps(p)), Outcome::Valid);
    EXPECT_EQ(pps.pps_pic_parameter_set_id, 9u);
    EXPECT_EQ(pps.pps_seq_parameter_set_id, 3u);
    EXPECT_EQ(pps.dependent_slice_segments_enabled_flag, 1);
    EXPECT_EQ(pps.num_extra_slice_header_bits, 2);
    EXPECT_EQ(pps.init_qp_minus26, -4);
    // From here on several values come from the defaults of PpsSpec. They lie behind the signed
    // offsets and tile flags and would be wrong if one of those took the wrong number of bits.
    EXPECT_EQ(pps.diff_cu_qp_delta_depth, 1u);
    EXPECT_EQ(pps.pps_cb_qp_offset, 3);
    EXPECT_EQ(pps.pps_cr_qp_offset, -5);
    EXPECT_EQ(pps.loop_filter_across_tiles_enabled_flag, 1);
    EXPECT_EQ(pps.deblocking_filter_control_present_flag, 1);
    EXPECT_EQ(pps.pps_beta_offset_div2, -2);
    EXPECT_EQ(pps.pps_tc_offset_div2, 3);
}

TEST(HevcPps, HoldsOnlyTheTileSizesOfTheLastSet)
{
    PpsSpec earlier;
    earlier.tiles = true;
    earlier.uniform = false;
    // The last column and row are not coded, as their size follows from the picture: 5 columns
    // need 4 widths and 2 rows need 1 height.
    earlier.tileColumnsMinus1 = 4;
    earlier.tileRowsMinus1 = 1;
    earlier.widths = {1, 2, 3, 4};
    earlier.heights = {7};
    PpsSpec three = earlier;
    three.tileColumnsMinus1 = 2;
    three.tileRowsMinus1 = 0;
    three.widths = {10, 11};
    three.heights = {};
    three.loopFilterAcrossTiles = 0;

    THEVCHdrPPS<> pps;
    ASSERT_EQ(Parse(pps, BuildPps(earlier)), Outcome::Valid);
    EXPECT_EQ(pps.column_width_minus1, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // The same object is used again. If the lists were only added to, the widths would now be 1,
    // 2, 3, 4, 10, 11 and the old height 7 would remain.
    ASSERT_EQ(Parse(pps, BuildPps(three)), Outcome::Valid);
    EXPECT_EQ(pps.num_tile_columns_minus1, 2u);
    EXPECT_EQ(pps.column_width_minus1, (std::vector<std::uint32_t>{10, 11}));
    EXPECT_TRUE(pps.row_height_minus1.empty());
    EXPECT_EQ(pps.loop_filter_across_tiles_enabled_flag, 0);
    // The fields after the tiles are read from the right place.
    EXPECT_EQ(pps.pps_beta_offset_div2, -2);

    // A corrupt column count stops at the end of the unit.
    PpsSpec huge = three;
    huge.tileColumnsMinus1 = 0xFFFFFFFEu;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Parse(pps, BuildPps(huge)), Outcome::NeedMoreData);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The list may grow only as widths are read. Sizing it by the coded count beforehand would ask
    // for memory for over four thousand million entries.
    EXPECT_LT(pps.column_width_minus1.size(), 64u);
}

}  // namespace
