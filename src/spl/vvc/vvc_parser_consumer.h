#pragma once

#include <cstdint>
#include <optional>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/vvc/vvc_nal_parser.h"

namespace SPL_VVC {

// Turns each NAL unit into the event of the header it parses as. Keeps the
// parameter sets by id and the latest picture header for the life of the
// consumer; slices and SEI units are read once an SPS and a PPS are known.
class VVCParserConsumer : public SPL::BaseParserConsumer {
public:
    VVCParserConsumer();
    ~VVCParserConsumer() override = default;

    // unit begins with its start code; size counts the bytes from there to
    // the next start code or the end of the buffer.
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t size) override;
    // The stores and the picture header persist.
    void Reset() override {}

    const VpsStore& GetVpsStore() const { return m_vps; }
    const SpsStore& GetSpsStore() const { return m_sps; }
    const PpsStore& GetPpsStore() const { return m_pps; }
    const std::optional<VVCHdrPicture>& GetPictureHeader() const { return m_picture; }

private:
    template <typename H, typename Store>
    SPL::BaseEvent* TryParameterSet(Store& store, SPL::BaseEventParser<H>& event, std::uint64_t position,
                                    const std::uint8_t* unit, std::uint32_t size, bool& needMore);

    VVCHdrSEI m_sei;
    VVCHdrSlice m_slice;
    VVCHdrAUD m_aud;
    VpsStore m_vps;
    SpsStore m_sps;
    PpsStore m_pps;
    std::optional<VVCHdrPicture> m_picture;
    PartitionLayoutCache m_layouts;

    SPL::BaseEventParser<VVCHdrSPS> m_spsEvent;
    SPL::BaseEventParser<VVCHdrPPS> m_ppsEvent;
    SPL::BaseEventParser<VVCHdrSEI> m_seiEvent;
    SPL::BaseEventParser<VVCHdrSlice> m_sliceEvent;
    SPL::BaseEventParser<VVCHdrAUD> m_audEvent;
    SPL::BaseEventParser<VVCHdrVPS> m_vpsEvent;
    SPL::BaseEventParser<VVCHdrPicture> m_pictureEvent;
};

}  // namespace SPL_VVC
