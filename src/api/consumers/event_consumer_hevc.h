// The HEVC event consumer: turns the NAL-unit events of the HEVC stream into
// access units, one per picture, in the stage scheme of
// event_consumer_nal_stages.h. It keeps the parameter sets by id so that
// each picture finds its SPS, whose picture order count is the picture's
// display index.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_nal_stages.h"
#include "spl/hevc/hevc_parser_consumer.h"

class CEventConsumerHEVC : public CEventConsumerNalStages {
public:
    CEventConsumerHEVC(TimestampRing* timestamps, ChunkRing* chunks);
    ~CEventConsumerHEVC() override;

    // Bit rate and picture duration of the detected SPS (no change is
    // signalled).
    void InitFromDescriptor(const SPL_HEVC::HEVCHdrSPS& sps);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails (true) until a first slice has been seen.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_HEVC::THEVCSpsStore<>& GetSpsTable() const { return sps_; }

protected:
    void OnVideoParameterSet(const SPL_HEVC::HEVCHdrVPS& vps, int64_t position);
    void OnSequenceParameterSet(const SPL_HEVC::HEVCHdrSPS& sps, int64_t position);
    void OnPictureParameterSet(const SPL_HEVC::HEVCHdrPPS& pps, int64_t position);
    void OnSEI(const SPL_HEVC::HEVCHdrSEI& sei, int64_t position);
    void OnSlice(const SPL_HEVC::HEVCHdrSlice& slice, int64_t position);
    // The bit rate and picture duration an SPS signals.
    void TakeSpsRates(const SPL_HEVC::HEVCHdrSPS& sps, bool signal);
    // The SPS of the PPS a slice names; null when either is not stored.
    const SPL_HEVC::HEVCHdrSPS* SpsOfSlice(const SPL_HEVC::HEVCHdrSlice& slice) const;

    SPL_HEVC::THEVCVpsStore<> vps_;
    SPL_HEVC::THEVCSpsStore<> sps_;
    SPL_HEVC::THEVCPpsStore<> pps_;
    SPL_HEVC::HEVCHdrSlice slice_;  // the last first slice
};
