/*
 * Collects a table section from chunks, reads its long header, and manages the entries and
 * descriptors that belong to the table. AccumulateSection must see a call with first set before
 * any other, because that call reads the header, fixes the expected size and reserves the buffer
 * that later calls fill. Parse reads the same header from a section already in memory and does not
 * touch that buffer. Descriptors reach an entry either by walking loop bytes or through the
 * table's key lookup.
 */
#include "spl/ts/ts_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace SPL_TS {

// key and sub_key are left alone, so an entry keeps its identity when its descriptors are parsed
// again.
void TSTableEntry::Reset()
{
    loop_bytes.clear();
    raw_bytes.clear();
    descriptors.Clear();
    second_descriptors.Clear();
    SPL::BaseHeaderSimple::Reset();
}

void TSTableEntry::Assign(const TSTableEntry& source)
{
    // Without this check Reset would empty the source before anything was copied from it.
    if (&source == this)
        return;
    Reset();
    // Setting this before the parse is fine, since ParseDescriptors carries raw_bytes across its
    // own reset.
    raw_bytes = source.raw_bytes;
    if (!source.loop_bytes.empty()) {
        ParseDescriptors(source.loop_bytes.data(), source.loop_bytes.size());
    } else {
        for (const SPL::TSDescriptorBase& d : source.descriptors)
            descriptors.Append(d);
        for (const SPL::TSDescriptorBase& d : source.second_descriptors)
            second_descriptors.Append(d);
    }
}

void TSTableEntry::WriteTo(SPL::ByteWriter& writer) const
{
    if (!raw_bytes.empty())
        SPL::AppendRawBytes(writer, raw_bytes.data(), raw_bytes.size());
}

std::uint32_t TSTableEntry::GetSize() const
{
    return static_cast<std::uint32_t>(loop_bytes.size() + raw_bytes.size());
}

// The bytes must not lie in this entry's own loop_bytes, which the reset clears before they are
// copied.
void TSTableEntry::ParseDescriptors(const std::uint8_t* bytes, std::uint64_t length)
{
    // The base reset, whatever a subclass does with its own: the lists are
    // built afresh from these bytes.
    const std::vector<std::uint8_t> keep = raw_bytes;
    TSTableEntry::Reset();
    raw_bytes = keep;
    if (bytes == nullptr || length == 0)
        return;
    loop_bytes.assign(bytes, bytes + length);
    const std::uint8_t* const end = loop_bytes.data() + loop_bytes.size();
    const std::uint8_t* p = loop_bytes.data();
    while (end - p > 2) {
        // The length byte counts only the body, so 2 is added for tag and length. Example: 0A 04
        // followed by four bytes gives l = 6, and the next descriptor starts at p + 6.
        const std::uint32_t l = static_cast<std::uint32_t>(p[1]) + 2;
        if (static_cast<std::uint64_t>(end - p) < l)
            break;
        // Owned copies keep the descriptors independent of loop_bytes, so they stay usable when
        // that vector is reassigned or the entry is copied.
        descriptors.Append(SPL::TSDescriptorBase(p, l, true));
        p += l;
    }
}

void TSTableEntry::SetRawBytes(const std::uint8_t* bytes, std::uint32_t length)
{
    // Null bytes with a nonzero length count as empty, so the call then clears the block.
    if (bytes == nullptr)
        length = 0;
    raw_bytes.assign(bytes, bytes + length);
}

TSTable::~TSTable() = default;

// The header fields, the raw bytes and the section buffer survive; AccumulateSection restarts the
// buffer by zeroing its sizes itself.
void TSTable::Reset()
{
    descriptors.Clear();
    second_descriptors.Clear();
    m_entries.clear();
    SPL::BaseHeaderSimple::Reset();
}

// The reads add up to exactly 64 bits, hence the 8-byte minimum both callers check. Example: 02 B0
// 0D gives table_id 2, section_syntax_indicator 1, private_indicator 0 and section_length 13.
void TSTable::ReadSectionHeader(const std::uint8_t* section)
{
    SPL::BitstreamReader r;
    r.Init(section, 8);
    table_id = static_cast<std::uint8_t>(r.ReadBits(8));
    section_syntax_indicator = r.ReadBit();
    private_indicator = r.ReadBit();
    r.SkipBits(2);
    section_length = static_cast<std::uint16_t>(r.ReadBits(12));
    table_id_extension = static_cast<std::uint16_t>(r.ReadBits(16));
    r.SkipBits(2);
    version_number = static_cast<std::uint8_t>(r.ReadBits(5));
    current_next_indicator = r.ReadBit();
    section_number = static_cast<std::uint8_t>(r.ReadBits(8));
    last_section_number = static_cast<std::uint8_t>(r.ReadBits(8));
}

bool TSTable::Parse(const std::uint8_t* section, std::uint64_t length)
{
    // The qualified call runs this class's reset even if a subclass overrides Reset.
    TSTable::Reset();
    if (section == nullptr || length < 8) {
        SetStatusNeedMoreData();
        return false;
    }
    ReadSectionHeader(section);
    SetStatusValid();
    return true;
}

bool TSTable::Reserve(std::uint32_t capacity)
{
    if (m_section != nullptr && m_capacity >= capacity)
        return true;
    // The old buffer is replaced only after the allocation has succeeded, so a failure loses no
    // collected bytes.
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
    if (!grown)
        return false;
    if (m_sectionSize != 0)
        std::memcpy(grown.get(), m_section.get(), m_sectionSize);
    m_section = std::move(grown);
    m_capacity = capacity;
    return true;
}

