/*
 * Wraps the raw bytes of one descriptor, works out which stream kind they announce, and keeps
 * copies in an ordered list. Construction from bytes builds the payload, caches its first byte and
 * derives the kind once. The public tag fields belong to a separate path: Parse fills them from a
 * bit reader and leaves the payload alone, while the constructor leaves them at 0. Code that needs
 * the tag should therefore ask GetTag, as the list does when it looks for a descriptor to replace.
 */
#include "spl/ts/ts_descriptor.h"

#include <cstring>
#include <utility>

#include "spl/ts/ts_stream_kinds.h"

namespace SPL {

namespace {

constexpr std::uint8_t kRegistrationTag = 0x05;
constexpr std::uint8_t kDvbSubtitlingTag = 0x59;
constexpr std::uint8_t kAC3Tag = 0x6A;
constexpr std::uint8_t kEnhancedAC3Tag = 0x7A;
constexpr std::uint8_t kAtscAC3Tag = 0x81;
constexpr std::uint8_t kMpeg4AudioTag = 0x1C;
constexpr std::uint8_t kTag83 = 0x83;
constexpr std::uint8_t kTag40 = 0x40;
constexpr std::uint8_t kExtensionTag = 0x7F;
// Compared with the third payload byte, behind tag and length, and only under kExtensionTag.
constexpr std::uint8_t kAC4Extension = 0x15;

}  // namespace

TSDescriptorBase::TSDescriptorBase(const std::uint8_t* bytes, std::uint32_t length, bool owned)
    : m_payload(SPL_TS::CreateMemBuf(bytes, length, owned))
{
    if (m_payload && m_payload->GetSize() != 0)
        cached_tag = m_payload->GetData()[0];
    DeriveStreamKind();
}

TSDescriptorBase::TSDescriptorBase(const TSDescriptorBase& other)
{
    if (other.m_payload) {
        SPL_TS::MemBuf* source = other.m_payload.get();
        m_payload.reset(SPL_TS::CreateMemBuf(source->GetData(), source->GetSize(), source->IsInternal()));
        if (m_payload)
            SPL_TS::MemBuf::Assign(*m_payload, *source);
    }
    stream_kind = other.stream_kind;
    cached_tag = other.cached_tag;
    descriptor_tag = other.descriptor_tag;
    descriptor_length = other.descriptor_length;
    descriptor_tag_extension = other.descriptor_tag_extension;
}

// The source loses its payload but keeps its tag fields, so GetTag on it falls back to
// descriptor_tag.
TSDescriptorBase::TSDescriptorBase(TSDescriptorBase&& other) noexcept
    : descriptor_tag(other.descriptor_tag),
      descriptor_length(other.descriptor_length),
      descriptor_tag_extension(other.descriptor_tag_extension),
      stream_kind(other.stream_kind),
      cached_tag(other.cached_tag),
      m_payload(std::move(other.m_payload))
{
}

// The parameter is taken by value, so the copy is finished before the first field changes.
// Self-assignment works, and a copy that throws leaves this object as it was.
TSDescriptorBase& TSDescriptorBase::operator=(TSDescriptorBase other) noexcept
{
    descriptor_tag = other.descriptor_tag;
    descriptor_length = other.descriptor_length;
    descriptor_tag_extension = other.descriptor_tag_extension;
    stream_kind = other.stream_kind;
    cached_tag = other.cached_tag;
    m_payload = std::move(other.m_payload);
    return *this;
}

TSDescriptorBase::~TSDescriptorBase()
{
    // Inside a destructor the call resolves to this class's Reset, not a subclass's. The payload
    // is freed afterwards by its unique_ptr.
    Reset();
}

bool TSDescriptorBase::Parse(BitstreamReader& reader)
{
    // This also zeroes the stream kind, and nothing below derives it again, so it stays 0 after a
    // parse.
    Reset();
    descriptor_tag = static_cast<std::uint8_t>(reader.ReadBits(8));
    descriptor_length = static_cast<std::uint8_t>(reader.ReadBits(8));
    if (descriptor_tag == kExtensionTag)
        descriptor_tag_extension = static_cast<std::uint8_t>(reader.ReadBits(8));
    return true;
}

void TSDescriptorBase::Reset()
{
    descriptor_tag = 0;
    descriptor_length = 0;
    descriptor_tag_extension = 0;
    stream_kind = 0;
    cached_tag = 0;
}

void TSDescriptorBase::WriteTo(ByteWriter& writer) const
{
    if (m_payload && m_payload->GetSize() != 0)
        AppendRawBytes(writer, m_payload->GetData(), m_payload->GetSize());
}

std::uint8_t TSDescriptorBase::GetTag() const
{
    if (!m_payload)
        return descriptor_tag;
    if (m_payload->GetSize() != 0)
        return m_payload->GetData()[0];
    return cached_tag;
}

void TSDescriptorBase::DeriveStreamKind()
{
    // Bytes the payload does not hold are never read: a registration
    // descriptor needs its four identifier bytes, an extension descriptor
    // its extension tag and at least one byte after it.
    const std::uint8_t* p = m_payload ? m_payload->GetData() : nullptr;
    const std::uint32_t held = m_payload ? m_payload->GetSize() : 0;
    // For an empty payload t is 0, which matches no case and leaves the kind at none.
    const std::uint8_t t = !m_payload ? descriptor_tag : held >= 1 ? p[0] : 0;
    const std::uint8_t l = held >= 2 ? p[1] : 0;
    stream_kind = kStreamKindNone;
    switch (t) {
    case kRegistrationTag:
        // Example: 05 04 48 45 56 43 gives l = 4 and held = 6, and the bytes from p + 2 spell
        // HEVC, so the kind becomes 29. Case matters in the comparison, and an unlisted identifier
        // leaves the kind at none.
        if (l >= 4 && held >= 6)
            for (const RegistrationKind& row : kRegistrationKinds)
                if (std::memcmp(p + 2, row.format_identifier, 4) == 0)
                    stream_kind = row.kind;
        break;
    case kDvbSubtitlingTag:
        stream_kind = kStreamKindDvbSubtitle;
        break;
    case kAC3Tag:
    case kEnhancedAC3Tag:
    case kAtscAC3Tag:
        stream_kind = kStreamKindAC3;
        break;
    case kMpeg4AudioTag:
        stream_kind = kStreamKindMpeg4Audio;
        break;
    case kTag83:
        stream_kind = kStreamKindTag83;
        break;
    case kTag40:
        stream_kind = kStreamKindTag40;
        break;
    case kExtensionTag: {
        // Example: 7F 02 15 00 holds four bytes and yields AC4; 7F 01 15 holds three and yields
        // none.
        const bool has = !m_payload || held >= 4;
        const std::uint8_t extension = !m_payload ? descriptor_tag_extension : has ? p[2] : 0;
        if (has && extension == kAC4Extension)
            stream_kind = kStreamKindAC4;
        break;
    }
    default:
        break;
    }
}

void TSDescriptorsList::Add(const TSDescriptorBase& descriptor, bool replace)
{
    if (replace) {
        const std::uint8_t tag = descriptor.GetTag();
        for (TSDescriptorBase& item : m_items)
            if (item.GetTag() == tag) {
                // Only tags are compared, so a new registration descriptor replaces an old one
                // even if their identifiers differ. The list position is kept, and later items
                // with the same tag stay.
                item = TSDescriptorBase(descriptor);
                return;
            }
    }
    m_items.push_back(descriptor);
}

}  // namespace SPL
