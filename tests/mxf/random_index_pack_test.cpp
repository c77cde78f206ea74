/*
 * Checks that a random index pack writes its entries in the order they were added and closes with
 * a four-byte length that covers the whole pack, key included.
 */
#include <gtest/gtest.h>

#include "common/error_codes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/random_index_pack.h"
#include "object_bytes.h"

using namespace mxftest;

TEST(RandomIndexPack, EmptyPackIsItsOwnLength)
{
    const uint8_t* key = KeyDictionary::GetKeyByName("RandomIndexPack");
    CRandomIndexPack rip(key, nullptr);
    EXPECT_EQ(WriteMeasured(rip), Concat({Of(key, 16), {0x83, 0, 0, 0x04, 0, 0, 0, 0x18}}));
}

TEST(RandomIndexPack, EntriesInOrderThenOverallLength)
{
    const uint8_t* key = KeyDictionary::GetKeyByName("RandomIndexPack");
    CRandomIndexPack rip(key, nullptr);
    rip.AddEntry(0, 0);
    rip.AddEntry(2, 0x1234);
    // A repeated first argument is kept as its own entry. Three entries of 4 + 8 bytes plus the
    // closing length give 40, and 16 + 4 + 40 = 60 = 0x3C.
    rip.AddEntry(0, 0x0102030405ull);
    const Bytes b = WriteMeasured(rip);
    EXPECT_EQ(b, Concat({Of(key, 16),
                         {0x83, 0, 0, 40},
                         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                         {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x12, 0x34},
                         {0, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05},
                         {0, 0, 0, 0x3C}}));

    CBaseStream stream;
    // Two bytes short, so the closing length no longer fits.
    ASSERT_EQ(stream.AllocateWriteBuffer(b.size() - 2), 0);
    EXPECT_EQ(rip.Write(&stream), MUX_E_BAD_VALUE);
}
