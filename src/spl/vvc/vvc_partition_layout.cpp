/*
 * Works out how an SPS and a PPS divide a picture into CTBs, tiles, slices and sub-pictures, and
 * caches the result. DerivePartitionLayout goes in dependent steps: picture size in CTBs, tile
 * boundaries, CTB-to-tile maps, sub-pictures measured in tiles, then the CTB list of each slice
 * and the slice counts. Many indexes come from the stream, and one found outside its list ends the
 * derivation with std::out_of_range. PartitionLayoutCache keeps one layout per PPS id and relies
 * on its owner to drop outdated ones.
 */
#include "spl/vvc/vvc_partition_layout.h"

#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_sps.h"

namespace SPL_VVC {

namespace {

[[noreturn]] void OutOfRange()
{
    throw std::out_of_range("invalid vector subscript");
}

// Boundaries (running sums from 0) of consecutive sizes.
std::vector<std::uint32_t> Boundaries(const std::vector<std::uint32_t>& sizes)
{
    // The leading 0 gives one entry more than there are sizes: 4, 4, 2 becomes 0, 4, 8, 10, and
    // part i runs from bd[i] up to but not including bd[i + 1].
    std::vector<std::uint32_t> bd(1, 0);
    for (auto s : sizes)
        bd.push_back(bd.back() + s);
    return bd;
}

// For every CTB column (or row) 0 .. count inclusive: the boundary of the
// tile holding it, and the tile's index.
void MapCtbsToTiles(const std::vector<std::uint32_t>& bd, std::uint32_t count, std::vector<std::uint32_t>& ctbToBd,
                    std::vector<std::uint32_t>& ctbToIdx)
{
    std::uint32_t tile = 0;
    // The last step, i == count, is the picture's far edge. With boundaries 0, 4, 8, 10 and count
    // 10, CTB 5 maps to boundary 4 and tile 1, while entry 10 maps to boundary 10 and index 3, one
    // past the last tile.
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (i == CheckedAt(bd, tile + 1))
            ++tile;
        ctbToBd.push_back(CheckedAt(bd, tile));
        ctbToIdx.push_back(tile);
    }
}

// The tile sizes of one direction: one tile of the whole picture without
// partitioning, else the PPS's explicit and uniform sizes.
std::vector<std::uint32_t> TileSizes(const VVCHdrPPS& pps, const std::vector<std::uint32_t>& minus1,
                                     std::uint32_t numExpMinus1, std::uint32_t total)
{
    std::vector<std::uint32_t> sizes;
    if (pps.pps_no_pic_partition_flag) {
        sizes.push_back(total);
        return sizes;
    }
    if (std::size_t(numExpMinus1) + 1 > minus1.size() || !SplitSizes(minus1, numExpMinus1 + std::size_t(1), total, sizes))
        OutOfRange();
    return sizes;
}

}  // namespace

bool SplitSizes(const std::vector<std::uint32_t>& minus1, std::size_t count, std::uint32_t total,
                std::vector<std::uint32_t>& sizes)
{
    // Built apart and swapped in at the end, so that a false return leaves the caller's list as it
    // was.
    std::vector<std::uint32_t> out;
    std::uint64_t remaining = total;
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        size = std::uint64_t(CheckedAt(minus1, i)) + 1;
        if (size > remaining)
            return false;
        out.push_back(static_cast<std::uint32_t>(size));
        remaining -= size;
    }
    // size still holds the last explicit size. With total 10 and one explicit size of 4, the loop
    // adds a second 4 and leaves 2 as the final part. Without the count check, size would be 0 and
    // the loop would never end.
    if (count != 0) {
        for (; remaining >= size; remaining -= size)
            out.push_back(static_cast<std::uint32_t>(size));
    }
    if (remaining > 0)
        out.push_back(static_cast<std::uint32_t>(remaining));
    sizes.swap(out);
    return true;
}

