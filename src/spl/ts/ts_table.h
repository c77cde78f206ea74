#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"
#include "spl/ts/ts_descriptor.h"

// The common base of the program-stream tables (system header, stream map):
// the fields of an MPEG-2 long section header, two descriptor lists, a
// buffer in which one section is collected across chunks, and the table's
// entries.
namespace SPL_TS {

// Base of a table's entries: two descriptor lists, the descriptor-loop
// bytes it was parsed from, two keys and a block of raw bytes.
class TSTableEntry : public SPL::BaseHeaderSimple {
public:
    TSTableEntry() = default;
    TSTableEntry(const TSTableEntry&) = default;
    TSTableEntry& operator=(const TSTableEntry&) = default;
    ~TSTableEntry() override = default;

    // Frees both byte blocks and clears both lists and the status.
    void Reset() override;
    // Takes source's raw bytes; its descriptors are parsed again from its
    // descriptor-loop bytes when it has them, else copied one by one.
    virtual void Assign(const TSTableEntry& source);
    // Appends the raw bytes.
    virtual void WriteTo(SPL::ByteWriter& writer) const;
    // The two byte blocks together.
    virtual std::uint32_t GetSize() const;
    virtual std::uint16_t GetKey() const { return key; }
    virtual std::uint16_t GetSubKey() const { return sub_key; }

    // Keeps a copy of the loop bytes and builds one owned descriptor per
    // complete descriptor, into the first list; a descriptor whose length
    // runs past the bytes ends the walk.
    void ParseDescriptors(const std::uint8_t* bytes, std::uint64_t length);
    // The entry's raw bytes (what WriteTo writes).
    void SetRawBytes(const std::uint8_t* bytes, std::uint32_t length);

    SPL::TSDescriptorsList descriptors;
    SPL::TSDescriptorsList second_descriptors;
    std::vector<std::uint8_t> loop_bytes;
    std::uint16_t key = 0;
    std::uint16_t sub_key = 0;
    std::vector<std::uint8_t> raw_bytes;
};

class TSTable : public SPL::BaseHeaderSimple {
public:
    TSTable() = default;
    TSTable(const TSTable&) = delete;
    TSTable& operator=(const TSTable&) = delete;
    ~TSTable() override;

    // Clears both descriptor lists, deletes the entries, clears the status.
    void Reset() override;
    // Collects one section over one or more calls. The first call (first
    // true) reads the section header and takes up to section_length + 3
    // bytes; each later call takes what is still missing. *length in: the
    // bytes at data; out: the bytes taken. False when the section cannot be
    // collected (header cut short: need-more-data; bad length or no memory:
    // invalid) or when nothing was taken.
    virtual bool AccumulateSection(const std::uint8_t* data, std::uint32_t* length, bool first);
    // Reads the long section header from at least 8 bytes.
    virtual bool Parse(const std::uint8_t* section, std::uint64_t length);
    // Appends the raw bytes.
    virtual void WriteTo(SPL::ByteWriter& writer) const;
    // A copy of the descriptor into the first (or second) list of the first
    // entry whose key matches and whose sub-key matches or is 0; with
    // replace in place of a descriptor of the same tag. False, and nothing
    // changed, when no entry matches.
    virtual bool AddEntryDescriptor(std::uint16_t key, std::uint16_t subKey,
                                    const SPL::TSDescriptorBase& descriptor, bool second,
                                    bool replace);
    virtual bool AppendEntryDescriptor(std::uint16_t key, std::uint16_t subKey,
                                       const SPL::TSDescriptorBase& descriptor, bool second);
    virtual void AddTableDescriptor(const SPL::TSDescriptorBase& descriptor, bool second,
                                    bool replace);
    // Takes the entry: appended, or with replace in place of the first
    // entry matching key and sub-key (sub-key equal or 0). True.
    virtual bool AddEntry(std::uint16_t key, std::uint16_t subKey,
                          std::unique_ptr<TSTableEntry> entry, bool replace);

    void SetRawBytes(const std::uint8_t* bytes, std::uint32_t length);

    // The section collected so far and the size it will have.
    const std::uint8_t* GetSection() const { return m_section.get(); }
    std::uint32_t GetSectionSize() const { return m_sectionSize; }
    std::uint32_t GetExpectedSectionSize() const { return m_expectedSize; }
    bool IsSectionComplete() const
    {
        return m_section != nullptr && m_sectionSize == m_expectedSize;
    }
    std::uint32_t GetEntryCount() const { return static_cast<std::uint32_t>(m_entries.size()); }
    TSTableEntry* GetEntry(std::uint32_t i) const { return m_entries[i].get(); }

    // Section_length values from this one on are refused.
    static constexpr std::uint32_t kSectionLengthLimit = 4107;

    std::uint8_t table_id = 0;
    std::uint8_t section_syntax_indicator = 0;
    std::uint8_t private_indicator = 0;
    std::uint16_t section_length = 0;
    std::uint16_t table_id_extension = 0xFFFF;
    std::uint8_t version_number = 32;  // no version yet
    std::uint8_t current_next_indicator = 0;
    std::uint8_t section_number = 0;
    std::uint8_t last_section_number = 0;

    SPL::TSDescriptorsList descriptors;
    SPL::TSDescriptorsList second_descriptors;

protected:
    // The first entry matching key and sub-key (sub-key equal or 0), or null.
    TSTableEntry* FindEntry(std::uint16_t key, std::uint16_t subKey) const;

private:
    // Makes the section buffer hold at least capacity bytes, keeping the
    // bytes held. False when no memory can be had.
    bool Reserve(std::uint32_t capacity);
    // Appends to the section buffer; false for nothing to append.
    bool AppendSection(const std::uint8_t* data, std::uint32_t length);
    void ReadSectionHeader(const std::uint8_t* section);

    std::unique_ptr<std::uint8_t[]> m_section;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_sectionSize = 0;
    std::uint32_t m_expectedSize = 0;
    std::vector<std::unique_ptr<TSTableEntry>> m_entries;
    std::vector<std::uint8_t> m_rawBytes;
};

}  // namespace SPL_TS
