#include <gtest/gtest.h>

#include <vector>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "mxf/klv/local_item_writer.h"
#include "mxf/klv/ul_batch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The same list of items, measured and written.
void ListItems(LocalItemWriter& w, const ULBatch& batch)
{
    const uint8_t label[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                               0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
    w.U8(0x3B07, 0x01)
        .U16(0x3B08, 0x0102)
        .U32(0x4801, 0x01020304)
        .I64(0x4B02, -2)
        .Rational(0x4B01, (uint64_t{1001} << 32) | 30000)  // 30000/1001
        .Label(0x3B09, label)
        .Batch(0x3B0A, batch)
        .Text(0x3C01, {0x00, 0x41});
}

TEST(LocalItemWriter, MeasuresWhatItWrites)
{
    ULBatch batch;
    const uint8_t element[16] = {0xEE};
    batch.Add(element);

    LocalItemWriter measure(nullptr);
    ListItems(measure, batch);
    ASSERT_EQ(measure.Result(), 0);
    const uint64_t expected = 5 + 6 + 8 + 12 + 12 + 20 + 28 + 6;
    EXPECT_EQ(measure.Length(), expected);

    CBaseStream stream;
    stream.AllocateWriteBuffer(expected);
    LocalItemWriter write(&stream);
    ListItems(write, batch);
    ASSERT_EQ(write.Result(), 0);
    EXPECT_EQ(write.Length(), expected);
    ASSERT_EQ(stream.GetWritePosition(), expected);
    OwnedBytes out = stream.DetachBuffer();
    Bytes bytes(out.get(), out.get() + expected);
    const Bytes head = {0x3B, 0x07, 0x00, 0x01, 0x01,                                      //
                        0x3B, 0x08, 0x00, 0x02, 0x01, 0x02,                                //
                        0x48, 0x01, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04,                    //
                        0x4B, 0x02, 0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,  //
                        0x4B, 0x01, 0x00, 0x08, 0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0x03, 0xE9};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);
    const size_t batchAt = head.size() + 20;
    EXPECT_EQ(Bytes(bytes.begin() + batchAt, bytes.begin() + batchAt + 13),
              (Bytes{0x3B, 0x0A, 0x00, 0x18, 0, 0, 0, 1, 0, 0, 0, 0x10, 0xEE}));
    EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0x3C, 0x01, 0x00, 0x02, 0x00, 0x41}));
}

TEST(LocalItemWriter, FirstErrorEndsTheList)
{
    CBaseStream stream;
    stream.AllocateWriteBuffer(7);
    LocalItemWriter w(&stream);
    w.U8(0x0001, 1).U32(0x0002, 2).U8(0x0003, 3);
    EXPECT_EQ(w.Result(), MUX_E_BAD_VALUE);
    EXPECT_EQ(stream.GetWritePosition(), 5u);  // the U32 item did not fit

    // A value past 65,535 bytes has no local length.
    LocalItemWriter big(nullptr);
    big.Bytes(0x0004, nullptr, 0x10000);
    EXPECT_EQ(big.Result(), MUX_E_BAD_VALUE);
    LocalItemWriter edge(nullptr);
    edge.Bytes(0x0004, nullptr, 0xFFFF);
    EXPECT_EQ(edge.Result(), 0);
    EXPECT_EQ(edge.Length(), 0x10003u);
}

}  // namespace
