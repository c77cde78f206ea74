// DVB teletext PES data fields: a data_identifier byte and data units of 46
// bytes; the page header of a teletext subtitle page with its magazine and
// page number in Hamming 8/4; with the parser triple that reports each data
// field.
#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_DVB {

inline constexpr std::uint64_t kTeletextDataUnitSize = 46;

struct TeletextDataUnit {
    std::uint8_t data_unit_id = 0;
    std::uint8_t teletext = 0;     // 1 for data_unit_id 2 and 3
    std::uint8_t line_offset = 0;  // low five bits of the unit's third byte
    std::uint16_t address = 0;     // the two packet-address bytes as they stand
    std::uint8_t page_units = 0;   // page headers only, as they stand
    std::uint8_t page_tens = 0;
};

// The value of a Hamming 8/4 byte as it stands in the PES data; 255 for a
// byte that is no codeword (errors are not corrected).
std::uint8_t DecodeHamming84(std::uint8_t byte);
// The data-field start test on five bytes.
bool IsTeletextDataFieldStart(const std::uint8_t* p);

// 255 when the first address byte does not decode; else its low three bits
// (0 stands for magazine 8).
std::uint8_t GetTeletextMagazine(const TeletextDataUnit& unit);
std::uint8_t GetTeletextPacketNumber(const TeletextDataUnit& unit);
std::uint8_t GetTeletextPageNumber(const TeletextDataUnit& unit);
// Reads one 46-byte data unit (available: bytes from its start).
bool ParseTeletextDataUnit(TeletextDataUnit* out, const std::uint8_t* unit, std::uint64_t available);

class DvbTeletextPacket : public SPL::BaseHeaderSimple {
public:
    DvbTeletextPacket() = default;
    DvbTeletextPacket(const DvbTeletextPacket& other) { *this = other; }
    DvbTeletextPacket& operator=(const DvbTeletextPacket& other);

    void Reset() override
    {
        SPL::BaseHeaderSimple::Reset();
        data_identifier = 0;
        units.clear();
        page_header = nullptr;
        open_end = 0;
    }
    bool Parse(const std::uint8_t* data, std::uint64_t available);
    // Parses data fields one after another until one holds a subtitle page
    // header. False when a parse fails before or the bytes end.
    bool ParseUntilPageHeader(const std::uint8_t* data, std::uint64_t available);
    // The data identifier and the data units read.
    std::uint64_t GetSize() const { return kTeletextDataUnitSize * units.size() + 1; }

    std::uint8_t data_identifier = 0;
    std::vector<TeletextDataUnit> units;
    const TeletextDataUnit* page_header = nullptr;  // into units, or null
    // 1 when the units ran to the end of the bytes given rather than to a
    // unit that is not one: the data field may go on in bytes not yet given.
    std::uint8_t open_end = 0;
};

enum DvbTeletextStreamState : std::int32_t {
    DVB_TELETEXT_STATE_DATA_FIELD = 0,
};

class DvbTeletextParser : public SPL::BaseParserSimple {
public:
    DvbTeletextParser() : SPL::BaseParserSimple(5) {}
    bool IsStartCode(const std::uint8_t* p) const override { return IsTeletextDataFieldStart(p); }
};

class DvbTeletextParserConsumer : public SPL::BaseParserConsumer {
public:
    DvbTeletextParserConsumer() : m_event(&m_packet) {}
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override
    {
        // A data field has no length of its own: it ends at the first byte
        // that does not begin a data unit, so one whose units reach the end
        // of the bytes waits for more (the end of the input closes it).
        if (m_packet.Parse(unit, available) && !m_packet.open_end) {
            m_event.Fill(position, unit, m_packet.GetSize(), &m_packet);
            return &m_event;
        }
        return m_packet.NeedsMoreData() || m_packet.open_end ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent) : nullptr;
    }

private:
    DvbTeletextPacket m_packet;
    SPL::BaseEventParser<DvbTeletextPacket> m_event;
};

// Tells listeners about each data field and passes over its data units.
class DvbTeletextStream : public SPL::BaseCodecStream<DvbTeletextStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* field = dynamic_cast<SPL::BaseEventParser<DvbTeletextPacket>*>(event);
        if (field == nullptr)
            return false;
        NotifyEvent(DVB_TELETEXT_STATE_DATA_FIELD, field);
        skip->skip = field->GetHeader()->GetSize();
        return false;
    }
};

}  // namespace SPL_DVB
