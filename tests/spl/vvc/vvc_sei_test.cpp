#include <gtest/gtest.h>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_sei.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

struct Message {
    unsigned type;
    Bytes payload;
    std::int64_t sizeOverride = -1;
};

// sei_rbsp(): the messages (payloadType and payloadSize in 0xFF-extended
// bytes), then the trailing byte 0x80.
Bytes BuildSei(const std::vector<Message>& messages, unsigned type = 23)
{
    RbspWriter w;
    for (const auto& m : messages) {
        for (unsigned t = m.type; ; t -= 255) {
            if (t < 255) {
                w.u(8, t);
                break;
            }
            w.u(8, 255);
        }
        const std::uint64_t size = m.sizeOverride >= 0 ? std::uint64_t(m.sizeOverride) : m.payload.size();
        for (std::uint64_t s = size; ; s -= 255) {
            if (s < 255) {
                w.u(8, s);
                break;
            }
            w.u(8, 255);
        }
        w.bytes(m.payload);
    }
    w.u(8, 0x80);
    return Unit(type, w);
}

struct BpSpec {
    unsigned nal = 1;
    unsigned initialLenMinus1 = 15, removalLenMinus1 = 9, dpbLenMinus1 = 4;
    unsigned du = 0, duIncrementLenMinus1 = 3, dpbDuLenMinus1 = 2, duCpbInPt = 1, duDpbInPt = 0;
    unsigned maxSublayersMinus1 = 0;
    std::uint64_t cpbCntMinus1 = 0;
};

// buffering_period() with one CPB per sub-layer of the highest sub-layer.
Bytes BufferingPeriodPayload(const BpSpec& b)
{
    RbspWriter w;
    w.u(1, b.nal).u(1, 0).u(5, b.initialLenMinus1).u(5, b.removalLenMinus1).u(5, b.dpbLenMinus1).u(1, b.du);
    if (b.du)
        w.u(5, b.duIncrementLenMinus1).u(5, b.dpbDuLenMinus1).u(1, b.duCpbInPt).u(1, b.duDpbInPt);
    w.u(1, 0).u(1, 0);                        // concatenation, no additional info
    w.u(b.removalLenMinus1 + 1, 0);           // bp_cpb_removal_delay_delta_minus1
    w.u(3, b.maxSublayersMinus1);
    if (b.maxSublayersMinus1 > 0)
        w.u(1, 0);  // no delay deltas
    w.ue(b.cpbCntMinus1);
    if (b.maxSublayersMinus1 > 0)
        w.u(1, 0);  // initial delays of the highest sub-layer only
    if (b.nal)
        for (std::uint64_t j = 0; j <= b.cpbCntMinus1; ++j) {
            w.u(b.initialLenMinus1 + 1, 9000 + j).u(b.initialLenMinus1 + 1, 100);
            if (b.du)
                w.u(b.initialLenMinus1 + 1, 7).u(b.initialLenMinus1 + 1, 8);
        }
    if (b.maxSublayersMinus1 > 0)
        w.u(1, 0);
    w.u(1, 0);  // no alternative CPB parameters
    w.trailing();
    return w.data();
}

