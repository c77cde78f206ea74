// The VVC event consumer: turns the NAL-unit events of the VVC stream into
// access units, one per picture, in the stage scheme of
// event_consumer_nal_stages.h. A picture opens at its delimiter, parameter
// sets, prefix SEI or picture header, or at a slice that carries its own
// picture header right behind another picture's slices. The parameter sets
// are kept by id so that each picture finds its SPS for the picture order
// count, the picture's display index.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_nal_stages.h"
#include "spl/vvc/vvc_stream.h"

class CEventConsumerVVC : public CEventConsumerNalStages {
public:
    CEventConsumerVVC(TimestampRing* timestamps, ChunkRing* chunks);
    ~CEventConsumerVVC() override;

    // Bit rate and picture duration of the detected SPS; a changed bit rate
    // is signalled only when `signal`.
    void InitFromDescriptor(const SPL_VVC::VVCHdrSPS& sps, bool signal);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails (true) until a valid slice has been kept, and for a slice type
    // outside B, P and I.
    bool FillAccessUnit(au_struct& record) override;

    // Bit rate (bits per second, saturated) and picture duration (27 MHz
    // ticks, 0 when unknown) an SPS signals.
    static uint32_t SpsBitRate(const SPL_VVC::VVCHdrSPS& sps);
    static double SpsPictureDuration(const SPL_VVC::VVCHdrSPS& sps, double ticksPerSecond);

protected:
    void OnVideoParameterSet(const SPL_VVC::VVCHdrVPS& vps, int64_t position);
    void OnSequenceParameterSet(const SPL_VVC::VVCHdrSPS& sps, int64_t position);
    void OnPictureParameterSet(const SPL_VVC::VVCHdrPPS& pps, int64_t position);
    void OnSEI(const SPL_VVC::VVCHdrSEI& sei, int64_t position);
    void OnPictureHeader(int64_t position);
    void OnSlice(const SPL_VVC::VVCHdrSlice& slice, int64_t position);
    void TakeSpsRates(const SPL_VVC::VVCHdrSPS& sps, bool signal);

    SPL_VVC::VpsStore vps_;
    SPL_VVC::SpsStore sps_;
    SPL_VVC::PpsStore pps_;
    SPL_VVC::VVCHdrSlice slice_;  // the first slice of the current picture
};