bool TSTable::AppendSection(const std::uint8_t* data, std::uint32_t length)
{
    if (data == nullptr || length == 0)
        return false;
    // m_sectionSize never exceeds m_capacity, so the unsigned subtraction cannot wrap.
    if (m_capacity - m_sectionSize < length && !Reserve(m_sectionSize + length))
        return false;
    std::memcpy(m_section.get() + m_sectionSize, data, length);
    m_sectionSize += length;
    return true;
}

// Example: with section_length 13 the expected size is 16. A first chunk of 10 bytes is taken
// whole; a second of 20 gives up 6, and *length tells the caller that the other 14 were not used.
bool TSTable::AccumulateSection(const std::uint8_t* data, std::uint32_t* length, bool first)
{
    if (length == nullptr)
        return false;
    if (first) {
        TSTable::Reset();
        // Zeroed before Reserve, so bytes of the previous section are not copied into a grown
        // buffer. A buffer that is already large enough is reused.
        m_sectionSize = 0;
        m_expectedSize = 0;
        // All 8 header bytes must come in one chunk. Nothing of a shorter one is kept, so the
        // caller has to present those bytes again with first set.
        if (data == nullptr || *length < 8) {
            SetStatusNeedMoreData();
            *length = 0;
            return false;
        }
        ReadSectionHeader(data);
        // A header that has been read does not make the section valid. No path in this function
        // sets the valid status, so completion has to be checked with IsSectionComplete.
        m_valid = 0;
        // Unreachable through the 12-bit field; kept as the table's bound.
        if (section_length >= kSectionLengthLimit) {
            SetStatusInvalid(true);
            *length = 0;
            return false;
        }
        // section_length counts the bytes after its own field, which ends at byte 3.
        m_expectedSize = static_cast<std::uint32_t>(section_length) + 3;
        if (!Reserve(static_cast<std::uint32_t>(section_length) + 7)) {
            SetStatusInvalid(true);
            *length = 0;
            return false;
        }
        const std::uint32_t n = std::min(m_expectedSize, *length);
        *length = AppendSection(data, n) ? n : 0;
        return *length != 0;
    }
    if (m_section == nullptr || m_sectionSize == 0) {
        SetStatusInvalid(true);
        *length = 0;
        return false;
    }
    // Once the section is complete this is 0, so a further call takes nothing and returns false
    // without changing the status.
    const std::uint32_t n = std::min(m_expectedSize - m_sectionSize, *length);
    *length = AppendSection(data, n) ? n : 0;
    return *length != 0;
}

void TSTable::WriteTo(SPL::ByteWriter& writer) const
{
    if (!m_rawBytes.empty())
        SPL::AppendRawBytes(writer, m_rawBytes.data(), m_rawBytes.size());
}

void TSTable::SetRawBytes(const std::uint8_t* bytes, std::uint32_t length)
{
    if (bytes == nullptr)
        length = 0;
    m_rawBytes.assign(bytes, bytes + length);
}

// An entry with sub-key 0 answers for any subKey, and list order decides. With entries (256, 0)
// and (256, 2), a search for (256, 2) returns the first. A search with subKey 0 finds only entries
// whose own sub-key is 0.
TSTableEntry* TSTable::FindEntry(std::uint16_t key, std::uint16_t subKey) const
{
    for (const auto& entry : m_entries) {
        const std::uint16_t sub = entry->GetSubKey();
        if (entry->GetKey() == key && (sub == subKey || sub == 0))
            return entry.get();
    }
    return nullptr;
}

bool TSTable::AddEntryDescriptor(std::uint16_t key, std::uint16_t subKey,
                                 const SPL::TSDescriptorBase& descriptor, bool second, bool replace)
{
    TSTableEntry* entry = FindEntry(key, subKey);
    if (entry == nullptr)
        return false;
    (second ? entry->second_descriptors : entry->descriptors).Add(descriptor, replace);
    return true;
}

bool TSTable::AppendEntryDescriptor(std::uint16_t key, std::uint16_t subKey,
                                    const SPL::TSDescriptorBase& descriptor, bool second)
{
    TSTableEntry* entry = FindEntry(key, subKey);
    if (entry == nullptr)
        return false;
    (second ? entry->second_descriptors : entry->descriptors).Append(descriptor);
    return true;
}

void TSTable::AddTableDescriptor(const SPL::TSDescriptorBase& descriptor, bool second, bool replace)
{
    (second ? second_descriptors : descriptors).Add(descriptor, replace);
}

// key and subKey only select what to replace. They are not stored in the entry, so later lookups
// go by the entry's own GetKey and GetSubKey. A null entry changes nothing and still returns true.
bool TSTable::AddEntry(std::uint16_t key, std::uint16_t subKey, std::unique_ptr<TSTableEntry> entry,
                       bool replace)
{
    if (!entry)
        return true;
    if (replace) {
        for (auto& held : m_entries) {
            const std::uint16_t sub = held->GetSubKey();
            if (held->GetKey() == key && (sub == subKey || sub == 0)) {
                // The old entry is destroyed here, so pointers to it from GetEntry or FindEntry
                // become invalid. Without a match the entry is appended below.
                held = std::move(entry);
                return true;
            }
        }
    }
    m_entries.push_back(std::move(entry));
    return true;
}

}  // namespace SPL_TS
