#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "spl/framework/bitstream_reader.h"
#include "spl/ts/mem_buf.h"

// One descriptor of an MPEG-2 systems descriptor loop (descriptor_tag,
// descriptor_length, body) and the ordered list the tables keep them in.
namespace SPL {

class TSDescriptorBase {
public:
    // The payload (tag, length and body) becomes a copy of the bytes when
    // owned, else a view of them; the stream kind is derived from it.
    TSDescriptorBase(const std::uint8_t* bytes, std::uint32_t length, bool owned);
    // A copy of an owned descriptor owns its own bytes; a copy of a view
    // views the same memory.
    TSDescriptorBase(const TSDescriptorBase& other);
    TSDescriptorBase(TSDescriptorBase&& other) noexcept;
    TSDescriptorBase& operator=(TSDescriptorBase other) noexcept;
    virtual ~TSDescriptorBase();

    // Reads descriptor_tag, descriptor_length and, for tag 127,
    // descriptor_tag_extension into the tag fields. The payload is not
    // touched. Always true.
    virtual bool Parse(BitstreamReader& reader);
    // Clears the tag fields, the stream kind and the cached tag; the payload
    // stays.
    virtual void Reset();
    // Appends the payload bytes (nothing for an empty payload).
    virtual void WriteTo(ByteWriter& writer) const;

    // The tag the tables compare descriptors by: the payload's first byte;
    // without a payload the tag field; with an empty payload the tag cached
    // at construction.
    std::uint8_t GetTag() const;
    std::uint32_t GetStreamKind() const { return stream_kind; }
    const SPL_TS::MemBuf* GetPayload() const { return m_payload.get(); }

    std::uint8_t descriptor_tag = 0;
    std::uint8_t descriptor_length = 0;
    std::uint8_t descriptor_tag_extension = 0;
    std::uint32_t stream_kind = 0;
    std::uint8_t cached_tag = 0;

private:
    void DeriveStreamKind();

    std::unique_ptr<SPL_TS::MemBuf> m_payload;
};

// An ordered list of descriptors; it owns them.
class TSDescriptorsList {
public:
    TSDescriptorsList() = default;
    TSDescriptorsList(const TSDescriptorsList&) = default;
    TSDescriptorsList& operator=(const TSDescriptorsList&) = default;
    virtual ~TSDescriptorsList() = default;

    // A copy of the descriptor at the end; with replace, in place of the
    // first descriptor of the same tag instead, when there is one.
    void Add(const TSDescriptorBase& descriptor, bool replace);
    void Append(const TSDescriptorBase& descriptor) { m_items.push_back(descriptor); }
    void Clear() { m_items.clear(); }

    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(m_items.size()); }
    const TSDescriptorBase& operator[](std::uint32_t i) const { return m_items[i]; }
    std::vector<TSDescriptorBase>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TSDescriptorBase>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<TSDescriptorBase> m_items;
};

}  // namespace SPL
