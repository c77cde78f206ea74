#pragma once

#include <cstdint>
#include <memory>

#include "spl/aac/aac_program_config_element.h"
#include "spl/aac/aac_sbr.h"
#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

// Walks the first raw_data_block of an ADTS frame (ISO/IEC 14496-3 subpart
// 4) element by element to learn what the ADTS header does not carry: a
// program config element, SBR data behind a channel element (HE-AAC) and a
// parametric-stereo extension in it (HE-AAC v2). Channel elements are
// decoded in full, down to the spectral codewords, to reach the elements
// behind them; the decoded values are thrown away.
class AACRaw : public SPL::BaseHeaderSimple {
public:
    AACRaw();
    AACRaw(const AACRaw& other);
    AACRaw& operator=(const AACRaw& other);
    ~AACRaw() override;

    // Clears the status and the SBR header of the last frame.
    void Reset() override;

    // reader stands at the first bit of the raw_data_block; profile is the
    // ADTS profile (object type - 1).
    bool Parse(SPL::BitstreamReader& reader, std::uint32_t profile,
               std::uint32_t sampling_frequency_index);

    const AACSbrState& GetSbrState() const { return *m_sbr; }

    std::uint8_t sbr_present = 0;  // set by a walk, never cleared
    std::uint8_t ps_present = 0;   // likewise
    AACProgramConfigElement program_config_element;
    std::uint32_t sample_rate = 0;  // the core rate of the index, 0 past 12

    // What the walk found, for callers that check it against a frame.
    std::uint8_t predictor_data_seen = 0;  // Main prediction used in a channel
    std::uint8_t ltp_data_seen = 0;        // long term prediction used in a channel

private:
    std::unique_ptr<AACSbrState> m_sbr;
};

}  // namespace SPL_AAC
