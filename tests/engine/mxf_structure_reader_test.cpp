// The tests' own MXF reader on a small file assembled by hand from the file
// format: a sound file passes, and each single damage is reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "mxf_structure_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, most significant first, so Put(b, 0x3C0A, 2) adds 3C 0A. Higher
// bytes are dropped without notice, and n must not exceed 8 because the shift would otherwise
// reach the width of v.
void Put(Bytes& b, uint64_t v, unsigned n)
{
    for (unsigned i = n; i-- > 0;)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One local-set item: tag, two-byte length n, value in n bytes.
void PutItem(Bytes& b, uint16_t tag, uint64_t value, unsigned n)
{
    Put(b, tag, 2);
    // The length field counts the value alone, not the four bytes of tag and length before it.
    Put(b, n, 2);
    Put(b, value, n);
}

// Key, four-byte BER length, value.
Bytes Klv(const Bytes& key, const Bytes& value)
{
    Bytes b = key;
    // 0x83 is the long BER form announcing three length bytes, so an 88-byte value gets 83 00 00
    // 58. The fixed four-byte length makes each packet its value plus 20 bytes, which the offset
    // sums in the builders rely on; a value must stay below 2^24 bytes.
    b.push_back(0x83);
    Put(b, value.size(), 3);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

// Kind and status travel in the key itself, as its 14th and 15th bytes, and not in the pack's
// value.
Bytes PackKey(uint8_t kind, uint8_t status)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
            0x0D, 0x01, 0x02, 0x01, 0x01, kind, status, 0x00};
}

// The fields of a partition pack that the tests vary. The builders fill it by position, so the
// order of the members must match their brace lists.
struct Pack {
    uint8_t kind, status;
    uint64_t this_p, prev, footer, header_bytes, index_bytes;
    uint32_t index_sid;
    uint64_t body_offset;
    uint32_t body_sid;
};

// Serialises the fields in file order into an 88-byte value: 64 bytes of numbers, 16 of
// operational pattern and 8 of batch header. Adding a field here means changing kPackLen too.
Bytes PartitionPackBytes(const Pack& p)
{
    Bytes v;
    Put(v, 1, 2);
    Put(v, 3, 2);
    Put(v, 1, 4);  // KAG
    Put(v, p.this_p, 8);
    Put(v, p.prev, 8);
    Put(v, p.footer, 8);
    Put(v, p.header_bytes, 8);
    Put(v, p.index_bytes, 8);
    Put(v, p.index_sid, 4);
    Put(v, p.body_offset, 8);
    Put(v, p.body_sid, 4);
    const Bytes op = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                      0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
    v.insert(v.end(), op.begin(), op.end());
    // An empty essence container batch still carries its header: a count of 0, then the item size
    // of 16.
    Put(v, 0, 4);
    Put(v, 16, 4);
    return Klv(PackKey(p.kind, p.status), v);
}

const Bytes kPrimerKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                          0x0D, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
const Bytes kPrefaceKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                           0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2F, 0x00};
const Bytes kIndexKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                         0x0D, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
const Bytes kPictureKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                           0x0D, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};
const Bytes kSoundKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                         0x0D, 0x01, 0x03, 0x01, 0x16, 0x01, 0x01, 0x00};
const Bytes kRipKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                       0x0D, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};

// A primer with one entry of 18 bytes, a two-byte local tag followed by its 16-byte UL. Only the
// tag varies, so the packet has the same size whichever tag is given.
Bytes Primer(uint16_t dynamic_tag)
{
    Bytes v;
    Put(v, 1, 4);
    Put(v, 18, 4);
    Put(v, dynamic_tag, 2);
    for (int i = 0; i < 16; ++i)
        v.push_back(static_cast<uint8_t>(0x60 + i));
    return Klv(kPrimerKey, v);
}

// A preface-like set: InstanceUID and one dynamic item.
Bytes HeaderSet(uint16_t dynamic_tag)
{
    Bytes v;
    Put(v, 0x3C0A, 2);
    Put(v, 16, 2);
    v.insert(v.end(), 16, 0x11);
    // Build always passes 0xFFE0 here while the primer's tag can differ, which is how the set
    // comes to use a tag that the primer doesn't list.
    Put(v, dynamic_tag, 2);
    Put(v, 1, 2);
    v.push_back(7);
    return Klv(kPrefaceKey, v);
}

