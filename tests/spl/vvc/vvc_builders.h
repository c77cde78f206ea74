/*
 * Turns plain spec records into the bytes of VVC parameter sets, picture headers and slices. A
 * test fills a spec, a Write function emits its syntax elements into an RbspWriter, and a Build
 * function adds the trailing bits and hands the result to Unit for the NAL header and start code.
 * The writers share no state beyond the specs: a picture header is written against the same SPS
 * and PPS specs that built the parameter sets, so the three have to be passed consistently. Flags
 * that the syntax omits are replaced by their inferred values in local variables, and later
 * conditions test those locals. Lists whose length depends on derived counts are mostly written
 * exactly as given, so keeping them in step with the coded counts is the caller's job.
 */
#pragma once

// Builders of hand-made VVC NAL units for the tests. Every element is written
// in the order and under the conditions of the H.266 syntax tables, from a
// record whose fields carry the values to write (in-range or not), so what a
// test expects of a unit is worked out by hand from H.266.

#include <cstdint>
#include <functional>
#include <vector>

#include "spl/header_outcome.h"
#include "spl/nal_bit_writer.h"

namespace vvctest {

using spl_test::Bytes;
using spl_test::RbspWriter;
using Outcome = spl_test::HeaderOutcome;
using spl_test::ExactBuffer;
using spl_test::OutcomeOf;
using spl_test::ParseExact;

// Two-byte nal_unit_header(): forbidden_zero_bit, nuh_reserved_zero_bit,
// nuh_layer_id (6), nal_unit_type (5), nuh_temporal_id_plus1 (3).
inline Bytes NalHeader(unsigned type, unsigned layerId = 0, unsigned temporalIdPlus1 = 1, unsigned forbidden = 0,
                       unsigned reserved = 0)
{
    // The type, layer id and temporal id are masked to their field widths, so layerId 64 comes out
    // as 0. forbidden and reserved are only shifted and expect 0 or 1. Type 15 with the defaults
    // gives the bytes 0x00 0x79, since (15 << 3) | 1 is 121.
    return {static_cast<std::uint8_t>((forbidden << 7) | (reserved << 6) | (layerId & 63)),
            static_cast<std::uint8_t>(((type & 31) << 3) | (temporalIdPlus1 & 7))};
}

// Start code, header and the escaped RBSP of w (rbsp_trailing_bits are the
// writer's business).
inline Bytes Unit(unsigned type, const RbspWriter& w, unsigned layerId = 0, unsigned startCode = 4)
{
    // The temporal id and the two leading header bits stay at NalHeader's defaults here; a test
    // that needs other values has to call NalHeader and FrameNal itself.
    return spl_test::FrameNal(NalHeader(type, layerId), w.data(), startCode);
}

// Smallest n with (1 << n) >= v: Ceil(Log2(v)) for the u(v) elements.
inline unsigned CeilLog2(std::uint64_t v)
{
    // Counts up from 0, so both v = 0 and v = 1 give 0, meaning an element of no bits. 15 and 16
    // give 4, while 17 gives 5.
    unsigned n = 0;
    while ((std::uint64_t(1) << n) < v)
        ++n;
    return n;
}

// ---- profile_tier_level -----------------------------------------------

struct PtlSpec {
    // With these defaults and no sub-layers the structure takes 32 bits: 18 up to the multilayer
    // flag, one more for the absent constraints and alignment to 24, then the 8-bit sub-profile
    // count of 0.
    unsigned profileIdc = 1;  // Main 10
    unsigned tier = 0;
    unsigned level = 67;  // 4.1
    unsigned frameOnly = 1;
    unsigned multilayer = 0;
    // general_constraints_info(); empty writes gci_present_flag 0.
    std::function<void(RbspWriter&)> gci;
    // ptl_sublayer_level_present_flag in stream order (sub-layer M-1 first).
    std::vector<unsigned> sublayerPresent;
    // sublayer_level_idc of the present sub-layers, in stream order.
    std::vector<unsigned> sublayerLevels;
    // The number of entries is written as an 8-bit count ahead of the values, so the list and its
    // count agree for up to 255 entries.
    std::vector<std::uint32_t> subProfiles;
};

// profile_tier_level( profileTierPresentFlag, sublayerPresent.size() ).
inline void WritePtl(RbspWriter& w, const PtlSpec& p, bool profileTierPresent = true)
{
    // Profile, tier, constraints and sub-profiles come and go together. Without them only the
    // level and the two flags remain ahead of the sub-layer part, which is how a VPS entry that
    // reuses an earlier profile is written.
    if (profileTierPresent)
        w.u(7, p.profileIdc).u(1, p.tier);
    w.u(8, p.level).u(1, p.frameOnly).u(1, p.multilayer);
    if (profileTierPresent) {
        // The callback replaces the whole else branch, so it must write the present flag itself
        // and also do the alignment that ends the constraint information. Leaving the alignment
        // out would shift the sub-layer flags that follow.
        if (p.gci)
            p.gci(w);
        else
            w.u(1, 0).align();
    }
    // Flags and levels come from two independent lists. For a well-formed structure sublayerLevels
    // needs one value per flag that is 1: flags {1, 0, 1} go with two levels. The alignment
    // between them puts the levels on a byte boundary.
    for (unsigned f : p.sublayerPresent)
        w.u(1, f);
    w.align();
    for (unsigned l : p.sublayerLevels)
        w.u(8, l);
    if (profileTierPresent) {
        w.u(8, p.subProfiles.size());
        for (auto s : p.subProfiles)
            w.u(32, s);
    }
}

// ---- HRD ----------------------------------------------------------------

struct GeneralHrdSpec {
    // The default clock is 60000 / 1001, about 59.94 ticks per second. With nal and vcl both 0,
    // the fields from samePicTiming down are not written at all.
    std::uint32_t unitsInTick = 1001;
    std::uint32_t timeScale = 60000;
    unsigned nal = 0;
    unsigned vcl = 0;
    unsigned samePicTiming = 1;
    unsigned du = 0;
    unsigned tickDivisorMinus2 = 0;
    unsigned bitRateScale = 0;
    unsigned cpbSizeScale = 0;
    unsigned cpbSizeDuScale = 0;
    // Besides being written, this value sets how many CPB entries WriteSublayerHrd emits, and a
    // value of 0 is one of the conditions for the low-delay flag in WriteOlsHrd.
    std::uint64_t cpbCntMinus1 = 0;
};

// Writes the timing and the HRD fields shared by the sub-layers. The same g must then go to
// WriteOlsHrd, because its nal, vcl, du and cpbCntMinus1 decide which elements appear there.
inline void WriteGeneralHrd(RbspWriter& w, const GeneralHrdSpec& g)
{
    w.u(32, g.unitsInTick).u(32, g.timeScale).u(1, g.nal).u(1, g.vcl);
    // With neither HRD type announced the structure ends after 66 bits: two 32-bit values and two
    // flags.
    if (!g.nal && !g.vcl)
        return;
    w.u(1, g.samePicTiming).u(1, g.du);
    if (g.du)
        w.u(8, g.tickDivisorMinus2);
    w.u(4, g.bitRateScale).u(4, g.cpbSizeScale);
    if (g.du)
        w.u(4, g.cpbSizeDuScale);
    w.ue(g.cpbCntMinus1);
}

// The two Du values reach the stream only when the general record has du set; otherwise they are
// ignored whatever they hold.
struct CpbSpec {
    std::uint64_t bitRateMinus1 = 0;
    std::uint64_t cpbSizeMinus1 = 0;
    std::uint64_t cpbSizeDuMinus1 = 0;
    std::uint64_t bitRateDuMinus1 = 0;
    unsigned cbr = 0;
};

// Describes one sub-layer. The elemental duration and the low-delay flag exclude each other: which
// of them can be written follows from the fixed-rate flags.
struct OlsSubLayerSpec {
    unsigned fixedGeneral = 1;
    unsigned fixedWithinCvs = 1;  // written only when fixedGeneral is 0
    std::uint64_t elementalDurationMinus1 = 0;
    unsigned lowDelay = 0;
    // One entry per CPB (cpbCntMinus1 + 1) for each of the NAL and VCL
    // records the general record announces; missing entries are zeros.
    std::vector<CpbSpec> nal;
    std::vector<CpbSpec> vcl;
};

// The loop runs on the coded count and not on the list size, so the number of entries matches what
// WriteGeneralHrd announced. With cpbCntMinus1 = 1 and one listed entry, the second is written as
// zeros; entries beyond the count are dropped.
inline void WriteSublayerHrd(RbspWriter& w, const GeneralHrdSpec& g, const std::vector<CpbSpec>& cpbs)
{
    for (std::uint64_t j = 0; j <= g.cpbCntMinus1; ++j) {
        const CpbSpec c = j < cpbs.size() ? cpbs[j] : CpbSpec{};
        w.ue(c.bitRateMinus1).ue(c.cpbSizeMinus1);
        if (g.du)
            w.ue(c.cpbSizeDuMinus1).ue(c.bitRateDuMinus1);
        w.u(1, c.cbr);
    }
}

// ols_timing_hrd_parameters( firstSubLayer, firstSubLayer + subLayers.size() - 1 ).
inline void WriteOlsHrd(RbspWriter& w, const GeneralHrdSpec& g, const std::vector<OlsSubLayerSpec>& subLayers)
{
    for (const auto& s : subLayers) {
        w.u(1, s.fixedGeneral);
        // A general fixed rate implies a fixed rate within the CVS, so that flag is then not
        // written and counts as 1. Testing s.fixedWithinCvs alone would drop the duration when
        // fixedGeneral is 1 and fixedWithinCvs is 0.
        const unsigned withinCvs = s.fixedGeneral ? 1 : s.fixedWithinCvs;
        if (!s.fixedGeneral)
            w.u(1, s.fixedWithinCvs);
        // The low-delay flag needs a non-fixed rate, an announced HRD and a single CPB. The check
        // on nal and vcl matters because cpbCntMinus1 is 0 by default even when the general record
        // never wrote it.
        if (withinCvs)
            w.ue(s.elementalDurationMinus1);
        else if ((g.nal || g.vcl) && g.cpbCntMinus1 == 0)
            w.u(1, s.lowDelay);
        // NAL parameters precede VCL parameters within a sub-layer, and both finish before the
        // next sub-layer starts.
        if (g.nal)
            WriteSublayerHrd(w, g, s.nal);
        if (g.vcl)
            WriteSublayerHrd(w, g, s.vcl);
    }
}

// ---- ref_pic_list_struct ------------------------------------------------

struct RplEntrySpec {
    // One record serves all three kinds of entry. interLayer is examined first, then st, so only
    // the value field of the selected kind is written. Setting interLayer has no effect when the
    // context does not allow inter-layer prediction.
    unsigned interLayer = 0;
    std::uint64_t ilrpIdx = 0;
    unsigned st = 1;
    std::uint64_t absDeltaPocSt = 0;
    unsigned sign = 0;
    std::uint64_t pocLsbLt = 0;
};

// Takes the coded value, not the POC distance. Without weighted prediction the distance is one
// more, so St(0) stands for 1 and St(3) for 4.
inline RplEntrySpec St(std::uint64_t absDelta, unsigned sign = 0)
{
    RplEntrySpec e;
    e.absDeltaPocSt = absDelta;
    e.sign = sign;
    return e;
}
// Clearing st takes effect only with long-term pictures enabled in the context; otherwise WriteRpl
// treats the entry as short-term and writes its absDeltaPocSt, which stays 0. The value is written
// in log2PocLsb bits, and only when the LSBs are not left to the header.
inline RplEntrySpec Lt(std::uint64_t pocLsb)
{
    RplEntrySpec e;
    e.st = 0;
    e.pocLsbLt = pocLsb;
    return e;
}
// The index is written only if the SPS spec enables inter-layer prediction and has a non-zero
// vpsId, as RplContextOf works out. Otherwise the entry is written like a short-term one.
inline RplEntrySpec Ilrp(std::uint64_t idx)
{
    RplEntrySpec e;
    e.interLayer = 1;
    e.ilrpIdx = idx;
    return e;
}

// ltrpInHeader applies only where its flag is written. Elsewhere WriteRpl takes it as 1, and the
// long-term entries then carry no LSBs.
struct RplSpec {
    std::vector<RplEntrySpec> entries;
    unsigned ltrpInHeader = 0;
    // num_ref_entries to write in place of entries.size() (the entries
    // written stay those listed).
    std::int64_t numEntriesOverride = -1;
};

// What ref_pic_list_struct() reads of its SPS.
struct RplContext {
    // These are effective values, after inference, so WriteRpl need not know about the VPS id or
    // the separate weighting flags. RplContextOf is what derives them from an SPS spec.
    unsigned longTermRefPics = 0;
    unsigned interLayerPrediction = 0;
    unsigned weighted = 0;  // sps_weighted_pred_flag || sps_weighted_bipred_flag
    unsigned log2PocLsb = 8;
    unsigned numRefPicLists = 0;  // sps_num_ref_pic_lists[ listIdx ]
};

// Writes one structure. rplsIdx tells where it lives: an index below c.numRefPicLists means a
// candidate in the SPS, while an index equal to it means a structure coded in a picture header.
inline void WriteRpl(RbspWriter& w, const RplSpec& r, unsigned rplsIdx, const RplContext& c)
{
    const std::uint64_t n = r.numEntriesOverride >= 0 ? std::uint64_t(r.numEntriesOverride) : r.entries.size();
    w.ue(n);
    // The condition uses the coded count n, so overriding the count to 0 also suppresses this flag
    // even though the listed entries are still written.
    const bool ltrpRead = c.longTermRefPics && rplsIdx < c.numRefPicLists && n > 0;
    if (ltrpRead)
        w.u(1, r.ltrpInHeader);
    // When the flag is absent its value counts as 1, so long-term entries of a header structure
    // are written without LSBs; the header supplies those separately.
    const unsigned ltrpInHeader = ltrpRead ? r.ltrpInHeader : 1;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const RplEntrySpec& e = r.entries[i];
        if (c.interLayerPrediction)
            w.u(1, e.interLayer);
        // An inter-layer entry consists of its flag and index alone, so the short-term and
        // long-term elements are skipped.
        if (c.interLayerPrediction && e.interLayer) {
            w.ue(e.ilrpIdx);
            continue;
        }
        if (c.longTermRefPics)
            w.u(1, e.st);
        const unsigned st = c.longTermRefPics ? e.st : 1;
        if (st) {
            w.ue(e.absDeltaPocSt);
            // The sign is written only for a non-zero distance. With weighted prediction, a coded
            // 0 at any index but the first means distance 0 and has no sign bit. At index 0, or
            // without weighting, the same 0 means distance 1 and the sign follows.
            const std::uint64_t absDelta = e.absDeltaPocSt + ((c.weighted && i != 0) ? 0 : 1);
            if (absDelta > 0)
                w.u(1, e.sign);
        } else if (!ltrpInHeader) {
            w.u(c.log2PocLsb, e.pocLsbLt);
        }
    }
}

