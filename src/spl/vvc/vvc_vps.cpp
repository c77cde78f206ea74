/*
 * Reads a VVC video parameter set field by field, in bitstream order, into the header's members.
 * Earlier fields decide which later ones are present, how many there are and what an absent one
 * defaults to, so the reads can't be reordered. The number of output layer sets (OLS) with more
 * than one layer is worked out from the layer dependencies midway, because it bounds the DPB and
 * HRD lists that follow. Bad counts are reported by throwing, which Parse wraps.
 */
#include "spl/vvc/vvc_vps.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;
using LayerSet = std::bitset<VVCHdrVPS::kMaxLayers>;

}  // namespace

bool VVCHdrVPS::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    return ParseUnitOfType(data, length, kNalVps);
}

bool VVCHdrVPS::Parse(SPL::BitstreamReader& reader)
{
    // ParseRbsp has no result and signals bad data by throwing, so reaching the return means that
    // the whole parse went through.
    return ParseThrowing(reader, [this](Reader& r) {
        ParseRbsp(r);
        return true;
    });
}

// Needed before each parse because most lists are filled with push_back and would otherwise grow
// behind the old entries. The reference flags are zeroed since parsing writes them only for j < i
// of dependent layers, while CountMultiLayerOlss reads the whole layers by layers square.
void VVCHdrVPS::ClearLists()
{
    vps_ols_output_layer_flag.clear();
    vps_pt_present_flag.clear();
    vps_ptl_max_tid.clear();
    profile_tier_level.clear();
    vps_ols_ptl_idx.clear();
    vps_dpb_max_tid.clear();
    dpb_parameters.clear();
    vps_ols_dpb_pic_width.clear();
    vps_ols_dpb_pic_height.clear();
    vps_ols_dpb_chroma_format.clear();
    vps_ols_dpb_bitdepth_minus8.clear();
    vps_ols_dpb_params_idx.clear();
    vps_hrd_max_tid.clear();
    ols_timing_hrd_parameters.clear();
    vps_ols_timing_hrd_idx.clear();
    std::memset(vps_direct_ref_layer_flag, 0, sizeof vps_direct_ref_layer_flag);
}

