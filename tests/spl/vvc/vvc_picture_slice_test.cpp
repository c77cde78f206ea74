/*
 * Checks the parsing of reference picture lists, prediction weight tables, picture headers and
 * slice headers. The list and weight tests write bits by hand and call the parse functions
 * directly, while the header tests build whole units from spec structs. There the SPS and PPS must
 * be parsed into a Stores object first, because both header parsers look them up by id. A slice
 * also needs a picture header, either coded inside it or passed as the kept one from an earlier
 * parse. Failures are compared as Thrown values for the direct calls and as Outcome values for
 * whole units.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "spl/vvc/vvc_test_util.h"
#include "spl/vvc/vvc_picture_header.h"
#include "spl/vvc/vvc_ref_pic_lists.h"
#include "spl/vvc/vvc_slice.h"

using namespace SPL_VVC;
using namespace vvctest;
using spl_test::SE;
using spl_test::U;
using spl_test::UE;

namespace {

// The two stores with the given sets under their ids.
struct Stores {
    SpsStore sps;
    PpsStore pps;

    void Add(const SpsSpec& s)
    {
        VVCHdrSPS h;
        EXPECT_EQ(ParseExact(h, BuildSps(s)), Outcome::Valid);
        // The key is the id read back from the parsed unit, so adding a second set with the same
        // id replaces the first.
        sps[h.sps_seq_parameter_set_id] = h;
    }
    void Add(const PpsSpec& p)
    {
        VVCHdrPPS h;
        EXPECT_EQ(ParseExact(h, BuildPps(p)), Outcome::Valid);
        pps[h.pps_pic_parameter_set_id] = h;
    }
};

// The size argument cuts the unit to that many bytes for the NeedMoreData cases; the default, the
// largest size_t, stands for the whole unit. The result is read from the record after the parse.
Outcome ParsePh(VVCHdrPicture& ph, const Bytes& unit, const Stores& st, std::size_t size = ~std::size_t(0))
{
    ExactBuffer buf(unit, size);
    ph.ParseBytes(buf.data(), static_cast<std::uint32_t>(buf.size()), st.sps, st.pps);
    return OutcomeOf(ph);
}

// The kept argument is the picture header used when the slice does not carry one of its own. It
// may be null, which works only for a slice with the header inside.
Outcome ParseSlice(VVCHdrSlice& sh, const Bytes& unit, const Stores& st, const PictureHeader* kept,
                   std::size_t size = ~std::size_t(0))
{
    ExactBuffer buf(unit, size);
    sh.ParseBytes(buf.data(), static_cast<std::uint32_t>(buf.size()), st.sps, st.pps, kept);
    return OutcomeOf(sh);
}

// ---- reference picture lists and weights --------------------------------------

// An SPS with list structures of the given entry counts, and a PPS, set by
// hand: the two functions read only these fields.
struct ListContext {
    VVCHdrSPS sps;
    VVCHdrPPS pps;

    // Each number in list0 or list1 makes one structure with that many entries, so {1, 1, 1} means
    // three structures of one entry, not one structure of three.
    ListContext(std::vector<unsigned> list0, std::vector<unsigned> list1, unsigned rpl1IdxPresent)
    {
        for (unsigned i = 0; i < 2; ++i) {
            for (unsigned n : i == 0 ? list0 : list1) {
                RefPicListStruct r;
                r.num_ref_entries = static_cast<std::uint8_t>(n);
                r.ltrp_in_header_flag = 1;
                r.entries.assign(n, RefPicListEntry{0, 1, 0, 0, 0, 0});
                sps.ref_pic_list_struct[i].push_back(r);
            }
            // This count must match the vector filled above: the parser takes the width of an
            // index and its upper bound from it.
            sps.sps_num_ref_pic_lists[i] = static_cast<std::uint8_t>(sps.ref_pic_list_struct[i].size());
        }
        // 4 + 4 = 8, so the POC LSBs of long-term entries are 8 bits wide, which is why the
        // long-term test writes 0x21 with u(8, ...).
        sps.sps_log2_max_pic_order_cnt_lsb_minus4 = 4;
        // Format 1 has chroma, so the weight table carries chroma flags, weights and offsets as
        // well as luma.
        sps.sps_chroma_format_idc = 1;
        pps.pps_rpl1_idx_present_flag = static_cast<std::uint8_t>(rpl1IdxPresent);
        // With the weights in the picture header, the table codes its own number of weights
        // instead of taking it from the count of active entries.
        pps.pps_wp_info_in_ph_flag = 1;
    }
};

TEST(VvcRefPicLists, IndicesAndCopiesOfListZero)
{
    struct Case {
        const char* name;
        std::vector<unsigned> list0, list1;
        unsigned rpl1IdxPresent;
        std::function<void(RbspWriter&)> bits;
        Thrown thrown;
        unsigned idx0, idx1;
    };
    // The bits run list by list: the SPS flag and index of list 0, then those of list 1. With
    // three structures an index takes 2 bits, so the value 3 can be written but names no structure
    // and must be refused. When rpl1IdxPresent is 0, only the bits of list 0 are written.
    const Case cases[] = {
        // List 0 of 2 reads 1 bit, list 1 of 3 reads 2.
        {"a 2-bit index into three structures", {1, 1}, {1, 1, 1}, 1,
         [](RbspWriter& w) { w.u(1, 1).u(1, 1).u(1, 1).u(2, 2); }, Thrown::Nothing, 1, 2},
        {"index 3 of three structures", {1, 1}, {1, 1, 1}, 1, [](RbspWriter& w) { w.u(1, 1).u(1, 0).u(1, 1).u(2, 3); },
         Thrown::Corrupted, 0, 0},
        // rpl_sps_flag[1] and rpl_idx[1] copied without bits.
        {"list 1 copied from list 0", {1, 1, 1}, {1, 1, 1}, 0, [](RbspWriter& w) { w.u(1, 1).u(2, 2); },
         Thrown::Nothing, 2, 2},
        // The copy is bounded by list 0 but indexes list 1.
        {"copied index beyond list 1", {1, 1, 1}, {1, 1}, 0, [](RbspWriter& w) { w.u(1, 1).u(2, 2); },
         Thrown::Corrupted, 0, 0},
        {"copied index inside list 1", {1, 1, 1}, {1, 1}, 0, [](RbspWriter& w) { w.u(1, 1).u(2, 1); },
         Thrown::Nothing, 1, 1},
        // One structure: index 0 without a bit.
        {"single structures", {1}, {1}, 1, [](RbspWriter& w) { w.u(1, 1).u(1, 1); }, Thrown::Nothing, 0, 0},
    };
    for (const auto& c : cases) {
        ListContext ctx(c.list0, c.list1, c.rpl1IdxPresent);
        RbspWriter w;
        c.bits(w);
        // A marker byte directly behind the syntax. Reading it back as 0x99 shows that the parser
        // used exactly the expected number of bits; one too many or too few would shift it.
        w.u(8, 0x99);
        Bits b(w);
        RefPicLists rpl;
        EXPECT_EQ(Throws([&] { ParseRefPicLists(rpl, b.reader(), ctx.sps, ctx.pps); }), c.thrown) << c.name;
        // After a throw the reader stands somewhere inside the syntax and the lists are only
        // partly filled, so neither is compared.
        if (c.thrown != Thrown::Nothing)
            continue;
        EXPECT_EQ(b.next(8), 0x99u) << c.name;
        // Holds for each valid case, including those where the flag of list 1 has no bit of its
        // own and is taken from list 0.
        EXPECT_EQ(rpl.rpl_sps_flag[1], 1) << c.name;
        EXPECT_EQ(rpl.rpl_idx[0], c.idx0) << c.name;
        EXPECT_EQ(rpl.rpl_idx[1], c.idx1) << c.name;
    }
}

TEST(VvcRefPicLists, ExplicitStructuresAndLongTermValues)
{
    // One SPS structure for list 0 and none for list 1. List 0 therefore starts with a flag bit
    // that chooses between SPS and explicit, while list 1 has no such bit and begins directly with
    // its entry count.
    ListContext ctx({1}, {}, 1);
    // With long-term pictures enabled, each entry starts with a bit that tells short-term (1) from
    // long-term (0); without it the written bits would be read differently.
    ctx.sps.sps_long_term_ref_pics_flag = 1;
    RbspWriter w;
    // List 0 explicit: 2 entries, a long-term one (POC LSB in the header)
    // and a short-term one; then its one long-term value and MSB cycle.
    w.u(1, 0).ue(2).u(1, 0).u(1, 1).ue(3).u(1, 1);
    // The LSB, the MSB present flag and the cycle value follow the complete structure, and only
    // for long-term entries. Entry 0 uses them; the short-term entry 1 has already given its
    // distance of 3 and its sign.
    w.u(8, 0x21).u(1, 1).ue(40);
    // List 1 has no structures: explicit, no entries.
    w.ue(0);
    w.u(8, 0x99);
    Bits b(w);
    RefPicLists rpl;
    ParseRefPicLists(rpl, b.reader(), ctx.sps, ctx.pps);
    EXPECT_EQ(b.next(8), 0x99u);
    EXPECT_EQ(rpl.rpl_sps_flag[0], 0);
    EXPECT_EQ(rpl.ref_pic_list_struct[0].num_ref_entries, 2);
    // No bit was written for this flag. An explicit structure has the index behind the last SPS
    // structure, here 1 with a count of 1, and the flag is then taken as 1, which moves the LSB
    // out of the structure into the header.
    EXPECT_EQ(rpl.ref_pic_list_struct[0].ltrp_in_header_flag, 1);  // rplsIdx equals the count
    EXPECT_EQ(rpl.ref_pic_list_struct[0].entries[1].abs_delta_poc_st, 3u);
    EXPECT_EQ(rpl.poc_lsb_lt[0][0], 0x21u);
    EXPECT_EQ(rpl.delta_poc_msb_cycle_present_flag[0][0], 1);
    EXPECT_EQ(rpl.delta_poc_msb_cycle_lt[0][0], 40u);
    EXPECT_EQ(rpl.ref_pic_list_struct[1].num_ref_entries, 0);
}

TEST(VvcPredWeightTable, CountsAndWeights)
{
    struct Case {
        const char* name;
        unsigned entries0;
        std::uint64_t numWeights;
        std::int64_t lumaWeight;
        Thrown thrown;
    };
    // The number of weights may reach the smaller of 15 and the number of entries: 15 passes and
    // 16 fails for 20 entries, 3 passes and 4 fails for 3 entries. The other cases keep the count
    // at 1 and vary the luma weight.
    const Case cases[] = {
        {"15 weights for 20 entries", 20, 15, 5, Thrown::Nothing},
        {"16 weights for 20 entries", 20, 16, 5, Thrown::Corrupted},
        {"4 weights for 3 entries", 3, 4, 5, Thrown::Corrupted},
        {"3 weights for 3 entries", 3, 3, 5, Thrown::Nothing},
        {"weight -128", 3, 1, -128, Thrown::Nothing},
        {"weight -200", 3, 1, -200, Thrown::Nothing},
        {"weight 127", 3, 1, 127, Thrown::Nothing},
        {"weight 128", 3, 1, 128, Thrown::Corrupted},
    };
    for (const auto& c : cases) {
        ListContext ctx({}, {}, 1);
        RbspWriter w;
        // Luma denominator 6, chroma delta -1, which makes a chroma denominator of 5, and then the
        // number of weights.
        w.ue(6).se(-1).ue(c.numWeights);
        // The luma flags of all entries come first and then all chroma flags, not pairs per entry.
        // Only entry 0 has its flags set, so one group of values follows however large the count
        // is.
        for (std::uint64_t i = 0; i < c.numWeights; ++i)
            w.u(1, i == 0 ? 1 : 0);  // luma flags
        for (std::uint64_t i = 0; i < c.numWeights; ++i)
            w.u(1, i == 0 ? 1 : 0);  // chroma flags
        // In order: luma weight and offset, then weight and offset for the first chroma component
        // (2, 508) and for the second (-3, -600). The offsets need more than 8 bits, so a narrower
        // field would lose them.
        w.se(c.lumaWeight).se(-7).se(2).se(508).se(-3).se(-600);
        w.u(8, 0x99);
        Bits b(w);
        PredWeightTable pwt;
        EXPECT_EQ(Throws([&] {
                      // The last two arguments are the entry counts of list 0 and list 1. With 0
                      // for list 1 nothing is written for it, and the marker follows the list 0
                      // values directly.
                      ParsePredWeightTable(pwt, b.reader(), ctx.sps, ctx.pps, static_cast<std::uint8_t>(c.entries0), 0);
                  }),
                  c.thrown)
            << c.name;
        if (c.thrown != Thrown::Nothing)
            continue;
        EXPECT_EQ(b.next(8), 0x99u) << c.name;
        EXPECT_EQ(pwt.luma_log2_weight_denom, 6) << c.name;
        EXPECT_EQ(pwt.delta_chroma_log2_weight_denom, -1) << c.name;
        EXPECT_EQ(pwt.num_l0_weights, c.numWeights) << c.name;
        // The expectation goes through the same 8-bit type as the field: -128, 5 and 127 stay as
        // they are, while -200 is expected as -200 + 256 = 56.
        EXPECT_EQ(pwt.delta_luma_weight_l0[0], static_cast<std::int8_t>(c.lumaWeight)) << c.name;
        EXPECT_EQ(pwt.luma_offset_l0[0], -7) << c.name;
        EXPECT_EQ(pwt.delta_chroma_offset_l0[0][0], 508) << c.name;
        EXPECT_EQ(pwt.delta_chroma_offset_l0[0][1], -600) << c.name;
        EXPECT_EQ(pwt.num_l1_weights, 0) << c.name;
    }
}

// ---- picture header -------------------------------------------------------------

TEST(VvcPictureHeader, EdgeCasesOfThePictureHeader)
{
    struct Case {
        const char* name;
        // Edits the default specs before any unit is built, so the sets and the header stay
        // consistent with each other, for example when a PPS flag adds an element to the header.
        std::function<void(SpsSpec&, PpsSpec&, PhSpec&)> change;
        Outcome outcome;
        std::function<void(const VVCHdrPicture&)> check;
    };
    const Case cases[] = {
        {"intra picture", [](SpsSpec&, PpsSpec&, PhSpec&) {}, Outcome::Valid,
         [](const VVCHdrPicture& h) {
             // Type 19 is the picture header NAL unit. The values below come from the unchanged
             // PhSpec, which the other cases use as their starting point.
             EXPECT_EQ(h.nal_unit_type, 19);
             EXPECT_EQ(h.ph_gdr_or_irap_pic_flag, 1);
             EXPECT_EQ(h.ph_intra_slice_allowed_flag, 1);
             EXPECT_EQ(h.ph_pic_order_cnt_lsb, 5);
             EXPECT_EQ(h.ph_lmcs_enabled_flag, 1);
             EXPECT_EQ(h.ph_lmcs_aps_id, 2);
             EXPECT_EQ(h.ph_chroma_residual_scale_flag, 1);
             EXPECT_EQ(h.ref_pic_lists.rpl_sps_flag[0], 1);
             EXPECT_EQ(h.ref_pic_lists.rpl_sps_flag[1], 1);
             EXPECT_EQ(h.ph_max_mtt_hierarchy_depth_intra_slice_luma, 2);  // the SPS value
             EXPECT_EQ(h.ph_sao_luma_enabled_flag, 1);
             EXPECT_EQ(h.pps.pps_pic_parameter_set_id, 0);
             // The header holds a copy of its PPS, but parsing a picture header does not derive
             // the partition layout for it.
             EXPECT_EQ(h.pps.layout.layout_ready, 0);
         }},
        {"PPS missing from the store", [](SpsSpec&, PpsSpec&, PhSpec& h) { h.ppsId = 1; }, Outcome::InvalidSkip,
         nullptr},
        {"PPS id 64", [](SpsSpec&, PpsSpec&, PhSpec& h) { h.ppsId = 64; }, Outcome::InvalidSkip, nullptr},
        {"PPS larger than its SPS",
         [](SpsSpec&, PpsSpec& p, PhSpec&) {
             // 2048 is wider than the 1920 of the default SPS. The tile column is widened to 16
             // CTBs of 128 so that the PPS still parses by itself and the refusal comes from the
             // comparison in the picture header.
             p.width = 2048;
             p.colWidthsMinus1 = {15};
         },
         Outcome::InvalidSkip, nullptr},
        {"extra bits 1 0 1",
         [](SpsSpec& s, PpsSpec&, PhSpec& h) {
             // One byte of presence flags in the SPS. Only flags equal to 1 add a bit to the
             // picture header, so 1 0 1 gives the two extra bits set below; the LMCS APS id read
             // afterwards shows that exactly these were skipped.
             s.extraPhBytes = 1;
             s.extraPhBits = {1, 0, 1};
             h.extraBits = {1, 1};
             h.lmcsApsId = 3;
         },
         Outcome::Valid, [](const VVCHdrPicture& h) { EXPECT_EQ(h.ph_lmcs_aps_id, 3); }},
        {"POC MSB cycle",
         [](SpsSpec& s, PpsSpec&, PhSpec& h) {
             s.pocMsbCycle = 1;
             // A length of 5 + 1 = 6 bits, enough for values up to 63; the 45 below is 101101.
             s.pocMsbCycleLenMinus1 = 5;
             h.pocMsbPresent = 1;
             h.pocMsbVal = 45;
         },
         Outcome::Valid, [](const VVCHdrPicture& h) { EXPECT_EQ(h.ph_poc_msb_cycle_val, 45u); }},
        {"partition override with the intra depth",
         [](SpsSpec&, PpsSpec&, PhSpec& h) {
             h.partitionOverride = 1;
             h.mttIntraLuma = 4;
             h.btIntraLuma = 2;  // at most Min(6, 7) - 4 with the dual tree
             h.ttIntraLuma = 1;
             h.qtIntraChroma = 1;
             h.mttIntraChroma = 0;
         },
         Outcome::Valid,
         [](const VVCHdrPicture& h) {
             EXPECT_EQ(h.ph_partition_constraints_override_flag, 1);
             EXPECT_EQ(h.ph_max_mtt_hierarchy_depth_intra_slice_luma, 4);
             EXPECT_EQ(h.ph_log2_diff_max_bt_min_qt_intra_slice_luma, 2);
             EXPECT_EQ(h.ph_log2_diff_min_qt_min_cb_intra_slice_chroma, 1);
         }},
        {"partition override with a BT size too large",
         [](SpsSpec&, PpsSpec&, PhSpec& h) {
             h.partitionOverride = 1;
             h.mttIntraLuma = 4;
             // One above the limit of Min(6, 7) - 4 = 2 used in the case before, with the same
             // override otherwise in force for luma.
             h.btIntraLuma = 3;
         },
         Outcome::InvalidSkip, nullptr},
        {"QP delta -38 at 10 bits",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.qpDeltaInPh = 1;
             // The lowest accepted delta. The slice QP is 26 plus the delta, and at 10 bits it may
             // go down to -12, 6 for each bit above 8: 26 - 38 = -12.
             h.qpDelta = -38;
         },
         Outcome::Valid, [](const VVCHdrPicture& h) { EXPECT_EQ(h.ph_qp_delta, -38); }},
        {"QP delta 37 at 10 bits",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.qpDeltaInPh = 1;
             // The highest accepted delta: 26 + 37 = 63, the top of the QP range, which does not
             // depend on the bit depth.
             h.qpDelta = 37;
         },
         Outcome::Valid, [](const VVCHdrPicture& h) { EXPECT_EQ(h.ph_qp_delta, 37); }},
        {"QP delta -39 at 10 bits",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.qpDeltaInPh = 1;
             h.qpDelta = -39;
         },
         Outcome::InvalidSkip, nullptr},
        {"QP delta 38 at 10 bits",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.qpDeltaInPh = 1;
             h.qpDelta = 38;
         },
         Outcome::InvalidSkip, nullptr},
        {"extension of 256 bytes",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.phExtension = 1;
             // The largest extension accepted; the next case has one byte more and is refused.
             h.extensionLength = 256;
         },
         Outcome::Valid, [](const VVCHdrPicture& h) { EXPECT_EQ(h.ph_extension_length, 256); }},
        {"extension of 257 bytes",
         [](SpsSpec&, PpsSpec& p, PhSpec& h) {
             p.phExtension = 1;
             h.extensionLength = 257;
         },
         Outcome::InvalidSkip, nullptr},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        PpsSpec p;
        PhSpec h;
        c.change(s, p, h);
        Stores st;
        st.Add(s);
        st.Add(p);
        VVCHdrPicture ph;
        EXPECT_EQ(ParsePh(ph, BuildPictureHeader(h, s, p), st), c.outcome) << c.name;
        // Refused cases pass nullptr, and calling an empty std::function would throw. The validity
        // test also keeps a failed parse, already reported above, from adding misleading field
        // errors.
        if (c.check && ph.IsValid())
            c.check(ph);
    }
}

TEST(VvcPictureHeader, CutUnits)
{
    SpsSpec s;
    PpsSpec p;
    p.phExtension = 1;
    PhSpec h;
    // The longest extension makes the cut 100 bytes before the end of the unit fall well inside
    // it.
    h.extensionLength = 256;
    Stores st;
    st.Add(s);
    st.Add(p);
    const Bytes unit = BuildPictureHeader(h, s, p);
    // One record serves all four parses, so each outcome must come from its own call and not
    // linger from the valid parse.
    VVCHdrPicture ph;
    ASSERT_EQ(ParsePh(ph, unit, st), Outcome::Valid);
    EXPECT_EQ(ParsePh(ph, unit, st, unit.size() - 100), Outcome::NeedMoreData);  // inside the extension
    EXPECT_EQ(ParsePh(ph, unit, st, 8), Outcome::NeedMoreData);                   // in the middle
    // A complete and valid unit, but of the wrong NAL type, so it is skipped rather than reported
    // as short.
    EXPECT_EQ(ParsePh(ph, BuildSps(s), st), Outcome::InvalidSkip);
}

// Lists, weights, deblocking and inter tools: the record is the same read
// from a picture header unit and from inside a slice header.
TEST(VvcPictureHeader, SameRecordFromTheUnitAndFromASliceHeader)
{
    SpsSpec s;
    s.weightedPred = 1;
    // Weighted prediction must be on in the SPS and the PPS, and wpInPh places the table in the
    // picture header; without these the pwtFields below would be read as other elements. In the
    // same way dbfInPh is needed for the deblocking fields.
    PpsSpec p;
    p.weightedPred = 1;
    p.wpInPh = 1;
    p.dbfInPh = 1;
    PhSpec h;
    // Neither GDR nor IRAP, with inter slices allowed: this opens the collocated picture, MVD,
    // BDOF, PROF and weight elements that an intra-only header leaves out.
    h.gdrOrIrap = 0;
    h.interAllowed = 1;
    h.pocLsb = 200;
    h.rplSpsFlag[0] = 0;
    h.rplSpsFlag[1] = 0;  // copied from list 0 (pps_rpl1_idx_present_flag 0)
    h.rplExplicit[0] = RplSpec{{St(0, 1), St(2)}};
    h.rplExplicit[1] = RplSpec{{St(1)}};
    h.cuQpSubdivInter = 3;
    h.collocatedFromL0 = 1;
    h.collocatedRefIdx = 1;
    h.mvdL1Zero = 1;
    h.bdofDisabled = 1;
    h.profDisabled = 1;
    // Denominator 6, chroma delta -1, two weights: luma for entry 0, chroma
    // for entry 1.
    h.pwtFields = {UE(6), SE(-1), UE(2), U(1, 1), U(1, 0), U(1, 0), U(1, 1), SE(-3), SE(5), SE(2), SE(-100),
                   SE(3), SE(508)};
    h.dbfPresent = 1;
    h.lumaBeta = 2;
    h.lumaTc = -1;
    h.crTc = 12;
    Stores st;
    st.Add(s);
    st.Add(p);

    VVCHdrPicture fromUnit;
    ASSERT_EQ(ParsePh(fromUnit, BuildPictureHeader(h, s, p), st), Outcome::Valid);
    VVCHdrSlice slice;
    // Passing &h writes the picture header into the slice itself, so no kept header is given. The
    // one remaining field is the slice type, 0 for B, which is present because inter slices are
    // allowed.
    ASSERT_EQ(ParseSlice(slice, BuildSlice(&h, s, p, {UE(0)}), st, nullptr), Outcome::Valid);
    EXPECT_EQ(slice.sh_slice_type, 0);

    // VVCHdrPicture derives from PictureHeader, while the slice holds one as a member. Both
    // references see the same type, so the fields compare one by one.
    const PictureHeader& a = fromUnit;
    const PictureHeader& b = slice.picture_header;
    EXPECT_EQ(a.ph_pic_order_cnt_lsb, 200);
    EXPECT_EQ(a.ref_pic_lists.rpl_sps_flag[1], 0);
    EXPECT_EQ(a.ref_pic_lists.ref_pic_list_struct[0].num_ref_entries, 2);
    EXPECT_EQ(a.ref_pic_lists.ref_pic_list_struct[1].entries[0].abs_delta_poc_st, 1u);
    EXPECT_EQ(a.ph_cu_qp_delta_subdiv_inter_slice, 3);
    EXPECT_EQ(a.ph_collocated_ref_idx, 1);
    EXPECT_EQ(a.ph_mvd_l1_zero_flag, 1);
    EXPECT_EQ(a.ph_bdof_disabled_flag, 1);
    EXPECT_EQ(a.ph_prof_disabled_flag, 1);
    EXPECT_EQ(a.pred_weight_table.num_l0_weights, 2);
    EXPECT_EQ(a.pred_weight_table.delta_luma_weight_l0[0], -3);
    // Entry 1, because the chroma flags were written as 0 and 1. Its values follow the luma pair
    // of entry 0 (-3, 5): weight 2 with offset -100, then weight 3 with offset 508.
    EXPECT_EQ(a.pred_weight_table.delta_chroma_offset_l0[1][0], -100);
    EXPECT_EQ(a.pred_weight_table.delta_chroma_offset_l0[1][1], 508);
    EXPECT_EQ(a.ph_deblocking_params_present_flag, 1);
    EXPECT_EQ(a.ph_luma_beta_offset_div2, 2);
    EXPECT_EQ(a.ph_cr_tc_offset_div2, 12);

    EXPECT_TRUE(a.pred_weight_table == b.pred_weight_table);
    // Compares the whole array, including elements that no long-term entry filled. This relies on
    // both objects being new, since a parse leaves absent elements unchanged.
    EXPECT_EQ(std::memcmp(a.ref_pic_lists.poc_lsb_lt, b.ref_pic_lists.poc_lsb_lt, sizeof a.ref_pic_lists.poc_lsb_lt),
              0);
    for (unsigned i = 0; i < 2; ++i) {
        const auto& ra = a.ref_pic_lists.ref_pic_list_struct[i];
        const auto& rb = b.ref_pic_lists.ref_pic_list_struct[i];
        // A fatal check, because the loop below indexes both vectors with the size of the first.
        ASSERT_EQ(ra.entries.size(), rb.entries.size());
        for (std::size_t k = 0; k < ra.entries.size(); ++k) {
            EXPECT_EQ(ra.entries[k].abs_delta_poc_st, rb.entries[k].abs_delta_poc_st);
            EXPECT_EQ(ra.entries[k].strp_entry_sign_flag, rb.entries[k].strp_entry_sign_flag);
        }
    }
    EXPECT_EQ(a.ph_pic_order_cnt_lsb, b.ph_pic_order_cnt_lsb);
    EXPECT_EQ(a.ph_collocated_ref_idx, b.ph_collocated_ref_idx);
    EXPECT_EQ(a.ph_cu_qp_delta_subdiv_inter_slice, b.ph_cu_qp_delta_subdiv_inter_slice);
    EXPECT_EQ(a.ph_luma_tc_offset_div2, b.ph_luma_tc_offset_div2);
    EXPECT_EQ(a.ph_cr_tc_offset_div2, b.ph_cr_tc_offset_div2);
    EXPECT_EQ(a.ph_sao_chroma_enabled_flag, b.ph_sao_chroma_enabled_flag);
    EXPECT_EQ(a.pps.pps_wp_info_in_ph_flag, b.pps.pps_wp_info_in_ph_flag);
}

// The record is not cleared before a parse: absent elements keep their
// values, as in the consumer's re-parse of one slice into a used object.
TEST(VvcPictureHeader, SecondParseIntoAUsedRecord)
{
    SpsSpec s;
    PpsSpec p;
    Stores st;
    st.Add(s);
    st.Add(p);
    PhSpec first;
    first.lmcsApsId = 3;
    PhSpec second;
    // With LMCS off the APS id is not coded at all, so the second parse has nothing to write over
    // the 3 from the first.
    second.lmcs = 0;
    second.pocLsb = 9;
    VVCHdrPicture ph;
    ASSERT_EQ(ParsePh(ph, BuildPictureHeader(first, s, p), st), Outcome::Valid);
    ASSERT_EQ(ParsePh(ph, BuildPictureHeader(second, s, p), st), Outcome::Valid);
    EXPECT_EQ(ph.ph_pic_order_cnt_lsb, 9);
    EXPECT_EQ(ph.ph_lmcs_enabled_flag, 0);
    EXPECT_EQ(ph.ph_lmcs_aps_id, 3);  // absent: kept
}

// ---- slice header ------------------------------------------------------------------

// Two sub-pictures side by side on 1920x1080 with 10-bit ids 300 and 1023.
SpsSpec TwoSubpicsWithIds()
{
    SpsSpec s;
    s.subpicInfo = 1;
    s.numSubpicsMinus1 = 1;
    s.independentSubpics = 1;
    // Position and size minus 1 in CTBs: the first covers columns 0 to 9 and rows 0 to 8. The
    // second starts at column 10, and as the last one its size is not coded but follows from the
    // 15 x 9 picture: 5 x 9.
    s.subpics = {SubpicSpec{0, 0, 9, 8}, SubpicSpec{10, 0, 0, 0}};
    // 9 + 1 = 10 bits per id, which makes 1023 the largest id possible; the slice tests write
    // their ids with the same width.
    s.subpicIdLenMinus1 = 9;
    s.subpicIdExplicit = 1;
    s.subpicIdPresent = 1;
    s.subpicIds = {300, 1023};
    return s;
}

TEST(VvcSlice, EdgeCasesOfTheSliceHeader)
{
    struct Case {
        const char* name;
        SpsSpec sps;
        PpsSpec pps;
        bool interHeader;  // the kept picture header allows inter slices
        // The fields written after the flag that says whether a picture header is inside. Which of
        // them a slice needs depends on the sets and on the picture header, so each case lists
        // just the ones present.
        std::vector<spl_test::Field> rest;
        Outcome outcome;
        std::function<void(const VVCHdrSlice&)> check;
    };
    PpsSpec raster = SixTiles();
    // Without rectangular slices the address is a tile index, and the slice can then code how many
    // tiles it covers.
    raster.rectSlice = 0;
    const Case cases[] = {
        // One tile and one slice: no address bits; the type follows the flag.
        {"one tile, one slice", SpsSpec{}, PpsSpec{}, true, {UE(1)}, Outcome::Valid,
         [](const VVCHdrSlice& h) {
             EXPECT_EQ(h.sh_slice_address, 0u);
             EXPECT_EQ(h.sh_num_tiles_in_slice_minus1, 0u);
             EXPECT_EQ(h.sh_slice_type, 1);
         }},
        {"intra-only picture", SpsSpec{}, PpsSpec{}, false, {}, Outcome::Valid,
         [](const VVCHdrSlice& h) { EXPECT_EQ(h.sh_slice_type, 2); }},
        {"slice type 3", SpsSpec{}, PpsSpec{}, true, {UE(3)}, Outcome::InvalidSkip, nullptr},
        // Six tiles: a 3-bit address; from address 4 two tiles remain.
        {"raster-scan slices of six tiles", SpsOfSize(768, 512), raster, true, {U(3, 4), UE(1), UE(0)},
         Outcome::Valid,
         [](const VVCHdrSlice& h) {
             // Address 4 of six tiles leaves tiles 4 and 5. As more than one remains, the count is
             // coded: UE(1) means two tiles, and UE(0) is then the slice type.
             EXPECT_EQ(h.sh_slice_address, 4u);
             EXPECT_EQ(h.sh_num_tiles_in_slice_minus1, 1u);
             EXPECT_EQ(h.sh_slice_type, 0);
         }},
        {"raster-scan slices with 6 tiles in the slice", SpsOfSize(768, 512), raster, true, {U(3, 4), UE(6), UE(0)},
         Outcome::InvalidSkip, nullptr},
        {"raster-scan slice at the last tile", SpsOfSize(768, 512), raster, true, {U(3, 5), UE(2)}, Outcome::Valid,
         [](const VVCHdrSlice& h) {
             // From address 5 only one tile remains, so no count is coded and it is taken as 0.
             // The UE(2) in the bits is therefore the slice type; reading it as a count would
             // fail.
             EXPECT_EQ(h.sh_num_tiles_in_slice_minus1, 0u);
             EXPECT_EQ(h.sh_slice_type, 2);
         }},
        // Explicit slices: two slices start in the whole-picture sub-picture.
        {"explicit slices", SpsOfSize(768, 512), SixTilesWithDeltas(), true, {U(2, 3), UE(1)}, Outcome::Valid,
         [](const VVCHdrSlice& h) { EXPECT_EQ(h.sh_slice_address, 3u); }},
        {"sub-picture id 300", TwoSubpicsWithIds(), PpsSpec{}, true, {U(10, 300), UE(2)}, Outcome::Valid,
         [](const VVCHdrSlice& h) {
             EXPECT_EQ(h.sh_subpic_id, 300u);
             EXPECT_EQ(h.sh_slice_type, 2);
         }},
        {"sub-picture id 1023", TwoSubpicsWithIds(), PpsSpec{}, true, {U(10, 1023), UE(1)}, Outcome::Valid,
         [](const VVCHdrSlice& h) { EXPECT_EQ(h.sh_subpic_id, 1023u); }},
        {"unknown sub-picture id", TwoSubpicsWithIds(), PpsSpec{}, true, {U(10, 301), UE(1)}, Outcome::InvalidSkip,
         nullptr},
    };
    for (const auto& c : cases) {
        Stores st;
        st.Add(c.sps);
        st.Add(c.pps);
        PhSpec h;
        // A slice codes its type only when the picture allows inter slices; otherwise it is taken
        // as 2 (I) without bits, as in the intra-only case.
        h.interAllowed = c.interHeader ? 1 : 0;
        h.gdrOrIrap = c.interHeader ? 0 : 1;
        VVCHdrPicture kept;
        // Fatal, because the slice below can only be judged with a valid kept header.
        ASSERT_EQ(ParsePh(kept, BuildPictureHeader(h, c.sps, c.pps), st), Outcome::Valid) << c.name;
        VVCHdrSlice sh;
        EXPECT_EQ(ParseSlice(sh, BuildSlice(nullptr, c.sps, c.pps, c.rest), st, &kept), c.outcome) << c.name;
        if (c.check && sh.IsValid())
            c.check(sh);
    }
}

TEST(VvcSlice, MissingHeadersCutUnitsAndReuse)
{
    SpsSpec s = TwoSubpicsWithIds();
    s.extraShBytes = 2;
    // Two bytes make 16 presence flags, all 1, so each slice carries 16 extra bits. They are the
    // U(16, 0xFFFF) field below. The default picture is intra, so no slice type is written.
    s.extraShBits = std::vector<unsigned>(16, 1);
    PpsSpec p;
    Stores st;
    st.Add(s);
    st.Add(p);
    // No picture header in the slice and none kept.
    VVCHdrSlice sh;
    const Bytes unit = BuildSlice(nullptr, s, p, {U(10, 300), U(16, 0xFFFF)});
    EXPECT_EQ(ParseSlice(sh, unit, st, nullptr), Outcome::InvalidSkip);

    VVCHdrPicture kept;
    ASSERT_EQ(ParsePh(kept, BuildPictureHeader(PhSpec{}, s, p), st), Outcome::Valid);
    // The object that was just refused is used again and becomes valid: the outcome belongs to the
    // latest parse.
    ASSERT_EQ(ParseSlice(sh, unit, st, &kept), Outcome::Valid);
    EXPECT_EQ(sh.sh_subpic_id, 300u);
    // Flag and id take 11 bits: 3 bytes of RBSP end inside the extra bits.
    EXPECT_EQ(ParseSlice(sh, unit, st, &kept, 6 + 3), Outcome::NeedMoreData);
    // A PPS that no SPS in the store serves.
    Stores noSps = st;
    // The PPS is still found, but the SPS it refers to is gone, and that alone makes the slice
    // unusable.
    noSps.sps.clear();
    EXPECT_EQ(ParseSlice(sh, unit, noSps, &kept), Outcome::InvalidSkip);
    // Not a slice.
    EXPECT_EQ(ParseSlice(sh, BuildSps(s), st, &kept), Outcome::InvalidSkip);
    // A layout the SPS cannot give (its sub-picture lists cut short by
    // hand): the layout's out_of_range ends as an invalid slice.
    Stores shortLists = st;
    shortLists.sps[0].sps_subpic_height_minus1.pop_back();
    EXPECT_EQ(ParseSlice(sh, unit, shortLists, &kept), Outcome::InvalidSkip);

    // A slice of a set without sub-pictures, parsed into the used object,
    // leaves sh_subpic_id as it was.
    ASSERT_EQ(ParseSlice(sh, unit, st, &kept), Outcome::Valid);
    // The valid parse just before sets the id to 300 again after the failed ones, so the last
    // check starts from a known value.
    Stores plain;
    plain.Add(SpsSpec{});
    plain.Add(PpsSpec{});
    VVCHdrPicture plainKept;
    ASSERT_EQ(ParsePh(plainKept, BuildPictureHeader(PhSpec{}, SpsSpec{}, PpsSpec{}), plain), Outcome::Valid);
    // One sub-picture, one tile and an intra-only picture: no sub-picture id, address or slice
    // type is coded, hence the empty field list.
    ASSERT_EQ(ParseSlice(sh, BuildSlice(nullptr, SpsSpec{}, PpsSpec{}, {}), plain, &plainKept), Outcome::Valid);
    EXPECT_EQ(sh.sh_subpic_id, 300u);
}

}  // namespace
