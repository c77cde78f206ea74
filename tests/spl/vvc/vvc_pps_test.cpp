/*
 * Builds picture parameter sets from small specs, parses them and compares the outcome and the
 * stored fields with what each rule calls for. A test changes a default PpsSpec, BuildPps turns it
 * into the bytes of a unit, and ParseExact reads these into a VVCHdrPPS. The first three tests
 * look at the PPS on its own: limits, cut data and reuse of an object. The last two also parse an
 * SPS and pass both to ResolvePPS, which needs two headers that were parsed as valid and either
 * fills a separate resolved copy or throws.
 */
#include <gtest/gtest.h>

#include <functional>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_sps.h"

using namespace SPL_VVC;
using namespace vvctest;
using spl_test::SE;
using spl_test::UE;
using spl_test::U;

namespace {

TEST(VvcPps, EdgeCasesOfThePictureParameterSet)
{
    // One row is one variation of the default PPS. The change function edits the spec before it is
    // written, and check looks at the parsed fields; rows that expect a refusal pass nullptr
    // there, since they have no parsed values to compare.
    struct Case {
        const char* name;
        std::function<void(PpsSpec&)> change;
        Outcome outcome;
        std::function<void(const VVCHdrPPS&)> check;
    };
    const Case cases[] = {
        {"one tile, one slice", [](PpsSpec&) {}, Outcome::Valid,
         [](const VVCHdrPPS& h) {
             // The coded value is log2 of the CTB size less 5, so 2 means 128 samples. The single
             // column of 15 CTBs below then covers 15 * 128 = 1920 luma samples.
             EXPECT_EQ(h.pps_log2_ctu_size_minus5, 2);
             EXPECT_EQ(h.pps_tile_column_width_minus1, (std::vector<std::uint32_t>{14}));
             EXPECT_EQ(h.pps_rect_slice_flag, 1);
             EXPECT_EQ(h.pps_single_slice_per_subpic_flag, 1);
             EXPECT_EQ(h.pps_cu_qp_delta_enabled_flag, 1);
             EXPECT_EQ(h.pps_deblocking_filter_override_enabled_flag, 1);
             EXPECT_EQ(h.pps_rpl_info_in_ph_flag, 1);
             EXPECT_EQ(h.pps_sao_info_in_ph_flag, 1);
             // The slice and tile layout is not worked out while parsing. It becomes ready in
             // ResolvePPS, and only when the caller does not ask to skip it.
             EXPECT_EQ(h.layout.layout_ready, 0);
         }},
        {"no picture partition",
         [](PpsSpec& p) {
             p.noPicPartition = 1;
             // With no partition the picture is one slice, and the flags that move reference list
             // and deblocking data to the picture header are not coded. Both specs are set to the
             // opposite of what a reader might assume, so the zeros expected below come from the
             // parser and not from the stream.
             p.rplInPh = 0;  // not written
             p.dbfInPh = 1;  // not written either
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_no_pic_partition_flag, 1);
             EXPECT_EQ(h.pps_log2_ctu_size_minus5, 0);  // left to the SPS
             EXPECT_TRUE(h.pps_tile_column_width_minus1.empty());
             // Without partitioning these two flags are not in the stream. The parser must still
             // set them to 1, because the one slice that covers the picture counts as rectangular
             // and as the only slice of its sub-picture.
             EXPECT_EQ(h.pps_rect_slice_flag, 1);
             EXPECT_EQ(h.pps_single_slice_per_subpic_flag, 1);
             EXPECT_EQ(h.pps_num_exp_slices_in_tile.size(), 1u);
             EXPECT_EQ(h.pps_dbf_info_in_ph_flag, 0);
             EXPECT_EQ(h.pps_rpl_info_in_ph_flag, 0);
             EXPECT_EQ(h.pps_deblocking_filter_override_enabled_flag, 1);
         }},
        {"width 127", [](PpsSpec& p) { p.noPicPartition = 1; p.width = 127; }, Outcome::InvalidSkip, nullptr},
        {"width 128", [](PpsSpec& p) { p.noPicPartition = 1; p.width = 128; }, Outcome::Valid, nullptr},
        {"width 32768", [](PpsSpec& p) { p.noPicPartition = 1; p.width = 32768; }, Outcome::Valid, nullptr},
        {"width 32769", [](PpsSpec& p) { p.noPicPartition = 1; p.width = 32769; }, Outcome::InvalidSkip, nullptr},
        {"height 95", [](PpsSpec& p) { p.noPicPartition = 1; p.height = 95; }, Outcome::InvalidSkip, nullptr},
        {"height 17280", [](PpsSpec& p) { p.noPicPartition = 1; p.height = 17280; }, Outcome::Valid, nullptr},
        {"height 17281", [](PpsSpec& p) { p.noPicPartition = 1; p.height = 17281; }, Outcome::InvalidSkip, nullptr},
        {"sub-picture id length 0 with 3 sub-pictures",
         [](PpsSpec& p) {
             // A length of 0 + 1 = 1 bit can tell two ids apart, but three sub-pictures need three
             // different ids. The length is therefore too short whatever the ids are.
             p.mappingPresent = 1;
             p.numSubpicsMinus1 = 2;
             p.idLenMinus1 = 0;
             p.ids = {0, 1, 0};
         },
         Outcome::InvalidSkip, nullptr},
        {"sub-picture ids of 2 bits",
         [](PpsSpec& p) {
             p.mappingPresent = 1;
             p.numSubpicsMinus1 = 2;
             // Two bits give four possible ids, enough for three sub-pictures. The ids are
             // deliberately out of order, as they are labels and must be stored in stream order,
             // without sorting.
             p.idLenMinus1 = 1;
             p.ids = {3, 1, 2};
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) { EXPECT_EQ(h.pps_subpic_id, (std::vector<std::uint16_t>{3, 1, 2})); }},
        {"QP offset list value -20",
         [](PpsSpec& p) {
             p.offsetListEnabled = 1;
             p.jointPresent = 1;
             // The joint value and the joint list are coded only when jointPresent is set, which
             // is why this row sets it and the other offset list rows get by without a joint list.
             p.jointValue = -4;
             p.cbList = {-20, 12};
             p.crList = {3, -1};
             p.jointList = {7, -30};
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             // The list length is stored less one, so two entries give 1. Negative entries down to
             // -30 are kept as they are, while the next row refuses 13: a range made symmetric
             // around zero would break this row.
             EXPECT_EQ(h.pps_chroma_qp_offset_list_len_minus1, 1);
             EXPECT_EQ(h.pps_cb_qp_offset_list[0], -20);
             EXPECT_EQ(h.pps_cb_qp_offset_list[1], 12);
             EXPECT_EQ(h.pps_cr_qp_offset_list[1], -1);
             EXPECT_EQ(h.pps_joint_cbcr_qp_offset_list[1], -30);
             EXPECT_EQ(h.pps_joint_cbcr_qp_offset_value, -4);
         }},
        {"QP offset list value 13",
         [](PpsSpec& p) {
             p.offsetListEnabled = 1;
             p.cbList = {13};
             p.crList = {0};
         },
         Outcome::InvalidSkip, nullptr},
        {"seven QP offset list entries",
         [](PpsSpec& p) {
             // Seven entries are coded as a length of 6. All the values are 0, so the length is
             // the sole reason for the refusal.
             p.offsetListEnabled = 1;
             p.cbList = std::vector<std::int64_t>(7, 0);
             p.crList = std::vector<std::int64_t>(7, 0);
         },
         Outcome::InvalidSkip, nullptr},
        {"deblocking offset 13", [](PpsSpec& p) { p.crTc = 13; }, Outcome::InvalidSkip, nullptr},
        {"deblocking offset -13",
         [](PpsSpec& p) {
             // The value -13 is taken although 13 was refused in the row before. The 12 beside it
             // shows that a value just below the refused one still passes.
             p.lumaBeta = -13;
             p.cbTc = 12;
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_luma_beta_offset_div2, -13);
             EXPECT_EQ(h.pps_cb_tc_offset_div2, 12);
         }},
        {"15 default reference indices", [](PpsSpec& p) { p.numRefIdxMinus1[1] = 15; }, Outcome::InvalidSkip,
         nullptr},
        {"one tile, three slices", [](PpsSpec& p) { p = OneTileThreeSlices(); }, Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_num_slices_in_pic_minus1, 2u);
             // The picture has a single tile, so slice sizes counted in tiles have nothing to
             // choose and are not coded. The zeros are filled in and mean one tile by one tile.
             EXPECT_EQ(h.pps_slice_width_in_tiles_minus1, (std::vector<std::uint32_t>{0, 0, 0}));
             EXPECT_EQ(h.pps_slice_height_in_tiles_minus1, (std::vector<std::uint32_t>{0, 0, 0}));
             EXPECT_EQ(h.pps_num_exp_slices_in_tile, (std::vector<std::uint32_t>{1, 0, 0, 0, 0}));
             ASSERT_EQ(h.pps_exp_slice_height_in_ctus_minus1.size(), 2u);
             // One explicit height of 2 + 1 = 3 rows describes all three slices. The tile has 8
             // rows: the first slice takes 3, the same height is repeated for the next 3, and the
             // last slice gets the 2 rows that remain.
             EXPECT_EQ(h.pps_exp_slice_height_in_ctus_minus1[0], (std::vector<std::uint32_t>{2}));
             EXPECT_EQ(h.pps_tile_idx_delta_val, (std::vector<std::int32_t>{0, 0, 0}));
         }},
        {"slice heights above the tile's rows",
         [](PpsSpec& p) {
             p = OneTileThreeSlices();
             // The first field is the number of explicit heights, here 2, and the other two are
             // those heights less one.
             p.sliceFields = {UE(2), UE(4), UE(3)};  // 5 + 4 rows in a tile of 8
         },
         Outcome::InvalidSkip, nullptr},
        {"six tiles with tile index deltas", [](PpsSpec& p) { p = SixTilesWithDeltas(); }, Outcome::Valid,
         [](const VVCHdrPPS& h) {
             // Each delta is added to the first tile of the slice before it. Starting from tile 0,
             // the slices begin at tiles 0, 0 + 2 = 2, 2 - 1 = 1 and 1 + 3 = 4, so a negative
             // delta is legal as long as the sum stays inside the picture.
             EXPECT_EQ(h.pps_tile_idx_delta_val, (std::vector<std::int32_t>{2, -1, 3}));
             EXPECT_EQ(h.pps_slice_height_in_tiles_minus1, (std::vector<std::uint32_t>{1, 0, 0}));
             EXPECT_EQ(h.pps_num_exp_slices_in_tile, (std::vector<std::uint32_t>{0, 0, 0, 0}));
         }},
        // A negative tile index is refused like one past the last tile (the
        // slices behind it would read on as if the tile were in the picture).
        {"tile index delta below the first tile",
         [](PpsSpec& p) {
             p = SixTilesWithDeltas();
             // Slice 0 has width 1, height 2 and then its delta, which puts slice 1 at tile 0 - 1
             // = -1. The following slices are 1 x 1 tile and so carry one more count, that of
             // explicit heights inside the tile, before their delta. They are well formed, which
             // leaves the first delta as the reason for the refusal.
             p.sliceFields = {UE(0), UE(1), SE(-1), UE(0), UE(0), UE(0), SE(2), UE(0), UE(0), UE(0), SE(3)};
         },
         Outcome::InvalidSkip, nullptr},
        {"tile index delta past the last tile",
         [](PpsSpec& p) {
             p = SixTilesWithDeltas();
             // Field 2 is the delta of slice 0, behind its width and its height.
             p.sliceFields[2] = SE(5);
             p.sliceFields.resize(3);
         },
         Outcome::InvalidSkip, nullptr},
        {"tile index delta outside the tile count",
         [](PpsSpec& p) {
             p = SixTilesWithDeltas();
             // With six tiles no two tile indices are more than 5 apart, so a delta of -6 can't be
             // right for any pair of slices.
             p.sliceFields[2] = SE(-6);
         },
         Outcome::InvalidSkip, nullptr},
        // Without deltas, slice 1 starts right of slice 0 and takes its height.
        {"six tiles without deltas",
         [](PpsSpec& p) {
             p = SixTilesWithDeltas();
             p.numSlicesMinus1 = 2;
             p.tileIdxDeltaPresent = 0;
             // Three slices, but only three fields: slice 1 codes its width and inherits a height
             // of 2 tiles from slice 0, and the last slice codes nothing. That is why the vectors
             // below hold two entries, and why both heights are 1, which means two tiles.
             p.sliceFields = {UE(0), UE(1), UE(0)};  // slice 0: 1 x 2; slice 1 at tile 1: 1 wide
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_slice_width_in_tiles_minus1, (std::vector<std::uint32_t>{0, 0}));
             EXPECT_EQ(h.pps_slice_height_in_tiles_minus1, (std::vector<std::uint32_t>{1, 1}));
         }},
        {"raster-scan slices",
         [](PpsSpec& p) {
             // One explicit width is enough. The picture is 15 CTBs wide, so after a first column
             // of 8 there is no room for another of that width and the remaining 7 make up the
             // second column.
             p.colWidthsMinus1 = {7};  // 8 and 7 CTBs
             p.severalTiles = true;
             p.lfAcrossTiles = 1;
             p.rectSlice = 0;
             p.lfAcrossSlices = 1;
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_loop_filter_across_tiles_enabled_flag, 1);
             EXPECT_EQ(h.pps_rect_slice_flag, 0);
             // Raster-scan slices do not code this flag, so the 1 is the value the parser fills
             // in.
             EXPECT_EQ(h.pps_single_slice_per_subpic_flag, 1);
             EXPECT_EQ(h.pps_loop_filter_across_slices_enabled_flag, 1);
         }},
        {"tile columns wider than the picture",
         [](PpsSpec& p) {
             // The number of explicit columns is a spec field of its own. It must follow the
             // length of the width list, or the bytes would not say what the list says.
             p.numExpColsMinus1 = 1;
             p.colWidthsMinus1 = {9, 5};  // 10 + 6 of 15
         },
         Outcome::InvalidSkip, nullptr},
        {"CTU size minus 5 of 3", [](PpsSpec& p) { p.log2CtuMinus5 = 3; }, Outcome::InvalidSkip, nullptr},
        {"wrap-around and windows",
         [](PpsSpec& p) {
             p.confWindow = 1;
             p.confRight = 8;
             p.confBottom = 4;
             p.wraparound = 1;
             p.wraparoundOffset = 33;
             // An initial QP below 26 - 26 = 0 is allowed for bit depths above 8. The PPS does not
             // hold the bit depth, so the parser has to let -30 through.
             p.initQpMinus26 = -30;
             p.weightedPred = 1;
             p.wpInPh = 1;
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_conf_win_right_offset, 8u);
             // When no scaling window is coded, its offsets are copied from the conformance
             // window. They are signed there, hence the plain 8 here against 8u one line above.
             EXPECT_EQ(h.pps_scaling_win_right_offset, 8);  // from the conformance window
             EXPECT_EQ(h.pps_scaling_win_bottom_offset, 4);
             EXPECT_EQ(h.pps_pic_width_minus_wraparound_offset, 33u);
             EXPECT_EQ(h.pps_init_qp_minus26, -30);
             EXPECT_EQ(h.pps_wp_info_in_ph_flag, 1);
         }},
        {"explicit scaling window",
         [](PpsSpec& p) {
             p.confWindow = 1;
             p.confRight = 8;
             p.scalingExplicit = 1;
             p.scalingLeft = -6;
         },
         Outcome::Valid,
         [](const VVCHdrPPS& h) {
             EXPECT_EQ(h.pps_scaling_win_left_offset, -6);
             // A coded scaling window replaces the copy completely. The right offset is 0 as coded
             // and does not fall back to the 8 of the conformance window.
             EXPECT_EQ(h.pps_scaling_win_right_offset, 0);
         }},
    };
    for (const auto& c : cases) {
        // Both the spec and the header are new in each round, so no row depends on the rows before
        // it.
        PpsSpec p;
        c.change(p);
        VVCHdrPPS pps;
        EXPECT_EQ(ParseExact(pps, BuildPps(p)), c.outcome) << c.name;
        // An empty std::function must not be called, as that would throw. The IsValid test keeps a
        // failed parse from adding a string of field errors to the one outcome error that matters.
        if (c.check && pps.IsValid())
            c.check(pps);
    }
}