void VVCHdrVPS::ParseRbsp(Reader& r)
{
    ClearLists();

    vps_video_parameter_set_id = ReadU8(r, 4);
    vps_max_layers_minus1 = ReadU8(r, 6);
    vps_max_sublayers_minus1 = r.ReadBitsMax(3, kMaxSubLayers - 1);
    const unsigned layers = vps_max_layers_minus1 + 1u;
    const std::uint8_t maxSub = vps_max_sublayers_minus1;
    // With a single layer or a single sub-layer the flag is not coded and counts as 1, so maxTid
    // then reads no bits.
    vps_default_ptl_dpb_hrd_max_tid_flag = vps_max_layers_minus1 > 0 && maxSub > 0 ? r.ReadBit() : 1;
    vps_all_independent_layers_flag = vps_max_layers_minus1 > 0 ? r.ReadBit() : 1;
    // A max TemporalId of a profile, DPB or HRD entry: the highest sub-layer
    // by default, else 3 bits of at most that.
    auto maxTid = [&] { return vps_default_ptl_dpb_hrd_max_tid_flag ? maxSub : r.ReadBitsMax(3, maxSub); };

    for (unsigned i = 0; i < layers; ++i) {
        vps_layer_id[i] = ReadU8(r, 6);
        // Layer 0 has no lower layer to refer to, and independent layers have no references, so
        // nothing more is coded for them.
        if (i == 0 || vps_all_independent_layers_flag)
            continue;
        vps_independent_layer_flag[i] = r.ReadBit();
        if (vps_independent_layer_flag[i])
            continue;
        vps_max_tid_ref_present_flag[i] = r.ReadBit();
        for (unsigned j = 0; j < i; ++j) {
            vps_direct_ref_layer_flag[i][j] = r.ReadBit();
            // The absent value sets no limit on sub-layers: with maxSub 2 it is 3, one above the
            // highest TemporalId.
            vps_max_tid_il_ref_pics_plus1[i][j] = vps_max_tid_ref_present_flag[i] && vps_direct_ref_layer_flag[i][j]
                                                      ? ReadU8(r, 3)
                                                      : static_cast<std::uint8_t>(maxSub + 1);
        }
    }

    // Mode 2 is also the value that holds when all layers are independent but not each is an OLS,
    // where the mode is not coded.
    vps_ols_mode_idc = 2;
    if (vps_max_layers_minus1 == 0) {
        vps_each_layer_is_an_ols_flag = 1;
        vps_num_ptls_minus1 = 0;
    } else {
        vps_each_layer_is_an_ols_flag = vps_all_independent_layers_flag ? r.ReadBit() : 0;
        if (!vps_each_layer_is_an_ols_flag) {
            if (!vps_all_independent_layers_flag)
                vps_ols_mode_idc = ReadU8(r, 2);
            if (vps_ols_mode_idc == 2) {
                vps_num_output_layer_sets_minus2 = ReadU8(r, 8);
                // OLS 0 has no coded flags, so keys start at 1. A coded 0 means two sets, with
                // flags for OLS 1 only; a coded 255 runs up to key 256, which would not fit 8
                // bits.
                for (unsigned i = 1; i <= vps_num_output_layer_sets_minus2 + 1u; ++i) {
                    auto& flags = vps_ols_output_layer_flag[static_cast<std::uint16_t>(i)];
                    for (unsigned j = 0; j < layers; ++j)
                        flags.push_back(r.ReadBit());
                }
            }
        }
        vps_num_ptls_minus1 = ReadU8(r, 8);
    }

    for (unsigned i = 0; i <= vps_num_ptls_minus1; ++i) {
        // The first entry's flag is not coded and is taken as 1.
        vps_pt_present_flag.push_back(i > 0 ? r.ReadBit() : 1);
        vps_ptl_max_tid.push_back(maxTid());
    }
    // All flags and max TemporalIds come before the alignment and all profile structures after it,
    // so the two loops can't be merged.
    ByteAlign(r);  // vps_ptl_alignment_zero_bit
    profile_tier_level.resize(vps_num_ptls_minus1 + 1u);
    for (unsigned i = 0; i <= vps_num_ptls_minus1; ++i)
        ParseProfileTierLevel(profile_tier_level[i], r, vps_pt_present_flag[i] != 0, vps_ptl_max_tid[i]);

    unsigned totalNumOlss;
    if (vps_each_layer_is_an_ols_flag || vps_ols_mode_idc < 2)
        totalNumOlss = layers;
    else if (vps_ols_mode_idc == 2)
        totalNumOlss = vps_num_output_layer_sets_minus2 + 2u;
    else
        totalNumOlss = 1;
    for (unsigned i = 0; i < totalNumOlss; ++i) {
        // An index is coded only if there are several entries but not one per OLS. Three entries
        // for three sets give 0, 1, 2; one entry gives 0 throughout; three for five sets read 8
        // bits per set.
        if (vps_num_ptls_minus1 > 0 && vps_num_ptls_minus1 + 1u != totalNumOlss)
            vps_ols_ptl_idx.push_back(ReadU8(r, 8));
        else
            vps_ols_ptl_idx.push_back(vps_num_ptls_minus1 > 0 ? static_cast<std::uint8_t>(i) : 0);
    }

    if (!vps_each_layer_is_an_ols_flag) {
        const unsigned numMultiLayerOlss = CountMultiLayerOlss(totalNumOlss);
        // Every value is refused when no OLS holds more than one layer.
        const std::uint32_t dpbParamsMinus1 = r.ReadUE();
        // Checked before the resizes below, so a huge coded value can't size the lists. The bound
        // is at most 256 (257 sets less OLS 0), so the cast to 16 bits loses nothing. Mode 3 has a
        // bound of 0 and ends here.
        if (dpbParamsMinus1 >= numMultiLayerOlss)
            throw Reader::CorruptedData();
        vps_num_dpb_params_minus1 = static_cast<std::uint16_t>(dpbParamsMinus1);
        const unsigned vpsNumDpbParams = dpbParamsMinus1 + 1;
        vps_sublayer_dpb_params_present_flag = maxSub > 0 ? r.ReadBit() : 0;
        vps_dpb_max_tid.resize(vpsNumDpbParams);
        dpb_parameters.resize(vpsNumDpbParams);
        for (unsigned i = 0; i < vpsNumDpbParams; ++i) {
            vps_dpb_max_tid[i] = maxTid();
            ParseDpbParameters(dpb_parameters[i], r, vps_dpb_max_tid[i], vps_sublayer_dpb_params_present_flag);
        }
        for (unsigned i = 0; i < numMultiLayerOlss; ++i) {
            vps_ols_dpb_pic_width.push_back(r.ReadUE());
            vps_ols_dpb_pic_height.push_back(r.ReadUE());
            vps_ols_dpb_chroma_format.push_back(ReadU8(r, 2));
            vps_ols_dpb_bitdepth_minus8.push_back(ReadUEMax(r, 8));
            // The condition is the same on each pass, so the index list ends up either empty or
            // with one entry per multi-layer OLS.
            if (vpsNumDpbParams >= 2 && vpsNumDpbParams != numMultiLayerOlss)
                vps_ols_dpb_params_idx.push_back(static_cast<std::uint16_t>(ReadUEMax(r, vpsNumDpbParams - 1)));
        }

        vps_timing_hrd_params_present_flag = r.ReadBit();
        if (vps_timing_hrd_params_present_flag) {
            ParseGeneralTimingHrdParameters(general_timing_hrd_parameters, r);
            if (maxSub > 0)
                vps_sublayer_cpb_params_present_flag = r.ReadBit();
            const std::uint32_t timingMinus1 = r.ReadUE();
            if (timingMinus1 >= numMultiLayerOlss)
                throw Reader::CorruptedData();
            vps_num_ols_timing_hrd_params_minus1 = static_cast<std::uint16_t>(timingMinus1);
            ols_timing_hrd_parameters.resize(timingMinus1 + 1);
            for (unsigned i = 0; i <= timingMinus1; ++i) {
                vps_hrd_max_tid.push_back(maxTid());
                // Without sub-layer CPB parameters only the highest sub-layer is read: a max
                // TemporalId of 2 gives the range 2 to 2, and with them 0 to 2.
                const std::uint8_t firstSubLayer =
                    maxSub == 0 || vps_sublayer_cpb_params_present_flag ? 0 : vps_hrd_max_tid[i];
                ParseOlsTimingHrdParameters(ols_timing_hrd_parameters[i], r, general_timing_hrd_parameters,
                                            firstSubLayer, vps_hrd_max_tid[i]);
            }
            // No index is coded when one entry serves all sets or each multi-layer OLS has its
            // own.
            if (timingMinus1 > 0 && timingMinus1 + 1 != numMultiLayerOlss)
                for (unsigned i = 0; i < numMultiLayerOlss; ++i)
                    vps_ols_timing_hrd_idx.push_back(static_cast<std::uint16_t>(ReadUEMax(r, timingMinus1)));
        }
    }

    vps_extension_flag = r.ReadBit();
    // The extension data and rbsp_trailing_bits() are not read.
}