void AddCtbsToSlice(PartitionLayout& layout, std::uint32_t slice, std::uint32_t x0, std::uint32_t x1,
                    std::uint32_t y0, std::uint32_t y1)
{
    // The count doubles as the next free position, so repeated calls for one slice continue where
    // the last one stopped. Fetching it first also rejects a slice number beyond NumCtusInSlice
    // before the map gains an entry; the caller has to size that list beforehand.
    std::uint32_t& count = CheckedAt(layout.NumCtusInSlice, slice);
    auto& addresses = layout.CtbAddrInSlice[static_cast<std::uint16_t>(slice)];
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            addresses[count++] = y * layout.PicWidthInCtbsY + x;
}

PartitionLayout DerivePartitionLayout(const VVCHdrSPS& sps, const VVCHdrPPS& pps)
{
    PartitionLayout l;
    l.CtbLog2SizeY = static_cast<std::uint8_t>(sps.CtbLog2SizeY());
    l.CtbSizeY = static_cast<std::uint8_t>(sps.CtbSizeY());
    // Rounded up, so a partly covered CTB at the edge counts: 1080 luma rows with 128-sample CTBs
    // give (1080 + 127) / 128 = 9 CTB rows.
    l.PicWidthInCtbsY = (pps.pps_pic_width_in_luma_samples + l.CtbSizeY - 1) / l.CtbSizeY;
    l.PicHeightInCtbsY = (pps.pps_pic_height_in_luma_samples + l.CtbSizeY - 1) / l.CtbSizeY;

    // Sub-pictures: the SPS's lists, or one sub-picture of the whole picture
    // (also when the SPS signals sub-picture information for a single one,
    // which leaves its lists empty).
    const bool subpicLists = sps.sps_subpic_info_present_flag && sps.sps_num_subpics_minus1 > 0;
    const std::vector<std::uint32_t> wholeX{0}, wholeY{0}, wholeW{l.PicWidthInCtbsY - 1},
        wholeH{l.PicHeightInCtbsY - 1};
    const auto& subX = subpicLists ? sps.sps_subpic_ctu_top_left_x : wholeX;
    const auto& subY = subpicLists ? sps.sps_subpic_ctu_top_left_y : wholeY;
    const auto& subW = subpicLists ? sps.sps_subpic_width_minus1 : wholeW;
    const auto& subH = subpicLists ? sps.sps_subpic_height_minus1 : wholeH;
    const std::uint32_t numSubpics = subpicLists ? sps.sps_num_subpics_minus1 + 1u : 1u;

    // Tiles.
    const std::vector<std::uint32_t> colWidth =
        TileSizes(pps, pps.pps_tile_column_width_minus1, pps.pps_num_exp_tile_columns_minus1, l.PicWidthInCtbsY);
    const std::vector<std::uint32_t> rowHeight =
        TileSizes(pps, pps.pps_tile_row_height_minus1, pps.pps_num_exp_tile_rows_minus1, l.PicHeightInCtbsY);
    l.NumTileColumns = static_cast<std::uint32_t>(colWidth.size());
    l.NumTileRows = static_cast<std::uint32_t>(rowHeight.size());
    l.NumTilesInPic = l.NumTileColumns * l.NumTileRows;
    l.tileColBd = Boundaries(colWidth);
    l.tileRowBd = Boundaries(rowHeight);
    std::vector<std::uint32_t> ctbToTileColIdx, ctbToTileRowIdx;
    MapCtbsToTiles(l.tileColBd, l.PicWidthInCtbsY, l.CtbToTileColBd, ctbToTileColIdx);
    MapCtbsToTiles(l.tileRowBd, l.PicHeightInCtbsY, l.CtbToTileRowBd, ctbToTileRowIdx);

    // Sub-pictures in tiles.
    std::vector<std::uint32_t> subpicWidthInTiles, subpicHeightInTiles;
    std::vector<bool> subpicHeightLessThanOneTile;
    for (std::uint32_t i = 0; i < numSubpics; ++i) {
        const std::uint32_t x = CheckedAt(subX, i), y = CheckedAt(subY, i);
        const std::uint64_t right = std::uint64_t(x) + CheckedAt(subW, i);
        const std::uint64_t bottom = std::uint64_t(y) + CheckedAt(subH, i);
        subpicWidthInTiles.push_back(CheckedAt(ctbToTileColIdx, right) - CheckedAt(ctbToTileColIdx, x) + 1);
        subpicHeightInTiles.push_back(CheckedAt(ctbToTileRowIdx, bottom) - CheckedAt(ctbToTileRowIdx, y) + 1);
        // True when the sub-picture covers only part of its tile's height, such as 4 CTB rows in a
        // tile row of 8. Its slice cannot be built from whole tiles and is added as a rectangle of
        // CTBs further down.
        subpicHeightLessThanOneTile.push_back(
            subpicHeightInTiles.back() == 1 &&
            std::uint64_t(subH[i]) + 1 < CheckedAt(rowHeight, ctbToTileRowIdx[y]));
    }

    // Every tile of a rectangle of tiles, row by row.
    auto addTiles = [&](std::uint32_t slice, std::uint32_t tileX, std::uint32_t tileY, std::uint32_t width,
                        std::uint32_t height) {
        for (std::uint32_t j = 0; j < height; ++j)
            for (std::uint32_t k = 0; k < width; ++k)
                AddCtbsToSlice(l, slice, CheckedAt(l.tileColBd, tileX + k), CheckedAt(l.tileColBd, tileX + k + 1),
                               CheckedAt(l.tileRowBd, tileY + j), CheckedAt(l.tileRowBd, tileY + j + 1));
    };

    if (!pps.pps_single_slice_per_subpic_flag) {
        // Explicit rectangular slices.
        const std::uint32_t num = pps.pps_num_slices_in_pic_minus1;
        l.NumCtusInSlice.assign(num + std::size_t(1), 0);
        std::int64_t tileIdx = 0;
        for (std::uint32_t i = 0; i <= num; ++i) {
            // A signalled delta can be negative or too large, so the tile index is checked anew at
            // each pass.
            if (tileIdx < 0 || tileIdx >= l.NumTilesInPic)
                OutOfRange();
            const auto tileX = static_cast<std::uint32_t>(tileIdx % l.NumTileColumns);
            const auto tileY = static_cast<std::uint32_t>(tileIdx / l.NumTileColumns);
            std::uint32_t width, height;
            if (i < num) {
                width = CheckedAt(pps.pps_slice_width_in_tiles_minus1, i) + 1;
                height = CheckedAt(pps.pps_slice_height_in_tiles_minus1, i) + 1;
            } else {
                // No size is read for the last slice; it takes every tile from its first one to
                // the right and bottom edges of the picture.
                width = l.NumTileColumns - tileX;
                height = l.NumTileRows - tileY;
            }
            if (width == 1 && height == 1) {
                // One tile, as one slice or as slices of CTU rows.
                const std::uint32_t tileRows = rowHeight[tileY];
                std::vector<std::uint32_t> sliceHeights(1, tileRows);
                const std::uint32_t numExp = i < num ? CheckedAt(pps.pps_num_exp_slices_in_tile, i) : 0;
                // Zero explicit heights leave the tile as a single slice. Otherwise a tile of 8
                // CTU rows with one explicit height of 3 splits into 3, 3 and 2.
                if (numExp != 0 &&
                    !SplitSizes(CheckedAt(pps.pps_exp_slice_height_in_ctus_minus1, i), numExp, tileRows, sliceHeights))
                    OutOfRange();
                std::uint32_t ctbY = l.tileRowBd[tileY];
                for (std::size_t j = 0; j < sliceHeights.size(); ++j) {
                    AddCtbsToSlice(l, static_cast<std::uint32_t>(i + j), l.tileColBd[tileX], l.tileColBd[tileX + 1],
                                   ctbY, ctbY + sliceHeights[j]);
                    ctbY += sliceHeights[j];
                }
                // Slices within one tile each use up an index: three of them starting at i = 4 are
                // slices 4, 5 and 6, so i moves to 6 and the loop's own step takes it to 7.
                i += static_cast<std::uint32_t>(sliceHeights.size() - 1);
            } else {
                addTiles(i, tileX, tileY, width, height);
            }
            if (i < num) {
                if (pps.pps_tile_idx_delta_present_flag) {
                    tileIdx += CheckedAt(pps.pps_tile_idx_delta_val, i);
                } else {
                    tileIdx += width;
                    // At the right edge, skip the tile rows this slice also covered. With 4 tile
                    // columns, a 2x2 slice at tile 2 moves to 4, which starts a row, and then by 4
                    // more to tile 8.
                    if (tileIdx % l.NumTileColumns == 0)
                        tileIdx += std::int64_t(height - 1) * l.NumTileColumns;
                }
            }
        }
    } else if (!sps.sps_subpic_info_present_flag) {
        // One slice of the whole picture (also for raster-scan slices).
        l.NumCtusInSlice.assign(1, 0);
        addTiles(0, 0, 0, l.NumTileColumns, l.NumTileRows);
    } else {
        // One slice per sub-picture.
        l.NumCtusInSlice.assign(numSubpics, 0);
        for (std::uint32_t i = 0; i < numSubpics; ++i) {
            if (subpicHeightLessThanOneTile[i])
                AddCtbsToSlice(l, i, subX[i], subX[i] + subW[i] + 1, subY[i], subY[i] + subH[i] + 1);
            else
                addTiles(i, ctbToTileColIdx[subX[i]], ctbToTileRowIdx[subY[i]], subpicWidthInTiles[i],
                         subpicHeightInTiles[i]);
        }
    }

    // Slices per sub-picture, by the sub-picture that holds a slice's first
    // CTB. pps_num_slices_in_pic_minus1 is 0 with one slice per sub-picture.
    for (std::uint32_t i = 0; i < numSubpics; ++i) {
        std::uint32_t count = 0;
        for (std::uint32_t j = 0; j <= pps.pps_num_slices_in_pic_minus1; ++j) {
            const std::uint32_t addr = l.CtbAddrInSlice[static_cast<std::uint16_t>(j)][0];
            const std::uint32_t col = addr % l.PicWidthInCtbsY, row = addr / l.PicWidthInCtbsY;
            if (col >= subX[i] && std::uint64_t(col) <= std::uint64_t(subX[i]) + subW[i] && row >= subY[i] &&
                std::uint64_t(row) <= std::uint64_t(subY[i]) + subH[i])
                ++count;
        }
        l.NumSlicesInSubpic.push_back(count);
    }
    l.layout_ready = 1;
    return l;
}

