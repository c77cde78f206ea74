#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_sps.h"

using namespace SPL_VVC;
using namespace vvctest;
using spl_test::SE;
using spl_test::UE;

namespace {

using List = std::vector<std::uint32_t>;

struct Pair {
    VVCHdrSPS sps;
    VVCHdrPPS pps;
};

Pair Parse(const SpsSpec& s, const PpsSpec& p)
{
    Pair pair;
    EXPECT_EQ(ParseExact(pair.sps, BuildSps(s)), Outcome::Valid);
    EXPECT_EQ(ParseExact(pair.pps, BuildPps(p)), Outcome::Valid);
    return pair;
}

PartitionLayout Layout(const SpsSpec& s, const PpsSpec& p)
{
    const Pair pair = Parse(s, p);
    VVCHdrPPS resolved;
    ResolvePPS(pair.pps, resolved, pair.sps, false);
    EXPECT_EQ(resolved.layout.layout_ready, 1);
    return resolved.layout;
}

// The CTB addresses of a slice, in slice order.
List Addresses(const PartitionLayout& l, std::uint16_t slice)
{
    List out;
    const auto& m = l.CtbAddrInSlice.at(slice);
    for (std::uint32_t k = 0; k < m.size(); ++k)
        out.push_back(m.at(k));
    return out;
}

TEST(VvcPartitionLayout, WholePictureAsOneTile)
{
    PpsSpec p;
    p.noPicPartition = 1;
    const PartitionLayout l = Layout(SpsSpec{}, p);
    EXPECT_EQ(l.CtbLog2SizeY, 7);
    EXPECT_EQ(l.CtbSizeY, 128);
    EXPECT_EQ(l.PicWidthInCtbsY, 15u);
    EXPECT_EQ(l.PicHeightInCtbsY, 9u);
    EXPECT_EQ(l.NumTileColumns, 1u);
    EXPECT_EQ(l.NumTileRows, 1u);
    EXPECT_EQ(l.NumTilesInPic, 1u);
    EXPECT_EQ(l.tileColBd, (List{0, 15}));
    EXPECT_EQ(l.tileRowBd, (List{0, 9}));
    List colBd(15, 0);
    colBd.push_back(15);
    EXPECT_EQ(l.CtbToTileColBd, colBd);
    List rowBd(9, 0);
    rowBd.push_back(9);
    EXPECT_EQ(l.CtbToTileRowBd, rowBd);
    EXPECT_EQ(l.NumCtusInSlice, (List{135}));
    const List addresses = Addresses(l, 0);
    ASSERT_EQ(addresses.size(), 135u);
    for (std::uint32_t k = 0; k < 135; ++k)
        EXPECT_EQ(addresses[k], k);
    EXPECT_EQ(l.NumSlicesInSubpic, (List{1}));
}

// Raster-scan slices with two tile columns of uniform width 8 on a picture
// 15 CTBs wide: widths 8 and 7; the one slice of the layout runs tile by
// tile.
TEST(VvcPartitionLayout, UniformColumnsAndTheTileScan)
{
    PpsSpec p;
    p.colWidthsMinus1 = {7};
    p.severalTiles = true;
    p.rectSlice = 0;
    const PartitionLayout l = Layout(SpsSpec{}, p);
    EXPECT_EQ(l.NumTileColumns, 2u);
    EXPECT_EQ(l.NumTilesInPic, 2u);
    EXPECT_EQ(l.tileColBd, (List{0, 8, 15}));
    List colBd(8, 0);
    colBd.insert(colBd.end(), 7, 8);
    colBd.push_back(15);
    EXPECT_EQ(l.CtbToTileColBd, colBd);
    EXPECT_EQ(l.NumCtusInSlice, (List{135}));
    const List a = Addresses(l, 0);
    EXPECT_EQ(a[7], 7u);    // end of the first row of tile 0
    EXPECT_EQ(a[8], 15u);   // second row of tile 0
    EXPECT_EQ(a[71], 127u); // last CTB of tile 0: row 8, column 7
    EXPECT_EQ(a[72], 8u);   // first CTB of tile 1
    EXPECT_EQ(a[134], 134u);
}

// One tile of 15 x 8 CTBs in slices of 3, 3 and 2 CTU rows.
TEST(VvcPartitionLayout, SlicesOfCtuRowsInOneTile)
{
    const PartitionLayout l = Layout(SpsOfSize(1920, 1024), OneTileThreeSlices());
    EXPECT_EQ(l.NumCtusInSlice, (List{45, 45, 30}));
    const List s0 = Addresses(l, 0), s1 = Addresses(l, 1), s2 = Addresses(l, 2);
    EXPECT_EQ(s0.front(), 0u);
    EXPECT_EQ(s0.back(), 44u);
    EXPECT_EQ(s1.front(), 45u);
    EXPECT_EQ(s1.back(), 89u);
    EXPECT_EQ(s2.front(), 90u);
    EXPECT_EQ(s2.back(), 119u);
    EXPECT_EQ(l.NumSlicesInSubpic, (List{3}));
}

// Tiles of 2 x 2 CTBs on 6 x 4 CTBs, slices of tiles {0, 3}, {2}, {1} and
// {4, 5}; slice 2 is reached by a tile index delta of -1.
TEST(VvcPartitionLayout, ExplicitSlicesWithANegativeTileDelta)
{
    const PartitionLayout l = Layout(SpsOfSize(768, 512), SixTilesWithDeltas());
    EXPECT_EQ(l.PicWidthInCtbsY, 6u);
    EXPECT_EQ(l.PicHeightInCtbsY, 4u);
    EXPECT_EQ(l.tileColBd, (List{0, 2, 4, 6}));
    EXPECT_EQ(l.tileRowBd, (List{0, 2, 4}));
    EXPECT_EQ(l.CtbToTileRowBd, (List{0, 0, 2, 2, 4}));
    EXPECT_EQ(l.NumCtusInSlice, (List{8, 4, 4, 8}));
    //  0  1 |  2  3 |  4  5
    //  6  7 |  8  9 | 10 11
    // 12 13 | 14 15 | 16 17
    // 18 19 | 20 21 | 22 23
    EXPECT_EQ(Addresses(l, 0), (List{0, 1, 6, 7, 12, 13, 18, 19}));
    EXPECT_EQ(Addresses(l, 1), (List{4, 5, 10, 11}));
    EXPECT_EQ(Addresses(l, 2), (List{2, 3, 8, 9}));
    EXPECT_EQ(Addresses(l, 3), (List{14, 15, 20, 21, 16, 17, 22, 23}));
    EXPECT_EQ(l.NumSlicesInSubpic, (List{4}));
}

// Four sub-pictures of 8 x 4 CTBs in one tile of 16 x 8, one slice each: each
// slice is a CTB rectangle (the sub-pictures are lower than the tile).
TEST(VvcPartitionLayout, OneSlicePerSubpicture)
{
    const PartitionLayout l = Layout(FourEqualSubpics(), PpsOfSize(2048, 1024));
    EXPECT_EQ(l.NumCtusInSlice, (List{32, 32, 32, 32}));
    EXPECT_EQ(Addresses(l, 0)[8], 16u);  // second row of sub-picture 0
    EXPECT_EQ(Addresses(l, 1).front(), 8u);
    EXPECT_EQ(Addresses(l, 2).front(), 64u);
    EXPECT_EQ(Addresses(l, 3).front(), 72u);
    EXPECT_EQ(Addresses(l, 3).back(), 127u);
    // pps_num_slices_in_pic_minus1 is 0 here: only slice 0 is counted.
    EXPECT_EQ(l.NumSlicesInSubpic, (List{1, 0, 0, 0}));
}

TEST(VvcPartitionLayout, SubpicturesOfWholeTiles)
{
    // Two sub-pictures side by side, each one tile of 8 x 8 CTBs.
    SpsSpec s = FourEqualSubpics();
    s.numSubpicsMinus1 = 1;
    s.subpics = {SubpicSpec{0, 0, 7, 7}};
    s.subpicIds = {9, 2};
    PpsSpec p = PpsOfSize(2048, 1024);
    p.colWidthsMinus1 = {7};
    p.severalTiles = true;
    const PartitionLayout l = Layout(s, p);
    EXPECT_EQ(l.NumCtusInSlice, (List{64, 64}));
    EXPECT_EQ(Addresses(l, 1)[8], 24u);  // row 1, column 8
    EXPECT_EQ(l.NumSlicesInSubpic, (List{1, 0}));
}

TEST(VvcPartitionLayout, ShortSubpictureListsAreOutOfRange)
{
    Pair pair = Parse(FourEqualSubpics(), PpsOfSize(2048, 1024));
    pair.sps.sps_subpic_height_minus1.pop_back();
    VVCHdrPPS resolved;
    try {
        ResolvePPS(pair.pps, resolved, pair.sps, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "invalid vector subscript");
    }
    EXPECT_THROW(DerivePartitionLayout(pair.sps, pair.pps), std::out_of_range);
}

// A slice whose tile index leaves the picture (the PPS parse refuses such a
// set; here the stored values are changed by hand).
TEST(VvcPartitionLayout, TileIndexOutsideThePictureIsOutOfRange)
{
    PpsSpec p = SixTiles();
    p.numSlicesMinus1 = 2;
    p.tileIdxDeltaPresent = 1;
    p.sliceFields = {UE(0), UE(0), UE(0), SE(1), UE(0), UE(0), UE(0), SE(1)};
    Pair pair = Parse(SpsOfSize(768, 512), p);
    EXPECT_NO_THROW(DerivePartitionLayout(pair.sps, pair.pps));
    pair.pps.pps_tile_idx_delta_val[0] = -1;
    EXPECT_THROW(DerivePartitionLayout(pair.sps, pair.pps), std::out_of_range);
    pair.pps.pps_tile_idx_delta_val[0] = 6;
    EXPECT_THROW(DerivePartitionLayout(pair.sps, pair.pps), std::out_of_range);
}

// Sub-picture information for a single sub-picture leaves the SPS lists
// empty; the layout is that of the whole picture.
TEST(VvcPartitionLayout, SubpictureInformationForOneSubpicture)
{
    SpsSpec s;
    s.subpicInfo = 1;
    s.subpicIdExplicit = 1;
    s.subpicIdPresent = 1;
    s.subpicIds = {7};
    const PartitionLayout l = Layout(s, PpsSpec{});
    EXPECT_EQ(l.NumCtusInSlice, (List{135}));
    EXPECT_EQ(l.NumSlicesInSubpic, (List{1}));
}

TEST(VvcPartitionLayout, CachedLayoutEqualsAFreshDerivation)
{
    const Pair pair = Parse(FourEqualSubpics(), PpsOfSize(2048, 1024));
    PartitionLayoutCache cache;
    VVCHdrPPS cached, fresh;
    ResolvePPS(pair.pps, cached, pair.sps, false, &cache);
    ResolvePPS(pair.pps, fresh, pair.sps, false);
    EXPECT_EQ(cache.Size(), 1u);
    const PartitionLayout& a = cached.layout;
    const PartitionLayout& b = fresh.layout;
    EXPECT_EQ(a.layout_ready, 1);
    EXPECT_EQ(a.NumTileColumns, b.NumTileColumns);
    EXPECT_EQ(a.tileColBd, b.tileColBd);
    EXPECT_EQ(a.tileRowBd, b.tileRowBd);
    EXPECT_EQ(a.CtbToTileColBd, b.CtbToTileColBd);
    EXPECT_EQ(a.CtbToTileRowBd, b.CtbToTileRowBd);
    EXPECT_EQ(a.NumCtusInSlice, b.NumCtusInSlice);
    EXPECT_EQ(a.NumSlicesInSubpic, b.NumSlicesInSubpic);
    EXPECT_EQ(a.CtbAddrInSlice, b.CtbAddrInSlice);
    // The stored PPS stays without a layout.
    EXPECT_EQ(pair.pps.layout.layout_ready, 0);

    // The same pair again is served from the cache.
    const PartitionLayout* first = &cache.Get(pair.sps, cached);
    EXPECT_EQ(&cache.Get(pair.sps, cached), first);
    // A stored SPS or PPS of the pair's ids drops it.
    cache.ForgetSps(1);
    EXPECT_EQ(cache.Size(), 1u);
    cache.ForgetSps(0);
    EXPECT_EQ(cache.Size(), 0u);
    cache.Get(pair.sps, cached);
    cache.ForgetPps(0);
    EXPECT_EQ(cache.Size(), 0u);

    // A resolved copy hands its layout on without a new derivation.
    VVCHdrPPS again;
    ResolvePPS(cached, again, pair.sps, false, &cache);
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(again.layout.CtbAddrInSlice, b.CtbAddrInSlice);
}

}  // namespace