// ---- VUI ------------------------------------------------------------------

struct VuiSpec {
    // These defaults need 45 bits: 14 through the aspect ratio, 1 for overscan, 26 for colour and
    // 4 for the chroma location, where ue(2) takes 3 bits.
    unsigned progressive = 1;
    unsigned interlaced = 0;
    unsigned nonPacked = 0;
    unsigned nonProjected = 0;
    unsigned aspectPresent = 1;
    unsigned aspectConstant = 1;
    unsigned aspectIdc = 1;
    unsigned sarWidth = 0;
    unsigned sarHeight = 0;
    unsigned overscanPresent = 0;
    unsigned overscanAppropriate = 0;
    unsigned colourPresent = 1;
    unsigned primaries = 9;
    unsigned transfer = 16;
    unsigned matrix = 9;
    unsigned fullRange = 0;
    unsigned chromaLocPresent = 1;
    std::uint64_t locFrame = 2;
    std::uint64_t locTop = 0;
    std::uint64_t locBottom = 0;
    // sps_vui_payload_size_minus1 + 1; 0 takes the bytes the fields need.
    unsigned payloadBytes = 0;
};

// The fields of vui_parameters(), without the payload filling.
inline void WriteVuiFields(RbspWriter& w, const VuiSpec& v)
{
    w.u(1, v.progressive).u(1, v.interlaced).u(1, v.nonPacked).u(1, v.nonProjected).u(1, v.aspectPresent);
    if (v.aspectPresent) {
        w.u(1, v.aspectConstant).u(8, v.aspectIdc);
        // The explicit sample aspect ratio follows only for aspectIdc 255, so sarWidth and
        // sarHeight are ignored with any other code.
        if (v.aspectIdc == 255)
            w.u(16, v.sarWidth).u(16, v.sarHeight);
    }
    w.u(1, v.overscanPresent);
    if (v.overscanPresent)
        w.u(1, v.overscanAppropriate);
    w.u(1, v.colourPresent);
    if (v.colourPresent)
        w.u(8, v.primaries).u(8, v.transfer).u(8, v.matrix).u(1, v.fullRange);
    w.u(1, v.chromaLocPresent);
    if (v.chromaLocPresent) {
        // Purely progressive content has one chroma location for frames; every other combination
        // of the two flags has a top and a bottom location instead.
        if (v.progressive && !v.interlaced)
            w.ue(v.locFrame);
        else
            w.ue(v.locTop).ue(v.locBottom);
    }
}

// Bits the fields of v take.
inline std::uint64_t VuiFieldBits(const VuiSpec& v)
{
    // Measures by writing into a scratch buffer. The count does not depend on where the fields
    // later land, since WriteVuiFields contains no alignment.
    RbspWriter w;
    WriteVuiFields(w, v);
    return w.bitCount();
}

// sps_vui_payload_size_minus1, the alignment and vui_payload(): the fields,
// then (when the payload has room) vui_payload_bit_equal_to_one and zero bits
// up to the payload's end. A payload smaller than the fields cuts them.
inline void WriteVuiPayload(RbspWriter& w, const VuiSpec& v)
{
    // The payload size precedes the payload, so the fields have to be measured first. The default
    // VUI has 45 bits, which rounds up to 6 bytes, and 5 is coded as the size minus 1.
    const std::uint64_t fieldBits = VuiFieldBits(v);
    const std::uint64_t bytes = v.payloadBytes ? v.payloadBytes : (fieldBits + 7) / 8;
    w.ue(bytes - 1).align();
    RbspWriter fields;
    WriteVuiFields(fields, v);
    const std::uint64_t payloadBits = bytes * 8;
    // For 45 bits in 6 bytes this adds a 1 and two zeros. When the fields fill the payload
    // exactly, or exceed it, no marker bit is added.
    if (fieldBits < payloadBits) {
        fields.u(1, 1);
        while (fields.bitCount() < payloadBits)
            fields.u(1, 0);
    }
    // Copy the payload bit by bit (fields may end inside a byte).
    const Bytes data = fields.data();
    // The cap does the cutting: with payloadBytes = 5, the first 40 of 45 field bits are copied.
    // It also keeps the loop from running past what was written into fields. Bits are taken from
    // the most significant end of each byte.
    const std::uint64_t total = fields.bitCount() < payloadBits ? fields.bitCount() : payloadBits;
    for (std::uint64_t i = 0; i < total; ++i)
        w.u(1, (data[i / 8] >> (7 - i % 8)) & 1);
}