// The returned reference points into the map. It ends with a Forget call that erases the entry,
// and a later Get for the same PPS id with another SPS id overwrites the layout behind it.
const PartitionLayout& PartitionLayoutCache::Get(const VVCHdrSPS& sps, const VVCHdrPPS& resolvedPps)
{
    const auto it = m_entries.find(resolvedPps.pps_pic_parameter_set_id);
    if (it != m_entries.end() && it->second.spsId == sps.sps_seq_parameter_set_id)
        return it->second.layout;
    // Derived before the map is touched, so an exception leaves the existing entry as it was.
    Entry entry{sps.sps_seq_parameter_set_id, DerivePartitionLayout(sps, resolvedPps)};
    return m_entries.insert_or_assign(resolvedPps.pps_pic_parameter_set_id, std::move(entry)).first->second.layout;
}

void PartitionLayoutCache::ForgetPps(std::uint8_t ppsId)
{
    m_entries.erase(ppsId);
}

void PartitionLayoutCache::ForgetSps(std::uint8_t spsId)
{
    // Entries are keyed by PPS id and several can share an SPS, so the whole map is searched.
    // erase returns the next iterator because the erased one can no longer be advanced.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->second.spsId == spsId ? m_entries.erase(it) : std::next(it);
}

}  // namespace SPL_VVC
