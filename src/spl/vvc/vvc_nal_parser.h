#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "spl/framework/base_parser.h"
#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_partition_layout.h"
#include "spl/vvc/vvc_picture_header.h"
#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_sei.h"
#include "spl/vvc/vvc_slice.h"
#include "spl/vvc/vvc_sps.h"
#include "spl/vvc/vvc_vps.h"

// The NAL-unit layer of VVC byte streams: the access unit delimiter, the
// dispatch of a buffer's units by type to a listener, and the stored
// parameter-set records.
namespace SPL_VVC {

using VpsStore = std::map<std::uint16_t, VVCHdrVPS>;

// Access unit delimiter, NAL unit type 20.
class VVCHdrAUD : public VVCHdrNU {
public:
    void Reset() override;
    // The unit at data, start code first, with emulation-prevention removal.
    bool ParseBytes(const std::uint8_t* data, std::uint32_t length) override;
    // The two fields behind the NAL unit header.
    bool Parse(SPL::BitstreamReader& reader) override;

    std::uint8_t aud_irap_or_gdr_flag = 0;
    std::uint8_t aud_pic_type = 0;
};

// A stored unit: the parsed header and the unit's bytes as they stood in
// the input, start code included.
template <typename H>
struct NalRecord {
    NalRecord(const H& h, const std::uint8_t* data, std::uint32_t length)
        : header(h), bytes(data, data + length), size(length)
    {
    }
    H header;
    std::vector<std::uint8_t> bytes;
    std::uint64_t size;
};

using VPSRecord = NalRecord<VVCHdrVPS>;
using SPSRecord = NalRecord<VVCHdrSPS>;
using PPSRecord = NalRecord<VVCHdrPPS>;
using SEIRecord = NalRecord<VVCHdrSEI>;

using VPSRecordMap = std::map<std::uint16_t, VPSRecord>;
using SPSRecordMap = std::map<std::uint16_t, SPSRecord>;
using PPSRecordMap = std::map<std::uint16_t, PPSRecord>;
using SEIRecordList = std::list<SEIRecord>;

// Store-if-changed: true only when an earlier record of the id held other
// bytes and is replaced; a first occurrence or an identical repetition
// gives false (the repetition keeps the earlier record).
bool StoreVPS(VPSRecordMap& map, std::uint8_t id, const VVCHdrVPS& header, const std::uint8_t* data,
              std::uint32_t length);
bool StoreSPS(SPSRecordMap& map, std::uint8_t id, const VVCHdrSPS& header, const std::uint8_t* data,
              std::uint32_t length);
bool StorePPS(PPSRecordMap& map, std::uint8_t id, const VVCHdrPPS& header, const std::uint8_t* data,
              std::uint32_t length);

// Receives the units of a walk. data is the unit's first start-code byte,
// length the bytes up to the next start code.
class NALConsumer {
public:
    virtual void OnSEI(const VVCHdrSEI& sei, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnSlice(const VVCHdrSlice& slice, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnPPS(const VVCHdrPPS& pps, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnSPS(const VVCHdrSPS& sps, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnVPS(const VVCHdrVPS& vps, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnOtherNAL(const VVCHdrNU& nal, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnInvalidNAL(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual void OnEnd() = 0;
    virtual bool IsFinished() = 0;

protected:
    ~NALConsumer() = default;
};

// One reusable header of each kind. Each Create re-parses its member and
// returns it whatever the outcome; it stays valid until the next Create of
// the same kind.
class NUCreator {
public:
    virtual ~NUCreator() = default;
    virtual const VVCHdrNU& CreateNU(const std::uint8_t* data, std::uint32_t length);
    virtual const VVCHdrVPS& CreateVPS(const std::uint8_t* data, std::uint32_t length);
    virtual const VVCHdrSPS& CreateSPS(const std::uint8_t* data, std::uint32_t length);
    virtual const VVCHdrPPS& CreatePPS(const std::uint8_t* data, std::uint32_t length);
    virtual const VVCHdrPicture& CreatePicture(const std::uint8_t* data, std::uint32_t length, const SpsStore& sps,
                                               const PpsStore& pps);
    virtual const VVCHdrSEI& CreateSEI(const std::uint8_t* data, std::uint32_t length);
    virtual const VVCHdrSlice& CreateSlice(const std::uint8_t* data, std::uint32_t length, const SpsStore& sps,
                                           const PpsStore& pps, const PictureHeader* kept,
                                           PartitionLayoutCache* cache = nullptr);

private:
    VVCHdrNU nu_;
    VVCHdrVPS vps_;
    VVCHdrSPS sps_;
    VVCHdrPPS pps_;
    VVCHdrPicture picture_;
    VVCHdrSlice slice_;
    VVCHdrSEI sei_;
};

// Cuts a buffer into NAL units at start codes and hands each, parsed by its
// type, to the consumer. Keeps the latest valid parameter sets by id and the
// latest valid picture header across calls.
class VVCParserNAL {
public:
    VVCParserNAL(NALConsumer* consumer, SPL::BaseParser* scanner) : consumer_(consumer), scanner_(scanner) {}

    // flush false: the last unit (no start code behind it) is not handed on.
    // Returns the first unit not handed on, or null when all were (or the
    // buffer holds no start code).
    const std::uint8_t* Parse(const std::uint8_t* buffer, std::uint32_t length, NUCreator* creator, bool flush);

    const std::optional<VVCHdrPicture>& GetPictureHeader() const { return picture_; }

private:
    void Dispatch(const std::uint8_t* unit, std::uint32_t size, NUCreator& creator);

    const std::uint8_t* current_ = nullptr;
    NALConsumer* consumer_;
    SPL::BaseParser* scanner_;
    VpsStore vps_;
    SpsStore sps_;
    PpsStore pps_;
    std::optional<VVCHdrPicture> picture_;
    PartitionLayoutCache layouts_;
};

}  // namespace SPL_VVC