TEST(VvcPps, CutUnitsAndOtherTypes)
{
    // Six bytes stand before the RBSP in the unit. Cuts after 7, 8 and 9 RBSP bytes end the data
    // at bits 56, 64 and 72: right before the tile syntax, right after the tile sizes and 5 bits
    // into the slice syntax. Each must ask for more data and not be taken for a corrupt unit.
    const Bytes unit = BuildPps(SixTilesWithDeltas());
    VVCHdrPPS pps;
    ASSERT_EQ(ParseExact(pps, unit), Outcome::Valid);
    // The tile syntax starts at RBSP bit 56 (11 bits of ids and flags, two
    // 19-bit picture sizes, five flags and the CTU size): the tile sizes end
    // at bit 64, the slice syntax starts at bit 67.
    for (std::size_t rbspBytes : {7, 8, 9})
        EXPECT_EQ(ParseExact(pps, unit, 6 + rbspBytes), Outcome::NeedMoreData) << rbspBytes;
    // Complete data of another unit type is refused for good, since waiting for more bytes could
    // not turn it into a PPS.
    EXPECT_EQ(ParseExact(pps, BuildSps(SpsSpec{})), Outcome::InvalidSkip);
}

TEST(VvcPps, ReusedObjectRestartsFromTheConstructedState)
{
    // The first PPS fills as many optional fields and vectors as it can. Values left over from it
    // would show up after the second parse, which codes none of them.
    PpsSpec first = SixTilesWithDeltas();
    first.confWindow = 1;
    first.confLeft = 2;
    first.jointPresent = 1;
    first.jointValue = 5;
    first.offsetListEnabled = 1;
    first.cbList = {4};
    first.crList = {3};
    first.jointList = {2};
    VVCHdrPPS pps;
    ASSERT_EQ(ParseExact(pps, BuildPps(first)), Outcome::Valid);

    PpsSpec second;
    second.noPicPartition = 1;
    // Without the chroma tool fields the joint offset and the offset lists are absent from the
    // stream, so only a reset can bring them back to 0.
    second.chromaTools = 0;
    ASSERT_EQ(ParseExact(pps, BuildPps(second)), Outcome::Valid);
    EXPECT_EQ(pps.pps_conf_win_left_offset, 0u);
    EXPECT_TRUE(pps.pps_tile_idx_delta_val.empty());
    EXPECT_TRUE(pps.pps_slice_width_in_tiles_minus1.empty());
    // The one entry belongs to the single slice of a picture without partitioning. It is written
    // by the second parse and is not a leftover of the first.
    EXPECT_EQ(pps.pps_num_exp_slices_in_tile.size(), 1u);
    EXPECT_EQ(pps.pps_joint_cbcr_qp_offset_value, 0);  // not read: back to 0
    EXPECT_EQ(pps.pps_cb_qp_offset_list[0], 0);
    EXPECT_EQ(pps.pps_num_slices_in_pic_minus1, 0u);
    EXPECT_EQ(pps.pps_tile_idx_delta_present_flag, 0);
    // The reset must keep or restore the unit type: 16 is the VVC number for a PPS.
    EXPECT_EQ(pps.nal_unit_type, 16);
}

