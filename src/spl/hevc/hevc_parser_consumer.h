#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_pps.h"
#include "spl/hevc/hevc_sei.h"
#include "spl/hevc/hevc_slice.h"
#include "spl/hevc/hevc_sps.h"
#include "spl/hevc/hevc_vps.h"

namespace SPL_HEVC {

using HEVCHdrVPS = THEVCHdrVPS<SPL::BitstreamReader>;
using HEVCHdrSPS = THEVCHdrSPS<SPL::BitstreamReader>;
using HEVCHdrPPS = THEVCHdrPPS<SPL::BitstreamReader>;
using HEVCHdrSEI = THEVCHdrSEI<SPL::BitstreamReader>;
using HEVCHdrSlice = THEVCHdrSlice<SPL::BitstreamReader>;
using HEVCHdrAUD = THEVCHdrAUD<SPL::BitstreamReader>;

// Turns each NAL unit into the event of the header it parses as and keeps
// the parameter sets by id. Slices and SEI units are read only once a VPS,
// an SPS and a PPS are known; a parameter set replaces the stored one of its
// id only when it parses valid.
class HEVCParserConsumer : public SPL::BaseParserConsumer {
public:
    HEVCParserConsumer();
    ~HEVCParserConsumer() override = default;

    // unit begins with its start code; size is the bytes from there to the
    // end of the buffer.
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t size) override;

    const THEVCVpsStore<>& GetVpsStore() const { return m_vps; }
    const THEVCSpsStore<>& GetSpsStore() const { return m_sps; }
    const THEVCPpsStore<>& GetPpsStore() const { return m_pps; }

private:
    // Parses the unit into a fresh object; a valid one is stored under its
    // id and its event carries the stored copy.
    template <typename H, typename Store, typename Key>
    SPL::BaseEvent* TryParameterSet(Store& store, SPL::BaseEventParser<H>& event, Key (*id)(const H&),
                                    std::uint64_t position, const std::uint8_t* unit,
                                    std::uint64_t size, bool& needMore);

    HEVCHdrSEI m_sei;
    HEVCHdrSlice m_slice;
    HEVCHdrAUD m_aud;
    THEVCVpsStore<> m_vps;
    THEVCSpsStore<> m_sps;
    THEVCPpsStore<> m_pps;

    SPL::BaseEventParser<HEVCHdrSPS> m_spsEvent;
    SPL::BaseEventParser<HEVCHdrPPS> m_ppsEvent;
    SPL::BaseEventParser<HEVCHdrSEI> m_seiEvent;
    SPL::BaseEventParser<HEVCHdrSlice> m_sliceEvent;
    SPL::BaseEventParser<HEVCHdrAUD> m_audEvent;
    SPL::BaseEventParser<HEVCHdrVPS> m_vpsEvent;
};

}  // namespace SPL_HEVC