// ---- sequence parameter set -----------------------------------------------

struct SubpicSpec {
    // All four values are in CTBs: the position as it is, the size minus 1. Which of them reach
    // the stream depends on the sub-picture's index and on the picture size. Fixtures initialise
    // this by position, so the member order matters.
    std::uint64_t x = 0, y = 0, widthMinus1 = 0, heightMinus1 = 0;
    unsigned treatedAsPic = 1;
    unsigned loopFilterAcross = 0;
};

struct QpTableSpec {
    // The defaults put the pivots at input QPs 17, 33 and 45: -9 + 26 is 17, then 15 + 1 and 11 +
    // 1 are added.
    std::int64_t startMinus26 = -9;
    // (sps_delta_qp_in_val_minus1, sps_delta_qp_diff_val) pairs;
    // sps_num_points_in_qp_table_minus1 is their count minus 1 unless given.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> points = {{15, 1}, {11, 2}};
    // Replaces only the coded count. The listed points are written in full either way, so the two
    // can be made to disagree.
    std::int64_t pointsMinus1Override = -1;
};

struct LadfSpec {
    // Describes one interval above the lowest; the offset of the lowest is ladfLowest in the SPS
    // spec.
    std::int64_t qpOffset = 0;
    std::uint64_t thresholdMinus1 = 0;
};

// Defaults: the realistic SPS shared by the VVC tests. 1920x1080, 10-bit
// 4:2:0, CTB 128, MinCb 8, no sub-pictures, three list-0 and two list-1
// structures, general timing 1001/60000 with both HRD flags 0, and a VUI.
struct SpsSpec {
    unsigned id = 0;
    unsigned vpsId = 0;
    unsigned maxSublayersMinus1 = 0;
    unsigned chroma = 1;
    unsigned log2CtuMinus5 = 2;
    // Gates three separate places in WriteSps: the profile and level structure, the DPB parameters
    // and the timing and HRD part.
    unsigned ptlDpbHrd = 1;
    // With maxSublayersMinus1 above 0, ptl.sublayerPresent needs that many flags; WriteSps does
    // not fill them in.
    PtlSpec ptl;
    unsigned gdr = 0;
    unsigned rpr = 0;
    unsigned resChange = 0;
    std::uint64_t width = 1920;
    std::uint64_t height = 1080;
    unsigned confWindow = 0;
    std::uint64_t confLeft = 0, confRight = 0, confTop = 0, confBottom = 0;

    unsigned subpicInfo = 0;
    std::uint64_t numSubpicsMinus1 = 0;
    unsigned independentSubpics = 1;
    unsigned subpicSameSize = 0;
    std::vector<SubpicSpec> subpics;  // entries read for i in order; missing are zeros
    std::uint64_t subpicIdLenMinus1 = 3;
    unsigned subpicIdExplicit = 0;
    unsigned subpicIdPresent = 0;
    std::vector<std::uint64_t> subpicIds;

    std::uint64_t bitdepthMinus8 = 2;
    unsigned entropySync = 0;
    unsigned entryPoints = 1;
    // Gives POC LSBs of 4 + 4 = 8 bits. The same width is used for long-term entries and for the
    // POC in the picture header.
    unsigned log2PocLsbMinus4 = 4;
    unsigned pocMsbCycle = 0;
    std::uint64_t pocMsbCycleLenMinus1 = 0;
    unsigned extraPhBytes = 0;
    std::vector<unsigned> extraPhBits;  // missing are zeros
    unsigned extraShBytes = 0;
    std::vector<unsigned> extraShBits;

    unsigned sublayerDpb = 0;
    // (dec_pic_buffering_minus1, num_reorder, latency_increase_plus1) per
    // sub-layer written; missing rows write 0 0 0.
    std::vector<std::vector<std::uint64_t>> dpb = {{5, 2, 0}};

    std::uint64_t log2MinCbMinus2 = 1;
    unsigned partitionOverride = 1;
    std::uint64_t qtIntraLuma = 1, mttIntraLuma = 2, btIntraLuma = 2, ttIntraLuma = 2;
    unsigned dualTree = 1;
    std::uint64_t qtIntraChroma = 2, mttIntraChroma = 1, btIntraChroma = 1, ttIntraChroma = 1;
    std::uint64_t qtInter = 1, mttInter = 3, btInter = 3, ttInter = 2;

    unsigned maxTransform64 = 1;
    unsigned transformSkip = 1;
    std::uint64_t log2TsMaxMinus2 = 3;
    unsigned bdpcm = 0;
    unsigned mts = 1, mtsIntra = 0, mtsInter = 1;
    unsigned lfnst = 1;

    unsigned jointCbcr = 1;
    unsigned sameQpTable = 1;
    std::vector<QpTableSpec> qpTables = {QpTableSpec{}};  // missing are QpTableSpec{}

    unsigned sao = 1, alf = 1, ccalf = 1, lmcs = 1;
    unsigned weightedPred = 0, weightedBipred = 0;
    unsigned longTermRefPics = 0;
    unsigned interLayerPrediction = 0;
    unsigned idrRpl = 0;
    unsigned rpl1SameAsRpl0 = 0;
    std::vector<RplSpec> rpl[2] = {
        {RplSpec{{St(0, 1), St(1, 1)}}, RplSpec{{St(3)}}, RplSpec{{St(7, 1), St(1), St(0, 1)}}},
        {RplSpec{{St(0)}}, RplSpec{{St(3, 1), St(1, 1)}}},
    };
    // A value of 0 or more replaces the coded number of structures, while the structures written
    // stay those in rpl.
    std::int64_t numRplOverride[2] = {-1, -1};

    unsigned wraparound = 0, tmvp = 1, sbtmvp = 1, amvr = 1, bdof = 1, bdofCtrl = 1, smvd = 1;
    unsigned dmvr = 1, dmvrCtrl = 1, mmvd = 1, mmvdFullpel = 0;
    std::uint64_t sixMinusMaxMerge = 0;
    unsigned sbt = 1, affine = 1;
    std::uint64_t fiveMinusSubblockMerge = 0;
    unsigned sixParamAffine = 1, affineAmvr = 1, affineProf = 1, profCtrl = 1;
    unsigned bcw = 1, ciip = 1, gpm = 1;
    std::uint64_t gpmCand = 1;
    std::uint64_t parallelMergeMinus2 = 0;
    unsigned isp = 1, mrl = 1, mip = 1, cclm = 1, chromaHorCollocated = 0, chromaVerCollocated = 1;
    unsigned palette = 0, act = 0;
    std::uint64_t minQpPrimeTs = 2;
    unsigned ibc = 0;
    std::uint64_t sixMinusIbcMerge = 0;

    unsigned ladf = 0;
    unsigned ladfIntervalsMinus2 = 0;
    std::int64_t ladfLowest = 0;
    std::vector<LadfSpec> ladfIntervals;  // missing are zeros

    unsigned explicitScaling = 0, lfnstScalingDisabled = 0, altCsScalingDisabled = 0, designatedCs = 0;
    unsigned depQuant = 1, signHiding = 0;

    unsigned vbEnabled = 0, vbPresent = 0;
    std::vector<std::uint64_t> vbX, vbY;
    std::int64_t vbXCountOverride = -1;

    unsigned timing = 1;
    GeneralHrdSpec hrd;
    unsigned sublayerCpb = 0;
    // Its length must match the sub-layers announced, as WriteOlsHrd writes what is listed. With
    // maxSublayersMinus1 = 2, sublayerCpb = 1 calls for three entries and sublayerCpb = 0 for one.
    std::vector<OlsSubLayerSpec> ols = {OlsSubLayerSpec{}};  // from firstSubLayer up

    unsigned fieldSeq = 0;
    unsigned vuiPresent = 1;
    VuiSpec vui;

    unsigned extension = 0, rangeExtension = 0, extension7 = 0;
    unsigned extendedPrecision = 0, tsRiceInSh = 0, rrcRice = 0, persistentRice = 0, reverseLastSig = 0;
};

// Used for both the SPS structures and the explicit ones in a picture header, so both see the same
// conditions.
inline RplContext RplContextOf(const SpsSpec& s, unsigned listIdx)
{
    RplContext c;
    c.longTermRefPics = s.longTermRefPics;
    // With vpsId 0 WriteSps does not write the inter-layer flag, so it counts as 0 here whatever
    // the spec field says.
    c.interLayerPrediction = s.vpsId != 0 ? s.interLayerPrediction : 0;
    c.weighted = s.weightedPred || s.weightedBipred;
    c.log2PocLsb = s.log2PocLsbMinus4 + 4;
    const std::int64_t n = s.numRplOverride[listIdx];
    c.numRefPicLists = static_cast<unsigned>(n >= 0 ? n : std::int64_t(s.rpl[listIdx].size()));
    return c;
}