unsigned VVCHdrVPS::CountMultiLayerOlss(unsigned totalNumOlss) const
{
    const unsigned layers = vps_max_layers_minus1 + 1u;
    if (vps_ols_mode_idc < 2)
        return totalNumOlss - 1;  // OLS i holds layers 0 .. i
    if (vps_ols_mode_idc != 2)
        return 0;

    // Layer j depends on layer k directly or through other layers.
    std::vector<LayerSet> dependency(layers);
    // Ascending i matters, as the rows of all lower layers must be finished first. If layer 2
    // refers to 1 and 1 to 0, row 1 already holds 0 when row 2 finds it through k = 1.
    for (unsigned i = 0; i < layers; ++i)
        for (unsigned j = 0; j < layers; ++j) {
            bool dep = vps_direct_ref_layer_flag[i][j] != 0;
            for (unsigned k = 0; k < i && !dep; ++k)
                dep = vps_direct_ref_layer_flag[i][k] && dependency[k][j];
            dependency[i][j] = dep;
        }

    // An OLS holds its output layers and every layer they depend on.
    unsigned count = 0;
    // OLS 0 holds a single layer and is left out. In the chain above, a set that outputs only
    // layer 2 includes layers 0, 1 and 2 and is counted; one that outputs only layer 0 is not.
    for (unsigned i = 1; i < totalNumOlss; ++i) {
        const auto it = vps_ols_output_layer_flag.find(static_cast<std::uint16_t>(i));
        LayerSet included;
        if (it != vps_ols_output_layer_flag.end())
            for (unsigned k = 0; k < layers && k < it->second.size(); ++k)
                if (it->second[k])
                    included |= LayerSet().set(k) | dependency[k];
        if (included.count() > 1)
            ++count;
    }
    return count;
}

}  // namespace SPL_VVC
