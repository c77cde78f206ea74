/*
 * Checks both stream types as constructed, before any data reaches them: one already holds a valid
 * header built from its arguments, the other an empty one, and neither counts as detected.
 */
#include <gtest/gtest.h>

#include "spl/h263/h263_stream_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"

namespace {

TEST(QDAES3Detector, ReportsTheDeclaredFormat)
{
    SPL_QD_AES3::QD_AES3StreamDetector d(12, 48000, 24, 8);
    EXPECT_EQ(d.header.aes3_kind, 12u);
    EXPECT_EQ(d.header.sample_rate, 48000u);
    EXPECT_EQ(d.header.bits_per_sample, 24u);
    EXPECT_EQ(d.header.channels, 8u);
    EXPECT_TRUE(d.header.IsValid());
    // A valid header is not a detection, so the config length stays zero.
    EXPECT_FALSE(d.IsDetected());
    EXPECT_EQ(d.GetConfigLength(), 0u);

    // Read through the detector base, as the descriptor builder does.
    const SPL::BaseStreamDetector* base = &d;
    const auto* aes3 = dynamic_cast<const SPL_QD_AES3::QD_AES3StreamDetector*>(base);
    // Fatal on failure, because the next check dereferences the pointer.
    ASSERT_NE(aes3, nullptr);
    EXPECT_EQ(aes3->header.channels, 8u);
    EXPECT_EQ(dynamic_cast<const SPL_H263::H263StreamDescriptor*>(base), nullptr);
}

TEST(H263Descriptor, HoldsAnEmptyPictureHeader)
{
    SPL_H263::H263StreamDescriptor d;
    EXPECT_FALSE(d.IsDetected());
    EXPECT_FALSE(d.picture.IsValid());
    // An empty header must not pass for a truncated one.
    EXPECT_FALSE(d.picture.NeedsMoreData());
    d.Reset();
    EXPECT_FALSE(d.IsDetected());
}

}  // namespace
