/*
 * Exercises the VVC video parameter set parser with units that a builder assembles from small
 * specs. Three helper functions give valid multi-layer starting points, and the test cases change
 * a few fields of them to reach a limit or step over it. Each unit goes through ParseExact, which
 * yields an outcome, and the parsed fields are then compared with what the spec coded or left to
 * inference. Further tests cover a shortened unit, a unit of another type, and an object that is
 * parsed into twice.
 */
#include <gtest/gtest.h>

#include <functional>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_vps.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

// Two layers, layer 1 predicted from layer 0; OLS mode 2 with one extra OLS
// whose output flags are 0, 1: OLS 1 holds layers 1 and 0, one multi-layer
// OLS, so one DPB entry and one set of DPB sizes.
VpsSpec TwoLayersMode2()
{
    VpsSpec v;
    v.maxLayersMinus1 = 1;
    v.allIndependent = 0;
    // The list given to DependentLayer holds one flag per lower layer, so {1} makes layer 1
    // reference layer 0 directly.
    v.layers = {VpsLayerSpec{}, DependentLayer(1, {1})};
    v.eachLayerIsOls = 0;
    v.olsMode = 2;
    // The field counts from two, so 0 means two OLSs in total.
    v.numOlsMinus2 = 0;
    // Rows start at OLS 1, as OLS 0 has no coded flags; with two OLSs there is one row, with one
    // flag per layer.
    v.outputFlags = {{0, 1}};
    v.dpb = {{4, 1, 0}};
    v.olsDpb = {OlsDpbSpec{}};
    return v;
}

// Three layers, each predicted from the one below; OLS mode 0: three OLSs,
// OLS 1 and 2 hold two and three layers.
VpsSpec ThreeLayersMode0()
{
    VpsSpec v;
    v.maxLayersMinus1 = 2;
    v.allIndependent = 0;
    // Layer 2 has flags {0, 1}: no direct reference to layer 0, a direct one to layer 1. Its need
    // for layer 0 arises only through layer 1.
    v.layers = {VpsLayerSpec{}, DependentLayer(1, {1}), DependentLayer(2, {0, 1})};
    v.eachLayerIsOls = 0;
    v.olsMode = 0;
    // Two DPB entries for two multi-layer OLSs. With equal counts the mapping from OLS to entry is
    // the identity and no index is coded.
    v.numDpbParamsMinus1 = 1;
    v.dpb = {{1, 0, 0}, {2, 0, 0}};
    v.olsDpb = {OlsDpbSpec{960, 540, 1, 0}, OlsDpbSpec{1920, 1080, 1, 2}};
    return v;
}

// Layer 2 depends on layer 1, which depends on layer 0; OLS mode 2 with
// two extra OLSs: OLS 1 with output layer 2 holds all three layers, OLS 2
// with output layer 0 one. One multi-layer OLS.
VpsSpec ThreeLayersMode2()
{
    // Keeps the layers and their dependencies and replaces the OLS description. Just one OLS has
    // several layers here, so the DPB entries and the DPB sizes must shrink from two to one along
    // with it.
    VpsSpec v = ThreeLayersMode0();
    v.olsMode = 2;
    v.numOlsMinus2 = 1;
    v.outputFlags = {{0, 0, 1}, {1, 0, 0}};
    v.numDpbParamsMinus1 = 0;
    v.dpb = {{3, 0, 0}};
    v.olsDpb = {OlsDpbSpec{}};
    return v;
}