// seq_parameter_set_rbsp() up to the range extension; no extension data.
inline void WriteSps(RbspWriter& w, const SpsSpec& s)
{
    const unsigned ctbLog2 = s.log2CtuMinus5 + 5;
    // The CTB size in luma samples, 128 by default. It sets the width of the sub-picture fields
    // and decides whether the 64-point transform flag exists.
    const std::uint64_t ctb = std::uint64_t(1) << ctbLog2;
    w.u(4, s.id).u(4, s.vpsId).u(3, s.maxSublayersMinus1).u(2, s.chroma).u(2, s.log2CtuMinus5).u(1, s.ptlDpbHrd);
    if (s.ptlDpbHrd)
        WritePtl(w, s.ptl);
    w.u(1, s.gdr).u(1, s.rpr);
    if (s.rpr)
        w.u(1, s.resChange);
    w.ue(s.width).ue(s.height).u(1, s.confWindow);
    if (s.confWindow)
        w.ue(s.confLeft).ue(s.confRight).ue(s.confTop).ue(s.confBottom);
    w.u(1, s.subpicInfo);
    if (s.subpicInfo) {
        const std::uint64_t num = s.numSubpicsMinus1;
        w.ue(num);
        if (num > 0)
            w.u(1, s.independentSubpics).u(1, s.subpicSameSize);
        // Field widths come from the picture size in CTBs, rounded up. 1920x1080 gives 15 x 9 and
        // so 4 bits each; 2048x1024 gives 16 x 8 and so 4 and 3 bits.
        const std::uint64_t tmpW = (s.width + ctb - 1) / ctb, tmpH = (s.height + ctb - 1) / ctb;
        const unsigned xb = CeilLog2(tmpW), yb = CeilLog2(tmpH);
        // With a single sub-picture no layout is written, hence the test on num inside the loop
        // condition.
        for (std::uint64_t i = 0; num > 0 && i <= num; ++i) {
            const SubpicSpec sp = i < s.subpics.size() ? s.subpics[i] : SubpicSpec{};
            // Sub-picture 0 sits at the origin, so its position is left out, and the last one's
            // size follows from what remains, so that is left out too. In same-size mode only
            // sub-picture 0 gets this far. A dimension no larger than one CTB has no fields.
            if (!s.subpicSameSize || i == 0) {
                if (i > 0 && s.width > ctb)
                    w.u(xb, sp.x);
                if (i > 0 && s.height > ctb)
                    w.u(yb, sp.y);
                if (i < num && s.width > ctb)
                    w.u(xb, sp.widthMinus1);
                if (i < num && s.height > ctb)
                    w.u(yb, sp.heightMinus1);
            }
            if (!s.independentSubpics)
                w.u(1, sp.treatedAsPic).u(1, sp.loopFilterAcross);
        }
        w.ue(s.subpicIdLenMinus1).u(1, s.subpicIdExplicit);
        if (s.subpicIdExplicit) {
            w.u(1, s.subpicIdPresent);
            // Ids are written as listed, so the list needs numSubpicsMinus1 + 1 entries, each
            // fitting into subpicIdLenMinus1 + 1 bits.
            if (s.subpicIdPresent)
                for (auto id : s.subpicIds)
                    w.u(unsigned(s.subpicIdLenMinus1 + 1), id);
        }
    }
    w.ue(s.bitdepthMinus8).u(1, s.entropySync).u(1, s.entryPoints).u(4, s.log2PocLsbMinus4).u(1, s.pocMsbCycle);
    if (s.pocMsbCycle)
        w.ue(s.pocMsbCycleLenMinus1);
    w.u(2, s.extraPhBytes);
    // One byte announces eight flags. Each flag that is 1 later makes WritePictureHeader write one
    // extra bit, so both functions read the same extraPhBits.
    for (unsigned i = 0; i < 8 * s.extraPhBytes; ++i)
        w.u(1, i < s.extraPhBits.size() ? s.extraPhBits[i] : 0);
    w.u(2, s.extraShBytes);
    for (unsigned i = 0; i < 8 * s.extraShBytes; ++i)
        w.u(1, i < s.extraShBits.size() ? s.extraShBits[i] : 0);
    if (s.ptlDpbHrd) {
        if (s.maxSublayersMinus1 > 0)
            w.u(1, s.sublayerDpb);
        // Without per-sub-layer information only the highest sub-layer is written. row starts at 0
        // regardless, so that single set of values comes from dpb[0] and not from the entry at
        // index maxSublayersMinus1. A listed row must hold three values.
        const unsigned first = s.sublayerDpb && s.maxSublayersMinus1 > 0 ? 0 : s.maxSublayersMinus1;
        for (unsigned i = first, row = 0; i <= s.maxSublayersMinus1; ++i, ++row) {
            const auto d = row < s.dpb.size() ? s.dpb[row] : std::vector<std::uint64_t>{0, 0, 0};
            w.ue(d[0]).ue(d[1]).ue(d[2]);
        }
    }
    w.ue(s.log2MinCbMinus2).u(1, s.partitionOverride).ue(s.qtIntraLuma).ue(s.mttIntraLuma);
    if (s.mttIntraLuma)
        w.ue(s.btIntraLuma).ue(s.ttIntraLuma);
    // Monochrome has no dual-tree flag, so the default of 1 in the spec must not bring in the
    // chroma partition fields.
    const unsigned dualTree = s.chroma != 0 ? s.dualTree : 0;
    if (s.chroma != 0)
        w.u(1, s.dualTree);
    if (dualTree) {
        w.ue(s.qtIntraChroma).ue(s.mttIntraChroma);
        if (s.mttIntraChroma)
            w.ue(s.btIntraChroma).ue(s.ttIntraChroma);
    }
    w.ue(s.qtInter).ue(s.mttInter);
    if (s.mttInter)
        w.ue(s.btInter).ue(s.ttInter);
    // A CTB of 32 has no such flag and counts as 0. The result is used again below, where the
    // adaptive colour transform requires it to be 0.
    const unsigned lt64 = ctb > 32 ? s.maxTransform64 : 0;
    if (ctb > 32)
        w.u(1, s.maxTransform64);
    w.u(1, s.transformSkip);
    if (s.transformSkip)
        w.ue(s.log2TsMaxMinus2).u(1, s.bdpcm);
    w.u(1, s.mts);
    if (s.mts)
        w.u(1, s.mtsIntra).u(1, s.mtsInter);
    w.u(1, s.lfnst);
    if (s.chroma != 0) {
        w.u(1, s.jointCbcr).u(1, s.sameQpTable);
        // One shared table, or separate ones for Cb and Cr, plus a third when joint coding of the
        // two is enabled.
        const unsigned numQpTables = s.sameQpTable ? 1 : (s.jointCbcr ? 3 : 2);
        for (unsigned i = 0; i < numQpTables; ++i) {
            const QpTableSpec t = i < s.qpTables.size() ? s.qpTables[i] : QpTableSpec{};
            w.se(t.startMinus26);
            // The count is stored minus 1, so a table needs at least one point unless the override
            // is given.
            w.ue(t.pointsMinus1Override >= 0 ? std::uint64_t(t.pointsMinus1Override) : t.points.size() - 1);
            for (const auto& p : t.points)
                w.ue(p.first).ue(p.second);
        }
    }
    w.u(1, s.sao).u(1, s.alf);
    if (s.alf && s.chroma != 0)
        w.u(1, s.ccalf);
    w.u(1, s.lmcs).u(1, s.weightedPred).u(1, s.weightedBipred).u(1, s.longTermRefPics);
    if (s.vpsId > 0)
        w.u(1, s.interLayerPrediction);
    w.u(1, s.idrRpl).u(1, s.rpl1SameAsRpl0);
    // When list 1 repeats list 0, only the list-0 count and structures are written and rpl[1] is
    // ignored.
    for (unsigned i = 0; i < (s.rpl1SameAsRpl0 ? 1u : 2u); ++i) {
        const RplContext c = RplContextOf(s, i);
        w.ue(c.numRefPicLists);
        // Runs over the listed structures, not the coded count. The index j is passed on so that
        // WriteRpl can tell these are SPS candidates.
        for (std::size_t j = 0; j < s.rpl[i].size(); ++j)
            WriteRpl(w, s.rpl[i][j], unsigned(j), c);
    }
    w.u(1, s.wraparound).u(1, s.tmvp);
    if (s.tmvp)
        w.u(1, s.sbtmvp);
    w.u(1, s.amvr).u(1, s.bdof);
    if (s.bdof)
        w.u(1, s.bdofCtrl);
    w.u(1, s.smvd).u(1, s.dmvr);
    if (s.dmvr)
        w.u(1, s.dmvrCtrl);
    w.u(1, s.mmvd);
    if (s.mmvd)
        w.u(1, s.mmvdFullpel);
    w.ue(s.sixMinusMaxMerge).u(1, s.sbt).u(1, s.affine);
    if (s.affine) {
        w.ue(s.fiveMinusSubblockMerge).u(1, s.sixParamAffine);
        // This flag depends on amvr, which was written well before the affine block.
        if (s.amvr)
            w.u(1, s.affineAmvr);
        w.u(1, s.affineProf);
        if (s.affineProf)
            w.u(1, s.profCtrl);
    }
    w.u(1, s.bcw).u(1, s.ciip);
    // Signed on purpose of the comparison below: an out-of-range sixMinusMaxMerge of 7 gives -1
    // and omits the geometric fields instead of wrapping to a huge count. A value of 4 leaves 2
    // candidates, so the flag is written without gpmCand; 5 leaves 1 and writes neither.
    const std::int64_t maxMerge = 6 - std::int64_t(s.sixMinusMaxMerge);
    if (maxMerge >= 2) {
        w.u(1, s.gpm);
        if (s.gpm && maxMerge >= 3)
            w.ue(s.gpmCand);
    }
    w.ue(s.parallelMergeMinus2).u(1, s.isp).u(1, s.mrl).u(1, s.mip);
    if (s.chroma != 0)
        w.u(1, s.cclm);
    if (s.chroma == 1)
        w.u(1, s.chromaHorCollocated).u(1, s.chromaVerCollocated);
    w.u(1, s.palette);
    // The colour transform flag exists only for chroma format 3 without 64-point transforms. Its
    // inferred value is kept, since the scaling list flags further down depend on it.
    const unsigned act = s.chroma == 3 && !lt64 ? s.act : 0;
    if (s.chroma == 3 && !lt64)
        w.u(1, s.act);
    // Shared by transform skip and palette, so either one brings it in.
    if (s.transformSkip || s.palette)
        w.ue(s.minQpPrimeTs);
    w.u(1, s.ibc);
    if (s.ibc)
        w.ue(s.sixMinusIbcMerge);
    w.u(1, s.ladf);
    if (s.ladf) {
        w.u(2, s.ladfIntervalsMinus2).se(s.ladfLowest);
        // Two intervals are the minimum and the lowest was written just above, so
        // ladfIntervalsMinus2 + 1 remain: 0 gives one further interval.
        for (unsigned i = 0; i < s.ladfIntervalsMinus2 + 1; ++i) {
            const LadfSpec l = i < s.ladfIntervals.size() ? s.ladfIntervals[i] : LadfSpec{};
            w.se(l.qpOffset).ue(l.thresholdMinus1);
        }
    }
    w.u(1, s.explicitScaling);
    if (s.lfnst && s.explicitScaling)
        w.u(1, s.lfnstScalingDisabled);
    // Each flag in this chain exists only if the one before it was written as 1, so the inferred 0
    // stops a leftover altCsScalingDisabled from bringing in designatedCs.
    const unsigned altCs = act && s.explicitScaling ? s.altCsScalingDisabled : 0;
    if (act && s.explicitScaling)
        w.u(1, s.altCsScalingDisabled);
    if (altCs)
        w.u(1, s.designatedCs);
    w.u(1, s.depQuant).u(1, s.signHiding).u(1, s.vbEnabled);
    if (s.vbEnabled) {
        w.u(1, s.vbPresent);
        if (s.vbPresent) {
            w.ue(s.vbXCountOverride >= 0 ? std::uint64_t(s.vbXCountOverride) : s.vbX.size());
            for (auto x : s.vbX)
                w.ue(x);
            w.ue(s.vbY.size());
            for (auto y : s.vbY)
                w.ue(y);
        }
    }
    if (s.ptlDpbHrd) {
        w.u(1, s.timing);
        if (s.timing) {
            // The general record comes first because its flags determine the shape of the
            // sub-layer entries that follow.
            WriteGeneralHrd(w, s.hrd);
            if (s.maxSublayersMinus1 > 0)
                w.u(1, s.sublayerCpb);
            WriteOlsHrd(w, s.hrd, s.ols);
        }
    }
    w.u(1, s.fieldSeq).u(1, s.vuiPresent);
    if (s.vuiPresent)
        WriteVuiPayload(w, s.vui);
    w.u(1, s.extension);
    if (s.extension)
        w.u(1, s.rangeExtension).u(7, s.extension7);
    // Both flags are tested, since rangeExtension is not in the stream when extension is 0.
    // Setting extension7 writes only the seven flag bits.
    if (s.extension && s.rangeExtension) {
        w.u(1, s.extendedPrecision);
        if (s.transformSkip)
            w.u(1, s.tsRiceInSh);
        w.u(1, s.rrcRice).u(1, s.persistentRice).u(1, s.reverseLastSig);
    }
}