const Bytes kContainerDataKey = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x23, 0x00};

// EssenceContainerData: InstanceUID, IndexSID, BodySID.
Bytes ContainerData(uint32_t body_sid, uint32_t index_sid)
{
    Bytes v;
    Put(v, 0x3C0A, 2);
    Put(v, 16, 2);
    v.insert(v.end(), 16, 0x33);
    // IndexSID is written first although it is the second parameter. IndexSegmentBytes takes the
    // two SIDs in the opposite order, so take care when passing them.
    PutItem(v, 0x3F06, index_sid, 4);
    PutItem(v, 0x3F07, body_sid, 4);
    return Klv(kContainerDataKey, v);
}

// One entry per edit unit, one slice offset each (the sound element).
Bytes IndexSegmentBytes(uint32_t index_sid, uint32_t body_sid, int64_t start,
                        const std::vector<std::pair<uint64_t, uint32_t>>& entries,
                        uint32_t picture_len)
{
    Bytes v;
    auto item = [&](uint16_t tag, uint64_t value, unsigned n) { PutItem(v, tag, value, n); };
    Put(v, 0x3C0A, 2);
    Put(v, 16, 2);
    v.insert(v.end(), 16, 0x22);
    // The rational edit rate goes out as one 8-byte number, numerator in the upper half: 25/1
    // becomes 00 00 00 19 00 00 00 01.
    item(0x3F0B, (25ull << 32) | 1, 8);
    item(0x3F0C, static_cast<uint64_t>(start), 8);
    item(0x3F0D, entries.size(), 8);
    // An edit unit byte count of 0 means the units vary in size and are found through the entry
    // array below.
    item(0x3F05, 0, 4);
    item(0x3F06, index_sid, 4);
    item(0x3F07, body_sid, 4);
    item(0x3F08, 1, 1);
    Put(v, 0x3F09, 2);
    // Both arrays open with an 8-byte header of count and item size. A delta entry takes 1 + 1 + 4
    // = 6 bytes, so the two of them make an item of 20 bytes.
    Put(v, 8 + 2 * 6, 2);
    Put(v, 2, 4);
    Put(v, 6, 4);
    Put(v, 0, 1), Put(v, 0, 1), Put(v, 0, 4);                    // picture
    // The sound's delta is 0 because it counts from the start of slice 1, and each index entry
    // gives where that slice begins.
    Put(v, 0, 1), Put(v, 1, 1), Put(v, 0, 4);                    // sound, slice 1
    Put(v, 0x3F0A, 2);
    // An entry takes 1 + 1 + 1 + 8 + 4 = 15 bytes. The item length has only two bytes, so a
    // segment can hold at most 4368 entries.
    Put(v, 8 + entries.size() * 15, 2);
    Put(v, entries.size(), 4);
    Put(v, 15, 4);
    for (const auto& [offset, slice] : entries) {
        Put(v, 0, 1), Put(v, 0, 1), Put(v, 0x80, 1);
        Put(v, offset, 8);
        // A slice offset of 0 in the argument falls back to picture_len, the distance from the
        // start of a content package to its sound packet.
        Put(v, slice ? slice : picture_len, 4);
    }
    return Klv(kIndexKey, v);
}

