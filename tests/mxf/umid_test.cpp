/*
 * Checks identifier storage and comparison, then the exact bytes of basic and extended UMIDs and
 * instance UIDs. The byte-level tests replace the process-wide clock, random and node sources with
 * fixed ones, reset the shared generator, and compare its output with values worked out by hand.
 * Since the fixed clock stands still, a rise in clock value there comes from the generator itself.
 * The last two tests install nothing; one reads the system sources directly, and the other has two
 * threads draw from the one generator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/clock_source.h"
#include "common/node_address_source.h"
#include "common/random_source.h"
#include "mxf/klv/identifier.h"
#include "mxf/klv/umid_generator.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies raw bytes into a vector so that EXPECT_EQ compares contents, not pointers, and prints
// both sides on a mismatch.
Bytes Of(const uint8_t* p, size_t n)
{
    return Bytes(p, p + n);
}

// Bytes 00 01 02 ... 0F on every call.
class CountingRandom : public RandomSource {
public:
    bool Fill(uint8_t* out, size_t n) override
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(i);
        return true;
    }
};

class FailingRandom : public RandomSource {
public:
    bool Fill(uint8_t*, size_t) override { return false; }
};

class FixedNode : public NodeAddressSource {
public:
    explicit FixedNode(Bytes address) : address_(std::move(address)) {}
    // The address may hold at most 8 bytes, the size of `out`. An empty one returns 0 and leaves
    // `out` untouched; the guard also keeps a possibly null data() away from memcpy.
    uint32_t Read(uint8_t out[8]) override
    {
        if (!address_.empty())
            std::memcpy(out, address_.data(), address_.size());
        return static_cast<uint32_t>(address_.size());
    }

private:
    Bytes address_;
};

// 2026-12-29 12:00:00.000 UTC; local time one hour ahead.
constexpr time_t kFixedTime = 1798545600;

bool FixedNow(void*, timespec* out)
{
    out->tv_sec = kFixedTime;
    out->tv_nsec = 0;
    return true;
}
bool ToUtc(void*, time_t t, tm* out)
{
    return gmtime_r(&t, out) != nullptr;
}
// Shifting the time and then using gmtime_r keeps the result independent of the time zone of the
// machine running the tests.
bool ToLocalPlusOneHour(void*, time_t t, tm* out)
{
    time_t local = t + 3600;
    return gmtime_r(&local, out) != nullptr;
}
const ClockSource kFixedClock = {FixedNow, ToUtc, ToLocalPlusOneHour, nullptr};

// 12:00 UTC is 50,000,000 units of 1/100,000,000 day.
constexpr uint32_t kNoonClock = 50000000;
// MJD 61403 in BCD, least significant pair first, and the zone code of UTC+1.
const uint8_t kDate[4] = {0x03, 0x14, 0x06, 0xA5};

// Installs the fixed clock and the given random and node sources, and
// restarts the generator so that it reads them.
class UMIDTest : public ::testing::Test {
protected:
    // The sources are registered as raw pointers, so the fixture has to keep them alive. Reset
    // comes last and also restarts the clock value: a test that calls Install repeatedly gets
    // kNoonClock first each time.
    void Install(Bytes node)
    {
        node_ = std::make_unique<FixedNode>(std::move(node));
        SetNodeAddressSource(node_.get());
        SetRandomSource(&random_);
        SetClockSource(&kFixedClock);
        UMIDGenerator::Instance()->Reset();
    }
    void TearDown() override
    {
        // Unregisters the sources while random_ and node_ still exist, since the fixture's members
        // are destroyed after TearDown.
        SetNodeAddressSource(nullptr);
        SetRandomSource(nullptr);
        SetClockSource(nullptr);
        UMIDGenerator::Instance()->Reset();
    }

    CountingRandom random_;
    std::unique_ptr<FixedNode> node_;
};

TEST(Identifier, BytesAndBounds)
{
    Identifier<16> id;
    id.SetByte(3, 0x33);
    id.SetByte(16, 0x99);  // ignored
    EXPECT_EQ(id.GetByte(3), 0x33);
    EXPECT_EQ(id.GetByte(16), 0);
    EXPECT_EQ(id.GetSize(), 16u);
    // A null pointer clears the identifier, so the 0x33 set above must be gone too.
    id.SetBytes(nullptr);
    EXPECT_EQ(Of(id.GetData(), 16), Bytes(16, 0));

    const uint8_t seventeen[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    Identifier<17> item(seventeen);
    // Index 16 was out of range for the 16-byte identifier but is the last valid one here: the
    // bound follows the template argument.
    EXPECT_EQ(item.GetByte(16), 17);
    EXPECT_TRUE(item.Equals(seventeen));
    EXPECT_FALSE(item.Equals(nullptr));
    EXPECT_EQ(Identifier<9>().GetSize(), 9u);
    EXPECT_EQ(Identifier<8>().GetSize(), 8u);
}

TEST(Identifier, UMIDsAreDeletedThroughTheirBase)
{
    static_assert(std::has_virtual_destructor_v<Identifier<32>>);
    static_assert(std::has_virtual_destructor_v<Identifier<64>>);
    const uint8_t bytes[32] = {0x06, 0x0A};
    // Sized delete through the base: the sanitizer reports a size mismatch
    // without a virtual destructor.
    Identifier<32>* basic = new BasicUMID(bytes);
    delete basic;
    Identifier<64>* extended = new ExtendedUMID(nullptr);
    delete extended;
}

TEST(Identifier, WholeUMIDComparison)
{
    // Two UMIDs that share their first 16 bytes (label, length and instance
    // number) are different packages.
    uint8_t a[32] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D, 0x23, 0x13};
    uint8_t b[32];
    std::memcpy(b, a, 32);
    // Only the last byte differs, so a comparison that stops anywhere short of 32 bytes would call
    // the two equal.
    b[31] = 0x80;
    BasicUMID first(a);
    BasicUMID second(b);
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first.Equals(b));
    EXPECT_TRUE(first.Equals(a));
    BasicUMID copy(&second);
    EXPECT_TRUE(copy == second);
    // The cast picks the copying constructor; a bare nullptr would fit the byte-pointer
    // constructor equally well.
    BasicUMID none(static_cast<const BasicUMID*>(nullptr));
    EXPECT_EQ(Of(none.GetData(), 32), Bytes(32, 0));
    EXPECT_EQ(none.GetClockValue(), 0u);
}

TEST_F(UMIDTest, BasicUMIDWithRandomMaterialNumber)
{
    Install({0x02, 0x11, 0x22, 0x33, 0x44, 0x55});
    BasicUMID umid(5, 0x0D, 2, 3);
    // Byte 11 packs the last two arguments, 2 and 3, as 0x23. Byte 12 is 0x13, or 19, the number
    // of bytes after it. From byte 16 on come the random bytes 00 to 0F with three changes: 06
    // becomes 46 (version 4), 08 becomes 88 (variant) and 0F becomes 8F (top bit set).
    const uint8_t expected[32] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D,
                                  0x23, 0x13, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                  0x46, 0x07, 0x88, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x8F};
    EXPECT_EQ(Of(umid.GetData(), 32), Of(expected, 32));
    EXPECT_EQ(umid.GetClockValue(), kNoonClock);
    // Made again with the same sources: the same bytes, a later clock value.
    BasicUMID again(5, 0x0D, 2, 3);
    EXPECT_EQ(Of(again.GetData(), 32), Of(expected, 32));
    EXPECT_EQ(again.GetClockValue(), kNoonClock + 64);
}

TEST_F(UMIDTest, BasicUMIDWithClockDateAndNode)
{
    // A 6-byte address gets FF FF inserted after its third byte, no address counts as six zero
    // bytes, and an 8-byte address is used unchanged.
    const struct {
        Bytes node;
        uint8_t nodeID[8];
    } cases[] = {
        {{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, {0x02, 0x11, 0x22, 0xFF, 0xFF, 0x33, 0x44, 0x55}},
        {{}, {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00}},  // no Ethernet adapter
        {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        Install(c.node);
        BasicUMID umid(5, 0x0F, 4, 3);
        // The last four bytes are the clock value, low byte first: 50,000,000 is 0x02FAF080,
        // stored as 80 F0 FA 02.
        const uint8_t head[20] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01,
                                  0x0F, 0x43, 0x13, 0x00, 0x00, 0x00, 0x80, 0xF0, 0xFA, 0x02};
        EXPECT_EQ(Of(umid.GetData(), 20), Of(head, 20));
        EXPECT_EQ(Of(umid.GetData() + 20, 4), Of(kDate, 4));
        EXPECT_EQ(Of(umid.GetData() + 24, 8), Of(c.nodeID, 8));

        // Same tick: the clock value moves on by 64, so the UMIDs differ.
        BasicUMID next(5, 0x0F, 4, 3);
        EXPECT_EQ(next.GetClockValue(), umid.GetClockValue() + 64);
        // Adding 64 (0x40) to the low clock byte 0x80 gives 0xC0.
        EXPECT_EQ(next.GetByte(16), 0xC0);
        EXPECT_FALSE(next == umid);
    }
}

TEST_F(UMIDTest, ExtendedUMID)
{
    Install({0x02, 0x11, 0x22, 0x33, 0x44, 0x55});
    BasicUMID basic(5, 0x0D, 2, 0);
    ExtendedUMID first(&basic);
    EXPECT_EQ(first.GetUseCount(), 1u);
    EXPECT_EQ(first.GetClockValue(), kNoonClock);

    Bytes expected(basic.GetData(), basic.GetData() + 32);
    // The length now covers 64 - 13 = 51 (0x33) bytes. In the second half, bytes 0-3 stay zero
    // until SetTimeSnap, the date is at 4-7, and the last 12 bytes are spaces.
    expected[12] = 0x33;
    Bytes tail(32, 0);
    std::memcpy(&tail[4], kDate, 4);
    std::memset(&tail[20], 0x20, 12);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Of(first.GetData(), 64), expected);

    // (count + clock) x 64 + rate code, low three bytes, then the rate code.
    first.SetTimeSnap(0x19);
    // (1 + 50,000,000) x 64 + 0x19 is 0xBEBC2059, so the low three bytes are 59 20 BC.
    EXPECT_EQ(Of(first.GetData() + 32, 4), (Bytes{0x59, 0x20, 0xBC, 0x19}));
    ExtendedUMID second(&basic);
    EXPECT_EQ(second.GetUseCount(), 2u);
    second.SetTimeSnap(0x19);
    // The clock part is unchanged and the count is one higher, which adds 64: 0x59 becomes 0x99.
    EXPECT_EQ(Of(second.GetData() + 32, 4), (Bytes{0x99, 0x20, 0xBC, 0x19}));

    ExtendedUMID none(nullptr);
    EXPECT_EQ(Of(none.GetData(), 64), Bytes(64, 0));
    // With count and clock both zero, only the rate code is left, in the first and fourth bytes.
    none.SetTimeSnap(0x19);
    Bytes snapped(64, 0);
    snapped[32] = 0x19;
    snapped[35] = 0x19;
    EXPECT_EQ(Of(none.GetData(), 64), snapped);
}

TEST_F(UMIDTest, InstanceUIDBits)
{
    Install({});
    std::unique_ptr<MXF_UUID> uid = UMIDGenerator::Instance()->NewInstanceUID();
    ASSERT_NE(uid, nullptr);
    const uint8_t expected[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x46, 0x07,
                                  0x88, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x8F};
    EXPECT_EQ(Of(uid->GetData(), 16), Of(expected, 16));

    // A failing source still gives distinct identifiers.
    FailingRandom failing;
    SetRandomSource(&failing);
    uint8_t a[16], b[16];
    UMIDGenerator::MakeUUID(a);
    UMIDGenerator::MakeUUID(b);
    EXPECT_NE(Of(a, 16), Of(b, 16));
    // The other bits can't be predicted here, so the masks pick out just the fixed ones, which
    // must be set even when the random source fails.
    EXPECT_EQ(a[6] & 0xF0, 0x40);
    EXPECT_EQ(a[8] & 0xC0, 0x80);
    EXPECT_EQ(a[15] & 0x80, 0x80);
}

TEST(UMIDGenerator, SystemSources)
{
    uint8_t node[8];
    // The length depends on the host and may be 0, so only the upper limit is checked.
    EXPECT_LE(SystemNodeAddressSource().Read(node), 8u);
    uint8_t a[32] = {}, b[32] = {};
    ASSERT_TRUE(SystemRandomSource().Fill(a, sizeof(a)));
    ASSERT_TRUE(SystemRandomSource().Fill(b, sizeof(b)));
    EXPECT_NE(Of(a, 32), Of(b, 32));
}

TEST(UMIDGenerator, DistinctAcrossThreads)
{
    constexpr int kPerThread = 2000;
    std::vector<Bytes> uids[2];
    std::vector<uint32_t> clocks[2];
    std::vector<Bytes> umids[2];
    // Each thread appends only to the vectors at its own index, so these need no lock; the
    // generator is what the threads contend for.
    auto work = [&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            std::unique_ptr<MXF_UUID> uid = UMIDGenerator::Instance()->NewInstanceUID();
            uids[t].push_back(Of(uid->GetData(), 16));
            BasicUMID umid(5, 0x0D, 4, 3);
            clocks[t].push_back(umid.GetClockValue());
            umids[t].push_back(Of(umid.GetData(), 32));
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();

    // Sets drop duplicates, so a full size of 2 x 2000 = 4000 proves that no value was repeated
    // within or between threads.
    std::set<Bytes> allUids, allUmids;
    std::set<uint32_t> allClocks;
    for (int t = 0; t < 2; ++t) {
        allUids.insert(uids[t].begin(), uids[t].end());
        allUmids.insert(umids[t].begin(), umids[t].end());
        allClocks.insert(clocks[t].begin(), clocks[t].end());
        // Order is checked within a thread only, because the interleaving of the two threads is
        // not fixed.
        for (int i = 1; i < kPerThread; ++i)
            EXPECT_GT(clocks[t][i], clocks[t][i - 1]);
    }
    EXPECT_EQ(allUids.size(), 2u * kPerThread);
    EXPECT_EQ(allUmids.size(), 2u * kPerThread);
    EXPECT_EQ(allClocks.size(), 2u * kPerThread);
}

}  // namespace
