#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/mpeg4/mpeg4_headers.h"
#include "spl/ves/ves_parser.h"

namespace SPL_MPEG4 {

// Kinds of event an MPEG-4 visual stream reports. The visual object shares
// the value of the video object plane: listeners tell events apart by their
// type, never by this value.
enum E_MPEG4StreamState : std::int32_t {
    MPEG4_UserData = 0,
    MPEG4_GOV = 1,
    MPEG4_VideoObject = 2,
    MPEG4_VideoObjectLayer = 3,
    MPEG4_VideoObjectPlane = 4,
    MPEG4_VisualObject = 4,
    MPEG4_VisualObjectSequence = 6,
};

// Finds units by their 00 00 01 prefix, as the MPEG video scanner does.
class MPEG4Parser : public SPL_VES::VESParser {};

// Parses each unit into the header of its kind. A VOP is parsed only once a
// video object layer has been seen, against that layer.
class MPEG4ParserConsumer : public SPL::BaseParserConsumer {
public:
    MPEG4ParserConsumer();

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override;

    const MPEG4HdrVidObjLayer& GetLayer() const { return m_vol; }

private:
    MPEG4HdrUD m_ud;
    MPEG4HdrGOV m_gov;
    MPEG4HdrVidObj m_vo;
    MPEG4HdrVidObjLayer m_vol;  // the kept layer
    MPEG4HdrVidObjPlane m_vop;
    MPEG4HdrVisObjStart m_visObj;
    MPEG4HdrVisObjSeqStart m_seq;
    SPL::BaseEventParser<MPEG4HdrUD> m_udEvent;
    SPL::BaseEventParser<MPEG4HdrGOV> m_govEvent;
    SPL::BaseEventParser<MPEG4HdrVidObj> m_voEvent;
    SPL::BaseEventParser<MPEG4HdrVidObjLayer> m_volEvent;
    SPL::BaseEventParser<MPEG4HdrVidObjPlane> m_vopEvent;
    SPL::BaseEventParser<MPEG4HdrVisObjStart> m_visObjEvent;
    SPL::BaseEventParser<MPEG4HdrVisObjSeqStart> m_seqEvent;
};

// Tells listeners about each header and steps over one byte: the next unit
// is found by the scan.
class MPEG4Stream : public SPL::BaseCodecStream<E_MPEG4StreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

private:
    bool Handle(E_MPEG4StreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_MPEG4