Bytes Element(const Bytes& key, size_t n, uint8_t fill)
{
    return Klv(key, Bytes(n, fill));
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Header (primer, preface); body 1 (BodySID 1) with two content packages;
// body 2 with the index segment of those two and one more package; the
// footer with the index segment of the last; the RIP. A damage hook changes
// one pack or entry.
struct Damage {
    int pack = -1;  // which pack the hook changes
    std::function<void(Pack&)> hook = [](Pack&) {};
    // Added to the stream offset of the first index entry. A shift of 1 points it into the middle
    // of the first picture packet's key.
    int64_t entry_shift = 0;
    bool drop_rip_entry = false;
    uint16_t primer_tag = 0xFFE0;
    uint32_t declared_body_sid = 1, declared_index_sid = 1;
};

// Whole size of a partition pack packet: key, BER length and the 88-byte value of
// PartitionPackBytes.
constexpr uint64_t kPackLen = 16 + 4 + 88;

// Offsets are worked out from the part sizes before the packs are written. No damage to the
// metadata or index values changes a part's size, so the offsets remain right and the damaged
// field is the only thing that disagrees.
Bytes Build(const Damage& d = {})
{
    const Bytes header_md = Cat({Primer(d.primer_tag), HeaderSet(0xFFE0),
                                 ContainerData(d.declared_body_sid, d.declared_index_sid)});
    const Bytes cp = Cat({Element(kPictureKey, 100, 0xAA), Element(kSoundKey, 40, 0x55)});
    // The picture packet is 20 + 100 = 120 bytes and the sound packet 20 + 40 = 60, so a content
    // package is 180 bytes and its sound starts at 120.
    const uint64_t pic = 120;
    const Bytes seg_a =
        IndexSegmentBytes(1, 1, 0, {{0 + d.entry_shift, pic}, {cp.size(), pic}}, pic);
    // Stream offsets run on across partitions and count essence only, so the third package lies at
    // 2 * 180 = 360 although packs and an index segment come between. The same 360 is the
    // BodyOffset of the second body partition.
    const Bytes seg_b = IndexSegmentBytes(1, 1, 2, {{2 * cp.size(), pic}}, pic);
    const uint64_t b1 = kPackLen + header_md.size();
    const uint64_t b2 = b1 + kPackLen + 2 * cp.size();
    const uint64_t f = b2 + kPackLen + seg_a.size() + cp.size();
    Pack packs[4] = {
        {2, 4, 0, 0, f, header_md.size(), 0, 0, 0, 0},
        {3, 4, b1, 0, f, 0, 0, 0, 0, 1},
        {3, 4, b2, b1, f, 0, seg_a.size(), 1, 2 * cp.size(), 1},
        {4, 4, f, b2, f, 0, seg_b.size(), 1, 0, 0},
    };
    // The hook runs after all offsets are fixed and before the pack becomes bytes, so it alters
    // one pack's fields and moves nothing else.
    if (d.pack >= 0)
        d.hook(packs[d.pack]);
    Bytes rip_value;
    const uint64_t offsets[4] = {0, b1, b2, f};
    const uint32_t sids[4] = {0, 1, 1, 0};
    // Leaves out the footer's entry, the last one. The length below is computed from what was
    // written, so the index stays consistent in itself and only its count of partitions is short.
    const int entries = d.drop_rip_entry ? 3 : 4;
    for (int i = 0; i < entries; ++i) {
        Put(rip_value, sids[i], 4);
        Put(rip_value, offsets[i], 8);
    }
    // The index ends with the size of its whole packet, these four bytes included: 16 + 4 + 4 * 12
    // + 4 = 72 for four entries.
    Put(rip_value, 16 + 4 + rip_value.size() + 4, 4);
    return Cat({PartitionPackBytes(packs[0]), header_md, PartitionPackBytes(packs[1]), cp, cp,
                PartitionPackBytes(packs[2]), seg_a, cp, PartitionPackBytes(packs[3]), seg_b,
                Klv(kRipKey, rip_value)});
}

// A parse error comes back as the only problem, so a test expecting an empty list also proves that
// the file could be read.
std::vector<std::string> Problems(const Bytes& bytes)
{
    mxfread::MxfFile file;
    const std::string error = mxfread::Parse(bytes, file);
    if (!error.empty())
        return {error};
    return mxfread::Check(bytes, file);
}

TEST(MxfStructureReader, SoundFileDecodesAndPasses)
{
    const Bytes bytes = Build();
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
    ASSERT_EQ(file.partitions.size(), 4u);
    ASSERT_EQ(file.segments.size(), 2u);
    EXPECT_EQ(file.segments[0].entries.size(), 2u);
    EXPECT_EQ(file.segments[0].deltas.size(), 2u);
    EXPECT_EQ(file.segments[1].start, 2);
    // One content package of 180 bytes; the index segment in the same partition doesn't count as
    // essence.
    EXPECT_EQ(file.partitions[2].essence_bytes, 180u);
    EXPECT_EQ(file.primer.size(), 1u);
    EXPECT_EQ(file.rip.entries.size(), 4u);
}

TEST(MxfStructureReader, EachDamageIsReported)
{
    struct Case {
        const char* name;
        Damage damage;
        const char* expect;
    };
    auto pack = [](int which, std::function<void(Pack&)> hook) {
        Damage d;
        d.pack = which;
        d.hook = std::move(hook);
        return d;
    };
    Damage shifted;
    shifted.entry_shift = 1;
    Damage no_rip_entry;
    no_rip_entry.drop_rip_entry = true;
    Damage primer;
    primer.primer_tag = 0xFFE1;
    // The essence of BodySID 1 under a declaration of BodySID 2, and the
    // index of IndexSID 1 under a declaration of IndexSID 2.
    Damage other_container;
    other_container.declared_body_sid = 2;
    Damage other_index;
    other_index.declared_index_sid = 2;
    const Case cases[] = {
        {"this partition", pack(2, [](Pack& p) { p.this_p += 1; }), "ThisPartition"},
        {"previous partition", pack(3, [](Pack& p) { p.prev = 0; }), "PreviousPartition"},
        {"footer partition", pack(0, [](Pack& p) { p.footer = 0; }), "FooterPartition"},
        {"status", pack(1, [](Pack& p) { p.status = 3; }), "status 3"},
        {"body offset", pack(2, [](Pack& p) { p.body_offset -= 1; }), "BodyOffset"},
        {"header bytes", pack(0, [](Pack& p) { p.header_bytes += 1; }), "HeaderByteCount"},
        {"index bytes", pack(2, [](Pack& p) { p.index_bytes -= 4; }), "IndexByteCount"},
        {"index sid", pack(3, [](Pack& p) { p.index_sid = 2; }), "IndexSID"},
        {"essence sid", pack(1, [](Pack& p) { p.body_sid = 0; }), "BodySID 0"},
        {"index entry", shifted, "no essence packet starts there"},
        {"rip entry", no_rip_entry, "entries for"},
        {"primer", primer, "not in the primer"},
        {"undeclared container", other_container, "which no EssenceContainerData declares"},
        {"unused declaration", other_container, "BodySID 2 holds no essence"},
        {"index of another IndexSID", other_index, "EssenceContainerData declares 2"},
    };
    // One damage may raise several problems, as the undeclared container does, so the expected
    // text is searched for in all of them. On failure just the first is printed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problems = Problems(Build(c.damage));
        bool found = false;
        for (const std::string& p : problems)
            found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << (problems.empty() ? std::string("no problem") : problems.front());
    }
}