TEST(VvcSei, MessagesAndTheirOrder)
{
    const Bytes bp = BufferingPeriodPayload(BpSpec{});
    RbspWriter pt;
    pt.u(10, 33).u(5, 6).u(8, 0x42).trailing();  // removal delay, output delay, display periods
    const Bytes ptPayload = pt.data();

    // User data alone.
    VVCHdrSEI sei;
    EXPECT_EQ(ParseExact(sei, BuildSei({{5, Bytes(20, 0x11)}})), Outcome::Valid);
    EXPECT_TRUE(sei.payload_types.empty());
    EXPECT_EQ(sei.last_payload_size, 20u);

    // Picture timing before any buffering period: skipped.
    EXPECT_EQ(ParseExact(sei, BuildSei({{1, ptPayload}})), Outcome::Valid);
    EXPECT_TRUE(sei.payload_types.empty());
    EXPECT_EQ(sei.pic_timing.pt_display_elemental_periods_minus1, 0);

    // A buffering period in one unit, picture timing in the next.
    EXPECT_EQ(ParseExact(sei, BuildSei({{0, bp}, {5, Bytes(3, 0)}})), Outcome::Valid);
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(sei.has_buffering_period, 1);
    EXPECT_EQ(sei.buffering_period.bp_nal_initial_cpb_removal_delay[0][0], 9000u);
    EXPECT_EQ(ParseExact(sei, BuildSei({{1, ptPayload}}, 24)), Outcome::Valid);
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(sei.pic_timing.pt_cpb_removal_delay_minus1[0], 33u);
    EXPECT_EQ(sei.pic_timing.pt_dpb_output_delay, 6u);
    EXPECT_EQ(sei.pic_timing.pt_display_elemental_periods_minus1, 0x42);

    // payloadSize 0 ends the loop: the buffering period behind is not read.
    VVCHdrSEI fresh;
    EXPECT_EQ(ParseExact(fresh, BuildSei({{5, {}}, {0, bp}})), Outcome::Valid);
    EXPECT_TRUE(fresh.payload_types.empty());
    EXPECT_EQ(fresh.has_buffering_period, 0);

    // A payload larger than the rest of the unit.
    EXPECT_EQ(ParseExact(fresh, BuildSei({{5, Bytes(10, 0), 50}})), Outcome::NeedMoreData);
    // Payload types and sizes of more than 255.
    EXPECT_EQ(ParseExact(fresh, BuildSei({{300, Bytes(260, 0x22)}})), Outcome::Valid);
    EXPECT_EQ(fresh.last_payload_size, 260u);
    // Cut in the middle, and not an SEI unit.
    const Bytes unit = BuildSei({{0, bp}});
    EXPECT_EQ(ParseExact(fresh, unit, unit.size() - 4), Outcome::NeedMoreData);
    EXPECT_EQ(ParseExact(fresh, BuildSps(SpsSpec{})), Outcome::InvalidSkip);
}

TEST(VvcSei, CopiesCarryOnlyTheValidity)
{
    VVCHdrSEI sei;
    ASSERT_EQ(ParseExact(sei, BuildSei({{0, BufferingPeriodPayload(BpSpec{})}})), Outcome::Valid);
    const VVCHdrSEI copy(sei);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_TRUE(copy.payload_types.empty());
    EXPECT_EQ(copy.has_buffering_period, 0);
    EXPECT_EQ(copy.nal_unit_type, 0);
    // Reset keeps the buffering period.
    sei.Reset();
    EXPECT_FALSE(sei.IsValid());
    EXPECT_TRUE(sei.payload_types.empty());
    EXPECT_EQ(sei.has_buffering_period, 1);
}

TEST(VvcSei, SubLayersAndDecodingUnits)
{
    // bp_max_sublayers_minus1 is 3 bits, but 7 sub-layers are the most.
    for (unsigned maxSub : {6u, 7u}) {
        BpSpec b;
        b.maxSublayersMinus1 = maxSub;
        VVCHdrSEI sei;
        EXPECT_EQ(ParseExact(sei, BuildSei({{0, BufferingPeriodPayload(b)}})),
                  maxSub == 6 ? Outcome::Valid : Outcome::InvalidSkip)
            << maxSub;
        if (maxSub == 6) {
            EXPECT_EQ(sei.buffering_period.bp_max_sublayers_minus1, 6);
            EXPECT_EQ(sei.buffering_period.bp_nal_initial_cpb_removal_delay[6][0], 9000u);
        }
    }

    // Three decoding units with their own removal delays (4-bit
    // increments): the record keeps the first unit's values.
    BpSpec b;
    b.du = 1;
    VVCHdrSEI sei;
    ASSERT_EQ(ParseExact(sei, BuildSei({{0, BufferingPeriodPayload(b)}})), Outcome::Valid);
    RbspWriter pt;
    pt.u(10, 33).u(5, 6);
    pt.ue(2).u(1, 0);         // three units, no common delay
    pt.ue(3).u(4, 10);        // unit 0: NAL units, increment
    pt.ue(7).u(4, 12);        // unit 1
    pt.ue(9);                 // unit 2: the last has no increment
    pt.u(8, 0x42).trailing();
    ASSERT_EQ(ParseExact(sei, BuildSei({{1, pt.data()}})), Outcome::Valid);
    EXPECT_EQ(sei.pic_timing.pt_num_decoding_units_minus1, 2u);
    EXPECT_EQ(sei.pic_timing.pt_num_nalus_in_du_minus1, 3u);
    EXPECT_EQ(sei.pic_timing.pt_du_cpb_removal_delay_increment_minus1[0], 10u);
    EXPECT_EQ(sei.pic_timing.pt_display_elemental_periods_minus1, 0x42);
}

}  // namespace
