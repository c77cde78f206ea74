#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "spl/framework/base_stream_detector.h"
#include "spl/framework/throwing_bitstream_reader.h"
#include "toy_format.h"

namespace {

// Detects the toy format: a frame unit whose header is read through the
// throwing reader, so a unit cut inside its header throws Underflow.
class ToyStreamDetector : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
    {
        (void)strict;
        SetDetected(false);
        const bool ok = RunGuarded([&] {
            toy::ToyParser parser;
            parser.SetBuffer(buffer, length);
            const std::uint8_t* unit = parser.FindNext();
            if (unit == nullptr)
                return false;
            SPL::BitstreamReader bits;
            bits.Init(unit, parser.GetBytesFromUnit());
            SPL::ThrowingBitstreamReader r(&bits);
            r.SkipBits(24);
            if (r.ReadBits(8) != toy::kFrame)
                return false;
            frameLength = r.ReadBits(32);
            r.ReadBits(8);  // flags
            SetConfig(unit, static_cast<std::int32_t>(toy::kHeaderSize));
            return true;
        });
        SetDetected(ok);
        return ok;
    }
    std::uint32_t frameLength = 0;
};

}  // namespace

TEST(BaseStreamDetector, DetectionAndReset)
{
    std::vector<std::uint8_t> s = {0x11};
    toy::AddUnit(s, toy::kFrame, 20, 0, 20);
    ToyStreamDetector d;
    EXPECT_FALSE(d.IsDetected());
    ASSERT_TRUE(d.Detect(s.data(), s.size(), false));
    EXPECT_TRUE(d.IsDetected());
    EXPECT_EQ(d.frameLength, 20u);
    ASSERT_EQ(d.GetConfigLength(), toy::kHeaderSize);
    EXPECT_EQ(std::memcmp(d.GetConfig(), s.data() + 1, toy::kHeaderSize), 0);

    ToyStreamDetector copy = d;  // deep copy of the configuration bytes
    EXPECT_NE(copy.GetConfig(), d.GetConfig());
    EXPECT_TRUE(copy.IsDetected());

    d.Reset();
    EXPECT_FALSE(d.IsDetected());
    EXPECT_EQ(d.GetConfig(), nullptr);
    EXPECT_EQ(d.GetConfigLength(), 0u);

    // The header parse throws inside the run: the answer is false.
    EXPECT_FALSE(d.Detect(s.data(), 7, false));
    EXPECT_FALSE(d.IsDetected());
}

TEST(BaseStreamDetector, SetConfig)
{
    ToyStreamDetector d;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    d.SetConfig(bytes, 8);
    ASSERT_EQ(d.GetConfigLength(), 8u);
    EXPECT_EQ(std::memcmp(d.GetConfig(), bytes, 8), 0);

    // The source lies inside the old copy: it is read before the copy goes.
    d.SetConfig(d.GetConfig() + 2, 4);
    ASSERT_EQ(d.GetConfigLength(), 4u);
    EXPECT_EQ(std::memcmp(d.GetConfig(), bytes + 2, 4), 0);

    d.SetConfig(nullptr, 16);
    EXPECT_NE(d.GetConfig(), nullptr);
    EXPECT_EQ(d.GetConfigLength(), 16u);

    d.SetConfig(bytes, 0);
    EXPECT_EQ(d.GetConfig(), nullptr);
    EXPECT_EQ(d.GetConfigLength(), 0u);
}
