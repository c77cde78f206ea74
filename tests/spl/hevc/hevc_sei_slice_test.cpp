/*
 * Checks SEI messages, slice segment headers and the consumer that feeds them with parameter sets.
 * Feeder passes single units to a HEVCParserConsumer and casts the returned event to the header
 * type a test expects. VPS, SPS and PPS go first, since the consumer keeps them in stores by id,
 * and the bit layout of later SEI and slice units depends on them. Null means that a unit gave no
 * event, which is different from an event asking for more data. Some slice tests fill the stores
 * themselves and call the header directly, to see the exact outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "spl/hevc/hevc_parser_consumer.h"
#include "spl/hevc/hevc_test_util.h"

using namespace SPL_HEVC;
using namespace hevctest;

namespace {

// Hands units to a consumer, each from an exact heap copy that lives as
// long as the feeder, as events point into it.
class Feeder {
public:
    SPL::BaseEvent* Consume(const Bytes& unit, std::uint64_t position = 0)
    {
        // Holding the copies by pointer keeps their addresses fixed when the vector grows, so
        // events from earlier units still point at valid bytes.
        m_buffers.push_back(std::make_unique<ExactBuffer>(unit));
        return consumer.Consume(position, m_buffers.back()->data(), m_buffers.back()->size());
    }
    // Gives null both for a missing event and for an event of another type, so one check against
    // null covers the two.
    template <typename H>
    H* Header(SPL::BaseEvent* e)
    {
        auto* p = dynamic_cast<SPL::BaseEventParser<H>*>(e);
        return p != nullptr ? p->GetHeader() : nullptr;
    }
    // A null event counts as false here, so a dropped unit is never mistaken for a cut one.
    bool IsNeedMoreData(SPL::BaseEvent* e) { return dynamic_cast<SPL::NeedMoreDataEvent*>(e) != nullptr; }

    // VPS 0, the SPS and PPS 0 referring to it.
    void Setup(const SpsSpec& sps = SpsSpec{}, PpsSpec pps = PpsSpec{})
    {
        // These assertions leave Setup but not the test that called it; the test goes on and then
        // fails at its own checks.
        ASSERT_NE(Header<HEVCHdrVPS>(Consume(BuildVps(VpsSpec{}))), nullptr);
        ASSERT_NE(Header<HEVCHdrSPS>(Consume(BuildSps(sps))), nullptr);
        // The PPS is taken by value so that it can be pointed at the SPS just sent. An spsId set
        // by the caller is overwritten.
        pps.spsId = sps.id;
        ASSERT_NE(Header<HEVCHdrPPS>(Consume(BuildPps(pps))), nullptr);
    }

    HEVCParserConsumer consumer;

private:
    std::vector<std::unique_ptr<ExactBuffer>> m_buffers;
};

// An SPS whose VUI carries the picture fields and a NAL HRD, as x265 writes
// them: delay lengths 19, 8 and 6 bits.
SpsSpec HrdSps(std::uint64_t id, const HrdSpec& hrd = HrdSpec{}, unsigned frameFieldInfo = 1)
{
    SpsSpec s;
    s.id = id;
    // Both values are captured as copies. The writer runs after this function has returned, when a
    // default HrdSpec passed by reference no longer exists.
    s.vui = [hrd, frameFieldInfo](RbspWriter& w) {
        VuiSpec v;
        v.frameFieldInfo = frameFieldInfo;
        v.hrdPresent = true;
        v.hrd = hrd;
        WriteVui(w, v);
    };
    return s;
}

// ---- consumer order and need-more-data ---------------------------------

TEST(HevcConsumer, SlicesAndSeiWaitForAllThreeParameterSets)
{
    Feeder f;
    const Bytes slice = BuildSlice(SliceSpec{});
    const Bytes sei = BuildSei({{5, Bytes(20, 0x11)}});
    // Units that come before their parameter sets are dropped without an event. Asking for more
    // data would be wrong, as the unit itself is complete.
    EXPECT_EQ(f.Consume(slice), nullptr);
    EXPECT_EQ(f.Consume(sei), nullptr);
    ASSERT_NE(f.Header<HEVCHdrVPS>(f.Consume(BuildVps(VpsSpec{}))), nullptr);
    ASSERT_NE(f.Header<HEVCHdrSPS>(f.Consume(BuildSps(SpsSpec{}))), nullptr);
    // Still no PPS: no event and no request for more data.
    EXPECT_EQ(f.Consume(slice), nullptr);
    EXPECT_EQ(f.Consume(sei), nullptr);
    ASSERT_NE(f.Header<HEVCHdrPPS>(f.Consume(BuildPps(PpsSpec{}))), nullptr);

    auto* e = f.Consume(sei, 1234);
    auto* h = f.Header<HEVCHdrSEI>(e);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsValid());
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(h->payload_size, 20u);
    EXPECT_EQ(e->GetPosition(), 1234u);
    EXPECT_EQ(e->GetSize(), sei.size());
    // Index 4 is the first header byte after a four-byte start code, so the event's data begins at
    // the start code and not at the header. Type 39 is a prefix SEI.
    EXPECT_EQ(e->GetData()[4], 39 << 1);
    EXPECT_NE(f.Header<HEVCHdrSlice>(f.Consume(slice)), nullptr);
    EXPECT_EQ(f.consumer.GetVpsStore().size(), 1u);
}

TEST(HevcConsumer, AsksForMoreDataForCutUnits)
{
    Feeder f;
    EXPECT_TRUE(f.IsNeedMoreData(f.Consume({0, 0, 0, 1})));
    const Bytes sps = BuildSps(SpsSpec{});
    // Needs no Setup, because an SPS can be read without other sets. A cut slice, in contrast,
    // would give null as long as the sets are missing.
    EXPECT_TRUE(f.IsNeedMoreData(f.Consume(Bytes(sps.begin(), sps.begin() + 20))));
    f.Setup();
    const Bytes slice = BuildSlice(SliceSpec{});
    EXPECT_TRUE(f.IsNeedMoreData(f.Consume(Bytes(slice.begin(), slice.begin() + 7))));
    // An SEI payload larger than the bytes left.
    EXPECT_TRUE(f.IsNeedMoreData(f.Consume(BuildSei({{5, Bytes(20, 0x11), 400}}))));
    // Units of kinds the consumer does not read.
    EXPECT_EQ(f.Consume(spl_test::NalFromFields(NalHeader(38), {spl_test::U(8, 0xFF)})), nullptr);
    EXPECT_EQ(f.Consume(spl_test::NalFromFields(NalHeader(36), {})), nullptr);
}

TEST(HevcConsumer, ReplacesAParameterSetOfTheSameId)
{
    Feeder f;
    SpsSpec first;
    first.id = 3;
    SpsSpec second = first;
    second.width = 1280;
    second.height = 720;
    auto* a = f.Header<HEVCHdrSPS>(f.Consume(BuildSps(first)));
    ASSERT_NE(a, nullptr);
    // Looked at before the second set is consumed: the header of an event is the stored entry
    // itself, as the address check below shows, so it does not outlast a replacement unchanged.
    EXPECT_EQ(a->pic_width_in_luma_samples, 1920u);
    auto* b = f.Header<HEVCHdrSPS>(f.Consume(BuildSps(second)));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(f.consumer.GetSpsStore().size(), 1u);
    const HEVCHdrSPS& stored = f.consumer.GetSpsStore().at(3);
    EXPECT_EQ(&stored, b);
    EXPECT_EQ(stored.pic_width_in_luma_samples, 1280u);
    EXPECT_EQ(stored.pic_height_in_luma_samples, 720u);
    // A bad set of the same id leaves the stored one alone.
    SpsSpec bad = first;
    bad.log2PocLsbMinus4 = 13;
    // Parsing has to succeed before the store is touched. Otherwise one damaged set would spoil
    // the slices that rely on the good one.
    EXPECT_EQ(f.Consume(BuildSps(bad)), nullptr);
    EXPECT_EQ(f.consumer.GetSpsStore().at(3).pic_width_in_luma_samples, 1280u);
}

// ---- SEI ---------------------------------------------------------------

TEST(HevcSei, ListsPayloadTypesInOrder)
{
    Feeder f;
    f.Setup();
    // Type 300 is coded as FF 2D; the 270-byte payload's size as FF 0F.
    auto* h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{5, Bytes(270, 0x22)}, {300, {1, 2}}, {129, {0x80}}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{5, 300, 129}));
    // The size belongs to the last message alone, here the single byte of type 129; it is no sum
    // over the unit.
    EXPECT_EQ(h->payload_size, 1u);
    // The list is per unit: a suffix SEI starts again.
    h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{4, {0xB5, 0, 0x31}}}, 40)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{4}));

    // Read only with the parameter-set store.
    HEVCHdrSEI alone;
    EXPECT_EQ(Parse(alone, BuildSei({{5, {1}}})), Outcome::InvalidSkip);
}

TEST(HevcSei, ReadsPictureTimingAgainstSps0BeforeAnyBufferingPeriod)
{
    Feeder f;
    f.Setup(HrdSps(0));
    // The message is 4 + 2 + 1 + 8 + 6 = 21 bits long. The widths 8 and 6 come from the HRD of the
    // SPS, and the first three fields are there because frameFieldInfo is 1. With the default
    // delay length of 24 bits the reader would run past the payload.
    const Bytes pt = Payload([](RbspWriter& w) {
        w.u(4, 3).u(2, 1).u(1, 1);  // pic_struct, source_scan_type, duplicate_flag
        w.u(8, 17).u(6, 2);         // au_cpb_removal_delay_minus1, pic_dpb_output_delay
    });
    auto* h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{1, pt}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(h->pic_timing.pic_struct, 3);
    EXPECT_EQ(h->pic_timing.source_scan_type, 1);
    EXPECT_EQ(h->pic_timing.duplicate_flag, 1);
    EXPECT_EQ(h->pic_timing.au_cpb_removal_delay_minus1, 17u);
    EXPECT_EQ(h->pic_timing.pic_dpb_output_delay, 2u);

    // Without SPS 0 the message is not read; the unit stays valid.
    Feeder g;
    g.Setup(HrdSps(1));
    // The second message shows that a skipped one is passed over by its size: type 5 is still
    // found behind it.
    h = g.Header<HEVCHdrSEI>(g.Consume(BuildSei({{1, pt}, {5, {9}}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{5}));
}

TEST(HevcSei, ReadsBufferingPeriodWithItsSpsAndTimesLaterPicturesByIt)
{
    HrdSpec hrd;
    hrd.vcl = true;
    // Two schedules, so that the arrays are checked beyond their first entry.
    hrd.subLayers[0].cpbCntMinus1 = 1;
    Feeder f;
    // frameFieldInfo is 0, so the picture timing message later in this test starts directly with
    // its delays.
    f.Setup(HrdSps(1, hrd, 0));
    // bp_seq_parameter_set_id 1, irap flag 1, offsets in 8 and 6 bits,
    // concatenation 1, delta 9, then for nal and vcl two CPBs of four 19-bit
    // values each.
    const Bytes bp = Payload([](RbspWriter& w) {
        // The irap flag of 1 brings in the two delay offsets and also the alternative values,
        // which is why there are four numbers per CPB and not two.
        w.ue(1).u(1, 1).u(8, 5).u(6, 3).u(1, 1).u(8, 9);
        for (unsigned table = 0; table < 2; ++table)
            for (unsigned cpb = 0; cpb < 2; ++cpb)
                for (unsigned k = 0; k < 4; ++k)
                    w.u(19, 1000 * table + 100 * cpb + k + 1);
    });
    auto* h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{0, bp}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{0}));
    const HEVCBufferingPeriod& b = h->buffering_period;
    EXPECT_EQ(b.bp_seq_parameter_set_id, 1u);
    EXPECT_EQ(b.irap_cpb_params_present_flag, 1);
    EXPECT_EQ(b.cpb_delay_offset, 5u);
    EXPECT_EQ(b.dpb_delay_offset, 3u);
    EXPECT_EQ(b.concatenation_flag, 1);
    EXPECT_EQ(b.au_cpb_removal_delay_delta_minus1, 9u);
    // The written values name their place: 1000 for vcl, 100 for the second CPB, then 1 to 4 for
    // delay, offset, alternative delay and alternative offset. 104 is thus nal, CPB 1, fourth
    // value, and 1103 is vcl, CPB 1, third value. The four checks touch all four positions.
    EXPECT_EQ(b.nal_initial_cpb_removal_delay[0], 1u);
    EXPECT_EQ(b.nal_initial_alt_cpb_removal_offset[1], 104u);
    EXPECT_EQ(b.vcl_initial_cpb_removal_offset[0], 1002u);
    EXPECT_EQ(b.vcl_initial_alt_cpb_removal_delay[1], 1103u);

    // The next picture timing is read against SPS 1 (no SPS 0 exists).
    const Bytes pt = Payload([](RbspWriter& w) { w.u(8, 200).u(6, 63); });
    // Nothing in a picture timing message names its SPS. The id has to be remembered from the
    // buffering period in the earlier unit.
    h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{1, pt}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(h->pic_timing.au_cpb_removal_delay_minus1, 200u);
    EXPECT_EQ(h->pic_timing.pic_dpb_output_delay, 63u);

    // A buffering period naming an unknown SPS is not listed.
    const Bytes unknown = Payload([](RbspWriter& w) { w.ue(4).u(1, 0).u(1, 0).u(8, 0); });
    h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{0, unknown}, {5, {1}}})));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->payload_types, (std::vector<std::uint32_t>{5}));
    // The id 4 was read but not kept: the earlier buffering period stays whole, and so do the
    // delay lengths taken through it.
    EXPECT_EQ(h->buffering_period.bp_seq_parameter_set_id, 1u);
}

TEST(HevcSei, ReadsDecodingUnitListsAndStopsACorruptCountAtTheEnd)
{
    HrdSpec hrd;
    hrd.subPic = true;
    hrd.subPicParamsInPicTiming = true;
    hrd.duIncrementLengthMinus1 = 4;  // 5 bits
    hrd.dpbOutputDuLengthMinus1 = 2;  // 3 bits
    Feeder f;
    f.Setup(HrdSps(0, hrd, 0));
    // au delay (8), dpb delay (6), du dpb delay (3), three decoding units,
    // no common increment: nalus ue 0, 1, 2 and increments 7, 9 (5 bits).
    const Bytes pt = Payload([](RbspWriter& w) {
        w.u(8, 1).u(6, 2).u(3, 5).ue(2).u(1, 0);
        // An increment stands between two decoding units, so the last one has none: three NAL
        // counts but only two increments.
        w.ue(0).u(5, 7).ue(1).u(5, 9).ue(2);
    });
    auto* h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{1, pt}})));
    ASSERT_NE(h, nullptr);
    const PicTimingInfo& t = h->pic_timing;
    EXPECT_EQ(t.pic_dpb_output_du_delay, 5u);
    EXPECT_EQ(t.num_decoding_units_minus1, 2u);
    EXPECT_EQ(t.num_nalus_in_du_minus1, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(t.du_cpb_removal_delay_increment_minus1, (std::vector<std::uint32_t>{7, 9}));

    // num_decoding_units_minus1 near 2^32 in a few bytes.
    const Bytes corrupt = Payload([](RbspWriter& w) { w.u(8, 1).u(6, 2).u(3, 5).ue(0xFFFFFFF0u).u(1, 1).u(5, 0); });
    const auto start = std::chrono::steady_clock::now();
    h = f.Header<HEVCHdrSEI>(f.Consume(BuildSei({{1, corrupt}})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_NE(h, nullptr);
    // The broken message is left out of the list, while the unit as a whole still gives a valid
    // event.
    EXPECT_TRUE(h->payload_types.empty());
    EXPECT_EQ(h->pic_timing.num_nalus_in_du_minus1.size(), 3u);  // the earlier message's
}

// ---- slice segment header ----------------------------------------------

TEST(HevcSlice, ReadsPictureOrderCountLsbByUnitType)
{
    struct Case {
        unsigned type;
        std::uint64_t lsb;
        bool parses;
        std::uint32_t expectedLsb;
    };
    // Types 19 and 20 are IDR pictures, whose slices carry no lsb. Their expected value is 0
    // although the spec says 99.
    const Case cases[] = {
        {1, 200, true, 200},   {0, 3, true, 3},  {21, 17, true, 17}, {16, 5, true, 5},
        {19, 99, true, 0},     {20, 99, true, 0},
        {22, 9, true, 9},  // reserved IRAP type, still a slice here
        {23, 9, false, 0},
    };
    for (const auto& c : cases) {
        // A new feeder per case, because slice fields can outlive a unit; an lsb from an earlier
        // case could otherwise pass for the 0 expected of an IDR picture.
        Feeder f;
        f.Setup();
        SliceSpec s;
        s.type = c.type;
        s.sliceType = 2;
        s.lsb = c.lsb;
        auto* h = f.Header<HEVCHdrSlice>(f.Consume(BuildSlice(s)));
        ASSERT_EQ(h != nullptr, c.parses) << c.type;
        if (!h)
            continue;
        EXPECT_EQ(h->nal_unit_type, c.type);
        EXPECT_EQ(h->first_slice_segment_in_pic_flag, 1);
        EXPECT_EQ(h->slice_type, 2);
        EXPECT_EQ(h->slice_type_value, 2u);
        EXPECT_EQ(h->slice_pic_order_cnt_lsb, c.expectedLsb) << c.type;
    }
}

// 1920 x 1080 in 64 x 64 CTBs is 30 x 17 = 510 CTBs: 9 address bits.
TEST(HevcSlice, ReadsTheSegmentAddressInCeilLog2OfTheCtbCountBits)
{
    // The PPS decides which bits the slice header has. The two extra bits precede the slice type
    // and the output flag follows it, so the SliceSpec below has to match or every later field
    // shifts.
    PpsSpec pps;
    pps.outputFlagPresent = 1;
    pps.extraBits = 2;
    Feeder f;
    f.Setup(SpsSpec{}, pps);
    SliceSpec s;
    s.first = 0;
    s.addressBits = 9;
    // Above 255, so the ninth address bit is needed; reading eight bits would give 150 and shift
    // the rest.
    s.address = 300;
    s.extraBits = 2;
    s.sliceType = 0;
    s.outputFlag = true;
    s.lsb = 0xA5;
    auto* h = f.Header<HEVCHdrSlice>(f.Consume(BuildSlice(s)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->first_slice_segment_in_pic_flag, 0);
    EXPECT_EQ(h->slice_segment_address, 300u);
    EXPECT_EQ(h->slice_type, 0);
    EXPECT_EQ(h->pic_output_flag, 1);
    EXPECT_EQ(h->slice_pic_order_cnt_lsb, 0xA5u);

    // One CTB needs no address bits at all. 512 still fits in 9 bits, since addresses run from 0
    // to 511, and 513 is the first count to need 10.
    EXPECT_EQ(SliceAddressBits(1), 0u);
    EXPECT_EQ(SliceAddressBits(2), 1u);
    EXPECT_EQ(SliceAddressBits(510), 9u);
    EXPECT_EQ(SliceAddressBits(512), 9u);
    EXPECT_EQ(SliceAddressBits(513), 10u);
}

TEST(HevcSlice, ReadsDependentSegmentsAndColourPlanes)
{
    PpsSpec pps;
    pps.dependentSlices = 1;
    SpsSpec sps;
    sps.chroma = 3;
    // Separate planes exist only for chroma format 3. They add the colour plane id to the slice
    // header, ahead of the lsb checked below.
    sps.separatePlanes = 1;
    Feeder f;
    f.Setup(sps, pps);
    SliceSpec independent;
    independent.sliceType = 1;
    independent.colourPlane = true;
    independent.lsb = 4;
    auto* h = f.Header<HEVCHdrSlice>(f.Consume(BuildSlice(independent)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->colour_plane_id, 2);
    EXPECT_EQ(h->slice_pic_order_cnt_lsb, 4u);

    SliceSpec dependent;
    dependent.first = 0;
    // The dependent flag is in the stream only if the PPS enables it and the segment is not the
    // first, so the writer has to be told.
    dependent.writeDependent = true;
    dependent.dependent = 1;
    dependent.addressBits = 9;
    dependent.address = 17;
    h = f.Header<HEVCHdrSlice>(f.Consume(BuildSlice(dependent)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->dependent_slice_segment_flag, 1);
    EXPECT_EQ(h->slice_segment_address, 17u);
    // A dependent segment carries no slice type: the independent one's stays.
    EXPECT_EQ(h->slice_type, 1);
    EXPECT_EQ(h->slice_pic_order_cnt_lsb, 4u);

    // The next first segment is independent again.
    h = f.Header<HEVCHdrSlice>(f.Consume(BuildSlice(independent)));
    ASSERT_NE(h, nullptr);
    // Slice type and lsb may stay from an earlier segment, but the dependent flag and the address
    // may not. Both go back to 0 when a first segment does not code them.
    EXPECT_EQ(h->dependent_slice_segment_flag, 0);
    EXPECT_EQ(h->slice_segment_address, 0u);
}

// An address needs a picture size and fits 32 bits.
TEST(HevcSlice, RejectsAddressesWithoutACtbCountOrBeyond32Bits)
{
    struct Case {
        const char* name;
        SpsSpec sps;
        unsigned bits;
        bool parses;
    };
    SpsSpec multiLayer;
    multiLayer.layerId = 1;
    multiLayer.maxSubLayersMinus1 = 7;
    SpsSpec exactly32;  // 65536 x 65536 CTBs of 16 x 16
    exactly32.log2DiffMaxMinCb = 1;
    // 2^20 / 16 is 65536 CTBs each way, 2^32 together. The last address is 2^32 - 1, which just
    // fits 32 bits.
    exactly32.width = exactly32.height = 1u << 20;
    SpsSpec over32 = exactly32;
    // One more column of CTBs, 65537 x 65536, pushes the address to 33 bits.
    over32.width += 16;
    SpsSpec huge = exactly32;  // 2^56 CTBs
    huge.width = huge.height = 0xFFFFFFFEu;
    const Case cases[] = {
        {"multi-layer SPS without size", multiLayer, 1, false},
        {"2^32 CTBs", exactly32, 32, true},
        {"just over 2^32 CTBs", over32, 33, false},
        {"2^56 CTBs", huge, 56, false},
    };
    for (const auto& c : cases) {
        // The stores are filled by hand to get at the result of ParseBytes and the outcome.
        // Through the consumer a refused slice would show only as null.
        THEVCSpsStore<> spsStore;
        THEVCPpsStore<> ppsStore;
        ASSERT_EQ(Parse(spsStore[0], BuildSps(c.sps)), Outcome::Valid) << c.name;
        ASSERT_EQ(Parse(ppsStore[0], BuildPps(PpsSpec{})), Outcome::Valid) << c.name;
        SliceSpec s;
        s.first = 0;
        // The writer gets at most 32 bits. The cap also keeps the shift below from going negative
        // for the cases of 33 and 56 bits.
        s.addressBits = c.bits > 32 ? 32 : c.bits;
        // All address bits are set: 32 bits give 0xFFFFFFFF, and the 1 bit of the multi-layer case
        // gives 1.
        s.address = 0xFFFFFFFFu >> (32 - s.addressBits);
        s.sliceType = 2;
        ExactBuffer unit(BuildSlice(s));
        HEVCHdrSlice h;
        EXPECT_EQ(h.ParseBytes(unit.data(), unit.size(), spsStore, ppsStore), c.parses) << c.name;
        EXPECT_EQ(OutcomeOf(h), c.parses ? Outcome::Valid : Outcome::InvalidSkip) << c.name;
        if (c.parses) {
            EXPECT_EQ(h.slice_segment_address, 0xFFFFFFFFu) << c.name;
        }
    }

    // First segments need no address, whatever the SPS.
    THEVCSpsStore<> spsStore;
    THEVCPpsStore<> ppsStore;
    ASSERT_EQ(Parse(spsStore[0], BuildSps(multiLayer)), Outcome::Valid);
    ASSERT_EQ(Parse(ppsStore[0], BuildPps(PpsSpec{})), Outcome::Valid);
    ExactBuffer first(BuildSlice(SliceSpec{}));
    HEVCHdrSlice h;
    EXPECT_TRUE(h.ParseBytes(first.data(), first.size(), spsStore, ppsStore));
    // A PPS naming a missing SPS.
    PpsSpec orphan;
    orphan.spsId = 4;
    // Replaces PPS 0 in the store. The unit parsed below is the one that has just succeeded, so
    // the missing SPS alone makes it fail.
    ASSERT_EQ(Parse(ppsStore[0], BuildPps(orphan)), Outcome::Valid);
    EXPECT_FALSE(h.ParseBytes(first.data(), first.size(), spsStore, ppsStore));
    EXPECT_EQ(OutcomeOf(h), Outcome::InvalidSkip);
}

TEST(HevcSlice, ParseFirstFlagReadsVclUnitsBelowType23)
{
    // 22 and 23 stand on either side of the limit, the same one as for whole slice headers, and 32
    // is the first type that is no VCL unit.
    for (unsigned type : {0u, 1u, 19u, 21u, 22u, 23u, 32u}) {
        SliceSpec s;
        s.type = type;
        s.first = 1;
        ExactBuffer unit(BuildSlice(s));
        SPL::BitstreamReader reader(true);
        reader.Init(unit.data(), unit.size());
        HEVCHdrSlice h;
        // Takes no stores: the first flag comes right after the NAL header, so it can be read
        // before any parameter set is known.
        const bool ok = h.ParseFirstFlag(reader);
        EXPECT_EQ(ok, type < 23) << type;
        if (ok) {
            EXPECT_EQ(h.first_slice_segment_in_pic_flag, 1);
        }
    }
}

}  // namespace
