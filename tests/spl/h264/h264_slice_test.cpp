/*
 * Checks H264HdrSlice parsing in two ways: fixture streams are split into units and each slice is
 * compared with a table, while hand-built units probe single rules. Slice headers can only be read
 * with their parameter sets, so SPS and PPS are parsed first and stored by id, and Parse looks
 * them up from there. Hand-written headers have to match the field widths and flags of those sets
 * bit for bit. Rejected units are told apart as invalid or as needing more data.
 */
#include <gtest/gtest.h>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_slice.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// A slice unit: header elements written by `body`, then a few bytes that
// stand for the slice data.
Bytes SliceUnit(unsigned type, unsigned refIdc, const std::function<void(BitWriter&)>& body)
{
    BitWriter w;
    body(w);
    // The filler follows the last header bit directly, so it need not start on a byte boundary. It
    // also keeps a complete header from ending exactly at the end of the unit.
    w.u(8, 0x55).u(8, 0xAA).u(8, 0x55).u(8, 0xAA);
    return Nal(type, refIdc, w.data());
}

struct Maps {
    SpsMap sps;
    PpsMap pps;
};

// Goes through the real parsers instead of filling fields by hand, so a slice test also depends on
// SPS and PPS parsing. EXPECT is used because gtest's ASSERT macros need a function that returns
// void.
Maps MakeMaps(const SpsSpec& s, const PpsSpec& p)
{
    Maps m;
    const Bytes su = BuildSps(s);
    const Bytes pu = BuildPps(p);
    H264HdrSeqParSet sps;
    H264HdrPictParSet pps;
    EXPECT_TRUE(sps.Parse(su.data(), su.size()));
    EXPECT_TRUE(pps.Parse(pu.data(), pu.size()));
    // The key is the id read back from the unit, the one a slice or PPS refers to.
    m.sps[static_cast<std::uint16_t>(sps.seq_parameter_set_id)] = sps;
    m.pps[static_cast<std::uint16_t>(pps.pic_parameter_set_id)] = pps;
    return m;
}

// Default SPS: frame_num 4 bits, pic_order_cnt_lsb 6 bits, frames only.
// Default PPS: CABAC, one reference per list, deblocking control present.
void IdrHeader(BitWriter& w, unsigned ppsId = 0)
{
    // frame_num and lsb are written 4 and 6 bits wide to match the default SPS. With other widths
    // there, each later element would be read from the wrong bit.
    w.ue(0).ue(7).ue(ppsId).u(4, 0).ue(3).u(6, 0);  // first_mb, type, pps, frame_num, idr_pic_id, lsb
    w.u(1, 0).u(1, 0);                             // no_output_of_prior_pics, long_term_reference
    w.se(-2).ue(0).se(1).se(-1);                   // qp delta, deblocking idc 0, alpha, beta
}

}  // namespace

