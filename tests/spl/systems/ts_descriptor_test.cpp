// MPEG-2 systems descriptors and their lists: stream kinds, copies, the
// descriptor-loop walk, replacing by tag, and the table's entry search.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "spl/framework/bitstream_reader.h"
#include "spl/ts/ts_descriptor.h"
#include "spl/ts/ts_table.h"

using Bytes = std::vector<std::uint8_t>;
using SPL::TSDescriptorBase;

namespace {

// Builds a temporary descriptor over the bytes and asks for its kind. With owned false the
// descriptor only points into b, which works because b outlives the temporary.
std::uint32_t KindOf(const Bytes& b, bool owned = true)
{
    return TSDescriptorBase(b.data(), static_cast<std::uint32_t>(b.size()), owned).GetStreamKind();
}

// Makes a registration descriptor: tag 05, length 4 and the four identifier characters. The
// closing zero of a string literal is left out.
Bytes Registration(const char id[4])
{
    return {0x05, 0x04, std::uint8_t(id[0]), std::uint8_t(id[1]), std::uint8_t(id[2]), std::uint8_t(id[3])};
}

// Returns the whole descriptor, tag and length bytes included. A missing or empty payload gives an
// empty vector, so no range is built from a null pointer.
Bytes PayloadOf(const TSDescriptorBase& d)
{
    const SPL_TS::MemBuf* p = d.GetPayload();
    return p == nullptr || p->GetSize() == 0 ? Bytes{} : Bytes(p->GetData(), p->GetData() + p->GetSize());
}

}  // namespace