// The whole SPS NAL unit, rbsp_trailing_bits included.
inline Bytes BuildSps(const SpsSpec& s, unsigned startCode = 4)
{
    // WriteSps leaves out the trailing bits, so a test that needs extra bits at the end can call
    // it directly and append them before w.trailing().
    RbspWriter w;
    WriteSps(w, s);
    w.trailing();
    return Unit(15, w, 0, startCode);
}

// ---- video parameter set --------------------------------------------------

struct VpsLayerSpec {
    // For layer 0, or when all layers are independent, only the id reaches the stream and the
    // remaining fields are ignored.
    unsigned id = 0;
    unsigned independent = 1;
    unsigned maxTidRefPresent = 0;
    std::vector<unsigned> directRef;  // for the layers below, in order
    // Indexed by the lower layer's number, not by the count of references. With directRef {0, 1},
    // the value for layer 1 is at index 1.
    std::vector<unsigned> maxTidIlPlus1;
};

// A layer that depends on the layers below whose directRef flag is 1.
inline VpsLayerSpec DependentLayer(unsigned id, std::vector<unsigned> directRef)
{
    // maxTidRefPresent stays 0, so the layer is written without per-reference temporal limits
    // unless the caller sets them afterwards.
    VpsLayerSpec l;
    l.id = id;
    l.independent = 0;
    l.directRef = std::move(directRef);
    return l;
}

struct OlsDpbSpec {
    std::uint64_t width = 1920, height = 1080;
    unsigned chroma = 1;
    std::uint64_t bitdepthMinus8 = 2;
    // The default of -1 leaves the element out. Whether it belongs in the stream depends on
    // derived counts, so the caller decides by setting it.
    std::int64_t paramsIdx = -1;  // written when 0 or more
};

// What depends on derived counts (vps_ols_ptl_idx, the DPB and HRD entries,
// the per-OLS lists) is written as listed: each test works the counts out.
struct VpsSpec {
    unsigned id = 1;
    unsigned maxLayersMinus1 = 0;
    unsigned maxSublayersMinus1 = 0;
    unsigned defaultMaxTid = 1;  // written when layers and sub-layers are both above 1
    unsigned allIndependent = 1; // written when there are several layers
    std::vector<VpsLayerSpec> layers;  // missing layers are independent, id = index
    unsigned eachLayerIsOls = 1;
    unsigned olsMode = 2;
    unsigned numOlsMinus2 = 0;
    std::vector<std::vector<unsigned>> outputFlags;  // OLS 1, 2, ...
    // It is written only with several layers, but the loops in WriteVps run on it in any case, so
    // a single-layer VPS keeps it at 0.
    unsigned numPtlsMinus1 = 0;
    std::vector<unsigned> ptPresent;  // entries 1 .. numPtlsMinus1
    std::vector<unsigned> ptlMaxTid;  // written without defaultMaxTid
    std::vector<PtlSpec> ptls;        // missing entries are PtlSpec{}
    std::vector<unsigned> olsPtlIdx;
    std::uint64_t numDpbParamsMinus1 = 0;
    unsigned sublayerDpb = 0;
    std::vector<unsigned> dpbMaxTid;
    std::vector<std::vector<std::uint64_t>> dpb;  // the ue(v) values of each DPB entry
    std::vector<OlsDpbSpec> olsDpb;
    unsigned timing = 0;
    GeneralHrdSpec hrd;
    unsigned sublayerCpb = 0;
    std::uint64_t numOlsTimingMinus1 = 0;
    std::vector<unsigned> hrdMaxTid;
    std::vector<std::vector<OlsSubLayerSpec>> olsHrd;
    std::vector<std::uint64_t> olsTimingIdx;
    unsigned extension = 0;
};

// Entry i of a spec list, 0 when the list is shorter.
inline unsigned Nth(const std::vector<unsigned>& list, std::size_t i)
{
    return i < list.size() ? list[i] : 0;
}

