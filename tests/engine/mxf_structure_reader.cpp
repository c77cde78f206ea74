/*
 * Splits an MXF file held in memory into KLV packets, builds a model of its partitions, primer,
 * index segments and random index pack from them, and tests that model against itself. Parse comes
 * first: it fills the MxfFile that the lookups and Check take along with the same bytes, since the
 * packets hold offsets into those bytes rather than copies. Faults travel as text: the parsers
 * return an empty string for success and stop at the first fault, while Check collects what it
 * finds and goes on. The OutputFiles part stands apart and rebuilds output files from the samples
 * handed to it, which gives the kind of byte vector that Parse reads.
 */
#include "mxf_structure_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

namespace mxfread {
namespace {

// The arguments are unsigned long long so that narrower integers widen on the call and match %llu
// or %llx; a format string here must use no other conversion and at most three of them. Text
// beyond 255 characters is cut off, not overrun.
std::string Format(const char* fmt, unsigned long long a = 0, unsigned long long b = 0,
                   unsigned long long c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// Big-endian reads inside a bounded value.
class Reader {
public:
    Reader(const uint8_t* p, uint64_t n) : p_(p), n_(n) {}
    // U, K and Skip move the position without a bounds test, so callers compare Has or Left with
    // what they are about to read first. Left relies on the position not having passed the end, as
    // the subtraction is unsigned and would wrap.
    bool Has(uint64_t k) const { return pos_ + k <= n_; }
    uint64_t Left() const { return n_ - pos_; }
    uint64_t U(unsigned bytes)
    {
        uint64_t v = 0;
        // Each byte shifts the earlier ones up, so 01 02 read as two bytes gives 0x0102, or 258.
        // More than eight bytes would push the first ones out of the result.
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | p_[pos_++];
        return v;
    }
    Key K()
    {
        Key k;
        std::memcpy(k.data(), p_ + pos_, 16);
        pos_ += 16;
        return k;
    }
    void Skip(uint64_t k) { pos_ += k; }
    const uint8_t* Here() const { return p_ + pos_; }

private:
    const uint8_t* p_;
    uint64_t n_;
    uint64_t pos_ = 0;
};

// Compares the key from index from onward; a negative entry stands for a byte that may hold any
// value but still takes up a position. The list must end within the 16 bytes of the key, which is
// not tested here.
bool Prefix(const Key& k, std::initializer_list<int> bytes, size_t from = 0)
{
    size_t i = from;
    for (int b : bytes) {
        if (b >= 0 && k[i] != b)
            return false;
        ++i;
    }
    return true;
}

bool IsUl(const Key& k) { return Prefix(k, {0x06, 0x0E, 0x2B, 0x34}); }

// Fills p from the value of a partition pack and leaves its packet range and essence fields to
// Parse. The fields are read strictly in file order, because the reader only moves forward;
// swapping two lines would give both fields wrong values.
std::string ParsePartition(const Klv& klv, const std::vector<uint8_t>& bytes, PartitionPack& p)
{
    Reader r(bytes.data() + klv.value_offset, klv.length);
    // 88 is the size of the fixed part: 2+2+4, five 8-byte fields, 4+8+4, the 16-byte operational
    // pattern and the 4+4 batch header. Up to the batch no further length test is needed.
    if (!r.Has(88))
        return Format("partition pack at %llu: value of %llu bytes is too short", klv.offset,
                      klv.length);
    p.offset = klv.offset;
    p.kind = klv.key[13];
    p.status = klv.key[14];
    p.major = static_cast<uint16_t>(r.U(2));
    p.minor = static_cast<uint16_t>(r.U(2));
    p.kag = static_cast<uint32_t>(r.U(4));
    p.this_partition = r.U(8);
    p.previous_partition = r.U(8);
    p.footer_partition = r.U(8);
    p.header_byte_count = r.U(8);
    p.index_byte_count = r.U(8);
    p.index_sid = static_cast<uint32_t>(r.U(4));
    p.body_offset = r.U(8);
    p.body_sid = static_cast<uint32_t>(r.U(4));
    p.operational_pattern = r.K();
    const uint64_t count = r.U(4);
    const uint64_t size = r.U(4);
    // An empty batch may state any element size, since no element is read with it.
    if (size != 16 && count != 0)
        return Format("partition pack at %llu: essence container batch element size %llu",
                      klv.offset, size);
    // The batch must end exactly where the value ends: with two containers, 32 bytes must remain.
    // Left covers both directions, too few bytes as well as trailing ones.
    if (!r.Has(count * 16) || r.Left() != count * 16)
        return Format("partition pack at %llu: essence container batch of %llu does not fill "
                      "the value",
                      klv.offset, count);
    for (uint64_t i = 0; i < count; ++i)
        p.essence_containers.push_back(r.K());
    return {};
}

// Walks the items of a local set with two-byte tags and lengths.
template <class F>
std::string WalkLocalSet(const Klv& klv, const std::vector<uint8_t>& bytes, F&& item)
{
    Reader r(bytes.data() + klv.value_offset, klv.length);
    while (r.Left() > 0) {
        if (!r.Has(4))
            return Format("local set at %llu: item header cut off", klv.offset);
        const uint16_t tag = static_cast<uint16_t>(r.U(2));
        const uint16_t len = static_cast<uint16_t>(r.U(2));
        if (!r.Has(len))
            return Format("local set at %llu: item %04llx runs past the value", klv.offset, tag);
        std::string e = item(tag, Reader(r.Here(), len));
        if (!e.empty())
            return e;
        // The callback worked on its own reader, so this one still stands at the start of the item
        // value. Skipping the full length here lets a callback ignore an item or read just part of
        // it.
        r.Skip(len);
    }
    return {};
}

// Maps the known tags of an index segment to fields of s. Unknown tags are passed over and an
// absent item leaves its field as it was, so the caller hands in a fresh segment. An item of the
// wrong size ends the parse with a fault.
std::string ParseIndexSegment(const Klv& klv, const std::vector<uint8_t>& bytes, IndexSegment& s)
{
    return WalkLocalSet(klv, bytes, [&](uint16_t tag, Reader v) -> std::string {
        const uint64_t n = v.Left();
        auto need = [&](uint64_t k) { return n == k; };
        switch (tag) {
        case 0x3F0B:
            if (!need(8)) return Format("index segment at %llu: IndexEditRate size", klv.offset);
            s.rate_num = static_cast<uint32_t>(v.U(4));
            s.rate_den = static_cast<uint32_t>(v.U(4));
            break;
        case 0x3F0C:
            if (!need(8)) return Format("index segment at %llu: start size", klv.offset);
            s.start = static_cast<int64_t>(v.U(8));
            break;
        case 0x3F0D:
            if (!need(8)) return Format("index segment at %llu: duration size", klv.offset);
            s.duration = static_cast<int64_t>(v.U(8));
            break;
        case 0x3F05:
            if (!need(4)) return Format("index segment at %llu: EditUnitByteCount size", klv.offset);
            s.edit_unit_byte_count = static_cast<uint32_t>(v.U(4));
            break;
        case 0x3F06:
            if (!need(4)) return Format("index segment at %llu: IndexSID size", klv.offset);
            s.index_sid = static_cast<uint32_t>(v.U(4));
            break;
        case 0x3F07:
            if (!need(4)) return Format("index segment at %llu: BodySID size", klv.offset);
            s.body_sid = static_cast<uint32_t>(v.U(4));
            break;
        case 0x3F08:
            if (!need(1)) return Format("index segment at %llu: SliceCount size", klv.offset);
            s.slice_count = static_cast<uint8_t>(v.U(1));
            break;
        case 0x3F0E:
            if (!need(1)) return Format("index segment at %llu: PosTableCount size", klv.offset);
            s.pos_table_count = static_cast<uint8_t>(v.U(1));
            break;
        case 0x3F09: {
            if (n < 8) return Format("index segment at %llu: delta array header", klv.offset);
            const uint64_t count = v.U(4), size = v.U(4);
            // The element size must be 6, the 1+1+4 bytes read per delta below. Two deltas thus
            // need an item of 20 bytes: the 8-byte array header and 12 bytes of elements.
            if (size != 6 || v.Left() != count * 6)
                return Format("index segment at %llu: delta array of %llu x %llu", klv.offset,
                              count, size);
            for (uint64_t i = 0; i < count; ++i) {
                DeltaEntry d;
                d.pos_table_index = static_cast<int8_t>(v.U(1));
                d.slice = static_cast<uint8_t>(v.U(1));
                d.element_delta = static_cast<uint32_t>(v.U(4));
                s.deltas.push_back(d);
            }
            break;
        }
        case 0x3F0A: {
            if (n < 8) return Format("index segment at %llu: entry array header", klv.offset);
            const uint64_t count = v.U(4), size = v.U(4);
            // 11 is the fixed part of an entry: 1+1+1 bytes and the 8-byte stream offset. The
            // exact match with the bytes left also bounds count before reserve uses it, so a huge
            // count in a short item is turned away rather than allocated.
            if (size < 11 || v.Left() != count * size)
                return Format("index segment at %llu: entry array of %llu x %llu", klv.offset,
                              count, size);
            s.entries.reserve(count);
            // The slice count item comes before the array in write order;
            // the entry size tells how many slice offsets an entry holds.
            const uint64_t slices = (size - 11) / 4;
            for (uint64_t i = 0; i < count; ++i) {
                IndexEntry e;
                e.temporal_offset = static_cast<int8_t>(v.U(1));
                e.key_frame_offset = static_cast<int8_t>(v.U(1));
                e.flags = static_cast<uint8_t>(v.U(1));
                e.stream_offset = v.U(8);
                for (uint64_t k = 0; k < slices; ++k)
                    e.slice_offsets.push_back(static_cast<uint32_t>(v.U(4)));
                // Skips what remains of an entry after whole 4-byte slice offsets. An entry size
                // of 19 gives two slices and nothing to skip; a size of 21 also gives two slices
                // and leaves 2 bytes, without which the next entry would start in the wrong place.
                v.Skip(size - 11 - 4 * slices);
                s.entries.push_back(std::move(e));
            }
            break;
        }
        default:
            break;
        }
        return {};
    });
}

// The header-metadata local set at klvs[k], read into set: its key, its
// items by tag (the last of one tag holds) and every item in file order. A
// walk that meets an item overrunning the set keeps the items before it and
// gives the fault; false when klvs[k] is no header set.
bool ReadHeaderSet(const std::vector<uint8_t>& bytes, const MxfFile& file, size_t k, HeaderSet& set,
                   std::string* fault = nullptr)
{
    const Klv& klv = file.klvs[k];
    if (KindOf(klv.key) != KlvKind::kHeaderSet)
        return false;
    // The set is filled in place and items are added to what it holds, so callers pass a new
    // HeaderSet for each packet.
    set.key = klv.key;
    set.offset = klv.offset;
    std::string e = WalkLocalSet(klv, bytes, [&](uint16_t tag, Reader item) -> std::string {
        const uint8_t* p = item.Here();
        set.items[tag].assign(p, p + item.Left());
        // The offset is counted from the start of the file, not of the set, so a caller can find
        // the item's bytes again without the packet. Unlike items, order keeps repeated tags.
        set.order.push_back({k, tag, static_cast<uint64_t>(p - bytes.data()), static_cast<uint16_t>(item.Left())});
        return {};
    });
    // The result stays true for a malformed set; a caller that passes no fault pointer gets the
    // items before the fault and no sign of it.
    if (fault)
        *fault = std::move(e);
    return true;
}

// Every local set of the header partition, in file order; the first
// malformed set's fault ends the walk.
std::string ReadHeaderPartitionSets(const std::vector<uint8_t>& bytes, const MxfFile& file,
                                    std::vector<HeaderSet>& sets)
{
    if (file.partitions.empty())
        return "no partition pack";
    const PartitionPack& header = file.partitions.front();
    for (size_t k = header.first_klv; k < header.end_klv; ++k) {
        HeaderSet set;
        std::string fault;
        // Packets of other kinds, such as the primer or fill, lie between the sets and are passed
        // over. On a fault the sets read so far stay in the caller's vector.
        if (!ReadHeaderSet(bytes, file, k, set, &fault))
            continue;
        if (!fault.empty())
            return fault;
        sets.push_back(std::move(set));
    }
    return {};
}

}  // namespace

// Sorts a packet by its 16-byte key alone. The order of the tests matters where patterns overlap:
// an index segment also has 02 53 at bytes 4 and 5, so it must be recognised before the general
// header set test, which would otherwise claim it.
KlvKind KindOf(const Key& k)
{
    if (!IsUl(k))
        return KlvKind::kOther;
    if (Prefix(k, {0x01, 0x01, 0x01, -1, 0x03, 0x01, 0x02, 0x10, 0x01}, 4))
        return KlvKind::kFill;
    if (Prefix(k, {0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01}, 4)) {
        // Partition packs, the primer and the random index pack share their first 13 bytes and
        // differ at bytes 13 and 14. Byte 13 holds the partition kind, with 2 for a header and 4
        // for a footer, and byte 14 the status; a pair outside these ranges falls through to the
        // later tests.
        if (k[13] >= 2 && k[13] <= 4 && k[14] >= 1 && k[14] <= 4)
            return KlvKind::kPartition;
        if (k[13] == 0x05 && k[14] == 0x01)
            return KlvKind::kPrimer;
        if (k[13] == 0x11 && k[14] == 0x01)
            return KlvKind::kRip;
    }
    if (Prefix(k, {0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01}, 4))
        return KlvKind::kIndexSegment;
    if (Prefix(k, {0x0D, 0x01, 0x03, 0x01}, 8))
        return KlvKind::kEssence;
    if (k[4] == 0x02 && k[5] == 0x53)
        return KlvKind::kHeaderSet;
    return KlvKind::kOther;
}

// Works in two passes: the first cuts the bytes into packets, the second interprets them. A later
// partition pack ends the one before it, so packet ranges are settled only after the second pass,
// and essence extents are worked out last. On a fault, out keeps what was read up to then.
std::string Parse(const std::vector<uint8_t>& bytes, MxfFile& out)
{
    out = MxfFile{};
    out.size = bytes.size();
    uint64_t pos = 0;
    while (pos < bytes.size()) {
        // 17 bytes are the least a packet can have: the 16-byte key and one length byte. Every
        // packet therefore moves pos forward by at least 17, which ends the loop.
        if (pos + 17 > bytes.size())
            return Format("KLV at %llu: key or length cut off", pos);
        Klv klv;
        klv.offset = pos;
        std::memcpy(klv.key.data(), bytes.data() + pos, 16);
        uint64_t p = pos + 16;
        const uint8_t first = bytes[p++];
        // Below 0x80 the byte is the length itself. Otherwise its low seven bits count the length
        // bytes that follow: 83 00 01 00 means three bytes and a length of 256. A count of 0 is
        // refused, as is one above 8, which would not fit 64 bits.
        if (first < 0x80) {
            klv.length = first;
        } else {
            const unsigned n = first & 0x7F;
            if (n == 0 || n > 8)
                return Format("KLV at %llu: BER length of %llu bytes", pos, n);
            if (p + n > bytes.size())
                return Format("KLV at %llu: BER length cut off", pos);
            for (unsigned i = 0; i < n; ++i)
                klv.length = (klv.length << 8) | bytes[p++];
        }
        klv.value_offset = p;
        // The length is compared with the bytes left instead of being added to p, because an
        // 8-byte length near the top of the range would wrap the sum and pass.
        if (klv.length > bytes.size() - p)
            return Format("KLV at %llu: value of %llu bytes runs past the end (%llu)", pos,
                          klv.length, bytes.size());
        out.klvs.push_back(klv);
        pos = klv.End();
    }

    for (size_t i = 0; i < out.klvs.size(); ++i) {
        const Klv& klv = out.klvs[i];
        switch (KindOf(klv.key)) {
        case KlvKind::kPartition: {
            // A partition's packets are those from first_klv up to, but not including, end_klv.
            // The next pack closes the range of the one before it, and this must happen before the
            // new pack is added at the back.
            if (!out.partitions.empty())
                out.partitions.back().end_klv = i;
            PartitionPack p;
            p.klv = i;
            p.first_klv = i + 1;
            std::string e = ParsePartition(klv, bytes, p);
            if (!e.empty())
                return e;
            out.partitions.push_back(std::move(p));
            break;
        }
        case KlvKind::kRip: {
            // An end_klv of 0 marks a partition still open; 0 can't be a real end, as the pack
            // itself lies before it. The random index pack closes the last partition and so stays
            // outside it. If another partition pack follows, the range is stretched over the
            // random index pack, which Check then reports as a stray pack.
            if (!out.partitions.empty() && out.partitions.back().end_klv == 0)
                out.partitions.back().end_klv = i;
            // The value holds 12 bytes per entry, a 4-byte BodySID and an 8-byte offset, and a
            // closing 4-byte length. Two partitions give 28 bytes.
            if (klv.length < 4 || (klv.length - 4) % 12 != 0)
                return Format("random index pack at %llu: value of %llu bytes", klv.offset,
                              klv.length);
            Reader r(bytes.data() + klv.value_offset, klv.length);
            out.has_rip = true;
            out.rip.klv = i;
            for (uint64_t k = 0; k < (klv.length - 4) / 12; ++k) {
                // Read into a variable first, because the order in which function arguments are
                // evaluated is not fixed and two reads in one call could swap the fields.
                const uint32_t sid = static_cast<uint32_t>(r.U(4));
                out.rip.entries.emplace_back(sid, r.U(8));
            }
            out.rip.length = static_cast<uint32_t>(r.U(4));
            break;
        }
        case KlvKind::kPrimer: {
            if (out.partitions.size() != 1)
                break;  // only the header partition's primer is kept
            Reader r(bytes.data() + klv.value_offset, klv.length);
            if (!r.Has(8))
                return Format("primer at %llu: batch header", klv.offset);
            const uint64_t count = r.U(4), size = r.U(4);
            // Each primer element is a 2-byte tag and the 16-byte key it stands for, hence 18. A
            // tag listed twice keeps the later key.
            if (size != 18 || r.Left() != count * 18)
                return Format("primer at %llu: batch of %llu x %llu", klv.offset, count, size);
            for (uint64_t k = 0; k < count; ++k) {
                const uint16_t tag = static_cast<uint16_t>(r.U(2));
                out.primer[tag] = r.K();
            }
            break;
        }
        case KlvKind::kIndexSegment: {
            IndexSegment s;
            s.klv = i;
            // Index of the partition the segment lies in. A segment before the first partition
            // pack gets 0 as well.
            s.partition = out.partitions.empty() ? 0 : out.partitions.size() - 1;
            std::string e = ParseIndexSegment(klv, bytes, s);
            if (!e.empty())
                return e;
            out.segments.push_back(std::move(s));
            break;
        }
        default:
            break;
        }
    }
    // Without a random index pack the last partition runs to the last packet.
    if (!out.partitions.empty() && out.partitions.back().end_klv == 0)
        out.partitions.back().end_klv = out.klvs.size();

    // The essence container of every partition: from its first essence
    // packet to the end of the partition.
    for (PartitionPack& p : out.partitions) {
        for (size_t i = p.first_klv; i < p.end_klv; ++i) {
            if (KindOf(out.klvs[i].key) == KlvKind::kEssence) {
                p.essence_start = out.klvs[i].offset;
                // The end is the offset of the first packet after the partition, or the file size
                // when there is none. Fill and other packets behind the first essence packet
                // therefore count towards essence_bytes. A partition without essence breaks out
                // nowhere and keeps its initial values.
                const uint64_t end = p.end_klv < out.klvs.size() ? out.klvs[p.end_klv].offset
                                                                 : out.size;
                p.essence_bytes = end - p.essence_start;
                break;
            }
        }
    }
    return {};
}

// Looks through the packets of the whole file, not just the header partition, so an item repeated
// in a later partition's metadata is listed again. Results come in file order, duplicates within a
// set included.
std::vector<LocalItem> HeaderItems(const std::vector<uint8_t>& bytes, const MxfFile& file, uint16_t tag)
{
    std::vector<LocalItem> items;
    for (size_t k = 0; k < file.klvs.size(); ++k) {
        HeaderSet set;
        if (!ReadHeaderSet(bytes, file, k, set))
            continue;
        // A set whose items overrun it keeps those before the fault.
        for (const LocalItem& item : set.order)
            if (item.tag == tag)
                items.push_back(item);
    }
    return items;
}

// Maps stream offsets in one container to the essence packets that start there, joined across
// partitions. The pointers refer to file.klvs and hold only while that vector is left unchanged.
std::map<uint64_t, const Klv*> EssenceStarts(const MxfFile& file, uint32_t body_sid)
{
    std::map<uint64_t, const Klv*> starts;
    for (const PartitionPack& p : file.partitions) {
        if (p.body_sid != body_sid || p.essence_bytes == 0)
            continue;
        for (size_t i = p.first_klv; i < p.end_klv; ++i) {
            const Klv& k = file.klvs[i];
            // Turns a file offset into a stream offset: with a BodyOffset of 1000 and essence
            // starting at file offset 5000, a packet at 5200 gets 1200. The BodyOffset is taken as
            // stated in the pack; Check tests it separately.
            if (k.offset >= p.essence_start && KindOf(k.key) == KlvKind::kEssence)
                starts[p.body_offset + (k.offset - p.essence_start)] = &k;
        }
    }
    return starts;
}

// Follows references from the package to its tracks and from each track to its sequence, looking
// sets up by their 16-byte id. Any failure yields an empty vector, with the reason in error if the
// caller gave one; error is left alone on success. The material flag selects the kind of package.
std::vector<PackageTrack> PackageTracks(const std::vector<uint8_t>& bytes, const MxfFile& file, bool material,
                                        std::string* error)
{
    std::vector<PackageTrack> tracks;
    auto failed = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return std::vector<PackageTrack>{};
    };
    if (file.partitions.empty())
        return failed("no partition pack");
    // The map below stores pointers into this vector, so it must be complete before the first
    // pointer is taken and must not grow afterwards.
    std::vector<HeaderSet> all;
    if (std::string e = ReadHeaderPartitionSets(bytes, file, all); !e.empty())
        return failed(e);
    // Header sets by InstanceUID (3C 0A); of two with one id the later holds.
    std::map<Key, const HeaderSet*> sets;
    const Key* package_id = nullptr;
    for (const HeaderSet& set : all) {
        auto uid = set.items.find(0x3C0A);
        if (uid == set.items.end() || uid->second.size() != 16)
            continue;
        Key id;
        std::memcpy(id.data(), uid->second.data(), 16);
        auto [slot, added] = sets.insert_or_assign(id, &set);
        (void)added;
        // Material Package 01 01 36 00, Source Package 01 01 37 00.
        if (!package_id && Prefix(set.key, {0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, material ? 0x36 : 0x37, 0x00}, 8))
            package_id = &slot->first;
    }
    if (!package_id)
        return failed(material ? "no material package" : "no source package");
    const HeaderSet* package = sets.at(*package_id);
    // Gives null both for a missing item and for one of another size. Optional fields below then
    // keep their defaults, and the reads through be stay within the item.
    auto item = [](const HeaderSet& set, uint16_t tag, uint16_t size) -> const uint8_t* {
        auto it = set.items.find(tag);
        return it != set.items.end() && it->second.size() == size ? it->second.data() : nullptr;
    };
    auto be = [](const uint8_t* p, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | p[i];
        return v;
    };
    auto refer = [&](const uint8_t* p) -> const HeaderSet* {
        Key id;
        std::memcpy(id.data(), p, 16);
        auto it = sets.find(id);
        return it == sets.end() ? nullptr : it->second;
    };
    auto batch = package->items.find(0x4403);
    if (batch == package->items.end() || batch->second.size() < 8)
        return failed("package without a Tracks batch");
    const uint8_t* b = batch->second.data();
    const uint64_t count = be(b, 4), size = be(b + 4, 4);
    // The batch is an 8-byte header and one 16-byte reference per track, so three tracks need
    // exactly 56 bytes.
    if (size != 16 || 8 + count * 16 != batch->second.size())
        return failed("package Tracks batch malformed");
    for (uint64_t i = 0; i < count; ++i) {
        const HeaderSet* track = refer(b + 8 + 16 * i);
        if (!track)
            return failed("package track reference leads nowhere");
        PackageTrack t;
        if (const uint8_t* v = item(*track, 0x4801, 4))
            t.track_id = static_cast<uint32_t>(be(v, 4));
        if (const uint8_t* v = item(*track, 0x4804, 4))
            t.track_number = static_cast<uint32_t>(be(v, 4));
        if (const uint8_t* v = item(*track, 0x4B01, 8)) {
            t.rate_num = static_cast<uint32_t>(be(v, 4));
            t.rate_den = static_cast<uint32_t>(be(v + 4, 4));
        }
        // The sequence is required, unlike the numbers above, since the data definition and the
        // duration are taken from it. A missing reference and one that matches no set end the same
        // way.
        const uint8_t* seq_ref = item(*track, 0x4803, 16);
        const HeaderSet* sequence = seq_ref ? refer(seq_ref) : nullptr;
        if (!sequence)
            return failed("track without its Sequence");
        if (const uint8_t* v = item(*sequence, 0x0201, 16))
            std::memcpy(t.data_definition.data(), v, 16);
        if (const uint8_t* v = item(*sequence, 0x0202, 8))
            t.duration = static_cast<int64_t>(be(v, 8));
        tracks.push_back(t);
    }
    return tracks;
}

// Reads an item of up to eight bytes as a big-endian number: 00 00 01 02 gives 258. The result is
// -1 when the tag is absent or the item is longer, and 0 for an empty item. An 8-byte value with
// its top bit set comes out negative, so -1 can also be a stored value.
int64_t HeaderSet::Number(uint16_t tag) const
{
    const auto it = items.find(tag);
    if (it == items.end() || it->second.size() > 8)
        return -1;
    uint64_t v = 0;
    for (uint8_t b : it->second)
        v = v << 8 | b;
    return static_cast<int64_t>(v);
}

// All or nothing: one malformed set gives an empty result, although the sets before it were read.
std::vector<HeaderSet> HeaderSets(const std::vector<uint8_t>& bytes, const MxfFile& file)
{
    std::vector<HeaderSet> sets;
    if (!ReadHeaderPartitionSets(bytes, file, sets).empty())
        return {};
    return sets;
}

// Searches the primer backwards, from key to tag. 0 means not found and can't be confused with a
// usable tag, since Check reports an item with tag 0 as a problem.
uint16_t PrimerTag(const MxfFile& file, const Key& ul)
{
    for (const auto& [tag, key] : file.primer)
        if (key == ul)
            return tag;
    return 0;
}

// Expects the same bytes that Parse read into file, as it reaches into them through the packet
// offsets. The blocks build on one another: the clip test decides how container bytes are counted,
// the partition loop sums them, and the index checks compare against those sums, so their order
// must be kept. An empty result means no problem was found.
std::vector<std::string> Check(const std::vector<uint8_t>& bytes, const MxfFile& file,
                               const CheckOptions& options)
{
    std::vector<std::string> problems;
    auto fail = [&](std::string text) { problems.push_back(std::move(text)); };
    if (file.partitions.empty()) {
        fail("no partition pack");
        return problems;
    }
    const PartitionPack& header = file.partitions.front();
    const PartitionPack& footer = file.partitions.back();
    // From here on there is at least one partition, so front and back exist; in a file with a
    // single partition both are the same one, and one of the two kind tests then reports it.
    if (header.offset != 0 || header.kind != 2)
        fail("the file does not begin with a header partition pack");
    if (footer.kind != 4)
        fail("the last partition is not a footer partition");

    // Clip wrapping continued over partitions: a container indexed at a
    // constant size whose every partition holds one essence element with
    // several edit units in its value. Its edit units lie in the element
    // values, so its bytes (BodyOffsets and stream offsets) count the values
    // alone, as for a single clip.
    std::set<uint32_t> clip_sids;
    for (const IndexSegment& s : file.segments) {
        // One segment that qualifies is enough for a container, so further segments with a BodySID
        // already in the set are not examined again.
        if (s.edit_unit_byte_count == 0 || !s.entries.empty() || clip_sids.count(s.body_sid))
            continue;
        bool clip = false;
        for (const PartitionPack& p : file.partitions) {
            if (p.body_sid != s.body_sid || p.essence_bytes == 0)
                continue;
            size_t elements = 0;
            uint64_t length = 0;
            for (size_t k = p.first_klv; k < p.end_klv; ++k)
                if (file.klvs[k].offset >= p.essence_start && KindOf(file.klvs[k].key) == KlvKind::kEssence) {
                    ++elements;
                    length = file.klvs[k].length;
                }
            // With an edit unit of 1000 bytes, a 5000-byte element is a clip of five units, while
            // 1000 bytes is a single unit and 5500 no whole number of them. The length belongs to
            // the last element seen, which is why the count must be 1. One partition that does not
            // fit settles the matter for the container.
            clip = elements == 1 && length > s.edit_unit_byte_count && length % s.edit_unit_byte_count == 0;
            if (!clip)
                break;
        }
        if (clip)
            clip_sids.insert(s.body_sid);
    }
    // The bytes a partition adds to its container.
    auto container_bytes = [&](const PartitionPack& p) -> uint64_t {
        // For a clip container just the element values are summed, leaving out keys, lengths and
        // fill; other containers count all bytes from the first essence packet to the partition's
        // end.
        if (!clip_sids.count(p.body_sid))
            return p.essence_bytes;
        uint64_t n = 0;
        for (size_t k = p.first_klv; k < p.end_klv; ++k)
            if (file.klvs[k].offset >= p.essence_start && KindOf(file.klvs[k].key) == KlvKind::kEssence)
                n += file.klvs[k].length;
        return n;
    };

    // Partition links.
    std::map<uint32_t, uint64_t> body_bytes;  // running essence bytes per BodySID
    for (size_t i = 0; i < file.partitions.size(); ++i) {
        const PartitionPack& p = file.partitions[i];
        if (p.major != 1)
            fail(Format("partition %llu: major version %llu", i, p.major));
        if (p.this_partition != p.offset)
            fail(Format("partition %llu: ThisPartition %llu, pack at %llu", i, p.this_partition,
                        p.offset));
        // The first partition has none before it and must state 0.
        const uint64_t previous = i == 0 ? 0 : file.partitions[i - 1].offset;
        if (p.previous_partition != previous)
            fail(Format("partition %llu: PreviousPartition %llu, expected %llu", i,
                        p.previous_partition, previous));
        if (i > 0 && p.kind == 2)
            fail(Format("partition %llu: a second header partition", i));
        if (i + 1 < file.partitions.size() && p.kind == 4)
            fail(Format("partition %llu: a footer before the last partition", i));
        // After the final rewrite each pack must name the footer's offset and have status 4.
        // Otherwise a FooterPartition of 0 is accepted as not yet known, but any other value must
        // still be right.
        if (options.expect_final_rewrite) {
            if (p.footer_partition != footer.offset)
                fail(Format("partition %llu: FooterPartition %llu, footer at %llu", i,
                            p.footer_partition, footer.offset));
            if (p.status != 4)
                fail(Format("partition %llu: status %llu after the final rewrite", i, p.status));
        } else if (p.footer_partition != 0 && p.footer_partition != footer.offset) {
            fail(Format("partition %llu: FooterPartition %llu, footer at %llu", i,
                        p.footer_partition, footer.offset));
        }

        // Order of the parts inside: header metadata, index, essence.
        int stage = 0;  // 0 after the pack, 1 header metadata, 2 index, 3 essence
        // 0 stands for "not met" in the begin values. No packet examined here can start at offset
        // 0, because the partition's own pack lies before it.
        uint64_t header_begin = 0, header_end = 0, index_begin = 0, index_end = 0;
        for (size_t k = p.first_klv; k < p.end_klv; ++k) {
            const Klv& klv = file.klvs[k];
            const KlvKind kind = KindOf(klv.key);
            // A packet that wants no later stage leaves things as they are. Fill has no branch
            // below, so it may appear anywhere and counts towards the part it follows.
            int want = stage;
            if (kind == KlvKind::kPrimer) {
                if (stage != 0)
                    fail(Format("partition %llu: primer pack at %llu out of place", i, klv.offset));
                want = 1;
                header_begin = klv.offset;
            } else if (kind == KlvKind::kHeaderSet || kind == KlvKind::kOther) {
                if (stage != 1)
                    fail(Format("partition %llu: header metadata packet at %llu outside the "
                                "header metadata",
                                i, klv.offset));
            } else if (kind == KlvKind::kIndexSegment) {
                if (stage > 2)
                    fail(Format("partition %llu: index segment at %llu after essence", i,
                                klv.offset));
                if (stage < 2)
                    index_begin = klv.offset;
                want = 2;
            } else if (kind == KlvKind::kEssence) {
                want = 3;
            } else if (kind == KlvKind::kPartition || kind == KlvKind::kRip) {
                fail(Format("partition %llu: stray pack at %llu", i, klv.offset));
            }
            // The stage only moves forward. The packet that opens a new part also marks the end of
            // the one before it, so the fill between them is included in that part's byte count.
            if (want > stage) {
                if (stage == 1)
                    header_end = klv.offset;
                if (stage == 2)
                    index_end = klv.offset;
                stage = want;
            }
        }
        const uint64_t end = p.end_klv < file.klvs.size() ? file.klvs[p.end_klv].offset : file.size;
        // A part still open when the packets run out ends with the partition.
        if (stage == 1)
            header_end = end;
        if (stage == 2)
            index_end = end;
        const uint64_t pack_end = file.klvs[p.klv].End();
        if (header_begin != 0) {
            // Two ways of counting are accepted, from the primer or from the end of the partition
            // pack, which differ by any fill between them. With the pack ending at 120, the primer
            // at 512 and the metadata ending at 4608, both 4096 and 4488 pass.
            const uint64_t from_primer = header_end - header_begin;
            const uint64_t from_pack = header_end - pack_end;
            if (p.header_byte_count != from_primer && p.header_byte_count != from_pack)
                fail(Format("partition %llu: HeaderByteCount %llu, header metadata holds %llu",
                            i, p.header_byte_count, from_primer));
        } else if (p.header_byte_count != 0) {
            fail(Format("partition %llu: HeaderByteCount %llu without header metadata", i,
                        p.header_byte_count));
        }
        if (index_begin != 0) {
            if (p.index_byte_count != index_end - index_begin)
                fail(Format("partition %llu: IndexByteCount %llu, index segments hold %llu", i,
                            p.index_byte_count, index_end - index_begin));
            if (p.index_sid == 0)
                fail(Format("partition %llu: index segments but IndexSID 0", i));
        } else if (p.index_byte_count != 0) {
            fail(Format("partition %llu: IndexByteCount %llu without index segments", i,
                        p.index_byte_count));
        }
        if (p.essence_bytes != 0) {
            if (p.body_sid == 0)
                fail(Format("partition %llu: essence but BodySID 0", i));
            // Compared before this partition's own bytes are added. For partitions of 5000 and
            // 3000 bytes in one container the offsets must be 0 and 5000, and body_bytes ends at
            // 8000, the total that the index checks use later. Each BodySID has its own sum,
            // starting at 0.
            if (p.body_offset != body_bytes[p.body_sid])
                fail(Format("partition %llu: BodyOffset %llu, %llu essence bytes precede it", i,
                            p.body_offset, body_bytes[p.body_sid]));
            body_bytes[p.body_sid] += container_bytes(p);
        }
    }

    // Header metadata: every local set exactly filled by its items, every
    // dynamic tag in the primer. The tracks' TrackNumbers (4804) are kept,
    // and the (BodySID, IndexSID) of every EssenceContainerData set.
    std::set<uint32_t> track_numbers;
    std::vector<std::pair<uint32_t, uint32_t>> containers;  // BodySID, IndexSID
    for (size_t k = header.first_klv; k < header.end_klv; ++k) {
        const Klv& klv = file.klvs[k];
        if (KindOf(klv.key) != KlvKind::kHeaderSet)
            continue;
        // EssenceContainerData (ST 377-1 Annex A): 06 0E 2B 34 02 53 01 01
        // 0D 01 01 01 01 01 23 00.
        const bool container_data = Prefix(klv.key, {0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x23, 0x00}, 8);
        uint32_t body_sid = 0, index_sid = 0;
        // The walk stops at a set's first fault, so each set adds at most one problem here, while
        // the loop goes on to the next set. For a set cut short, the ids not yet met stay 0.
        std::string e = WalkLocalSet(klv, bytes, [&](uint16_t tag, Reader item) -> std::string {
            if (tag >= 0x8000 && !file.primer.count(tag))
                return Format("set at %llu: dynamic tag %04llx not in the primer", klv.offset, tag);
            if (tag == 0)
                return Format("set at %llu: tag 0", klv.offset);
            if (tag == 0x4804 && item.Has(4))
                track_numbers.insert(static_cast<uint32_t>(item.U(4)));
            if (container_data && tag == 0x3F07 && item.Has(4))
                body_sid = static_cast<uint32_t>(item.U(4));
            if (container_data && tag == 0x3F06 && item.Has(4))
                index_sid = static_cast<uint32_t>(item.U(4));
            return {};
        });
        if (!e.empty())
            fail(e);
        if (container_data)
            containers.emplace_back(body_sid, index_sid);
    }

    // Every essence container of the file is declared by one
    // EssenceContainerData set with its BodySID, and every index segment
    // indexes a declared container under the IndexSID declared with it.
    if (!containers.empty()) {
        std::map<uint32_t, uint32_t> declared;  // BodySID -> IndexSID
        for (const auto& [body_sid, index_sid] : containers)
            if (!declared.emplace(body_sid, index_sid).second)
                fail(Format("EssenceContainerData: BodySID %llu declared twice", body_sid));
        std::set<uint32_t> used;
        for (size_t i = 0; i < file.partitions.size(); ++i) {
            const PartitionPack& p = file.partitions[i];
            if (p.essence_bytes == 0)
                continue;
            used.insert(p.body_sid);
            if (!declared.count(p.body_sid))
                fail(Format("partition %llu: essence of BodySID %llu, which no EssenceContainerData declares",
                            i, p.body_sid));
        }
        // When no partition holds essence, as in a file of metadata alone, the declared containers
        // are not reported as unused. A BodySID of 0 is likewise left out.
        if (!used.empty())
            for (const auto& [body_sid, index_sid] : declared)
                if (body_sid != 0 && !used.count(body_sid))
                    fail(Format("EssenceContainerData: BodySID %llu holds no essence", body_sid));
        for (const IndexSegment& s : file.segments) {
            auto it = declared.find(s.body_sid);
            if (it == declared.end())
                fail(Format("index segment at %llu: BodySID %llu is no declared essence container",
                            file.klvs[s.klv].offset, s.body_sid));
            else if (it->second != s.index_sid)
                fail(Format("index segment at %llu: IndexSID %llu, EssenceContainerData declares %llu",
                            file.klvs[s.klv].offset, s.index_sid, it->second));
        }
    }

    // Every generic-container essence element belongs to a track: the last
    // four bytes of its key are the TrackNumber of a track (system items,
    // whose keys are groups rather than elements, are not tracked).
    if (!track_numbers.empty()) {
        std::set<uint32_t> reported;
        for (const Klv& klv : file.klvs) {
            if (KindOf(klv.key) != KlvKind::kEssence || klv.key[4] != 0x01)
                continue;
            // Key bytes 12 to 15 joined big-endian: 15 01 05 01 gives 0x15010501. The first byte
            // is widened before the shift, since shifting it by 24 as an int could overflow.
            const uint32_t tail = static_cast<uint32_t>(klv.key[12]) << 24 | klv.key[13] << 16 |
                                  klv.key[14] << 8 | klv.key[15];
            // The set of reported values limits this to one message per key tail, however many
            // packets carry it.
            if (!track_numbers.count(tail) && reported.insert(tail).second)
                fail(Format("essence element at %llu: key tail %08llx is no track's TrackNumber",
                            klv.offset, tail));
        }
    }

    // Index segments against the essence they describe. A later partition
    // may repeat a segment unchanged (the footer repeating the header's
    // constant-size index); a repeat continues nothing.
    // A footer may also repeat segments of earlier partitions with index
    // entries; such a repeat must equal the segment it repeats.
    std::vector<size_t> repeat_of(file.segments.size(), SIZE_MAX);
    std::vector<bool> footer_repeat(file.segments.size(), false);
    std::map<uint32_t, size_t> last_segment;  // by IndexSID, the last that is no repeat
    for (size_t k = 0; k < file.segments.size(); ++k) {
        const IndexSegment& s = file.segments[k];
        for (size_t j = 0; j < k && repeat_of[k] == SIZE_MAX; ++j) {
            const IndexSegment& e = file.segments[j];
            // The two segments must lie in different partitions; equal ones within the same
            // partition are no repeat and go through the continuity test. Segments with index
            // entries do not qualify here.
            if (e.partition != s.partition && e.index_sid == s.index_sid && e.body_sid == s.body_sid &&
                e.start == s.start && e.duration == s.duration &&
                e.edit_unit_byte_count == s.edit_unit_byte_count && e.entries.empty() && s.entries.empty())
                repeat_of[k] = repeat_of[j] != SIZE_MAX ? repeat_of[j] : j;
        }
        if (repeat_of[k] == SIZE_MAX && file.partitions[s.partition].kind == 4)
            for (size_t j = 0; j < k; ++j) {
                const IndexSegment& e = file.segments[j];
                // In a footer, the same IndexSID, start and duration are enough to count as a
                // repeat of a segment from a partition that is no footer. Sizes and entries are
                // deliberately not part of this match: footer_repeat has them compared later, so a
                // difference is reported as such and not as a break in the sequence.
                if (file.partitions[e.partition].kind == 4 || e.index_sid != s.index_sid ||
                    e.start != s.start || e.duration != s.duration)
                    continue;
                repeat_of[k] = repeat_of[j] != SIZE_MAX ? repeat_of[j] : j;
                footer_repeat[k] = true;
                break;
            }
        if (repeat_of[k] == SIZE_MAX)
            last_segment[s.index_sid] = k;
    }
    // The segments of one index table describe consecutive edit units: a
    // constant-size segment's first edit unit begins where the edit units
    // of the segment before it end (start x EditUnitByteCount for the first,
    // and for all while the size does not change).
    std::vector<uint64_t> cbe_base(file.segments.size(), 0);
    std::map<uint32_t, uint64_t> cbe_end;  // by IndexSID
    std::map<uint32_t, int64_t> next_start;  // by IndexSID
    for (size_t k = 0; k < file.segments.size(); ++k) {
        const IndexSegment& s = file.segments[k];
        const PartitionPack& p = file.partitions[s.partition];
        const bool repeat = repeat_of[k] != SIZE_MAX;
        if (s.index_sid != p.index_sid)
            fail(Format("index segment at %llu: IndexSID %llu in a partition of IndexSID %llu",
                        file.klvs[s.klv].offset, s.index_sid, p.index_sid));
        if (s.rate_num == 0 || s.rate_den == 0)
            fail(Format("index segment at %llu: edit rate %llu/%llu", file.klvs[s.klv].offset,
                        s.rate_num, s.rate_den));
        if (footer_repeat[k]) {
            const IndexSegment& earlier = file.segments[repeat_of[k]];
            bool same = earlier.entries.size() == s.entries.size() &&
                        earlier.deltas.size() == s.deltas.size() &&
                        earlier.edit_unit_byte_count == s.edit_unit_byte_count;
            // Compares offsets only; flags and temporal or key frame offsets may differ. The sizes
            // were found equal first, which keeps the index valid in both vectors.
            for (size_t e = 0; same && e < s.entries.size(); ++e)
                same = earlier.entries[e].stream_offset == s.entries[e].stream_offset &&
                       earlier.entries[e].slice_offsets == s.entries[e].slice_offsets;
            if (!same)
                fail(Format("index segment at %llu: repeats the segment at %llu with other values",
                            file.klvs[s.klv].offset, file.klvs[earlier.klv].offset));
        }
        auto it = next_start.find(s.index_sid);
        // The empty branch keeps a repeat out of the continuity test. Otherwise a segment from 0
        // with duration 25 must be followed, under the same IndexSID, by one that starts at 25;
        // the first segment of a table may start anywhere.
        if (repeat) {
        } else if (it != next_start.end() && it->second != s.start)
            fail(Format("index segment at %llu: starts at %llu, previous ended at %llu",
                        file.klvs[s.klv].offset, static_cast<unsigned long long>(s.start),
                        static_cast<unsigned long long>(it->second)));
        if (!repeat)
            next_start[s.index_sid] = s.start + s.duration;
        const auto starts = EssenceStarts(file, s.body_sid);
        auto is_start = [&](uint64_t off) { return starts.count(off) != 0; };
        if (!s.entries.empty()) {
            if (static_cast<int64_t>(s.entries.size()) != s.duration)
                fail(Format("index segment at %llu: %llu entries for a duration of %llu",
                            file.klvs[s.klv].offset, s.entries.size(),
                            static_cast<unsigned long long>(s.duration)));
            for (size_t e = 0; e < s.entries.size(); ++e) {
                const IndexEntry& entry = s.entries[e];
                // Every element lies inside its own edit unit.
                const uint64_t unit_end = e + 1 < s.entries.size()
                                              ? s.entries[e + 1].stream_offset
                                              : body_bytes[s.body_sid];
                if (!is_start(entry.stream_offset)) {
                    fail(Format("index segment at %llu: entry %llu points at stream offset %llu, "
                                "no essence packet starts there",
                                file.klvs[s.klv].offset, e, entry.stream_offset));
                    // With the unit's own start wrong, its elements would fail as well, so they
                    // are not tested.
                    continue;
                }
                for (const DeltaEntry& d : s.deltas) {
                    // Slice 0 counts from the start of the edit unit. A higher slice adds its own
                    // offset, and slice n uses position n-1 in the list: a unit at 1000 with slice
                    // offset 600 and delta 20 puts the element at 1620. The slice offsets are not
                    // summed, as each is relative to the unit.
                    uint64_t off = entry.stream_offset + d.element_delta;
                    if (d.slice > 0) {
                        if (d.slice > entry.slice_offsets.size()) {
                            fail(Format("index segment at %llu: delta of slice %llu without its "
                                        "slice offset",
                                        file.klvs[s.klv].offset, d.slice));
                            continue;
                        }
                        off += entry.slice_offsets[d.slice - 1];
                    }
                    if (!is_start(off) || off >= unit_end)
                        fail(Format("index segment at %llu: entry %llu, element at stream offset "
                                    "%llu is not a packet start of its edit unit",
                                    file.klvs[s.klv].offset, e, off));
                }
            }
        } else if (s.edit_unit_byte_count != 0) {
            const uint64_t total = body_bytes[s.body_sid];
            const uint64_t size = s.edit_unit_byte_count;
            const uint64_t span = static_cast<uint64_t>(s.duration) * size;
            uint64_t base = static_cast<uint64_t>(s.start) * size;
            if (repeat) {
                // A repeat describes the same bytes as the segment it repeats, so it takes over
                // that base and does not advance cbe_end.
                base = cbe_base[repeat_of[k]];
            } else if (auto e = cbe_end.find(s.index_sid); e != cbe_end.end()) {
                base = e->second;
            }
            cbe_base[k] = base;
            if (!repeat)
                cbe_end[s.index_sid] = base + span;
            // Only the last segment of a table has to reach the end of the essence exactly; an
            // earlier one must merely not go past it. A repeat is judged by the position of its
            // original.
            const bool last = last_segment[s.index_sid] == (repeat ? repeat_of[k] : k);
            // A clip: one element whose value holds the edit units back to
            // back, counted from the first byte of the value.
            if (starts.size() == 1 && starts.begin()->second->End() - starts.begin()->second->offset == total) {
                const uint64_t value = starts.begin()->second->length;
                if (last ? base + span == value : base + span <= value)
                    continue;
            }
            // Clip wrapping continued over partitions: the edit units lie
            // inside the element values, which the byte count covers; they
            // are no packet starts.
            const bool clip = clip_sids.count(s.body_sid) != 0;
            if (last ? total != base + span : total < base + span)
                fail(Format("index segment at %llu: %llu essence bytes, expected %llu for the "
                            "constant edit-unit size",
                            file.klvs[s.klv].offset, total, base + span));
            // Checks that each edit unit starts on a packet, and stops at the first that does not,
            // since a wrong size would make nearly every later unit fail too.
            for (int64_t e = 0; !clip && e < s.duration; ++e) {
                const uint64_t at = base + static_cast<uint64_t>(e) * size;
                if (!is_start(at)) {
                    fail(Format("index segment at %llu: edit unit %llu at stream offset %llu is "
                                "not a packet start",
                                file.klvs[s.klv].offset, static_cast<unsigned long long>(s.start + e),
                                at));
                    break;
                }
                // A delta in a higher slice would need a slice offset, and those are stored in
                // index entries, which a constant-size segment lacks.
                for (const DeltaEntry& d : s.deltas)
                    if (d.slice == 0 && !is_start(at + d.element_delta))
                        fail(Format("index segment at %llu: element delta %llu of edit unit %llu "
                                    "is not a packet start",
                                    file.klvs[s.klv].offset, d.element_delta,
                                    static_cast<unsigned long long>(s.start + e)));
            }
        }
    }

    // Content-package system items count on by one from package to package
    // (continuity count at value bytes 5 and 6).
    {
        bool first = true;
        uint16_t last = 0;
        for (const Klv& klv : file.klvs) {
            // The length test belongs to the reads below: bytes 5 and 6 exist only in a value of
            // at least 7 bytes. Shorter system items are passed over and do not affect the count.
            if (KindOf(klv.key) != KlvKind::kEssence || klv.key[4] != 0x02 || klv.key[5] != 0x05 ||
                klv.key[12] != 0x04 || klv.key[14] != 0x01 ||
                klv.key[13] != 0x01 || klv.length < 7)
                continue;
            const uint16_t count = static_cast<uint16_t>(bytes[klv.value_offset + 5] << 8 |
                                                         bytes[klv.value_offset + 6]);
            // The cast makes the count wrap, so 0 is right after 65535. The first item may hold
            // any number, and because last takes the number actually found, a single gap is
            // reported once.
            if (!first && count != static_cast<uint16_t>(last + 1))
                fail(Format("system item at %llu: continuity count %llu after %llu", klv.offset,
                            count, last));
            first = false;
            last = count;
        }
    }

    // The random index pack.
    if (!file.has_rip) {
        if (options.expect_rip)
            fail("no random index pack");
    } else {
        const Klv& rip = file.klvs[file.rip.klv];
        if (file.rip.klv + 1 != file.klvs.size())
            fail("the random index pack is not the last packet");
        // The stored length covers the whole packet, key and length bytes included. Two partitions
        // give a 28-byte value, which with a one-byte length field makes 16+1+28, or 45.
        if (file.rip.length != rip.End() - rip.offset)
            fail(Format("random index pack: Length %llu, pack is %llu bytes", file.rip.length,
                        rip.End() - rip.offset));
        if (file.rip.entries.size() != file.partitions.size())
            fail(Format("random index pack: %llu entries for %llu partitions",
                        file.rip.entries.size(), file.partitions.size()));
        // When the counts differ, which is reported above, the pairs that exist on both sides are
        // still compared.
        for (size_t i = 0; i < std::min(file.rip.entries.size(), file.partitions.size()); ++i) {
            const auto& [sid, offset] = file.rip.entries[i];
            if (offset != file.partitions[i].offset || sid != file.partitions[i].body_sid)
                fail(Format("random index pack entry %llu: (%llu, %llu) does not match its "
                            "partition",
                            i, sid, offset));
        }
    }
    return problems;
}

// Applies one sample to its output: a negative offset appends, any other rewrites bytes already
// there. A bad sample is noted in problems_ and the call goes on, so the buffer is released in
// either case. The sample is used up by this call.
void OutputFiles::Take(mux_output_sample& sample)
{
    File& f = files_[sample.output_index];
    std::vector<uint8_t> joined;
    // The pieces are copied into one block first, so size checks and writes work the same however
    // the sample was split. A sample of size 0 contributes no pieces.
    for (uint32_t i = 0; i < OutputPieceCount(sample) && sample.size; ++i) {
        const byte_piece piece = OutputPiece(sample, i);
        joined.insert(joined.end(), piece.data, piece.data + piece.size);
    }
    if (joined.size() != sample.size)
        problems_.push_back(Format("output %llu: a sample of %llu bytes holds %llu", sample.output_index,
                                   sample.size, joined.size()));
    const uint8_t* src = joined.data();
    if (sample.offset < 0) {
        // Notes where each append began and how long it was, taken before the bytes are added, so
        // that a later rewrite can be matched with it.
        f.appended[f.bytes.size()] = sample.size;
        if (sample.size && joined.size() == sample.size)
            f.bytes.insert(f.bytes.end(), src, src + sample.size);
    } else {
        const uint64_t at = static_cast<uint64_t>(sample.offset);
        auto it = f.appended.find(at);
        // A rewrite must cover exactly one earlier append: after 100 bytes were appended at 400,
        // only 100 bytes at 400 match. A mismatch is reported, yet the bytes are still written if
        // they lie within the file.
        if (it == f.appended.end() || it->second != sample.size)
            problems_.push_back(Format("output %llu: rewrite of %llu bytes at %llu does not match "
                                       "a first write",
                                       sample.output_index, sample.size, at));
        // A rewrite may not lengthen the file. The copy happens only if the joined pieces have the
        // stated size, because memcpy reads that many bytes from them.
        if (at + sample.size > f.bytes.size())
            problems_.push_back(Format("output %llu: rewrite at %llu runs past the end (%llu)",
                                       sample.output_index, at, f.bytes.size()));
        else if (sample.size && joined.size() == sample.size)
            std::memcpy(f.bytes.data() + at, src, sample.size);
        // Counts rewrites that were reported as problems too.
        ++f.rewrites;
    }
    // Must come after the copying, as the pieces may point into this buffer. Clearing both
    // pointers afterwards keeps the caller's sample from leading to released memory or being
    // released twice.
    if (sample.buffer)
        sample.release(sample.buffer);
    sample.buffer = nullptr;
    sample.pieces = nullptr;
}

// Uses find, not the index operator, so that asking about an unknown output gives 0 without
// creating an empty file that Outputs would then list.
size_t OutputFiles::Rewrites(uint32_t output) const
{
    auto it = files_.find(output);
    return it == files_.end() ? 0 : it->second.rewrites;
}

std::vector<uint32_t> OutputFiles::Outputs() const
{
    std::vector<uint32_t> out;
    for (const auto& [index, f] : files_)
        out.push_back(index);
    return out;
}

}  // namespace mxfread
