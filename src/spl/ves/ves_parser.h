#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/ves/ves_headers.h"

// The parser triple of MPEG-1/2 video elementary streams.
namespace SPL_VES {

// Finds units by their 00 00 01 prefix; the start code value (fourth byte) is
// left to the header parsers. The VC-1 support scans with it as well.
class VESParser : public SPL::BaseParserSimple {
public:
    VESParser() : SPL::BaseParserSimple(4, 0x00, 0x00, 0x01) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0 && candidate[1] == 0 && candidate[2] == 1;
    }
};

// Kind of the stream's current event.
enum E_VESStreamState : std::uint32_t {
    VES_SequenceHeader = 0,
    VES_SequenceExtension = 1,
    VES_GroupOfPictures = 2,
    VES_PictureHeader = 3,
    VES_PictureCodingExtension = 4,
    VES_SequenceDisplayExtension = 5,
    VES_UserData = 6,
    VES_SequenceEnd = 7,
};

// Parses each unit in place into the header of its kind, trying the kinds in
// the order picture header, picture coding extension, sequence header,
// sequence extension, group of pictures, sequence display extension, user
// data, sequence end.
class VESParserConsumer : public SPL::BaseParserConsumer {
public:
    VESParserConsumer();

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t size) override;

    VESSeqHdr seq_hdr;
    VESSeqExt seq_ext;
    VESGop gop;
    VESPictureHdr picture;
    VESPictureCodingExt picture_coding_ext;
    VESHdrSeqDisplayExt seq_display_ext;
    VESHdrUserData user_data;
    VESSeqEnd seq_end;

private:
    SPL::BaseEventParser<VESSeqHdr> m_seqHdrEvent;
    SPL::BaseEventParser<VESSeqExt> m_seqExtEvent;
    SPL::BaseEventParser<VESGop> m_gopEvent;
    SPL::BaseEventParser<VESPictureHdr> m_pictureEvent;
    SPL::BaseEventParser<VESPictureCodingExt> m_pictureCodingExtEvent;
    SPL::BaseEventParser<VESHdrSeqDisplayExt> m_seqDisplayExtEvent;
    SPL::BaseEventParser<VESHdrUserData> m_userDataEvent;
    SPL::BaseEventParser<VESSeqEnd> m_seqEndEvent;
};

// Records the kind of each unit, notifies its listeners and passes over the
// first byte of the unit (enough to keep its start code from being found
// again).
class VESStream : public SPL::BaseCodecStream<E_VESStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

    virtual bool OnSequenceHeader(SPL::BaseEventParser<VESSeqHdr>* event, SPL::SkipBlock* skip);
    virtual bool OnSequenceExtension(SPL::BaseEventParser<VESSeqExt>* event, SPL::SkipBlock* skip);
    virtual bool OnGroupOfPictures(SPL::BaseEventParser<VESGop>* event, SPL::SkipBlock* skip);
    virtual bool OnPictureHeader(SPL::BaseEventParser<VESPictureHdr>* event, SPL::SkipBlock* skip);
    virtual bool OnPictureCodingExtension(SPL::BaseEventParser<VESPictureCodingExt>* event,
                                          SPL::SkipBlock* skip);
    virtual bool OnSequenceDisplayExtension(SPL::BaseEventParser<VESHdrSeqDisplayExt>* event,
                                            SPL::SkipBlock* skip);
    virtual bool OnUserData(SPL::BaseEventParser<VESHdrUserData>* event, SPL::SkipBlock* skip);
    virtual bool OnSequenceEnd(SPL::BaseEventParser<VESSeqEnd>* event, SPL::SkipBlock* skip);

private:
    bool Deliver(E_VESStreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_VES