// A constant-size segment (IndexSID 1, BodySID 1) of the given span.
Bytes ConstantSizeSegment(int64_t start, uint64_t duration, uint32_t edit_unit_bytes)
{
    Bytes v;
    auto item = [&](uint16_t tag, uint64_t value, unsigned n) { PutItem(v, tag, value, n); };
    Put(v, 0x3C0A, 2);
    Put(v, 16, 2);
    v.insert(v.end(), 16, 0x44);
    item(0x3F0B, (48000ull << 32) | 1, 8);
    item(0x3F0C, static_cast<uint64_t>(start), 8);
    item(0x3F0D, duration, 8);
    item(0x3F05, edit_unit_bytes, 4);
    item(0x3F06, 1, 4);
    item(0x3F07, 1, 4);
    return Klv(kIndexKey, v);
}

// Sound clip-wrapped over two runs: each body partition of BodySID 1 holds
// one element of ten 3-byte samples, each followed by an index partition
// with the run's constant-size segment. The container's bytes are the
// element values, so the second run's BodyOffset is 30.
Bytes BuildContinuedClip(uint64_t second_body_offset)
{
    const Bytes header_md = Cat({Primer(0xFFE0), HeaderSet(0xFFE0), ContainerData(1, 1)});
    const Bytes element = Element(kSoundKey, 30, 0x77);
    const Bytes seg_a = ConstantSizeSegment(0, 10, 3), seg_b = ConstantSizeSegment(10, 10, 3);
    const uint64_t b1 = kPackLen + header_md.size();
    // The file position moves by the whole 50-byte element packet, while the container's stream
    // moves by its 30 value bytes alone.
    const uint64_t i1 = b1 + kPackLen + element.size();
    const uint64_t b2 = i1 + kPackLen + seg_a.size();
    const uint64_t i2 = b2 + kPackLen + element.size();
    const uint64_t f = i2 + kPackLen + seg_b.size();
    const Pack packs[6] = {
        {2, 4, 0, 0, f, header_md.size(), 0, 0, 0, 0},
        {3, 4, b1, 0, f, 0, 0, 0, 0, 1},
        {3, 4, i1, b1, f, 0, seg_a.size(), 1, 0, 0},
        {3, 4, b2, i1, f, 0, 0, 0, second_body_offset, 1},
        {3, 4, i2, b2, f, 0, seg_b.size(), 1, 0, 0},
        {4, 4, f, i2, f, 0, 0, 0, 0, 0},
    };
    Bytes rip_value;
    const uint64_t offsets[6] = {0, b1, i1, b2, i2, f};
    const uint32_t sids[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        Put(rip_value, sids[i], 4);
        Put(rip_value, offsets[i], 8);
    }
    Put(rip_value, 16 + 4 + rip_value.size() + 4, 4);
    return Cat({PartitionPackBytes(packs[0]), header_md, PartitionPackBytes(packs[1]), element,
                PartitionPackBytes(packs[2]), seg_a, PartitionPackBytes(packs[3]), element,
                PartitionPackBytes(packs[4]), seg_b, PartitionPackBytes(packs[5]), Klv(kRipKey, rip_value)});
}

