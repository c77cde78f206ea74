// Descriptor byte buffers: views and private copies, and assignment between
// them by the kinds of both.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "spl/ts/mem_buf.h"

using SPL_TS::CreateMemBuf;
using SPL_TS::MemBuf;

namespace {

std::unique_ptr<MemBuf> Make(const std::vector<std::uint8_t>& bytes, bool owned)
{
    return std::unique_ptr<MemBuf>(
        CreateMemBuf(bytes.data(), static_cast<std::uint32_t>(bytes.size()), owned));
}

}  // namespace

TEST(MemBuf, AssignmentByKinds)
{
    const std::vector<std::uint8_t> a = {1, 2, 3};
    const std::vector<std::uint8_t> b = {9, 8, 7, 6};
    struct Case {
        bool destination_owned;
        bool source_owned;
        bool takes_source;  // the destination then holds b
        bool shares_memory; // ... at b's own address (a view of a view)
    };
    const Case cases[] = {
        {false, false, true, true},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destination owned " << c.destination_owned << ", source owned "
                                        << c.source_owned);
        auto destination = Make(a, c.destination_owned);
        auto source = Make(b, c.source_owned);
        ASSERT_TRUE(destination && source);
        EXPECT_EQ(destination->IsInternal(), c.destination_owned);
        EXPECT_EQ(source->IsInternal(), c.source_owned);
        const std::uint8_t* before = destination->GetData();
        MemBuf::Assign(*destination, *source);
        const std::vector<std::uint8_t> held(destination->GetData(),
                                             destination->GetData() + destination->GetSize());
        EXPECT_EQ(held, c.takes_source ? b : a);
        if (!c.takes_source) {
            EXPECT_EQ(destination->GetData(), before);
        } else if (c.shares_memory) {
            EXPECT_EQ(destination->GetData(), source->GetData());
        } else {
            EXPECT_NE(destination->GetData(), source->GetData());
            source.reset();  // the copy outlives its source
            EXPECT_EQ(std::vector<std::uint8_t>(destination->GetData(), destination->GetData() + 4), b);
        }
        // Still the same kind after the assignment.
        EXPECT_EQ(destination->IsInternal(), c.destination_owned);
    }
}

TEST(MemBuf, OwnedCopiesAndViewsDoNot)
{
    std::vector<std::uint8_t> bytes = {5, 6, 7};
    auto owned = Make(bytes, true);
    auto view = Make(bytes, false);
    bytes[0] = 0x55;
    EXPECT_EQ(owned->GetData()[0], 5);
    EXPECT_EQ(view->GetData(), bytes.data());
    EXPECT_EQ(view->GetData()[0], 0x55);

    // Assigning a buffer to itself changes nothing.
    MemBuf::Assign(*owned, *owned);
    ASSERT_EQ(owned->GetSize(), 3u);
    EXPECT_EQ(owned->GetData()[2], 7);

    // Destroying a view leaves the memory it viewed alone.
    view.reset();
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x55, 6, 7}));
}

TEST(MemBuf, OwnedEmptyBufferHasNoMemory)
{
    const std::uint8_t byte = 1;
    std::unique_ptr<MemBuf> empty(CreateMemBuf(&byte, 0, true));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_TRUE(empty->IsInternal());
    std::unique_ptr<MemBuf> none(CreateMemBuf(nullptr, 0, true));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetData(), nullptr);
}

// A copy is freed when its buffer goes (LeakSanitizer reports it otherwise)
// and when it is replaced, also by a size of 0; a new copy may come from
// inside the old one (AddressSanitizer reports a read of freed memory when
// the old copy goes first).
TEST(MemBuf, CopiesAreFreedWhateverTheNewSize)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 4; ++i)
        Make(bytes, true).reset();

    auto buffer = Make(bytes, true);
    buffer->SetData(buffer->GetData() + 2, 4);
    ASSERT_EQ(buffer->GetSize(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + 4),
              (std::vector<std::uint8_t>{3, 4, 5, 6}));
    buffer->SetData(nullptr, 0);
    EXPECT_EQ(buffer->GetData(), nullptr);
    EXPECT_EQ(buffer->GetSize(), 0u);
    buffer->SetData(bytes.data(), 8);
    EXPECT_EQ(buffer->GetSize(), 8u);
}
