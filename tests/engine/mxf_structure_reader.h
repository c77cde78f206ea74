// An MXF reader of the tests' own, written from the file format alone and
// sharing no code with the library: it walks the KLV packets of a whole file,
// decodes partition packs, the primer pack, index table segments and the
// random index pack, and checks how they hang together. Every produced file
// goes through it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/mux_output_sample.h"

namespace mxfread {

using Key = std::array<uint8_t, 16>;

struct Klv {
    uint64_t offset = 0;        // first byte of the key
    Key key{};
    uint64_t length = 0;        // value length
    uint64_t value_offset = 0;  // first byte of the value
    uint64_t End() const { return value_offset + length; }
};

enum class KlvKind {
    kPartition, kPrimer, kHeaderSet, kIndexSegment, kRip, kFill, kEssence, kOther
};
KlvKind KindOf(const Key& key);

struct PartitionPack {
    size_t klv = 0;       // index into MxfFile::klvs
    uint64_t offset = 0;  // where the pack's key lies
    uint8_t kind = 0;     // 2 header, 3 body, 4 footer
    uint8_t status = 0;   // 1..4
    uint16_t major = 0, minor = 0;
    uint32_t kag = 0;
    uint64_t this_partition = 0, previous_partition = 0, footer_partition = 0;
    uint64_t header_byte_count = 0, index_byte_count = 0;
    uint32_t index_sid = 0;
    uint64_t body_offset = 0;
    uint32_t body_sid = 0;
    Key operational_pattern{};
    std::vector<Key> essence_containers;
    // Filled by the walk: KLV index ranges of the partition's parts.
    size_t first_klv = 0, end_klv = 0;  // packets after the pack, up to the next pack or RIP
    uint64_t essence_bytes = 0;         // bytes of the essence container inside
    uint64_t essence_start = 0;         // file offset of its first byte
};

struct DeltaEntry {
    int8_t pos_table_index = 0;
    uint8_t slice = 0;
    uint32_t element_delta = 0;
};

struct IndexEntry {
    int8_t temporal_offset = 0;
    int8_t key_frame_offset = 0;
    uint8_t flags = 0;
    uint64_t stream_offset = 0;
    std::vector<uint32_t> slice_offsets;
};

struct IndexSegment {
    size_t klv = 0;
    size_t partition = 0;  // index into MxfFile::partitions
    uint32_t rate_num = 0, rate_den = 0;
    int64_t start = 0, duration = 0;
    uint32_t edit_unit_byte_count = 0;
    uint32_t index_sid = 0, body_sid = 0;
    uint8_t slice_count = 0, pos_table_count = 0;
    std::vector<DeltaEntry> deltas;
    std::vector<IndexEntry> entries;
};

struct Rip {
    size_t klv = 0;
    std::vector<std::pair<uint32_t, uint64_t>> entries;  // BodySID, offset
    uint32_t length = 0;
};

struct MxfFile {
    std::vector<Klv> klvs;
    std::vector<PartitionPack> partitions;
    std::map<uint16_t, Key> primer;  // of the header partition
    std::vector<IndexSegment> segments;
    bool has_rip = false;
    Rip rip;
    uint64_t size = 0;
};

// Decodes a whole file. Returns an empty string, or what made the bytes
// unreadable (a truncated packet, a bad BER length, a malformed pack).
std::string Parse(const std::vector<uint8_t>& bytes, MxfFile& out);

struct CheckOptions {
    // Partition packs were rewritten at the end (FooterPartition filled in,
    // status closed and complete).
    bool expect_final_rewrite = true;
    bool expect_rip = true;
};

// Every structural fault found, one line each; empty for a sound file.
std::vector<std::string> Check(const std::vector<uint8_t>& bytes, const MxfFile& file,
                               const CheckOptions& options = {});

// One item of a header-metadata local set.
struct LocalItem {
    size_t set = 0;  // index of its set into MxfFile::klvs
    uint16_t tag = 0;
    uint64_t value_offset = 0;
    uint16_t length = 0;
};

// Every item with the given local tag in the header-metadata sets of the
// file, in file order (a set whose items overrun it ends its walk).
std::vector<LocalItem> HeaderItems(const std::vector<uint8_t>& bytes, const MxfFile& file, uint16_t tag);

// The content packages of one BodySID: the offsets inside its essence
// stream at which a KLV packet begins, with the packet's file offset.
std::map<uint64_t, const Klv*> EssenceStarts(const MxfFile& file, uint32_t body_sid);

// A track of a package in the header partition's metadata (ST 377-1
// Timeline Track, Static Track or Event Track), with what its Sequence
// says.
struct PackageTrack {
    uint32_t track_id = 0;      // 48 01
    uint32_t track_number = 0;  // 48 04
    uint32_t rate_num = 0, rate_den = 0;  // 4B 01, Timeline Tracks only
    Key data_definition{};      // the Sequence's 02 01
    int64_t duration = -1;      // the Sequence's 02 02; -1 when absent
};

// The tracks of the first Material Package (material = true) or of the
// first Source Package, in the order of its Tracks batch (44 03), followed
// through their strong references; empty with a reason in *error when a
// reference leads nowhere.
std::vector<PackageTrack> PackageTracks(const std::vector<uint8_t>& bytes, const MxfFile& file, bool material,
                                        std::string* error = nullptr);
// A local set of the header partition's metadata: its key and its items by
// local tag, as the bytes hold them.
struct HeaderSet {
    Key key{};
    uint64_t offset = 0;
    std::map<uint16_t, std::vector<uint8_t>> items;
    // Every item in file order, with where its value lies.
    std::vector<LocalItem> order;
    // The item's value read as a big-endian number of its length (at most
    // 8 bytes); -1 when the set has no such item or it is longer.
    int64_t Number(uint16_t tag) const;
};
// Every local set of the header partition, in file order (empty when the
// file did not parse or a set is malformed).
std::vector<HeaderSet> HeaderSets(const std::vector<uint8_t>& bytes, const MxfFile& file);
// The local tag the header partition's primer gives the UL; 0 for none.
uint16_t PrimerTag(const MxfFile& file, const Key& ul);

// Assembles output files from the muxer's output samples the way the output
// writer does: appended samples go to the end, positioned ones overwrite.
// Every positioned write must cover exactly one earlier appended sample of
// its output (an in-place rewrite keeps its first-written length).
class OutputFiles {
public:
    // Takes the sample's bytes and releases its buffer.
    void Take(mux_output_sample& sample);
    std::vector<uint8_t>& Bytes(uint32_t output) { return files_[output].bytes; }
    const std::vector<std::string>& Problems() const { return problems_; }
    size_t Rewrites(uint32_t output) const;
    std::vector<uint32_t> Outputs() const;

private:
    struct File {
        std::vector<uint8_t> bytes;
        std::map<uint64_t, uint64_t> appended;  // offset -> size of each append
        size_t rewrites = 0;
    };
    std::map<uint32_t, File> files_;
    std::vector<std::string> problems_;
};

}  // namespace mxfread
