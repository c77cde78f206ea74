/*
 * Reads a program_config_element into plain members, keeping the tag lists but not the comment
 * text. The fixed fields come first and their counts decide how many entries each later list has,
 * so the reads cannot be reordered. The front, side and back lists share one helper, which also
 * adds up their channels. Parse clears and refills each list, so one object can be parsed again.
 */
#include "spl/aac/aac_program_config_element.h"

namespace SPL_AAC {

namespace {

// Replaces the list with count elements of 5 bits each and returns their channels. With three
// elements whose is_cpe bits are 0, 1, 1 the result is 1 + 2 + 2 = 5. Callers pass a 4-bit count,
// so the sum is at most 30 and fits the cast.
std::uint8_t ReadChannelElements(SPL::BitstreamReader& reader, unsigned count,
                                 std::vector<AACProgramConfigElement::ChannelElement>& list)
{
    unsigned channels = 0;
    list.clear();
    for (unsigned i = 0; i < count; ++i) {
        AACProgramConfigElement::ChannelElement element;
        element.is_cpe = static_cast<std::uint8_t>(reader.ReadBits(1));
        element.element_tag_select = static_cast<std::uint8_t>(reader.ReadBits(4));
        channels += element.is_cpe ? 2 : 1;
        list.push_back(element);
    }
    return static_cast<std::uint8_t>(channels);
}

}  // namespace

bool AACProgramConfigElement::Parse(SPL::BitstreamReader& reader, std::uint32_t alignmentBase)
{
    element_instance_tag = static_cast<std::uint8_t>(reader.ReadBits(4));
    object_type = static_cast<std::uint8_t>(reader.ReadBits(2));
    sampling_frequency_index = static_cast<std::uint8_t>(reader.ReadBits(4));
    num_front_channel_elements = static_cast<std::uint8_t>(reader.ReadBits(4));
    num_side_channel_elements = static_cast<std::uint8_t>(reader.ReadBits(4));
    num_back_channel_elements = static_cast<std::uint8_t>(reader.ReadBits(4));
    num_lfe_channel_elements = static_cast<std::uint8_t>(reader.ReadBits(2));
    num_assoc_data_elements = static_cast<std::uint8_t>(reader.ReadBits(3));
    num_valid_cc_elements = static_cast<std::uint8_t>(reader.ReadBits(4));

    mono_mixdown_present = static_cast<std::uint8_t>(reader.ReadBits(1));
    mono_mixdown_element_number =
        mono_mixdown_present ? static_cast<std::uint8_t>(reader.ReadBits(4)) : 0;
    stereo_mixdown_present = static_cast<std::uint8_t>(reader.ReadBits(1));
    stereo_mixdown_element_number =
        stereo_mixdown_present ? static_cast<std::uint8_t>(reader.ReadBits(4)) : 0;
    matrix_mixdown_idx_present = static_cast<std::uint8_t>(reader.ReadBits(1));
    // Cleared first because the stream has these fields only when the flag is set, and a reused
    // object would otherwise keep old values.
    matrix_mixdown_idx = 0;
    pseudo_surround_enable = 0;
    if (matrix_mixdown_idx_present) {
        matrix_mixdown_idx = static_cast<std::uint8_t>(reader.ReadBits(2));
        pseudo_surround_enable = static_cast<std::uint8_t>(reader.ReadBits(1));
    }

    front_channels = ReadChannelElements(reader, num_front_channel_elements, front_elements);
    side_channels = ReadChannelElements(reader, num_side_channel_elements, side_elements);
    back_channels = ReadChannelElements(reader, num_back_channel_elements, back_elements);
    lfe_element_tag_select.clear();
    for (unsigned i = 0; i < num_lfe_channel_elements; ++i)
        lfe_element_tag_select.push_back(static_cast<std::uint8_t>(reader.ReadBits(4)));
    assoc_data_element_tag_select.clear();
    for (unsigned i = 0; i < num_assoc_data_elements; ++i)
        assoc_data_element_tag_select.push_back(static_cast<std::uint8_t>(reader.ReadBits(4)));
    cc_elements.clear();
    for (unsigned i = 0; i < num_valid_cc_elements; ++i) {
        CouplingElement element;
        element.cc_e_is_ind_sw = static_cast<std::uint8_t>(reader.ReadBits(1));
        element.valid_cc_element_tag_select = static_cast<std::uint8_t>(reader.ReadBits(4));
        cc_elements.push_back(element);
    }

    // At position 45, base 0 gives phase 5 and skips 3 bits, while base 5 gives phase 0 and skips
    // none.
    const std::uint64_t phase = (reader.GetBitPosition() - alignmentBase) % 8;
    if (phase != 0)
        reader.SkipBits(8 - phase);

    comment_field_data[0] = 0;
    comment_field_bytes = 0;
    // Without a whole length byte left, the comment counts as empty and the element still ends
    // valid.
    if (reader.GetRemainingBits() >= 8) {
        comment_field_bytes = static_cast<std::uint8_t>(reader.ReadBits(8));
        reader.SkipBits(8ull * comment_field_bytes);
    }
    SetStatusValid();
    return true;
}

}  // namespace SPL_AAC
