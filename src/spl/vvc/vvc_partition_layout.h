#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace SPL_VVC {

class VVCHdrPPS;
class VVCHdrSPS;

// Element i of a list whose index comes from the stream; an index beyond the
// list throws std::out_of_range("invalid vector subscript").
template <typename Vector>
auto CheckedAt(Vector& v, std::size_t i) -> decltype(v[i])
{
    if (i >= v.size())
        throw std::out_of_range("invalid vector subscript");
    return v[i];
}

// Splits `total` units (CTB columns, CTB rows, or the CTB rows of a tile)
// into consecutive parts: `count` explicit sizes given in minus1 form, then
// the last explicit size as often as it fits, then the rest when not 0.
// False (sizes unchanged) when the explicit sizes add up to more than total.
bool SplitSizes(const std::vector<std::uint32_t>& minus1, std::size_t count, std::uint32_t total,
                std::vector<std::uint32_t>& sizes);

// The partitioning of a picture into CTBs, tiles, slices and sub-pictures
// that an SPS and a PPS describe (the CTB raster and tile scanning and the
// rectangular-slice derivations of H.266). Empty on a parsed PPS; filled on
// the resolved copies that slice headers make.
struct PartitionLayout {
    PartitionLayout() : CtbAddrInSlice(8) {}

    std::uint32_t NumTileColumns = 0;
    std::uint32_t NumTileRows = 0;
    std::uint32_t NumTilesInPic = 0;
    std::vector<std::uint32_t> tileColBd;       // NumTileColumns + 1 boundaries in CTBs
    std::vector<std::uint32_t> tileRowBd;       // NumTileRows + 1
    std::vector<std::uint32_t> CtbToTileColBd;  // PicWidthInCtbsY + 1
    std::vector<std::uint32_t> CtbToTileRowBd;  // PicHeightInCtbsY + 1
    std::vector<std::uint32_t> NumCtusInSlice;
    std::vector<std::uint32_t> NumSlicesInSubpic;
    std::uint8_t layout_ready = 0;
    std::uint8_t CtbLog2SizeY = 0;
    std::uint8_t CtbSizeY = 0;
    std::uint32_t PicWidthInCtbsY = 0;
    std::uint32_t PicHeightInCtbsY = 0;
    // Slice index -> position in the slice -> CTB raster address.
    std::unordered_map<std::uint16_t, std::unordered_map<std::uint32_t, std::uint32_t>> CtbAddrInSlice;
};

// Derives the layout of a resolved PPS (CTU size and, without a mapping of
// its own, the sub-picture fields taken from the SPS). Throws
// std::out_of_range when the two disagree so far that an index leaves a list.
PartitionLayout DerivePartitionLayout(const VVCHdrSPS& sps, const VVCHdrPPS& pps);

// Appends the CTBs of columns x0 .. x1 - 1 and rows y0 .. y1 - 1, row by row,
// to slice `slice`.
void AddCtbsToSlice(PartitionLayout& layout, std::uint32_t slice, std::uint32_t x0, std::uint32_t x1,
                    std::uint32_t y0, std::uint32_t y1);

// Layouts of stored parameter-set pairs. The layout depends only on the SPS
// and the PPS, so it is derived once per pair and handed out until either
// set is stored again (the owner of the stores calls the Forget functions).
class PartitionLayoutCache {
public:
    // The layout of the resolved PPS with its SPS, derived on first use.
    const PartitionLayout& Get(const VVCHdrSPS& sps, const VVCHdrPPS& resolvedPps);
    void ForgetPps(std::uint8_t ppsId);
    void ForgetSps(std::uint8_t spsId);
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        std::uint8_t spsId;
        PartitionLayout layout;
    };
    std::map<std::uint8_t, Entry> m_entries;  // by pps_pic_parameter_set_id
};

}  // namespace SPL_VVC
