// A reserved caller payload keeps its whole length in the BER length: four
// bytes up to 0xFFFFFF, eight bytes from 16 MiB on (also after the header's
// layout settings are applied).
#include <gtest/gtest.h>

#include "mxf/metadata/dark_metadata_packet.h"
#include "object_bytes.h"

using namespace mxftest;

TEST(DarkMetadataPacket, LongPayloadTakesEightByteLength)
{
    static const uint8_t kKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                                     0x0D, 0x01, 0x03, 0x01, 0x7F, 0x01, 0x00, 0x00};
    const struct {
        uint32_t size;
        Bytes ber;
    } cases[] = {
        {0xFFFFFF, {0x83, 0xFF, 0xFF, 0xFF}},
        {0x1000000, {0x87, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> payload(c.size);
        payload.back() = 0xA5;
        CDarkMetadataPacket packet(kKey, payload.data(), c.size, nullptr);
        mxf_layout_settings s = GridSettings();
        packet.SetSettings(&s);
        const Bytes b = WriteMeasured(packet);
        ASSERT_EQ(b.size(), 16 + c.ber.size() + c.size);
        EXPECT_EQ(Slice(b, 0, 16), Of(kKey, 16));
        EXPECT_EQ(Slice(b, 16, c.ber.size()), c.ber);
        EXPECT_EQ(b.back(), 0xA5);
    }
}