// With the default spec this writes 19 bits of ids and counts, aligns to 24, writes one profile
// and level structure and ends with the extension flag. Several layers bring in the output layer
// sets, and DPB and timing follow only when the sets are not simply one per layer.
inline void WriteVps(RbspWriter& w, const VpsSpec& v)
{
    const bool several = v.maxLayersMinus1 > 0;
    w.u(4, v.id).u(6, v.maxLayersMinus1).u(3, v.maxSublayersMinus1);
    if (several && v.maxSublayersMinus1 > 0)
        w.u(1, v.defaultMaxTid);
    // Counts as 1 when it is not written, which suppresses the 3-bit temporal id fields of the
    // PTL, DPB and HRD entries.
    const unsigned defaultMaxTid = several && v.maxSublayersMinus1 > 0 ? v.defaultMaxTid : 1;
    if (several)
        w.u(1, v.allIndependent);
    const unsigned allIndependent = several ? v.allIndependent : 1;
    for (unsigned i = 0; i <= v.maxLayersMinus1; ++i) {
        // The index becomes the default id first, and a listed layer then replaces the whole
        // record, id included. A list that is shorter than the layer count therefore leaves the
        // rest independent with consecutive ids.
        VpsLayerSpec l;
        l.id = i;
        if (i < v.layers.size())
            l = v.layers[i];
        w.u(6, l.id);
        if (i == 0 || allIndependent)
            continue;
        w.u(1, l.independent);
        if (l.independent)
            continue;
        w.u(1, l.maxTidRefPresent);
        for (unsigned j = 0; j < i; ++j) {
            // One flag per lower layer, with missing ones written as 0. The temporal limit
            // directly follows its own flag, not the whole group, and only when that flag is 1.
            const unsigned ref = j < l.directRef.size() ? l.directRef[j] : 0;
            w.u(1, ref);
            if (l.maxTidRefPresent && ref)
                w.u(3, j < l.maxTidIlPlus1.size() ? l.maxTidIlPlus1[j] : 0);
        }
    }
    if (several) {
        if (allIndependent)
            w.u(1, v.eachLayerIsOls);
        // With dependent layers the one-set-per-layer flag is not written and counts as 0, so the
        // mode follows.
        const unsigned each = allIndependent ? v.eachLayerIsOls : 0;
        if (!each) {
            if (!allIndependent)
                w.u(2, v.olsMode);
            // Independent layers that are not each a set imply mode 2, the explicit one, without
            // writing it.
            const unsigned mode = allIndependent ? 2 : v.olsMode;
            if (mode == 2) {
                // OLS 0 has no flags in the stream. numOlsMinus2 = 0 means two sets, so one inner
                // list is needed, with one flag per layer.
                w.u(8, v.numOlsMinus2);
                for (const auto& flags : v.outputFlags)
                    for (unsigned f : flags)
                        w.u(1, f);
            }
        }
        w.u(8, v.numPtlsMinus1);
    }
    for (unsigned i = 0; i <= v.numPtlsMinus1; ++i) {
        // Entry 0 always carries a profile and has no flag, hence the shift: ptPresent[0] belongs
        // to entry 1.
        if (i > 0)
            w.u(1, Nth(v.ptPresent, i - 1));
        if (!defaultMaxTid)
            w.u(3, Nth(v.ptlMaxTid, i));
    }
    // The variable-length run of flags above can end anywhere, and the profile and level
    // structures are to start on a byte boundary.
    w.align();
    // Uses the same present flags as the loop above, so the profile part is written exactly where
    // it was announced. Each entry's sublayerPresent has to match its maximum temporal id.
    for (unsigned i = 0; i <= v.numPtlsMinus1; ++i)
        WritePtl(w, i < v.ptls.size() ? v.ptls[i] : PtlSpec{}, i == 0 || Nth(v.ptPresent, i - 1));
    for (unsigned idx : v.olsPtlIdx)
        w.u(8, idx);
    // Recomputed here because the earlier local exists only inside the several-layers branch. A
    // single layer counts as one set per layer and so has neither DPB nor timing information.
    const bool each = !several || (allIndependent && v.eachLayerIsOls);
    if (!each) {
        w.ue(v.numDpbParamsMinus1);
        if (v.maxSublayersMinus1 > 0)
            w.u(1, v.sublayerDpb);
        // Values are written flat, three for each sub-layer covered. The caller settles how many
        // sub-layers that is from dpbMaxTid and sublayerDpb.
        for (std::size_t i = 0; i < v.dpb.size(); ++i) {
            if (!defaultMaxTid)
                w.u(3, Nth(v.dpbMaxTid, i));
            for (auto x : v.dpb[i])
                w.ue(x);
        }
        for (const auto& o : v.olsDpb) {
            w.ue(o.width).ue(o.height).u(2, o.chroma).ue(o.bitdepthMinus8);
            if (o.paramsIdx >= 0)
                w.ue(std::uint64_t(o.paramsIdx));
        }
        w.u(1, v.timing);
        if (v.timing) {
            WriteGeneralHrd(w, v.hrd);
            if (v.maxSublayersMinus1 > 0)
                w.u(1, v.sublayerCpb);
            w.ue(v.numOlsTimingMinus1);
            // Each inner list holds the sub-layers of one timing entry, so its length must follow
            // from hrdMaxTid and sublayerCpb. The number of entries should equal
            // numOlsTimingMinus1 + 1.
            for (std::size_t i = 0; i < v.olsHrd.size(); ++i) {
                if (!defaultMaxTid)
                    w.u(3, Nth(v.hrdMaxTid, i));
                WriteOlsHrd(w, v.hrd, v.olsHrd[i]);
            }
            for (auto x : v.olsTimingIdx)
                w.ue(x);
        }
    }
    w.u(1, v.extension);
}

inline Bytes BuildVps(const VpsSpec& v)
{
    // The unit always goes out with layer id 0 and Unit's default start code; there is no
    // parameter for either.
    RbspWriter w;
    WriteVps(w, v);
    w.trailing();
    return Unit(14, w);
}

// ---- picture parameter set --------------------------------------------------

// Defaults: a PPS of the realistic SPS (1920x1080, CTB 128) with one tile of
// 15 x 9 CTBs and one slice. The slice syntax behind pps_num_slices_in_pic_minus1
// (and the delta flag) depends on the tile layout and is written as listed.
struct PpsSpec {
    unsigned id = 0;
    unsigned spsId = 0;
    unsigned mixed = 0;
    std::uint64_t width = 1920, height = 1080;
    unsigned confWindow = 0;
    std::uint64_t confLeft = 0, confRight = 0, confTop = 0, confBottom = 0;
    unsigned scalingExplicit = 0;
    std::int64_t scalingLeft = 0, scalingRight = 0, scalingTop = 0, scalingBottom = 0;
    unsigned outputFlag = 0;
    unsigned noPicPartition = 0;
    unsigned mappingPresent = 0;
    std::uint64_t numSubpicsMinus1 = 0;
    std::uint64_t idLenMinus1 = 0;
    std::vector<std::uint64_t> ids;
    unsigned log2CtuMinus5 = 2;
    std::uint64_t numExpColsMinus1 = 0, numExpRowsMinus1 = 0;
    // Sizes in CTBs minus 1: {14} is a column of 15 and {8} a row of 9. The coded counts are the
    // separate fields above, so adding an explicit size also means raising numExpColsMinus1 or
    // numExpRowsMinus1.
    std::vector<std::uint64_t> colWidthsMinus1 = {14}, rowHeightsMinus1 = {8};
    // Not derived from the tile sizes. A test with more than one tile has to set it, or the two
    // flags go missing and the rest of the PPS shifts.
    bool severalTiles = false;  // NumTilesInPic > 1: the next two flags are written
    unsigned lfAcrossTiles = 0;
    unsigned rectSlice = 1;
    unsigned singleSlicePerSubpic = 1;
    std::uint64_t numSlicesMinus1 = 0;
    unsigned tileIdxDeltaPresent = 0;
    // Raw elements, written only for rectangular slices that are not one per sub-picture.
    std::vector<spl_test::Field> sliceFields;
    unsigned lfAcrossSlices = 0;
    unsigned cabacInit = 0;
    std::uint64_t numRefIdxMinus1[2] = {0, 0};
    unsigned rpl1IdxPresent = 0, weightedPred = 0, weightedBipred = 0, wraparound = 0;
    std::uint64_t wraparoundOffset = 0;
    std::int64_t initQpMinus26 = 0;
    unsigned cuQpDelta = 1;
    unsigned chromaTools = 1;
    std::int64_t cbQpOffset = 0, crQpOffset = 0;
    unsigned jointPresent = 0;
    std::int64_t jointValue = 0;
    unsigned sliceChromaOffsets = 0;
    unsigned offsetListEnabled = 0;
    std::vector<std::int64_t> cbList, crList, jointList;  // one entry per list element
    unsigned dbfControl = 1, dbfOverride = 1, dbfDisabled = 0, dbfInPh = 0;
    std::int64_t lumaBeta = 0, lumaTc = 0, cbBeta = 0, cbTc = 0, crBeta = 0, crTc = 0;
    // A PPS with noPicPartition set does not write this row, while WritePictureHeader tests the
    // fields directly, so such a spec goes with zeros here.
    unsigned rplInPh = 1, saoInPh = 1, alfInPh = 0, wpInPh = 0, qpDeltaInPh = 0;
    unsigned phExtension = 0, shExtension = 0, extension = 0;
};

// Most of the length depends on noPicPartition: it removes the tile and slice layout, the
// sub-picture count and the flags that move data into the picture header.
inline void WritePps(RbspWriter& w, const PpsSpec& p)
{
    w.u(6, p.id).u(4, p.spsId).u(1, p.mixed).ue(p.width).ue(p.height).u(1, p.confWindow);
    if (p.confWindow)
        w.ue(p.confLeft).ue(p.confRight).ue(p.confTop).ue(p.confBottom);
    w.u(1, p.scalingExplicit);
    if (p.scalingExplicit)
        w.se(p.scalingLeft).se(p.scalingRight).se(p.scalingTop).se(p.scalingBottom);
    w.u(1, p.outputFlag).u(1, p.noPicPartition).u(1, p.mappingPresent);
    if (p.mappingPresent) {
        if (!p.noPicPartition)
            w.ue(p.numSubpicsMinus1);
        w.ue(p.idLenMinus1);
        // As in the SPS, ids are written as listed in idLenMinus1 + 1 bits, so there must be one
        // per sub-picture.
        for (auto id : p.ids)
            w.u(unsigned(p.idLenMinus1 + 1), id);
    }
    if (!p.noPicPartition) {
        w.u(2, p.log2CtuMinus5).ue(p.numExpColsMinus1).ue(p.numExpRowsMinus1);
        for (auto c : p.colWidthsMinus1)
            w.ue(c);
        for (auto r : p.rowHeightsMinus1)
            w.ue(r);
        if (p.severalTiles)
            w.u(1, p.lfAcrossTiles).u(1, p.rectSlice);
        // A single tile implies rectangular slices, and non-rectangular slices leave out the
        // single-slice flag. Both inferred values are needed for the loop filter condition below.
        const unsigned rect = p.severalTiles ? p.rectSlice : 1;
        if (rect)
            w.u(1, p.singleSlicePerSubpic);
        const unsigned single = rect ? p.singleSlicePerSubpic : 1;
        if (rect && !single) {
            w.ue(p.numSlicesMinus1);
            // The delta flag needs at least three slices: numSlicesMinus1 = 1 leaves it out and 2
            // writes it.
            if (p.numSlicesMinus1 > 1)
                w.u(1, p.tileIdxDeltaPresent);
            spl_test::WriteFields(w, p.sliceFields);
        }
        // The one case without this flag is an explicit rectangular layout with just one slice,
        // where no slice boundary exists.
        if (!rect || single || p.numSlicesMinus1 > 0)
            w.u(1, p.lfAcrossSlices);
    }
    w.u(1, p.cabacInit).ue(p.numRefIdxMinus1[0]).ue(p.numRefIdxMinus1[1]);
    w.u(1, p.rpl1IdxPresent).u(1, p.weightedPred).u(1, p.weightedBipred).u(1, p.wraparound);
    if (p.wraparound)
        w.ue(p.wraparoundOffset);
    w.se(p.initQpMinus26).u(1, p.cuQpDelta).u(1, p.chromaTools);
    if (p.chromaTools) {
        w.se(p.cbQpOffset).se(p.crQpOffset).u(1, p.jointPresent);
        if (p.jointPresent)
            w.se(p.jointValue);
        w.u(1, p.sliceChromaOffsets).u(1, p.offsetListEnabled);
        if (p.offsetListEnabled) {
            // The cb list sets the length, so it must not be empty when the lists are enabled.
            // crList, and jointList when jointPresent is 1, need at least as many entries because
            // they are read at the same indices.
            w.ue(p.cbList.size() - 1);
            for (std::size_t i = 0; i < p.cbList.size(); ++i) {
                w.se(p.cbList[i]).se(p.crList[i]);
                if (p.jointPresent)
                    w.se(p.jointList[i]);
            }
        }
    }
    w.u(1, p.dbfControl);
    if (p.dbfControl) {
        w.u(1, p.dbfOverride).u(1, p.dbfDisabled);
        // The override flag has to be on for deblocking parameters to move into the picture
        // header.
        if (!p.noPicPartition && p.dbfOverride)
            w.u(1, p.dbfInPh);
        if (!p.dbfDisabled) {
            w.se(p.lumaBeta).se(p.lumaTc);
            // Chroma deblocking offsets depend on the same chromaTools flag as the QP offsets
            // above.
            if (p.chromaTools)
                w.se(p.cbBeta).se(p.cbTc).se(p.crBeta).se(p.crTc);
        }
    }
    if (!p.noPicPartition) {
        w.u(1, p.rplInPh).u(1, p.saoInPh).u(1, p.alfInPh);
        // Weighted prediction data can sit in the picture header only if the reference lists do,
        // as the tables depend on the list lengths.
        if ((p.weightedPred || p.weightedBipred) && p.rplInPh)
            w.u(1, p.wpInPh);
        w.u(1, p.qpDeltaInPh);
    }
    w.u(1, p.phExtension).u(1, p.shExtension).u(1, p.extension);
}