// One row per rule of the test of a PPS against its SPS.
TEST(VvcPps, CheckAgainstSps)
{
    // Each row should break one rule at most. Both headers have to be valid when parsed alone, so
    // a row that changes the picture size or the CTB size must change the tile sizes with it.
    struct Case {
        const char* name;
        std::function<void(SpsSpec&, PpsSpec&)> change;
        bool fits;
    };
    const Case cases[] = {
        {"matching pair", [](SpsSpec&, PpsSpec&) {}, true},
        {"wider than the SPS",
         [](SpsSpec& s, PpsSpec& p) {
             // Resampling and resolution change are switched on so that a different size is
             // allowed in principle. What remains wrong is 2048 being above the maximum width in
             // the SPS.
             s.rpr = 1;
             s.resChange = 1;
             p.width = 2048;
             p.colWidthsMinus1 = {15};
         },
         false},
        {"smaller without resolution change",
         [](SpsSpec&, PpsSpec& p) {
             p.width = 1280;
             // The columns follow the new width: 10 CTBs of 128 samples are 1280. Leaving 15 would
             // make the PPS itself invalid and the row would stop at the parse.
             p.colWidthsMinus1 = {9};
         },
         false},
        {"smaller with resolution change",
         [](SpsSpec& s, PpsSpec& p) {
             s.rpr = 1;
             s.resChange = 1;
             p.width = 1280;
             p.colWidthsMinus1 = {9};
         },
         true},
        {"conformance window at the full size", [](SpsSpec&, PpsSpec& p) { p.confWindow = 1; }, false},
        {"scaling window without resampling", [](SpsSpec&, PpsSpec& p) { p.scalingExplicit = 1; }, false},
        {"scaling window with resampling",
         [](SpsSpec& s, PpsSpec& p) {
             // Resampling alone permits a scaling window; the resolution change flag is not needed
             // as long as the picture keeps its full size.
             s.rpr = 1;
             p.scalingExplicit = 1;
         },
         true},
        {"no partition with mixed NAL unit types",
         [](SpsSpec&, PpsSpec& p) {
             // A picture without partitioning is one slice, and one slice has one NAL unit type,
             // so there is nothing to mix.
             p.noPicPartition = 1;
             p.mixed = 1;
         },
         false},
        {"no partition with sub-pictures",
         [](SpsSpec& s, PpsSpec& p) {
             s = SpsSpec{};
             s.subpicInfo = 1;
             s.numSubpicsMinus1 = 1;
             s.subpics = {SubpicSpec{0, 0, 9, 8}};
             p.noPicPartition = 1;
         },
         false},
        {"mapping demanded in the PPS but absent",
         [](SpsSpec& s, PpsSpec&) {
             // The SPS says that ids are explicit but does not carry them, which obliges the PPS
             // to do so. The default PPS has no mapping, and the ids would be known nowhere.
             s.subpicInfo = 1;
             s.subpicIdExplicit = 1;
             s.subpicIdPresent = 0;
         },
         false},
        {"mapping in the PPS that the SPS does not ask for",
         [](SpsSpec&, PpsSpec& p) {
             p.mappingPresent = 1;
             p.ids = {0};
         },
         false},
        {"mapping in the PPS as the SPS asks",
         [](SpsSpec& s, PpsSpec& p) {
             s.subpicInfo = 1;
             s.subpicIdExplicit = 1;
             p.mappingPresent = 1;
             // Four bits are enough for id 9 and match the length in the SPS. A later row differs
             // mainly in using 4 here, which is five bits, and is refused for it.
             p.idLenMinus1 = 3;
             p.ids = {9};
         },
         true},
        {"mixed NAL unit types with raster-scan slices",
         [](SpsSpec&, PpsSpec& p) {
             p.mixed = 1;
             p.colWidthsMinus1 = {7};
             p.severalTiles = true;
             p.rectSlice = 0;
         },
         false},
        {"joint CbCr offset without joint CbCr in the SPS",
         [](SpsSpec& s, PpsSpec& p) {
             s.jointCbcr = 0;
             p.jointPresent = 1;
         },
         false},
        {"weighted prediction without it in the SPS", [](SpsSpec&, PpsSpec& p) { p.weightedPred = 1; }, false},
        {"weighted bi-prediction without it in the SPS", [](SpsSpec&, PpsSpec& p) { p.weightedBipred = 1; }, false},
        {"weighted prediction in both",
         [](SpsSpec& s, PpsSpec& p) {
             s.weightedPred = 1;
             p.weightedPred = 1;
         },
         true},
        {"chroma tool offsets with 4:0:0", [](SpsSpec& s, PpsSpec&) { s.chroma = 0; }, false},
        {"4:0:0 without chroma tool offsets",
         [](SpsSpec& s, PpsSpec& p) {
             // The default PPS carries chroma tool offsets, so a 4:0:0 stream needs them switched
             // off in the PPS as well. The row before this one changes only the SPS and fails.
             s.chroma = 0;
             p.chromaTools = 0;
         },
         true},
        {"sub-picture id length differing from the SPS",
         [](SpsSpec& s, PpsSpec& p) {
             s.subpicInfo = 1;
             s.subpicIdExplicit = 1;
             p.mappingPresent = 1;
             p.idLenMinus1 = 4;
             p.ids = {9};
         },
         false},
        {"CTU size differing from the SPS",
         [](SpsSpec&, PpsSpec& p) {
             p.log2CtuMinus5 = 1;
             // With CTBs of 64 samples, 30 columns give the same width of 1920 and 17 rows cover
             // the height. The PPS is therefore sound by itself and differs from the SPS in the
             // CTB size alone.
             p.colWidthsMinus1 = {29};
             p.rowHeightsMinus1 = {16};
         },
         false},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        PpsSpec p;
        c.change(s, p);
        VVCHdrSPS sps;
        VVCHdrPPS pps;
        ASSERT_EQ(ParseExact(sps, BuildSps(s)), Outcome::Valid) << c.name;
        ASSERT_EQ(ParseExact(pps, BuildPps(p)), Outcome::Valid) << c.name;
        VVCHdrPPS resolved;
        bool fits = true;
        // Only CorruptedData means that the pair does not fit. Any other exception leaves the test
        // and is reported by the framework as a failure.
        try {
            ResolvePPS(pps, resolved, sps, true);
        } catch (const SPL::ThrowingBitstreamReader::CorruptedData&) {
            fits = false;
        }
        EXPECT_EQ(fits, c.fits) << c.name;
        // After a refusal the resolved header is still empty, so the check is made on the parsed
        // one. After a success it is made on the resolved one, which shows that the check also
        // accepts a PPS already completed from the SPS.
        EXPECT_EQ(VVCHdrPPS::CheckAgainstSPS(resolved.IsValid() ? resolved : pps, sps), c.fits) << c.name;
    }
}