TEST(MxfStructureReader, ClipContinuedOverPartitionsCountsTheValues)
{
    EXPECT_EQ(Problems(BuildContinuedClip(30)), std::vector<std::string>{});
    // Counting the first element's key and length as well misplaces the
    // second run.
    const auto problems = Problems(BuildContinuedClip(30 + 20));
    bool found = false;
    for (const std::string& p : problems)
        found = found || p.find("BodyOffset 50") != std::string::npos;
    EXPECT_TRUE(found) << (problems.empty() ? std::string("no problem") : problems.front());
}

TEST(MxfStructureReader, TruncatedBytesAreUnreadable)
{
    Bytes bytes = Build();
    // The cuts fall in the last byte of the random index, inside the first key, and after the
    // first BER byte, where the three length bytes it announces are gone.
    for (size_t cut : {bytes.size() - 1, size_t{10}, size_t{17}}) {
        const Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        mxfread::MxfFile file;
        EXPECT_NE(mxfread::Parse(part, file), "") << cut;
    }
}

mux_output_sample Sample(const Bytes& bytes, int64_t offset)
{
    mux_output_sample s;
    s.size = static_cast<uint32_t>(bytes.size());
    // The extra byte keeps the request above zero, since malloc(0) may return null. The buffer
    // belongs to the sample until OutputFiles::Take releases it through the release pointer.
    s.buffer = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(s.buffer, bytes.data(), bytes.size());
    s.release = std::free;
    // The tests use -1 for a sample to append and a file offset for one that overwrites.
    s.offset = offset;
    return s;
}

TEST(MxfStructureReader, RewritesMustKeepTheirFirstLength)
{
    mxfread::OutputFiles out;
    auto a = Sample({1, 2, 3, 4}, -1);
    auto b = Sample({5, 6}, -1);
    auto same = Sample({9, 9}, 4);
    out.Take(a);
    out.Take(b);
    out.Take(same);
    EXPECT_TRUE(out.Problems().empty());
    EXPECT_EQ(out.Bytes(0), (Bytes{1, 2, 3, 4, 9, 9}));
    auto longer = Sample({7, 7, 7}, 4);
    auto inside = Sample({7}, 1);
    out.Take(longer);
    out.Take(inside);
    // The appends cover 0 to 3 and 4 to 5. The three bytes at 4 differ from the appended size of 2
    // and also run past the 6-byte end, giving two problems; the byte at 1 matches no append's
    // start, giving the third.
    EXPECT_EQ(out.Problems().size(), 3u);  // two mismatches, one past the end
    // Faulty rewrites are counted along with the good one.
    EXPECT_EQ(out.Rewrites(0), 3u);
}

}  // namespace
