/*
 * Writes the smaller records that VVC parameter sets contain bit by bit and reads them back with
 * their parse functions. The records are constraints, profile and level, HRD timing, DPB sizes and
 * reference picture lists. Many cases put a known marker byte behind the record, and reading it
 * back proves that the parser used up exactly the right number of bits. Other cases preset a field
 * before the call to tell a field that is cleared from one that is left alone. Truncated or
 * excessive data must end in the expected kind of exception.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "spl/vvc/vvc_test_util.h"
#include "spl/vvc/vvc_hrd.h"
#include "spl/vvc/vvc_ptl.h"
#include "spl/vvc/vvc_ref_pic_list_struct.h"
#include "spl/vvc/vvc_sps.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

// ---- general constraints, profile, tier and level -------------------------

// gci_present_flag 1, then the 63 flags and three idc fields in stream order:
// flag k (counting the flags only) is 1 when k % 3 == 0; the idc fields are
// 10 (bit depth), 2 (chroma format) and 1 (CTU size).
void WriteGciBody(RbspWriter& w, unsigned numAdditionalBits)
{
    // The counter lives outside the lambda and is captured by reference, so the numbering runs on
    // over the three calls. The idc fields between them do not advance it: flag 3 is the first one
    // behind the two fields of 4 and 2 bits. The calls write 3 + 16 + 44 = 63 flags.
    unsigned k = 0;
    auto flags = [&](unsigned n) {
        for (unsigned i = 0; i < n; ++i, ++k)
            w.u(1, k % 3 == 0);
    };
    w.u(1, 1);
    flags(3);
    w.u(4, 10).u(2, 2);
    flags(16);
    w.u(2, 1);
    flags(44);
    // Up to here the record has 80 bits with this count included, so it ends on a byte boundary
    // before the additional bits follow.
    w.u(8, numAdditionalBits);
}

TEST(VvcConstraints, AdditionalBitsAreReadOrSkipped)
{
    struct Case {
        unsigned numAdditionalBits;
        bool groupEightRead;
    };
    // The counts lie below, at and above the six known flags. With 5 the group is incomplete and
    // its bits are skipped as a whole; with 8 the six are read and the two behind them are
    // skipped.
    for (const Case c : {Case{5, false}, Case{6, true}, Case{8, true}}) {
        RbspWriter w;
        WriteGciBody(w, c.numAdditionalBits);
        // The six known flags are 1 0 1 1 0 1; further bits are ones.
        const unsigned extra[] = {1, 0, 1, 1, 0, 1, 1, 1};
        for (unsigned i = 0; i < c.numAdditionalBits; ++i)
            w.u(1, extra[i]);
        // After the 80 bits of the body, 5 or 6 additional bits need padding up to bit 88, while 8
        // end there without any. In all three cases the marker starts at bit 88.
        w.align().u(8, 0xC3);  // the byte behind the alignment
        Bits b(w);
        GeneralConstraintsInfo gci;
        ParseGeneralConstraintsInfo(b.reader(), gci);
        EXPECT_EQ(b.next(8), 0xC3u) << c.numAdditionalBits;

        EXPECT_EQ(gci.gci_present_flag, 1);
        EXPECT_EQ(gci.gci_intra_only_constraint_flag, 1);  // flag 0
        EXPECT_EQ(gci.gci_one_au_only_constraint_flag, 0);
        EXPECT_EQ(gci.gci_sixteen_minus_max_bitdepth_constraint_idc, 10);
        EXPECT_EQ(gci.gci_three_minus_max_chroma_format_constraint_idc, 2);
        EXPECT_EQ(gci.gci_no_mixed_nalu_types_in_pic_constraint_flag, 1);  // flag 3
        EXPECT_EQ(gci.gci_no_trail_constraint_flag, 0);
        EXPECT_EQ(gci.gci_no_idr_rpl_constraint_flag, 1);       // flag 12
        EXPECT_EQ(gci.gci_no_subpic_info_constraint_flag, 1);   // flag 18
        EXPECT_EQ(gci.gci_three_minus_max_log2_ctu_size_constraint_idc, 1);
        EXPECT_EQ(gci.gci_no_partition_constraints_override_constraint_flag, 0);  // flag 19
        EXPECT_EQ(gci.gci_no_qtbtt_dual_tree_intra_constraint_flag, 1);           // flag 21
        EXPECT_EQ(gci.gci_no_palette_constraint_flag, 0);                         // flag 22
        EXPECT_EQ(gci.gci_no_ibc_constraint_flag, 0);                             // flag 23
        EXPECT_EQ(gci.gci_no_isp_constraint_flag, 1);                             // flag 24
        EXPECT_EQ(gci.gci_no_ref_pic_resampling_constraint_flag, 0);              // flag 28
        EXPECT_EQ(gci.gci_no_ciip_constraint_flag, 1);                            // flag 42
        EXPECT_EQ(gci.gci_no_gpm_constraint_flag, 0);                             // flag 43
        EXPECT_EQ(gci.gci_no_transform_skip_constraint_flag, 1);                  // flag 45
        EXPECT_EQ(gci.gci_no_chroma_qp_offset_constraint_flag, 0);                // flag 56
        EXPECT_EQ(gci.gci_no_sao_constraint_flag, 1);                             // flag 57
        EXPECT_EQ(gci.gci_no_lmcs_constraint_flag, 1);                            // flag 60
        EXPECT_EQ(gci.gci_no_virtual_boundaries_constraint_flag, 0);              // flag 62
        EXPECT_EQ(gci.gci_num_additional_bits, c.numAdditionalBits);
        // With fewer than six bits none of the group may be set, even though the bits in the
        // stream are partly ones. The two fields compared with 0 have a 0 in the pattern, so they
        // are 0 either way.
        const unsigned on = c.groupEightRead ? 1 : 0;
        EXPECT_EQ(gci.gci_all_rap_pictures_constraint_flag, on);
        EXPECT_EQ(gci.gci_no_extended_precision_processing_constraint_flag, 0);
        EXPECT_EQ(gci.gci_no_ts_residual_coding_rice_constraint_flag, on);
        EXPECT_EQ(gci.gci_no_rrc_rice_extension_constraint_flag, on);
        EXPECT_EQ(gci.gci_no_persistent_rice_adaptation_constraint_flag, 0);
        EXPECT_EQ(gci.gci_no_reverse_last_sig_coeff_constraint_flag, on);
    }
}

TEST(VvcConstraints, AbsentRecordClearsEveryField)
{
    RbspWriter w;
    w.u(1, 0).u(7, 0x7F).u(8, 0x5A);  // alignment bits are not looked at
    Bits b(w);
    GeneralConstraintsInfo gci;
    // Each byte is set to 1 first, so a field the parser forgets to clear differs from the zero
    // object. As the whole object is compared, a field added later is covered without a change
    // here. The cast tells the compiler that overwriting the object as raw bytes is intended.
    std::memset(static_cast<void*>(&gci), 1, sizeof gci);
    ParseGeneralConstraintsInfo(b.reader(), gci);
    EXPECT_EQ(b.next(8), 0x5Au);
    const GeneralConstraintsInfo zero{};
    EXPECT_EQ(std::memcmp(&gci, &zero, sizeof gci), 0);
}

TEST(VvcProfileTierLevel, SubLayersProfilesAndTruncation)
{
    {
        // M = 3, present flags 1 0 1 in stream order: sub-layers 2 and 0.
        PtlSpec p;
        p.profileIdc = 17;
        p.tier = 1;
        p.level = 83;
        p.multilayer = 1;
        // The stream goes from the highest sub-layer down to sub-layer 0, and a level is written
        // only where the flag is 1. The first level, 0x33, therefore belongs to sub-layer 2 and
        // the second, 0x22, to sub-layer 0.
        p.sublayerPresent = {1, 0, 1};
        p.sublayerLevels = {0x33, 0x22};
        p.subProfiles = {0x12345678, 0xCAFEF00D};
        RbspWriter w;
        WritePtl(w, p);
        w.u(8, 0x99);
        Bits b(w);
        ProfileTierLevel ptl;
        ParseProfileTierLevel(ptl, b.reader(), true, 3);
        EXPECT_EQ(b.next(8), 0x99u);
        EXPECT_EQ(ptl.general_profile_idc, 17);
        EXPECT_EQ(ptl.general_tier_flag, 1);
        EXPECT_EQ(ptl.general_level_idc, 83);
        EXPECT_EQ(ptl.ptl_frame_only_constraint_flag, 1);
        EXPECT_EQ(ptl.ptl_multilayer_enabled_flag, 1);
        EXPECT_EQ(ptl.ptl_sublayer_level_present_flag, (std::vector<std::uint8_t>{1, 0, 1}));
        // The parser stores by sub-layer index, so the order is the reverse of the stream.
        // Sub-layer 1 has no level of its own and stays at 0; it is not filled from its neighbour.
        EXPECT_EQ(ptl.sublayer_level_idc, (std::vector<std::uint8_t>{0x22, 0, 0x33}));
        EXPECT_EQ(ptl.ptl_num_sub_profiles, 2);
        EXPECT_EQ(ptl.general_sub_profile_idc, (std::vector<std::uint32_t>{0x12345678, 0xCAFEF00D}));
    }
    {
        // M = 0: no sub-layer entries; the alignment follows the constraints.
        RbspWriter w;
        WritePtl(w, PtlSpec{});
        w.u(8, 0x99);
        Bits b(w);
        ProfileTierLevel ptl;
        ParseProfileTierLevel(ptl, b.reader(), true, 0);
        EXPECT_EQ(b.next(8), 0x99u);
        EXPECT_TRUE(ptl.ptl_sublayer_level_present_flag.empty());
        EXPECT_TRUE(ptl.sublayer_level_idc.empty());
        EXPECT_EQ(ptl.general_level_idc, 67);
    }
    {
        // P = 0: level first, no constraints and no sub-profile count.
        PtlSpec p;
        p.level = 51;
        RbspWriter w;
        WritePtl(w, p, false);
        w.u(8, 0x99);
        Bits b(w);
        ProfileTierLevel ptl;
        // These three values are sentinels. A record without the profile part does not contain the
        // fields, and the parser must leave them as the caller set them.
        ptl.general_profile_idc = 9;
        ptl.ptl_num_sub_profiles = 4;
        ptl.general_constraints_info.gci_present_flag = 1;
        ParseProfileTierLevel(ptl, b.reader(), false, 0);
        // Eight bits of level and two flags make 10 bits, which the alignment rounds up to 16.
        EXPECT_EQ(b.position(), 16u);
        EXPECT_EQ(b.next(8), 0x99u);
        EXPECT_EQ(ptl.general_level_idc, 51);
        EXPECT_EQ(ptl.general_profile_idc, 9);
        EXPECT_EQ(ptl.ptl_num_sub_profiles, 4);
        EXPECT_EQ(ptl.general_constraints_info.gci_present_flag, 1);
    }
    {
        // Data ending inside the constraint flags.
        PtlSpec p;
        p.gci = [](RbspWriter& w) {
            WriteGciBody(w, 0);
            w.align();
        };
        RbspWriter w;
        WritePtl(w, p);
        // Five bytes are 40 bits, and 40 - 18 = 22 of them fall into the constraints, which need
        // far more.
        Bits b(w, 5);  // 18 bits of profile and level, then 22 constraint bits
        ProfileTierLevel ptl;
        EXPECT_EQ(Throws([&] { ParseProfileTierLevel(ptl, b.reader(), true, 0); }), Thrown::Underflow);
        // The level is read before the data ends and stays in the record. Parsing does not undo
        // what it has stored, so a caller must discard the record after an exception.
        EXPECT_EQ(ptl.general_level_idc, 67);
    }
}

// ---- DPB and HRD records ----------------------------------------------------

TEST(VvcHrd, CpbCountAndGeneralRecord)
{
    struct Case {
        std::uint64_t cpbCntMinus1;
        Thrown thrown;
    };
    // A count of 31 less one means 32 CPBs, the most that is accepted. The value 32 would ask for
    // a 33rd and must be refused before anything is stored under that index.
    for (const Case c : {Case{31, Thrown::Nothing}, Case{32, Thrown::Corrupted}}) {
        GeneralHrdSpec g;
        g.nal = 1;
        // The values for decoding units, in the list and in the general record, are coded only
        // with this flag set. The checks on the 77 and 66 further down depend on it.
        g.du = 1;
        g.tickDivisorMinus2 = 7;
        g.bitRateScale = 3;
        g.cpbSizeScale = 4;
        g.cpbSizeDuScale = 5;
        g.cpbCntMinus1 = c.cpbCntMinus1;
        std::vector<CpbSpec> cpbs(32);
        // Only the last CPB has distinct values. Finding them at index 31 shows that all 32
        // entries were read, each with the right number of fields.
        cpbs[31] = CpbSpec{999, 888, 77, 66, 1};
        RbspWriter w;
        WriteGeneralHrd(w, g);
        WriteSublayerHrd(w, g, cpbs);
        Bits b(w);
        GeneralTimingHrdParameters hrd;
        SublayerHrdParameters sub;
        EXPECT_EQ(Throws([&] {
                      ParseGeneralTimingHrdParameters(hrd, b.reader());
                      ParseSublayerHrdParameters(b.reader(), hrd, sub);
                  }),
                  c.thrown)
            << c.cpbCntMinus1;
        // These fields are coded before the CPB count, so they are present in both cases, even
        // when the count is refused.
        EXPECT_EQ(hrd.tick_divisor_minus2, 7);
        EXPECT_EQ(hrd.cpb_size_du_scale, 5);
        if (c.thrown == Thrown::Nothing) {
            EXPECT_EQ(hrd.hrd_cpb_cnt_minus1, 31);
            EXPECT_EQ(sub.bit_rate_value_minus1[31], 999u);
            EXPECT_EQ(sub.cpb_size_value_minus1[31], 888u);
            EXPECT_EQ(sub.cpb_size_du_value_minus1[31], 77u);
            EXPECT_EQ(sub.bit_rate_du_value_minus1[31], 66u);
            EXPECT_EQ(sub.cbr_flag[31], 1);
        }
    }
}

TEST(VvcHrd, RecordsWithoutHrdReadOnlyTheirTimingFields)
{
    GeneralHrdSpec g;  // both HRD flags 0
    std::vector<OlsSubLayerSpec> ols(2);
    ols[0].fixedGeneral = 0;
    // When the rate is not fixed, the low-delay flag would come next, but it is coded only with an
    // HRD and a single CPB. This sub-layer thus takes up just its two flags.
    ols[0].fixedWithinCvs = 0;  // no duration, and no low-delay flag without HRD
    ols[1].elementalDurationMinus1 = 70000;  // kept in 16 bits
    RbspWriter w;
    WriteGeneralHrd(w, g);
    WriteOlsHrd(w, g, ols);
    w.u(8, 0x99);
    Bits b(w);
    GeneralTimingHrdParameters hrd;
    // Presetting 5 shows that the general record does not touch the count when neither HRD flag is
    // set.
    hrd.hrd_cpb_cnt_minus1 = 5;  // not written without HRD
    OlsTimingHrdParameters o;
    // The 1 must survive the call: the parser neither reads this flag for sub-layer 0 nor resets
    // it.
    o.low_delay_hrd_flag[0] = 1;
    ParseGeneralTimingHrdParameters(hrd, b.reader());
    // Two fields of 32 bits and the two HRD flags, and nothing behind them.
    EXPECT_EQ(b.position(), 66u);
    ParseOlsTimingHrdParameters(o, b.reader(), hrd, 0, 1);
    EXPECT_EQ(b.next(8), 0x99u);
    EXPECT_EQ(hrd.num_units_in_tick, 1001u);
    EXPECT_EQ(hrd.time_scale, 60000u);
    EXPECT_EQ(hrd.hrd_cpb_cnt_minus1, 5);
    EXPECT_EQ(o.fixed_pic_rate_general_flag[0], 0);
    EXPECT_EQ(o.fixed_pic_rate_within_cvs_flag[0], 0);
    EXPECT_EQ(o.low_delay_hrd_flag[0], 1);
    EXPECT_EQ(o.fixed_pic_rate_general_flag[1], 1);
    EXPECT_EQ(o.fixed_pic_rate_within_cvs_flag[1], 1);  // stored without a bit
    // The value is cut to its low 16 bits: 70000 - 65536 = 4464. It is not refused for being too
    // large.
    EXPECT_EQ(o.elemental_duration_in_tc_minus1[1], 70000 & 0xFFFF);

    // A first sub-layer above the maximum reads nothing.
    RbspWriter none;
    none.u(8, 0x99);
    Bits nb(none);
    OlsTimingHrdParameters untouched;
    // The range runs from 2 to 1 and is therefore empty. A loop that ran at least once would take
    // bits from the marker.
    ParseOlsTimingHrdParameters(untouched, nb.reader(), hrd, 2, 1);
    EXPECT_EQ(nb.position(), 0u);
}

TEST(VvcHrd, OlsRecordWithNalAndVclSubLayers)
{
    GeneralHrdSpec g;
    g.nal = 1;
    g.vcl = 1;
    // A count of 1 less one gives two CPBs, which is why both the NAL and the VCL list below have
    // two entries. Both lists belong to the same sub-layer, the NAL list first.
    g.cpbCntMinus1 = 1;
    std::vector<OlsSubLayerSpec> ols(1);
    ols[0].fixedGeneral = 0;
    ols[0].fixedWithinCvs = 0;  // two CPBs: no low-delay flag either
    ols[0].nal = {CpbSpec{10, 20, 0, 0, 0}, CpbSpec{11, 21, 0, 0, 1}};
    ols[0].vcl = {CpbSpec{30, 40, 0, 0, 1}, CpbSpec{31, 41, 0, 0, 0}};
    RbspWriter w;
    WriteGeneralHrd(w, g);
    WriteOlsHrd(w, g, ols);
    w.u(8, 0x99);
    Bits b(w);
    GeneralTimingHrdParameters hrd;
    OlsTimingHrdParameters o;
    ParseGeneralTimingHrdParameters(hrd, b.reader());
    // First and last sub-layer are both 2, so the one entry written goes to index 2. The index is
    // the sub-layer number and not the position in the stream, and index 0 keeps its zeros.
    ParseOlsTimingHrdParameters(o, b.reader(), hrd, 2, 2);
    EXPECT_EQ(b.next(8), 0x99u);
    EXPECT_EQ(o.nal_sublayer_hrd_parameters[2].bit_rate_value_minus1[1], 11u);
    EXPECT_EQ(o.nal_sublayer_hrd_parameters[2].cbr_flag[1], 1);
    EXPECT_EQ(o.vcl_sublayer_hrd_parameters[2].cpb_size_value_minus1[0], 40u);
    EXPECT_EQ(o.vcl_sublayer_hrd_parameters[2].cbr_flag[0], 1);
    EXPECT_EQ(o.nal_sublayer_hrd_parameters[0].bit_rate_value_minus1[0], 0u);
}

TEST(VvcDpb, EntriesKeepTheLowEightBits)
{
    RbspWriter w;
    w.ue(300).ue(256).ue(7);  // the highest sub-layer only
    Bits b(w);
    DpbParameters dpb;
    dpb.dpb_max_dec_pic_buffering_minus1[1] = 9;
    // With the last argument 0 only the values of the highest sub-layer, 2, are coded. They are
    // not copied down: index 1 keeps its preset 9 and index 0 its initial 0.
    ParseDpbParameters(dpb, b.reader(), 2, 0);
    // Only the low byte is stored: 300 - 256 = 44, and 256 becomes 0 in the next line.
    EXPECT_EQ(dpb.dpb_max_dec_pic_buffering_minus1[2], 44);
    EXPECT_EQ(dpb.dpb_max_num_reorder_pics[2], 0);
    EXPECT_EQ(dpb.dpb_max_latency_increase_plus1[2], 7);
    EXPECT_EQ(dpb.dpb_max_dec_pic_buffering_minus1[1], 9);
    EXPECT_EQ(dpb.dpb_max_dec_pic_buffering_minus1[0], 0);

    RbspWriter all;
    all.ue(1).ue(2).ue(3).ue(4).ue(5).ue(6);
    Bits ab(all);
    // With the flag set, each sub-layer from 0 to 1 has its three values in a row: 1, 2, 3 for
    // sub-layer 0 and 4, 5, 6 for sub-layer 1.
    ParseDpbParameters(dpb, ab.reader(), 1, 1);
    EXPECT_EQ(dpb.dpb_max_dec_pic_buffering_minus1[0], 1);
    EXPECT_EQ(dpb.dpb_max_latency_increase_plus1[1], 6);
}

// ---- reference picture list structure -----------------------------------------

TEST(VvcRefPicListStruct, EntriesSignsAndLongTermValues)
{
    // The context serves twice: the writer uses it to decide which fields to code, and the loop
    // below copies it into an SPS for the parser. Both sides must agree, or the parser would lose
    // its place in the stream.
    struct Case {
        const char* name;
        RplContext ctx;
        unsigned rplsIdx;
        RplSpec spec;
        Thrown thrown;
        std::function<void(const RefPicListStruct&)> check;
    };
    RplContext plain;
    plain.numRefPicLists = 4;
    RplContext weighted = plain;
    weighted.weighted = 1;
    RplContext longTerm = plain;
    longTerm.longTermRefPics = 1;
    RplContext longTerm16 = longTerm;
    longTerm16.log2PocLsb = 16;
    RplContext interLayer = plain;
    interLayer.interLayerPrediction = 1;

    RplSpec thirtyTwo;
    // Signs alternate from entry to entry, so a sign bit that was skipped or read twice would
    // shift everything behind it. Entry 31 is the last and has the sign 1.
    for (unsigned i = 0; i < 32; ++i)
        thirtyTwo.entries.push_back(St(i, i & 1));
    RplSpec thirtyThree = thirtyTwo;
    thirtyThree.entries.push_back(St(1));

    const Case cases[] = {
        {"32 entries", plain, 0, thirtyTwo, Thrown::Nothing,
         [](const RefPicListStruct& r) {
             ASSERT_EQ(r.entries.size(), 32u);
             EXPECT_EQ(r.num_ref_entries, 32);
             EXPECT_EQ(r.entries[31].abs_delta_poc_st, 31u);
             EXPECT_EQ(r.entries[31].strp_entry_sign_flag, 1);
             // Without long-term pictures this flag is not coded, and the parser sets it to 1.
             EXPECT_EQ(r.ltrp_in_header_flag, 1);
             EXPECT_EQ(r.entries[0].st_ref_pic_flag, 1);
         }},
        {"33 entries", plain, 0, thirtyThree, Thrown::Corrupted, nullptr},
        // Entry 0 with 0 has AbsDeltaPocSt 1 and a sign; entry 1 with 0 none.
        {"sign bits with weighted prediction", weighted, 0, RplSpec{{St(0, 1), St(0), St(3, 1)}}, Thrown::Nothing,
         [](const RefPicListStruct& r) {
             EXPECT_EQ(r.entries[0].strp_entry_sign_flag, 1);
             // With weighted prediction a coded 0 behind the first entry is a distance of 0, which
             // has no sign. Reading one anyway would take a bit from entry 2, whose values are
             // checked next.
             EXPECT_EQ(r.entries[1].strp_entry_sign_flag, 0);
             EXPECT_EQ(r.entries[2].abs_delta_poc_st, 3u);
             EXPECT_EQ(r.entries[2].strp_entry_sign_flag, 1);
         }},
        {"long-term values by long-term count", longTerm, 1, RplSpec{{St(2), Lt(0x11), St(4), Lt(0x22)}, 0},
         Thrown::Nothing,
         [](const RefPicListStruct& r) {
             EXPECT_EQ(r.ltrp_in_header_flag, 0);
             // The values are stored by the number of long-term entries seen so far, not by list
             // position. The value 0x11 belongs to entry 1 but sits in slot 0, and 0x22 of entry 3
             // sits in slot 1. Slot 3 stays 0. Code that uses these values has to count long-term
             // entries in the same way.
             EXPECT_EQ(r.entries[0].rpls_poc_lsb_lt, 0x11);
             EXPECT_EQ(r.entries[1].rpls_poc_lsb_lt, 0x22);
             EXPECT_EQ(r.entries[1].st_ref_pic_flag, 0);
             EXPECT_EQ(r.entries[2].abs_delta_poc_st, 4u);
             EXPECT_EQ(r.entries[3].rpls_poc_lsb_lt, 0);
         }},
        {"long-term value of 16 bits", longTerm16, 0, RplSpec{{Lt(0x1234)}, 0}, Thrown::Nothing,
         [](const RefPicListStruct& r) { EXPECT_EQ(r.entries[0].rpls_poc_lsb_lt, 0x34); }},
        // rplsIdx equal to the count: a picture header's own structure.
        {"structure of a picture header", longTerm, 4, RplSpec{{Lt(0x55), St(1)}, 0}, Thrown::Nothing,
         [](const RefPicListStruct& r) {
             // The spec asks for 0, yet the flag is not coded for a structure in a picture header
             // and the parser sets 1. The long-term value then follows in the header itself, so
             // the 0x55 is not written either and slot 0 holds 0.
             EXPECT_EQ(r.ltrp_in_header_flag, 1);
             EXPECT_EQ(r.entries[0].st_ref_pic_flag, 0);
             EXPECT_EQ(r.entries[0].rpls_poc_lsb_lt, 0);
             EXPECT_EQ(r.entries[1].abs_delta_poc_st, 1u);
         }},
        {"inter-layer entries", interLayer, 0, RplSpec{{Ilrp(300), St(5, 1)}}, Thrown::Nothing,
         [](const RefPicListStruct& r) {
             EXPECT_EQ(r.entries[0].inter_layer_ref_pic_flag, 1);
             // The index is kept in 8 bits: 300 - 256 = 44.
             EXPECT_EQ(r.entries[0].ilrp_idx, 300 & 0xFF);
             EXPECT_EQ(r.entries[1].inter_layer_ref_pic_flag, 0);
             EXPECT_EQ(r.entries[1].abs_delta_poc_st, 5u);
             EXPECT_EQ(r.entries[1].strp_entry_sign_flag, 1);
         }},
    };
    for (const auto& c : cases) {
        // The SPS is not parsed here. Only the fields the list syntax depends on are set by hand,
        // and the rest keep their initial state.
        VVCHdrSPS sps;
        sps.sps_long_term_ref_pics_flag = static_cast<std::uint8_t>(c.ctx.longTermRefPics);
        sps.sps_inter_layer_prediction_enabled_flag = static_cast<std::uint8_t>(c.ctx.interLayerPrediction);
        sps.sps_weighted_bipred_flag = static_cast<std::uint8_t>(c.ctx.weighted);
        sps.sps_log2_max_pic_order_cnt_lsb_minus4 = static_cast<std::uint8_t>(c.ctx.log2PocLsb - 4);
        // Index 1 is the list number passed to the parser below. The parser compares rplsIdx with
        // this count to recognise a structure in a picture header.
        sps.sps_num_ref_pic_lists[1] = static_cast<std::uint8_t>(c.ctx.numRefPicLists);
        RbspWriter w;
        WriteRpl(w, c.spec, c.rplsIdx, c.ctx);
        w.u(8, 0x99);
        Bits b(w);
        RefPicListStruct rpl;
        EXPECT_EQ(Throws([&] { ParseRefPicListStruct(rpl, b.reader(), 1, static_cast<std::uint8_t>(c.rplsIdx), sps); }),
                  c.thrown)
            << c.name;
        if (c.check) {
            // Rows that expect an exception have no check and skip this part, because the reader
            // then stops somewhere inside the record. For the row with 16 bits the marker also
            // shows that all 16 were consumed, although only 8 are stored.
            EXPECT_EQ(b.next(8), 0x99u) << c.name;
            c.check(rpl);
        }
    }
}

}  // namespace
