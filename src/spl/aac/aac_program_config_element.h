#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

// program_config_element of ISO/IEC 14496-3 subclause 4.4.1: the channel
// layout of a stream, met inside a GASpecificConfig or as element 5 of a raw
// data block.
class AACProgramConfigElement : public SPL::BaseHeaderSimple {
public:
    struct ChannelElement {
        std::uint8_t is_cpe = 0;
        std::uint8_t element_tag_select = 0;
    };
    struct CouplingElement {
        std::uint8_t cc_e_is_ind_sw = 0;
        std::uint8_t valid_cc_element_tag_select = 0;
    };

    AACProgramConfigElement() = default;
    AACProgramConfigElement(const AACProgramConfigElement&) = default;
    AACProgramConfigElement& operator=(const AACProgramConfigElement&) = default;
    ~AACProgramConfigElement() override = default;

    // Reads the element from the reader's position. byte_alignment() is
    // measured from alignmentBase (a bit position of the reader, or the bit
    // phase 0 to 7 of a configuration's start). Always valid: a comment that
    // runs past the data is not read.
    bool Parse(SPL::BitstreamReader& reader, std::uint32_t alignmentBase);

    // Front, side and back channels plus one per LFE element, in 8 bits.
    std::uint8_t ChannelCount() const
    {
        return static_cast<std::uint8_t>(front_channels + side_channels + back_channels +
                                         num_lfe_channel_elements);
    }

    std::uint8_t element_instance_tag = 0;
    std::uint8_t object_type = 0;
    std::uint8_t sampling_frequency_index = 0;
    std::uint8_t num_front_channel_elements = 0;
    std::uint8_t front_channels = 0;
    std::uint8_t num_side_channel_elements = 0;
    std::uint8_t side_channels = 0;
    std::uint8_t num_back_channel_elements = 0;
    std::uint8_t back_channels = 0;
    std::uint8_t num_lfe_channel_elements = 0;
    std::uint8_t num_assoc_data_elements = 0;
    std::uint8_t num_valid_cc_elements = 0;
    std::uint8_t mono_mixdown_present = 0;
    std::uint8_t mono_mixdown_element_number = 0;
    std::uint8_t stereo_mixdown_present = 0;
    std::uint8_t stereo_mixdown_element_number = 0;
    std::uint8_t matrix_mixdown_idx_present = 0;
    std::uint8_t matrix_mixdown_idx = 0;
    std::uint8_t pseudo_surround_enable = 0;
    std::vector<ChannelElement> front_elements;
    std::vector<ChannelElement> side_elements;
    std::vector<ChannelElement> back_elements;
    std::vector<std::uint8_t> lfe_element_tag_select;
    std::vector<std::uint8_t> assoc_data_element_tag_select;
    std::vector<CouplingElement> cc_elements;
    std::uint8_t comment_field_bytes = 0;
    // The comment is passed over, not kept; the area stays cleared.
    std::uint8_t comment_field_data[256] = {};
};

}  // namespace SPL_AAC