// Runs a table of specs, each with its expected outcome and, for accepted ones, a check of the
// parsed fields. Rejected cases mostly sit one step beyond a limit that a neighbouring accepted
// case meets exactly.
TEST(VvcVps, EdgeCasesOfTheVideoParameterSet)
{
    struct Case {
        const char* name;
        std::function<VpsSpec()> spec;
        Outcome outcome;
        // Null for the rejected cases, whose fields are not examined.
        std::function<void(const VVCHdrVPS&)> check;
    };
    const Case cases[] = {
        // The extension flag follows the profile record directly.
        {"single layer",
         [] {
             VpsSpec v;
             v.id = 3;
             v.extension = 1;
             return v;
         },
         Outcome::Valid,
         [](const VVCHdrVPS& h) {
             EXPECT_EQ(h.vps_video_parameter_set_id, 3);
             EXPECT_EQ(h.vps_each_layer_is_an_ols_flag, 1);
             EXPECT_EQ(h.vps_all_independent_layers_flag, 1);
             EXPECT_EQ(h.vps_default_ptl_dpb_hrd_max_tid_flag, 1);
             EXPECT_EQ(h.vps_pt_present_flag, (std::vector<std::uint8_t>{1}));
             EXPECT_EQ(h.vps_ptl_max_tid, (std::vector<std::uint8_t>{0}));
             ASSERT_EQ(h.profile_tier_level.size(), 1u);
             EXPECT_EQ(h.profile_tier_level[0].general_level_idc, 67);
             EXPECT_EQ(h.vps_ols_ptl_idx, (std::vector<std::uint8_t>{0}));
             // With a single layer there is no multi-layer OLS, hence no DPB parameters to read.
             EXPECT_TRUE(h.dpb_parameters.empty());
             EXPECT_EQ(h.vps_timing_hrd_params_present_flag, 0);
             EXPECT_EQ(h.vps_extension_flag, 1);
         }},
        {"sub-layers minus 1 of 7",
         [] {
             VpsSpec v;
             // The three-bit field can carry 7, but the largest permitted value is 6.
             v.maxSublayersMinus1 = 7;
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"profile max TemporalId above the sub-layers",
         [] {
             VpsSpec v = TwoLayersMode2();
             v.maxSublayersMinus1 = 2;
             // Clearing the default flag makes the maximum TemporalId explicit; otherwise it would
             // be inferred and could not exceed the sub-layers. Here 3 is coded against a maximum
             // of 2.
             v.defaultMaxTid = 0;
             v.ptlMaxTid = {3};
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"two layers in mode 2", TwoLayersMode2, Outcome::Valid,
         [](const VVCHdrVPS& h) {
             EXPECT_EQ(h.vps_direct_ref_layer_flag[1][0], 1);
             EXPECT_EQ(h.vps_max_tid_il_ref_pics_plus1[1][0], 1);  // vps_max_sublayers_minus1 + 1
             EXPECT_EQ(h.vps_ols_mode_idc, 2);
             // The flags are looked up by OLS index, so the entry is asserted first; at() would
             // throw if it were absent.
             ASSERT_EQ(h.vps_ols_output_layer_flag.count(1), 1u);
             EXPECT_EQ(h.vps_ols_output_layer_flag.at(1), (std::vector<std::uint8_t>{0, 1}));
             EXPECT_EQ(h.vps_ols_ptl_idx, (std::vector<std::uint8_t>{0, 0}));
             ASSERT_EQ(h.dpb_parameters.size(), 1u);
             EXPECT_EQ(h.dpb_parameters[0].dpb_max_dec_pic_buffering_minus1[0], 4);
             EXPECT_EQ(h.vps_ols_dpb_pic_width, (std::vector<std::uint32_t>{1920}));
             EXPECT_EQ(h.vps_ols_dpb_bitdepth_minus8, (std::vector<std::uint32_t>{2}));
             EXPECT_TRUE(h.vps_ols_dpb_params_idx.empty());  // not inferred
         }},
        {"two layers in mode 2 with two DPB entries",
         [] {
             VpsSpec v = TwoLayersMode2();
             // The value 1 announces two entries, while this set has one multi-layer OLS and so
             // allows one.
             v.numDpbParamsMinus1 = 1;
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"dependencies through a layer in mode 2", ThreeLayersMode2,
         Outcome::Valid,
         [](const VVCHdrVPS& h) {
             EXPECT_EQ(h.vps_ols_ptl_idx.size(), 3u);
             // Three OLSs but one size: OLS 1 outputs layer 2 and pulls in the layers below, OLS 2
             // outputs layer 0, which depends on nothing.
             EXPECT_EQ(h.vps_ols_dpb_pic_width.size(), 1u);
             EXPECT_EQ(h.vps_ols_output_layer_flag.at(2), (std::vector<std::uint8_t>{1, 0, 0}));
         }},
        {"dependencies through a layer with two DPB entries",
         [] {
             VpsSpec v = ThreeLayersMode2();
             // Two entries would fit if OLS 2 counted as multi-layer. The rejection shows that the
             // count follows the layers an OLS really holds, not the number of OLSs.
             v.numDpbParamsMinus1 = 1;
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"mode 0 with three layers", ThreeLayersMode0, Outcome::Valid,
         [](const VVCHdrVPS& h) {
             EXPECT_EQ(h.vps_ols_mode_idc, 0);
             EXPECT_EQ(h.vps_ols_ptl_idx, (std::vector<std::uint8_t>{0, 0, 0}));  // TotalNumOlss 3
             EXPECT_EQ(h.vps_ols_dpb_pic_width, (std::vector<std::uint32_t>{960, 1920}));  // 2 multi-layer
             EXPECT_EQ(h.vps_ols_dpb_bitdepth_minus8, (std::vector<std::uint32_t>{0, 2}));
             EXPECT_EQ(h.dpb_parameters.size(), 2u);
             EXPECT_EQ(h.dpb_parameters[1].dpb_max_dec_pic_buffering_minus1[0], 2);
             EXPECT_TRUE(h.vps_ols_dpb_params_idx.empty());  // VpsNumDpbParams equals the count
         }},
        {"mode 0 with three DPB entries",
         [] {
             VpsSpec v = ThreeLayersMode0();
             // Three entries against two multi-layer OLSs; OLS 0 holds one layer and does not
             // count.
             v.numDpbParamsMinus1 = 2;
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"mode 3 with one DPB entry",
         [] {
             VpsSpec v = ThreeLayersMode0();
             // The mode field has two bits and 3 is its reserved value.
             v.olsMode = 3;
             v.numDpbParamsMinus1 = 0;
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"three profile entries for three OLSs",
         [] {
             VpsSpec v = ThreeLayersMode0();
             v.numPtlsMinus1 = 2;
             // Holds the flags from entry 1 on, since entry 0 always carries its profile: {0, 1}
             // reads back as {1, 0, 1}.
             v.ptPresent = {0, 1};
             PtlSpec second;
             second.level = 51;
             PtlSpec third;
             third.profileIdc = 17;
             v.ptls = {PtlSpec{}, second, third};
             return v;
         },
         Outcome::Valid,
         [](const VVCHdrVPS& h) {
             // As many profile entries as OLSs, so the indices are not coded and each OLS takes
             // the entry of its own number.
             EXPECT_EQ(h.vps_ols_ptl_idx, (std::vector<std::uint8_t>{0, 1, 2}));
             EXPECT_EQ(h.vps_pt_present_flag, (std::vector<std::uint8_t>{1, 0, 1}));
             ASSERT_EQ(h.profile_tier_level.size(), 3u);
             EXPECT_EQ(h.profile_tier_level[1].general_level_idc, 51);
             EXPECT_EQ(h.profile_tier_level[1].general_profile_idc, 0);  // not present
             EXPECT_EQ(h.profile_tier_level[2].general_profile_idc, 17);
         }},
        {"OLS timing count equal to the multi-layer OLSs",
         [] {
             VpsSpec v = ThreeLayersMode0();
             v.timing = 1;
             // The value is a count minus 1: 2 announces three timing sets, but there are two
             // multi-layer OLSs, so 1 is the largest value allowed.
             v.numOlsTimingMinus1 = 2;
             v.olsHrd = std::vector<std::vector<OlsSubLayerSpec>>(3, {OlsSubLayerSpec{}});
             return v;
         },
         Outcome::InvalidSkip, nullptr},
        {"OLS timing count one below the multi-layer OLSs",
         [] {
             VpsSpec v = ThreeLayersMode0();
             v.timing = 1;
             v.hrd.unitsInTick = 1001;
             v.hrd.timeScale = 30000;
             v.numOlsTimingMinus1 = 1;
             std::vector<OlsSubLayerSpec> first{OlsSubLayerSpec{}}, second{OlsSubLayerSpec{}};
             // Differs from the first set, so the check can tell that the second was read from its
             // own position and not repeated.
             second[0].elementalDurationMinus1 = 5;
             v.olsHrd = {first, second};
             // The extension flag follows the timing data, so reading it back as 1 also shows that
             // the sets before it were consumed to the right length.
             v.extension = 1;
             return v;
         },
         Outcome::Valid,
         [](const VVCHdrVPS& h) {
             EXPECT_EQ(h.general_timing_hrd_parameters.time_scale, 30000u);
             EXPECT_EQ(h.vps_num_ols_timing_hrd_params_minus1, 1);
             ASSERT_EQ(h.ols_timing_hrd_parameters.size(), 2u);
             EXPECT_EQ(h.ols_timing_hrd_parameters[1].elemental_duration_in_tc_minus1[0], 5);
             EXPECT_EQ(h.vps_hrd_max_tid, (std::vector<std::uint8_t>{0, 0}));
             EXPECT_TRUE(h.vps_ols_timing_hrd_idx.empty());
             EXPECT_EQ(h.vps_extension_flag, 1);
         }},
    };
    for (const auto& c : cases) {
        // A fresh object per case, because a parse leaves fields it does not read at their earlier
        // values.
        VVCHdrVPS vps;
        EXPECT_EQ(ParseExact(vps, BuildVps(c.spec())), c.outcome) << c.name;
        // An ASSERT that fails inside a check returns from that lambda alone, so the remaining
        // cases still run.
        if (c.check && vps.IsValid())
            c.check(vps);
    }
}

TEST(VvcVps, CutUnitsAndOtherTypes)
{
    const Bytes unit = BuildVps(VpsSpec{});
    VVCHdrVPS vps;
    // The whole unit must parse first, so that the next result can be put down to the cut.
    ASSERT_EQ(ParseExact(vps, unit), Outcome::Valid);
    // Start code and header (6 bytes), 3 bytes before the profile record:
    // 5 bytes of RBSP end inside it.
    EXPECT_EQ(ParseExact(vps, unit, 11), Outcome::NeedMoreData);
    // A complete unit of another type is to be skipped, not reported as lacking data.
    EXPECT_EQ(ParseExact(vps, BuildSps(SpsSpec{})), Outcome::InvalidSkip);
}

// Parses a three-layer set and then a single-layer one into the same object, to see which fields
// are reset and which persist.
TEST(VvcVps, ReusedObjectEmptiesItsListsAndTheDependencies)
{
    VVCHdrVPS vps;
    ASSERT_EQ(ParseExact(vps, BuildVps(ThreeLayersMode0())), Outcome::Valid);
    ASSERT_EQ(vps.vps_direct_ref_layer_flag[2][1], 1);
    // Must be taken between the two parses: it holds the three-layer values that the second parse
    // then replaces in the original.
    const VVCHdrVPS copy(vps);
    ASSERT_EQ(ParseExact(vps, BuildVps(VpsSpec{})), Outcome::Valid);
    EXPECT_EQ(vps.vps_direct_ref_layer_flag[2][1], 0);
    EXPECT_TRUE(vps.vps_ols_dpb_pic_width.empty());
    EXPECT_EQ(vps.vps_ols_ptl_idx.size(), 1u);
    // The first parse left 0 here, so the 2 comes from the second one, although a single-layer set
    // does not code the mode.
    EXPECT_EQ(vps.vps_ols_mode_idc, 2);
    // Not read by a single-layer set: kept from the earlier parse.
    EXPECT_EQ(vps.vps_num_dpb_params_minus1, 1);
    // The copy made before is its own.
    EXPECT_EQ(copy.vps_ols_dpb_pic_width, (std::vector<std::uint32_t>{960, 1920}));
    EXPECT_EQ(copy.vps_direct_ref_layer_flag[2][1], 1);
}

}  // namespace