// Every slice of each stream against the values ffmpeg's trace_headers
// filter prints (tests/data/h264/README.md), with the parameter sets the
// stream carries.
TEST(H264Slice, FixtureSlices)
{
    // The five vectors run in parallel, with one entry per slice in stream order.
    struct Case {
        const char* file;
        std::vector<unsigned> types, frameNums, lsbs, refIdcs, firstMbs;
    };
    // Repeats a pattern for streams whose second half has the same slice values as the first; 10
    // entries become 20. Inserting from v rather than from out keeps the source iterators valid
    // while out grows.
    auto twice = [](std::vector<unsigned> v) {
        std::vector<unsigned> out = v;
        out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    // In the 1080p rows, first_mb 4080 is 34 rows of 120 macroblocks, so the second slice of each
    // picture starts halfway down its 68 rows.
    const Case cases[] = {
        {"high_1080p25_bframes.h264", twice({7, 7, 5, 5, 6, 6, 6, 6, 5, 5}), twice({0, 0, 1, 1, 2, 2, 2, 2, 2, 2}),
         twice({0, 0, 6, 6, 2, 2, 4, 4, 8, 8}), twice({3, 3, 2, 2, 0, 0, 0, 0, 2, 2}),
         twice({0, 4080, 0, 4080, 0, 4080, 0, 4080, 0, 4080})},
        {"high_1080i25_mbaff_bframes.h264", twice({7, 5, 6, 6, 5}), twice({0, 1, 2, 2, 2}), twice({0, 6, 2, 4, 8}),
         twice({3, 2, 0, 0, 2}), twice({0, 0, 0, 0, 0})},
        {"high_576p25_intra_sar64x45.h264", {7, 7, 7, 7}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}, {0, 0, 0, 0}},
        {"main_360p2997_hrd_sei.h264", twice({7, 5, 6, 5}), twice({0, 1, 2, 2}), twice({0, 4, 2, 6}),
         twice({3, 2, 0, 2}), twice({0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes stream = LoadFixture(c.file);
        SpsMap spsMap;
        PpsMap ppsMap;
        std::vector<H264HdrSlice> slices;
        // Units are handled in stream order, so a slice sees only the sets sent before it, and a
        // repeated id replaces the earlier set.
        for (const auto& u : SplitUnits(stream)) {
            const std::uint8_t* p = stream.data() + u.offset;
            if (u.type == 7) {
                H264HdrSeqParSet sps;
                ASSERT_TRUE(sps.Parse(p, u.size));
                spsMap[static_cast<std::uint16_t>(sps.seq_parameter_set_id)] = sps;
            } else if (u.type == 8) {
                H264HdrPictParSet pps;
                ASSERT_TRUE(pps.Parse(p, u.size));
                ppsMap[static_cast<std::uint16_t>(pps.pic_parameter_set_id)] = pps;
            } else if (u.type == 1 || u.type == 5) {
                H264HdrSlice slice;
                // A failed parse is reported but the slice is still stored, which keeps the later
                // indices in step with the table.
                EXPECT_TRUE(slice.Parse(p, u.size, spsMap, ppsMap)) << u.offset;
                slices.push_back(slice);
            }
        }
        // Has to stop the test on a mismatch, since the loop below indexes the expected vectors by
        // slice number.
        ASSERT_EQ(slices.size(), c.types.size());
        // Counts IDR pictures, not slices: only a slice with first_mb 0 advances it, so a picture
        // cut in two counts once and the expected ids run 0, 1, 0, 1.
        unsigned idr = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            const H264HdrSlice& s = slices[i];
            EXPECT_EQ(s.slice_type, c.types[i]) << i;
            EXPECT_EQ(s.frame_num, c.frameNums[i]) << i;
            EXPECT_EQ(s.pic_order_cnt_lsb, c.lsbs[i]) << i;
            EXPECT_EQ(s.nal_ref_idc, c.refIdcs[i]) << i;
            EXPECT_EQ(s.first_mb_in_slice, c.firstMbs[i]) << i;
            // 0xFFFF marks a slice without an MVC header extension; MvcSliceExtension covers the
            // case where a view id is read.
            EXPECT_EQ(s.view_id, 0xFFFF);
            EXPECT_EQ(s.field_pic_flag, 0);
            if (s.IsIdr() && s.first_mb_in_slice == 0) {
                // x264 alternates idr_pic_id 0, 1 between IDR pictures.
                EXPECT_EQ(s.idr_pic_id, idr++ % 2) << i;
            }
        }
        if (std::string(c.file).find("mbaff") != std::string::npos) {
            for (const auto& s : slices)
                EXPECT_EQ(s.delta_pic_order_cnt_bottom, 1);
        }
    }
}

TEST(H264Slice, ParameterSetLookup)
{
    Maps m = MakeMaps(SpsSpec(), PpsSpec());
    const Bytes good = SliceUnit(5, 3, [](BitWriter& w) { IdrHeader(w); });
    // One object serves all the calls below, so each parse must replace the status and fields left
    // by the one before.
    H264HdrSlice slice;
    ASSERT_TRUE(slice.Parse(good.data(), good.size(), m.sps, m.pps));
    EXPECT_EQ(slice.idr_pic_id, 3u);
    EXPECT_EQ(slice.slice_qp_delta, -2);
    EXPECT_EQ(slice.slice_alpha_c0_offset_div2, 1);
    EXPECT_EQ(slice.slice_beta_offset_div2, -1);
    EXPECT_TRUE(slice.IsIdr());

    // ParseNal: the same unit without its start code, against one SPS/PPS.
    EXPECT_TRUE(slice.ParseNal(good.data() + 4, good.size() - 4, m.sps.at(0), m.pps.at(0)));
    EXPECT_EQ(slice.idr_pic_id, 3u);

    // The slice names PPS 1 while the map holds only PPS 0. More bytes could not cure that, so the
    // result is invalid rather than needing more data.
    const Bytes otherPps = SliceUnit(5, 3, [](BitWriter& w) { IdrHeader(w, 1); });
    EXPECT_FALSE(slice.Parse(otherPps.data(), otherPps.size(), m.sps, m.pps));
    EXPECT_TRUE(slice.IsInvalid());

    // Here the PPS is found but refers to SPS 1, which is absent, so the second step of the lookup
    // fails.
    PpsSpec toSps1;
    toSps1.spsId = 1;
    Maps n = MakeMaps(SpsSpec(), toSps1);
    EXPECT_FALSE(slice.Parse(good.data(), good.size(), n.sps, n.pps));
    EXPECT_TRUE(slice.IsInvalid());

    // Seven bytes are the start code, the unit header and 16 bits of slice header. The first four
    // elements take 1 + 7 + 1 + 4 = 13 bits, so the cut falls inside the 5-bit code of idr_pic_id.
    // Four bytes leave the start code alone.
    EXPECT_FALSE(slice.Parse(good.data(), 7, m.sps, m.pps));
    EXPECT_TRUE(slice.NeedsMoreData());
    EXPECT_FALSE(slice.Parse(good.data(), 4, m.sps, m.pps));
    EXPECT_TRUE(slice.NeedsMoreData());

    Bytes sps = BuildSps(SpsSpec());
    EXPECT_FALSE(slice.Parse(sps.data(), sps.size(), m.sps, m.pps));
    EXPECT_TRUE(slice.IsInvalid());
}

TEST(H264Slice, RangeEdges)
{
    Maps m = MakeMaps(SpsSpec(), PpsSpec());
    struct Case {
        const char* what;
        unsigned nalType, refIdc;
        std::function<void(BitWriter&)> body;
        bool valid;
    };
    // The argument is the coded minus1 value: 31 asks for 32 list entries and is the largest
    // accepted, 32 is rejected.
    auto pSlice = [](std::uint64_t refIdx) {
        return [refIdx](BitWriter& w) {
            w.ue(0).ue(5).ue(0).u(4, 1).u(6, 4);  // P, frame_num 1, lsb 4
            w.u(1, 1).ue(refIdx);                 // override, num_ref_idx_l0_active_minus1
            w.u(1, 0);                            // no list modification
            w.u(1, 0);                            // adaptive marking off
            w.ue(0).se(0).ue(1);                  // cabac_init_idc, qp, deblocking off
        };
    };
    // The SI body has no cabac_init_idc: after the marking flag come the qp delta, the qs delta -3
    // and the deblocking idc. The type 10 body can stop early because the type itself is already
    // out of range.
    const Case cases[] = {
        {"SI slice type 9", 1, 2,
         [](BitWriter& w) {
             w.ue(0).ue(9).ue(0).u(4, 1).u(6, 2).u(1, 0).se(0).se(-3).ue(1);
         },
         true},
        {"slice type 10", 1, 2, [](BitWriter& w) { w.ue(0).ue(10).ue(0).u(4, 1).u(6, 2); }, false},
        {"31 references", 1, 2, pSlice(31), true},
        {"32 references", 1, 2, pSlice(32), false},
    };
    for (const auto& c : cases) {
        const Bytes unit = SliceUnit(c.nalType, c.refIdc, c.body);
        H264HdrSlice slice;
        EXPECT_EQ(slice.Parse(unit.data(), unit.size(), m.sps, m.pps), c.valid) << c.what;
        if (!c.valid) {
            EXPECT_TRUE(slice.IsInvalid()) << c.what;
        }
    }
    // Reuses the SI body by position, so that case has to stay first in the table.
    const Bytes si = SliceUnit(1, 2, cases[0].body);
    H264HdrSlice slice;
    ASSERT_TRUE(slice.Parse(si.data(), si.size(), m.sps, m.pps));
    EXPECT_EQ(slice.slice_qs_delta, -3);
    EXPECT_EQ(slice.disable_deblocking_filter_idc, 1u);
}

TEST(H264Slice, WeightTableUsesPpsListOneDefault)
{
    PpsSpec p;
    p.weightedBipred = 1;
    p.refIdxL0 = 0;
    p.refIdxL1 = 2;  // three list-1 entries without an override
    Maps m = MakeMaps(SpsSpec(), p);
    // nal_ref_idc 0 means no reference marking is coded, so cabac_init_idc follows the weight
    // table directly.
    const Bytes unit = SliceUnit(1, 0, [](BitWriter& w) {
        w.ue(0).ue(6).ue(0).u(4, 2).u(6, 2);  // B, frame_num 2, lsb 2
        w.u(1, 1);                            // direct_spatial_mv_pred_flag
        w.u(1, 0);                            // no override
        w.u(1, 0).u(1, 0);                    // no modification, lists 0 and 1
        w.ue(5).ue(4);                        // luma and chroma log2 denominators
        w.u(1, 1).se(3).se(-1).u(1, 0);       // list 0 entry 0
        // The loop count must equal refIdxL1 + 1. If the parser took another count, the elements
        // after the table would shift and the checks on cabac_init_idc 2 and qp delta -7 would
        // fail.
        for (int i = 0; i < 3; ++i)           // list 1 entries 0..2
            w.u(1, 0).u(1, 1).se(1).se(2).se(3).se(4);
        w.ue(2).se(-7).ue(1);                 // cabac_init_idc, qp delta, deblocking off
    });
    H264HdrSlice slice;
    ASSERT_TRUE(slice.Parse(unit.data(), unit.size(), m.sps, m.pps));
    EXPECT_EQ(slice.num_ref_idx_l1_active_minus1, 2u);
    EXPECT_EQ(slice.luma_log2_weight_denom, 5);
    EXPECT_EQ(slice.chroma_log2_weight_denom, 4);
    EXPECT_EQ(slice.cabac_init_idc, 2u);
    EXPECT_EQ(slice.slice_qp_delta, -7);
    EXPECT_EQ(slice.disable_deblocking_filter_idc, 1u);
}

TEST(H264Slice, ListsAndMarkingThatRunOut)
{
    Maps m = MakeMaps(SpsSpec(), PpsSpec());
    // P slice whose modification list is cut before its end.
    BitWriter w;
    w.ue(0).ue(5).ue(0).u(4, 1).u(6, 4).u(1, 0);
    w.u(1, 1).ue(0).ue(7);  // modification flag, idc 0, abs_diff 7 ... and no idc 3
    // Calls Nal directly because the filler bytes of SliceUnit would be read as further
    // modification entries and hide the cut.
    Bytes unit = Nal(1, 2, w.data());
    H264HdrSlice slice;
    EXPECT_FALSE(slice.Parse(unit.data(), unit.size(), m.sps, m.pps));
    EXPECT_TRUE(slice.NeedsMoreData());

    // Adaptive marking with operation 5, then 0.
    const Bytes mmco = SliceUnit(1, 2, [](BitWriter& b) {
        b.ue(0).ue(5).ue(0).u(4, 1).u(6, 4).u(1, 0);
        b.u(1, 1).ue(2).ue(9).ue(3);            // modification: idc 2, long_term 9, end
        b.u(1, 1).ue(1).ue(0).ue(5).ue(0);      // marking: op 1 (diff 0), op 5, op 0
        b.ue(0).se(4).ue(1);
    });
    ASSERT_TRUE(slice.Parse(mmco.data(), mmco.size(), m.sps, m.pps));
    // The flag must survive the operation 0 that ends the list, while modification_of_pic_nums_idc
    // keeps the last value read, the terminating 3. The qp delta of 4 shows that both loops
    // stopped at the right bit.
    EXPECT_EQ(slice.has_mmco5, 1);
    EXPECT_EQ(slice.long_term_pic_num, 9);
    EXPECT_EQ(slice.modification_of_pic_nums_idc, 3);
    EXPECT_EQ(slice.slice_qp_delta, 4);
}

TEST(H264Slice, MvcSliceExtension)
{
    Maps m = MakeMaps(SpsSpec(), PpsSpec());
    // The extension fields add up to 1 + 1 + 6 + 10 + 3 + 1 + 1 + 1 = 24 bits, three whole bytes
    // before the ordinary slice header. The unit type is not 5, so IsIdr has to rely on
    // non_idr_flag being 0.
    const Bytes unit = SliceUnit(20, 3, [](BitWriter& w) {
        // svc_extension_flag 0, non_idr_flag 0, priority_id, view_id 1,
        // temporal_id, anchor_pic_flag, inter_view_flag, reserved_one_bit
        w.u(1, 0).u(1, 0).u(6, 0).u(10, 1).u(3, 0).u(1, 1).u(1, 0).u(1, 1);
        IdrHeader(w);
    });
    H264HdrSlice slice;
    ASSERT_TRUE(slice.Parse(unit.data(), unit.size(), m.sps, m.pps));
    EXPECT_EQ(slice.view_id, 1);
    EXPECT_TRUE(slice.IsIdr());
    EXPECT_EQ(slice.idr_pic_id, 3u);

    Bytes svc = unit;
    // Byte 5 is the first after the 4-byte start code and the unit header, and its top bit is
    // svc_extension_flag.
    svc[5] |= 0x80;
    EXPECT_FALSE(slice.Parse(svc.data(), svc.size(), m.sps, m.pps));
    EXPECT_TRUE(slice.IsInvalid());
    // Type 20 is not accepted without a start code.
    EXPECT_FALSE(slice.ParseNal(unit.data() + 4, unit.size() - 4, m.sps.at(0), m.pps.at(0)));
}