TEST(VvcPps, ResolutionTakesWhatThePpsLeavesToTheSps)
{
    SpsSpec s;
    s.width = 2048;
    s.height = 1024;
    s.confWindow = 1;
    s.confRight = 6;
    s.confBottom = 4;
    s.subpicInfo = 1;
    s.numSubpicsMinus1 = 1;
    s.subpics = {SubpicSpec{0, 0, 7, 7}};
    s.subpicIdLenMinus1 = 5;
    s.subpicIdExplicit = 1;
    s.subpicIdPresent = 1;
    // The length above is 5 + 1 = 6 bits, enough for values up to 63. Ids that differ from the
    // indices 0 and 1 prove that the resolved list is copied and not just numbered.
    s.subpicIds = {40, 41};
    s.log2CtuMinus5 = 1;  // CTB 64
    s.btIntraLuma = 1;
    s.ttIntraLuma = 1;
    s.qtIntraChroma = 1;
    s.btIntraChroma = 1;
    s.btInter = 2;
    VVCHdrSPS sps;
    ASSERT_EQ(ParseExact(sps, BuildSps(s)), Outcome::Valid);

    PpsSpec p;
    p.width = 2048;
    p.height = 1024;
    p.noPicPartition = 0;
    p.log2CtuMinus5 = 1;
    // With CTBs of 64 samples, 32 columns and 16 rows cover 2048 x 1024 exactly. The spec sets
    // neither a conformance window nor a sub-picture mapping, so those expected below can come
    // only from the SPS.
    p.colWidthsMinus1 = {31};
    p.rowHeightsMinus1 = {15};
    VVCHdrPPS stored;
    ASSERT_EQ(ParseExact(stored, BuildPps(p)), Outcome::Valid);
    VVCHdrPPS resolved;
    ResolvePPS(stored, resolved, sps, true);
    EXPECT_EQ(resolved.pps_conf_win_right_offset, 6u);
    EXPECT_EQ(resolved.pps_conf_win_bottom_offset, 4u);
    EXPECT_EQ(resolved.pps_num_subpics_minus1, 1u);
    EXPECT_EQ(resolved.pps_subpic_id_len_minus1, 5);
    EXPECT_EQ(resolved.pps_subpic_id, (std::vector<std::uint16_t>{40, 41}));
    EXPECT_EQ(resolved.layout.layout_ready, 0);  // skipped
    // The stored PPS is not changed.
    EXPECT_EQ(stored.pps_conf_win_right_offset, 0u);
    EXPECT_TRUE(stored.pps_subpic_id.empty());

    // Without partitioning the CTU size comes from the SPS too.
    PpsSpec q;
    q.width = 2048;
    q.height = 1024;
    q.noPicPartition = 1;
    ASSERT_EQ(ParseExact(stored, BuildPps(q)), Outcome::Valid);
    EXPECT_EQ(stored.pps_log2_ctu_size_minus5, 0);
    // ... but a PPS without partitioning refuses an SPS with sub-pictures.
    EXPECT_THROW(ResolvePPS(stored, resolved, sps, true), SPL::ThrowingBitstreamReader::CorruptedData);
    // The object held the result of the successful call above. It must be reset before the checks,
    // or a caller that catches the exception could go on with the old picture.
    EXPECT_EQ(resolved.pps_pic_width_in_luma_samples, 0u);  // left constructed empty

    VVCHdrSPS plain;
    ASSERT_EQ(ParseExact(plain, BuildSps(SpsOfSize(2048, 1024))), Outcome::Valid);
    // The last argument is false this time, so the layout is built too.
    ResolvePPS(stored, resolved, plain, false);
    EXPECT_EQ(resolved.pps_log2_ctu_size_minus5, 2);
    EXPECT_EQ(resolved.layout.layout_ready, 1);
    // The CTB size of 128 comes from the SPS: 2048 / 128 = 16 columns and 1024 / 128 = 8 rows, all
    // in the one slice of 128 CTUs.
    EXPECT_EQ(resolved.layout.NumCtusInSlice, (std::vector<std::uint32_t>{16 * 8}));
}

}  // namespace