TEST(TSDescriptor, StreamKinds)
{
    struct Case {
        Bytes bytes;
        std::uint32_t kind;
    };
    // The kind comes from the bytes given to the constructor, with no call to Parse. Kind 0 is the
    // answer for an unlisted tag or identifier as well as for bytes cut short, down to an empty
    // descriptor.
    const Case cases[] = {
        {{0x05, 0x04, 0x48, 0x45, 0x56, 0x43}, 29},  // "HEVC"
        {{0x05, 0x03, 0x48, 0x45, 0x56}, 0},         // length below 4
        {{0x05, 0x04, 0x48, 0x45}, 0},               // identifier cut short
        {{0x05, 0x04, 0x48, 0x45, 0x56, 0x44}, 0},   // "HEVD"
        {Registration("AC-3"), 3},
        {Registration("EC-3"), 3},
        {Registration("ac-3"), 3},
        {Registration("ec-3"), 3},
        {Registration("EAC3"), 3},
        {Registration("3-CA"), 3},
        {Registration("BSSD"), 13},
        {Registration("VC-1"), 17},
        {Registration("AC-4"), 30},
        {{0x7F, 0x02, 0x15, 0x00}, 30},  // extension descriptor, AC-4
        {{0x7F, 0x01, 0x15}, 0},         // too short to be one
        {{0x7F, 0x02, 0x16, 0x00}, 0},
        {{0x59, 0x00}, 28},
        {{0x6A, 0x01, 0x00}, 3},
        {{0x7A, 0x01, 0x00}, 3},
        {{0x81, 0x00}, 3},
        {{0x1C, 0x00}, 4},
        {{0x83, 0x00}, 1},
        {{0x40, 0x00}, 16},
        {{0x0A, 0x04, 'e', 'n', 'g', 0}, 0},
        {{0x05}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Both forms of ownership must agree, since the kind depends on the bytes and not on who
        // holds them.
        EXPECT_EQ(KindOf(c.bytes, true), c.kind);
        EXPECT_EQ(KindOf(c.bytes, false), c.kind);
    }
}

// Copying keeps the kind of ownership: a copy of an owning descriptor gets a buffer of its own,
// while a copy of a view points at the same outside bytes as the view.
TEST(TSDescriptor, CopiesOwnWhatTheSourceOwned)
{
    Bytes bytes = {0x05, 0x04, 'H', 'E', 'V', 'C'};
    const TSDescriptorBase owned(bytes.data(), 6, true);
    const TSDescriptorBase view(bytes.data(), 6, false);
    const TSDescriptorBase owned_copy(owned);
    const TSDescriptorBase view_copy(view);

    EXPECT_TRUE(owned_copy.GetPayload()->IsInternal());
    EXPECT_NE(owned_copy.GetPayload()->GetData(), owned.GetPayload()->GetData());
    EXPECT_FALSE(view_copy.GetPayload()->IsInternal());
    EXPECT_EQ(view_copy.GetPayload()->GetData(), bytes.data());
    for (const TSDescriptorBase* d : {&owned_copy, &view_copy}) {
        EXPECT_EQ(d->GetStreamKind(), 29u);
        EXPECT_EQ(d->GetTag(), 0x05);
        // cached_tag is already set in a copy, without a call to Parse.
        EXPECT_EQ(d->cached_tag, 0x05);
    }
    // Changing the source bytes tells the two copies apart: the owning one keeps 'H' and the view
    // shows 'X'. This has to come after the kind checks, because the view no longer spells HEVC
    // from here on.
    bytes[2] = 'X';
    EXPECT_EQ(PayloadOf(owned_copy), (Bytes{0x05, 0x04, 'H', 'E', 'V', 'C'}));
    EXPECT_EQ(PayloadOf(view_copy)[2], 'X');
}

// The parsed fields and the payload have separate lives. Parse fills the fields from a reader and
// Reset clears them, while the payload from the constructor survives and is what WriteTo puts out.
TEST(TSDescriptor, ParseResetAndWrite)
{
    const Bytes bytes = {0x7F, 0x02, 0x15, 0x80};
    TSDescriptorBase d(bytes.data(), 4, true);
    EXPECT_EQ(d.descriptor_tag, 0);  // set only by Parse
    SPL::BitstreamReader r;
    r.Init(bytes.data(), bytes.size());
    EXPECT_TRUE(d.Parse(r));
    EXPECT_EQ(d.descriptor_tag, 0x7F);
    EXPECT_EQ(d.descriptor_length, 2);
    // For tag 7F the first byte after the length is a second tag, here 15.
    EXPECT_EQ(d.descriptor_tag_extension, 0x15);
    d.Reset();
    EXPECT_EQ(d.descriptor_tag, 0);
    // The kind reads 0 after Reset even though the payload bytes are still there.
    EXPECT_EQ(d.GetStreamKind(), 0u);
    EXPECT_EQ(d.GetTag(), 0x7F);  // read from the payload, which stays

    std::uint8_t out[8] = {};
    SPL::ByteWriter w;
    w.buffer = out;
    d.WriteTo(w);
    EXPECT_EQ(w.byteCount, 4u);
    EXPECT_EQ(Bytes(out, out + 4), bytes);

    // A descriptor over no bytes writes nothing.
    TSDescriptorBase empty(nullptr, 0, true);
    // The same writer is used again, so its count must stay at the 4 bytes written before.
    empty.WriteTo(w);
    EXPECT_EQ(w.byteCount, 4u);
}

TEST(TSTableEntry, DescriptorLoopWalk)
{
    SPL_TS::TSTableEntry entry;
    // Two descriptors back to back, 3 and 6 bytes long; their sum is the 9 that GetSize returns
    // below.
    const Bytes loop = {0x02, 0x01, 0xAA, 0x05, 0x04, 0x48, 0x45, 0x56, 0x43};
    entry.ParseDescriptors(loop.data(), loop.size());
    ASSERT_EQ(entry.descriptors.GetCount(), 2u);
    EXPECT_EQ(PayloadOf(entry.descriptors[0]), (Bytes{0x02, 0x01, 0xAA}));
    EXPECT_EQ(entry.descriptors[1].GetStreamKind(), 29u);
    EXPECT_TRUE(entry.descriptors[1].GetPayload()->IsInternal());
    EXPECT_EQ(entry.GetSize(), 9u);

    Bytes cut = loop;
    // The incomplete descriptor at the end is dropped and the two before it are kept. A count of 2
    // rather than 4 also shows that a second ParseDescriptors replaces the earlier list instead of
    // adding to it.
    cut.insert(cut.end(), {0x0A, 0x05, 0x01});  // declares 5 bytes, holds 1
    entry.ParseDescriptors(cut.data(), cut.size());
    EXPECT_EQ(entry.descriptors.GetCount(), 2u);

    // An entry assigned from another parses its loop bytes again; one that
    // has only descriptors gets copies; the raw bytes come along either way.
    SPL_TS::TSTableEntry from_loop;
    const std::uint8_t raw[] = {1, 2};
    entry.SetRawBytes(raw, 2);
    from_loop.Assign(entry);
    EXPECT_EQ(from_loop.descriptors.GetCount(), 2u);
    EXPECT_EQ(from_loop.raw_bytes, (Bytes{1, 2}));
    SPL_TS::TSTableEntry built;
    // This entry gets its descriptor by Append and has no loop bytes, so Assign can only copy the
    // descriptor itself.
    built.second_descriptors.Append(entry.descriptors[1]);
    SPL_TS::TSTableEntry copied;
    copied.Assign(built);
    ASSERT_EQ(copied.second_descriptors.GetCount(), 1u);
    EXPECT_EQ(copied.second_descriptors[0].GetStreamKind(), 29u);
}

// The first flag of AddTableDescriptor picks the second list and the last one asks for replacement
// by tag. A replacement takes the old descriptor's position, so the order of the list stays the
// same.
TEST(TSTable, ReplaceKeepsLengthAndOrder)
{
    const Bytes a = {0x02, 0x01, 0x01};
    const Bytes b = {0x05, 0x04, 'A', 'C', '-', '3'};
    const Bytes c = {0x0A, 0x01, 0x00};
    const Bytes b2 = {0x05, 0x04, 'V', 'C', '-', '1'};
    SPL_TS::TSTable table;
    // The three tags differ, so even with replacement asked for each descriptor is appended.
    for (const Bytes* d : {&a, &b, &c})
        table.AddTableDescriptor(TSDescriptorBase(d->data(), static_cast<std::uint32_t>(d->size()), true),
                                 false, true);
    // b2 shares tag 05 with b and takes its place at index 1, leaving a and c where they were.
    table.AddTableDescriptor(TSDescriptorBase(b2.data(), 6, true), false, true);
    ASSERT_EQ(table.descriptors.GetCount(), 3u);
    EXPECT_EQ(PayloadOf(table.descriptors[0]), a);
    EXPECT_EQ(PayloadOf(table.descriptors[1]), b2);
    EXPECT_EQ(table.descriptors[1].GetStreamKind(), 17u);
    EXPECT_EQ(PayloadOf(table.descriptors[2]), c);
    // Without replace the same tag is appended; the second list is apart.
    table.AddTableDescriptor(TSDescriptorBase(b.data(), 6, true), false, false);
    table.AddTableDescriptor(TSDescriptorBase(b.data(), 6, true), true, true);
    // The first list grows from 3 to 4 with the appended b. The call for the second list found no
    // tag 05 there and added its descriptor, leaving the first list alone.
    EXPECT_EQ(table.descriptors.GetCount(), 4u);
    EXPECT_EQ(table.second_descriptors.GetCount(), 1u);
}

// Entries are found by key and sub-key. A descriptor for an unknown key is refused and changes
// nothing, and replacing an entry drops the descriptors the old one had gathered.
TEST(TSTable, EntryDescriptorsByKey)
{
    SPL_TS::TSTable table;
    EXPECT_EQ(table.table_id_extension, 0xFFFF);
    // The version field has 5 bits, 0 to 31, so the starting value of 32 cannot equal a version
    // read from a stream.
    EXPECT_EQ(table.version_number, 32);

    auto entry = std::make_unique<SPL_TS::TSTableEntry>();
    entry->key = 0xE0;
    // The entry is moved into the table, so from here on the test reaches it through GetEntry.
    table.AddEntry(0xE0, 0, std::move(entry), false);
    const Bytes d = {0x05, 0x04, 'H', 'E', 'V', 'C'};
    const TSDescriptorBase hevc(d.data(), 6, true);

    EXPECT_FALSE(table.AddEntryDescriptor(0xC0, 0, hevc, false, false));
    EXPECT_FALSE(table.AppendEntryDescriptor(0xC0, 0, hevc, true));
    EXPECT_EQ(table.GetEntry(0)->descriptors.GetCount(), 0u);
    EXPECT_EQ(table.GetEntry(0)->second_descriptors.GetCount(), 0u);

    // A sub-key of 0 on the entry matches any sub-key asked for.
    EXPECT_TRUE(table.AddEntryDescriptor(0xE0, 7, hevc, false, true));
    EXPECT_TRUE(table.AddEntryDescriptor(0xE0, 0, hevc, false, true));
    // Both calls ask for replacement and carry tag 05, so the second overwrites the first and the
    // count stays 1.
    EXPECT_EQ(table.GetEntry(0)->descriptors.GetCount(), 1u);
    EXPECT_TRUE(table.AppendEntryDescriptor(0xE0, 0, hevc, false));
    // AppendEntryDescriptor adds without looking for the same tag, which makes it 2.
    EXPECT_EQ(table.GetEntry(0)->descriptors.GetCount(), 2u);

    // Replacing an entry puts the new one in its place.
    auto other = std::make_unique<SPL_TS::TSTableEntry>();
    other->key = 0xC0;
    // Replacement is asked for, but no entry has key C0 yet, so the new one goes to the end.
    table.AddEntry(0xC0, 0, std::move(other), true);
    auto again = std::make_unique<SPL_TS::TSTableEntry>();
    again->key = 0xE0;
    table.AddEntry(0xE0, 0, std::move(again), true);
    ASSERT_EQ(table.GetEntryCount(), 2u);
    EXPECT_EQ(table.GetEntry(0)->GetKey(), 0xE0);
    // The old E0 entry held two descriptors, so a count of 0 shows that the new object now stands
    // at index 0.
    EXPECT_EQ(table.GetEntry(0)->descriptors.GetCount(), 0u);
    EXPECT_EQ(table.GetEntry(1)->GetKey(), 0xC0);
    table.Reset();
    EXPECT_EQ(table.GetEntryCount(), 0u);
}