inline Bytes BuildPps(const PpsSpec& p)
{
    RbspWriter w;
    WritePps(w, p);
    w.trailing();
    return Unit(16, w);
}

// ---- shared fixtures ----------------------------------------------------------

// The realistic SPS at another picture size.
inline SpsSpec SpsOfSize(std::uint64_t width, std::uint64_t height)
{
    // Only the size changes. The CTB size of 128 and everything else keep the defaults, so a
    // matching PPS can come from PpsOfSize with the same arguments.
    SpsSpec s;
    s.width = width;
    s.height = height;
    return s;
}

// A PPS of one tile and one slice at the given size, CTB 128.
inline PpsSpec PpsOfSize(std::uint64_t width, std::uint64_t height)
{
    PpsSpec p;
    p.width = width;
    p.height = height;
    // Rounds up to whole CTBs: 1920 gives 15 and is stored as 14, 1080 gives 9 and is stored as 8.
    // The 128 belongs to the default log2CtuMinus5 of 2; changing that field means recomputing
    // these two.
    p.colWidthsMinus1 = {(width + 127) / 128 - 1};
    p.rowHeightsMinus1 = {(height + 127) / 128 - 1};
    return p;
}

// Four equal sub-pictures on 2048x1024 with CTB 128 (16 x 8 CTBs): only
// sub-picture 0 carries its size, 8 x 4 CTBs; ids 9, 2, 15, 4 in the SPS.
inline SpsSpec FourEqualSubpics()
{
    SpsSpec s = SpsOfSize(2048, 1024);
    s.subpicInfo = 1;
    s.numSubpicsMinus1 = 3;
    // Turning independence off makes WriteSps write the last two members of every SubpicSpec
    // below, which is why they vary even though positions and later sizes are not written.
    s.independentSubpics = 0;
    s.subpicSameSize = 1;
    s.subpics = {SubpicSpec{0, 0, 7, 3, 1, 0}, SubpicSpec{0, 0, 0, 0, 0, 1}, SubpicSpec{0, 0, 0, 0, 1, 0},
                 SubpicSpec{0, 0, 0, 0, 1, 1}};
    // Ids take 3 + 1 = 4 bits, so 15 is the largest that fits.
    s.subpicIdLenMinus1 = 3;
    s.subpicIdExplicit = 1;
    s.subpicIdPresent = 1;
    s.subpicIds = {9, 2, 15, 4};
    return s;
}

// One tile of 15 x 8 CTBs (1920x1024 with CTB 128) split into three slices
// of CTU rows: one explicit height of 3 rows gives 3, 3 and 2 rows.
inline PpsSpec OneTileThreeSlices()
{
    PpsSpec p = PpsOfSize(1920, 1024);
    // Switches to an explicit slice layout. Three slices are coded as 2, which is also enough for
    // the delta flag to be written, here as 0.
    p.singleSlicePerSubpic = 0;
    p.numSlicesMinus1 = 2;
    p.tileIdxDeltaPresent = 0;
    // Slice 0: the tile is the last column and row, so neither size is
    // read; pps_num_exp_slices_in_tile 1 with a height of 3 rows.
    p.sliceFields = {spl_test::UE(1), spl_test::UE(2)};
    return p;
}

// Six tiles, 3 x 2, of 2 x 2 CTBs each (768x512 with CTB 128), explicit
// rectangular slices; the slice syntax is the caller's.
//   0 1 2
//   3 4 5
inline PpsSpec SixTiles()
{
    PpsSpec p = PpsOfSize(768, 512);
    // One explicit size of 2 CTBs repeats over the picture: 768 / 128 = 6 CTBs give three columns,
    // 512 / 128 = 4 give two rows. The caller still sets numSlicesMinus1 and sliceFields.
    p.colWidthsMinus1 = {1};
    p.rowHeightsMinus1 = {1};
    p.severalTiles = true;
    p.singleSlicePerSubpic = 0;
    return p;
}

// Slice 0 covers tiles 0 and 3, slice 1 tile 2, slice 2 tile 1 (reached by
// a delta of -1), slice 3 the rest (tiles 4 and 5).
inline PpsSpec SixTilesWithDeltas()
{
    using spl_test::SE;
    using spl_test::UE;
    PpsSpec p = SixTiles();
    p.numSlicesMinus1 = 3;
    p.tileIdxDeltaPresent = 1;
    // The deltas lead from tile 0 to 0 + 2 = 2, then 2 - 1 = 1, then 1 + 3 = 4. The last slice
    // takes what is left and has no fields. The count of explicit slices in a tile appears only
    // for slices of a single tile, so slice 0 lacks it.
    p.sliceFields = {
        UE(0), UE(1), SE(2),         // slice 0 at tile 0: 1 x 2 tiles, then to tile 2
        UE(0), UE(0), SE(-1),        // slice 1 at tile 2 (last column): 1 x 1, one slice, then to tile 1
        UE(0), UE(0), UE(0), SE(3),  // slice 2 at tile 1: 1 x 1, one slice, then to tile 4
    };
    return p;
}

// ---- picture header and slice header -------------------------------------------

// picture_header_structure() against an SPS and a PPS spec: the conditions
// of the syntax follow the two specs. The reference picture lists' long-term
// fields and the weight table are written from raw field lists.
struct PhSpec {
    // intraAllowed is written only when inter slices are allowed and counts as 1 otherwise.
    unsigned gdrOrIrap = 1, nonRef = 0, gdr = 0, interAllowed = 0, intraAllowed = 1;
    std::uint64_t ppsId = 0;
    std::uint64_t pocLsb = 5;
    std::uint64_t recoveryPocCnt = 0;
    std::vector<unsigned> extraBits;  // one per SPS extra-bit flag that is 1; missing are 0
    unsigned pocMsbPresent = 0;
    std::uint64_t pocMsbVal = 0;
    unsigned lmcs = 1, lmcsApsId = 2, chromaResidualScale = 1;
    unsigned outputFlag = 1;
    // The entries for list 1 are used only when the PPS spec has rpl1IdxPresent; otherwise list 1
    // follows the list-0 choice.
    unsigned rplSpsFlag[2] = {1, 1};
    std::uint64_t rplIdx[2] = {0, 0};
    RplSpec rplExplicit[2];
    std::vector<spl_test::Field> ltrpFields[2];
    unsigned partitionOverride = 0;
    std::uint64_t qtIntraLuma = 0, mttIntraLuma = 0, btIntraLuma = 0, ttIntraLuma = 0;
    std::uint64_t qtIntraChroma = 0, mttIntraChroma = 0, btIntraChroma = 0, ttIntraChroma = 0;
    std::uint64_t cuQpSubdivIntra = 0, chromaSubdivIntra = 0;
    std::uint64_t qtInter = 0, mttInter = 0, btInter = 0, ttInter = 0;
    std::uint64_t cuQpSubdivInter = 0, chromaSubdivInter = 0;
    unsigned tmvp = 1, collocatedFromL0 = 1;
    std::uint64_t collocatedRefIdx = 0;
    unsigned mmvdFullpel = 0, mvdL1Zero = 0, bdofDisabled = 0, dmvrDisabled = 0, profDisabled = 0;
    std::vector<spl_test::Field> pwtFields;
    std::int64_t qpDelta = 0;
    unsigned jointCbcrSign = 0, saoLuma = 1, saoChroma = 1;
    unsigned dbfPresent = 0, dbfDisabled = 0;
    std::int64_t lumaBeta = 0, lumaTc = 0, cbBeta = 0, cbTc = 0, crBeta = 0, crTc = 0;
    std::uint64_t extensionLength = 0;
};

// Entries of the list-i structure the header uses.
inline std::size_t EntriesInUse(const PhSpec& h, const SpsSpec& s, const PpsSpec& p, unsigned i)
{
    // Predicts how many references each list ends up with, which later header conditions need.
    // With the default specs it gives 2 for list 0 and 1 for list 1.
    const unsigned list = s.rpl1SameAsRpl0 ? 0 : i;
    const std::size_t n = s.rpl[list].size();
    // An SPS without candidates for this list forces the explicit structure, whatever the flag in
    // the spec says.
    unsigned flag = n == 0 ? 0 : h.rplSpsFlag[i];
    std::uint64_t idx = h.rplIdx[i];
    if (i == 1 && !p.rpl1IdxPresent) {
        flag = n == 0 ? 0 : h.rplSpsFlag[0];
        idx = h.rplIdx[0];
    }
    if (!flag)
        return h.rplExplicit[i].entries.size();
    // An index beyond the candidates yields 0 entries, so a deliberately out-of-range rplIdx can
    // still be written.
    return idx < n ? s.rpl[list][idx].entries.size() : 0;
}

inline void WritePictureHeader(RbspWriter& w, const PhSpec& h, const SpsSpec& s, const PpsSpec& p)
{
    const unsigned chroma = s.chroma;
    w.u(1, h.gdrOrIrap).u(1, h.nonRef);
    if (h.gdrOrIrap)
        w.u(1, h.gdr);
    w.u(1, h.interAllowed);
    if (h.interAllowed)
        w.u(1, h.intraAllowed);
    // The inferred 1 keeps the intra partition fields in a header that allows intra slices only.
    const unsigned intra = h.interAllowed ? h.intraAllowed : 1;
    w.ue(h.ppsId).u(s.log2PocLsbMinus4 + 4, h.pocLsb);
    if (h.gdrOrIrap && h.gdr)
        w.ue(h.recoveryPocCnt);
    // k advances only on flags that are 1, so extraBits is packed: SPS flags 1, 0, 1 take
    // extraBits[0] and extraBits[1].
    for (unsigned i = 0, k = 0; i < 8 * s.extraPhBytes; ++i)
        if (i < s.extraPhBits.size() && s.extraPhBits[i])
            w.u(1, Nth(h.extraBits, k++));
    if (s.pocMsbCycle) {
        w.u(1, h.pocMsbPresent);
        if (h.pocMsbPresent)
            w.u(unsigned(s.pocMsbCycleLenMinus1 + 1), h.pocMsbVal);
    }
    if (s.lmcs) {
        w.u(1, h.lmcs);
        if (h.lmcs) {
            w.u(2, h.lmcsApsId);
            if (chroma)
                w.u(1, h.chromaResidualScale);
        }
    }
    if (p.outputFlag && !h.nonRef)
        w.u(1, h.outputFlag);
    if (p.rplInPh) {
        for (unsigned i = 0; i < 2; ++i) {
            const unsigned list = s.rpl1SameAsRpl0 ? 0 : i;
            const std::uint64_t n = s.rpl[list].size();
            const bool copy = i == 1 && !p.rpl1IdxPresent;
            if (n > 0 && !copy)
                w.u(1, h.rplSpsFlag[i]);
            // For list 1 without its own index, both the flag and the index come from list 0 and
            // neither is written again. The choice must agree with the one made in EntriesInUse.
            const unsigned flag = n == 0 ? 0 : (copy ? h.rplSpsFlag[0] : h.rplSpsFlag[i]);
            if (!flag) {
                RplContext c = RplContextOf(s, list);
                // Undoes any count override from the spec, so that the index n passed below equals
                // the count. WriteRpl then sees a header structure and leaves out the flag for
                // LSBs in the header.
                c.numRefPicLists = unsigned(n);
                WriteRpl(w, h.rplExplicit[i], unsigned(n), c);
            } else if (n > 1 && !copy) {
                // Three candidates take 2 bits and two take 1; a single candidate needs no index.
                w.u(CeilLog2(n), h.rplIdx[i]);
            }
            // Runs even when the list is empty, so these fields have to be left out by the caller
            // when no long-term entries call for them.
            spl_test::WriteFields(w, h.ltrpFields[i]);
        }
    }
    const std::size_t entries0 = EntriesInUse(h, s, p, 0), entries1 = EntriesInUse(h, s, p, 1);
    if (s.partitionOverride)
        w.u(1, h.partitionOverride);
    // Without the SPS permission the override flag is not written, and a set h.partitionOverride
    // then has no effect on the fields below.
    const unsigned override = s.partitionOverride ? h.partitionOverride : 0;
    if (intra) {
        if (override) {
            w.ue(h.qtIntraLuma).ue(h.mttIntraLuma);
            if (h.mttIntraLuma)
                w.ue(h.btIntraLuma).ue(h.ttIntraLuma);
            if (s.chroma != 0 && s.dualTree) {
                w.ue(h.qtIntraChroma).ue(h.mttIntraChroma);
                if (h.mttIntraChroma)
                    w.ue(h.btIntraChroma).ue(h.ttIntraChroma);
            }
        }
        if (p.cuQpDelta)
            w.ue(h.cuQpSubdivIntra);
        if (p.offsetListEnabled)
            w.ue(h.chromaSubdivIntra);
    }
    if (h.interAllowed) {
        if (override) {
            w.ue(h.qtInter).ue(h.mttInter);
            if (h.mttInter)
                w.ue(h.btInter).ue(h.ttInter);
        }
        if (p.cuQpDelta)
            w.ue(h.cuQpSubdivInter);
        if (p.offsetListEnabled)
            w.ue(h.chromaSubdivInter);
        if (s.tmvp) {
            w.u(1, h.tmvp);
            if (h.tmvp && p.rplInPh) {
                // An empty list 1 leaves only list 0 to choose from, so the choice is not written.
                // The index follows only if the chosen list has more than one entry: with the
                // default specs, list 0 has 2 and needs it, list 1 has 1 and does not.
                if (entries1 > 0)
                    w.u(1, h.collocatedFromL0);
                const unsigned fromL0 = entries1 > 0 ? h.collocatedFromL0 : 1;
                if ((fromL0 ? entries0 : entries1) > 1)
                    w.ue(h.collocatedRefIdx);
            }
        }
        if (s.mmvd && s.mmvdFullpel)
            w.u(1, h.mmvdFullpel);
        // When the lists are coded elsewhere their length is unknown here, so the flags are
        // written regardless; otherwise an empty list 1 rules out bi-prediction tools.
        if (!p.rplInPh || entries1 > 0) {
            w.u(1, h.mvdL1Zero);
            // The parent flag is tested as well, because bdofCtrl defaults to 1 in the spec even
            // when bdof is 0 and the SPS did not write it. The DMVR and PROF conditions do the
            // same.
            if (s.bdof && s.bdofCtrl)
                w.u(1, h.bdofDisabled);
            if (s.dmvr && s.dmvrCtrl)
                w.u(1, h.dmvrDisabled);
        }
        if (s.affine && s.affineProf && s.profCtrl)
            w.u(1, h.profDisabled);
        if ((p.weightedPred || p.weightedBipred) && p.wpInPh)
            spl_test::WriteFields(w, h.pwtFields);
    }
    if (p.qpDeltaInPh)
        w.se(h.qpDelta);
    if (s.chroma != 0 && s.jointCbcr)
        w.u(1, h.jointCbcrSign);
    if (s.sao && p.saoInPh) {
        w.u(1, h.saoLuma);
        if (chroma)
            w.u(1, h.saoChroma);
    }
    if (p.dbfInPh) {
        w.u(1, h.dbfPresent);
        if (h.dbfPresent) {
            // If the PPS already disables deblocking, this flag is absent and the offsets depend
            // on h.dbfDisabled, whose default 0 writes them.
            if (!p.dbfDisabled)
                w.u(1, h.dbfDisabled);
            if (!h.dbfDisabled) {
                w.se(h.lumaBeta).se(h.lumaTc);
                if (p.chromaTools)
                    w.se(h.cbBeta).se(h.cbTc).se(h.crBeta).se(h.crTc);
            }
        }
    }
    if (p.phExtension) {
        // The content is a fixed filler byte; only the length is under the test's control, and a
        // length of 0 writes no bytes.
        w.ue(h.extensionLength);
        for (std::uint64_t i = 0; i < h.extensionLength; ++i)
            w.u(8, 0xA5);
    }
}

inline Bytes BuildPictureHeader(const PhSpec& h, const SpsSpec& s, const PpsSpec& p)
{
    // s and p must be the specs behind the parameter sets the header refers to. The ids are not
    // checked against each other: h.ppsId is written as given, even if p.id differs.
    RbspWriter w;
    WritePictureHeader(w, h, s, p);
    w.trailing();
    return Unit(19, w);
}

// A slice NAL unit (type 1 unless given): sh_picture_header_in_slice_header_flag,
// the picture header when carried, then the slice fields as listed.
inline Bytes BuildSlice(const PhSpec* h, const SpsSpec& s, const PpsSpec& p, const std::vector<spl_test::Field>& rest,
                        unsigned type = 1)
{
    RbspWriter w;
    // A null h writes 0 and goes straight to the slice fields, in which case s and p are not used.
    // Otherwise the picture header follows inside the same RBSP, with no trailing bits or
    // alignment between it and the slice fields.
    w.u(1, h ? 1 : 0);
    if (h)
        WritePictureHeader(w, *h, s, p);
    spl_test::WriteFields(w, rest);
    w.trailing();
    return Unit(type, w);
}

}  // namespace vvctest
