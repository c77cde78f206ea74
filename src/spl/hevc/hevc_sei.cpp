/*
 * Walks the messages of an SEI unit and decodes buffering period and picture timing; other
 * payloads leave just their type in payload_types. Decoding depends on the HRD lengths of a stored
 * SPS, so ParseUnit, which takes the store, is the entry point. A buffering period also selects
 * the SPS for the picture timing messages after it, even in later units. Callers run Reset before
 * each unit, as ParseUnit only appends to payload_types.
 */
#include "spl/hevc/hevc_sei.h"

namespace SPL_HEVC {

namespace {

constexpr std::uint32_t kRbspTrailingByte = 0x80;
constexpr std::uint32_t kPayloadBufferingPeriod = 0;
constexpr std::uint32_t kPayloadPicTiming = 1;

// A payload type or size: a run of FF bytes plus a final byte.
template <class Reader>
std::uint64_t ReadFfCoded(Reader& reader)
{
    std::uint64_t value = 0;
    for (;;) {
        // The bytes FF FF 05 give 255 + 255 + 5 = 515, and an exact 255 is coded as FF 00. The sum
        // is 64 bits wide so that a long run of FF bytes does not wrap.
        const std::uint32_t b = reader.ReadBits(8);
        if (reader.HasError())
            return value;
        value += b;
        if (b != 0xFF)
            return value;
    }
}

}  // namespace

// buffering_period and pic_timing survive a reset, so payload_types is what tells whether the
// current unit carried them.
template <class Reader>
void THEVCHdrSEI<Reader>::Reset()
{
    THEVCHdrNU<Reader>::Reset();
    payload_types.clear();
    payload_size = 0;
}

// Without the SPS store the payloads cannot be decoded, so the inherited entry points refuse every
// unit.
template <class Reader>
bool THEVCHdrSEI<Reader>::ParseBytes(const std::uint8_t*, std::uint64_t)
{
    return this->Invalid();
}

template <class Reader>
bool THEVCHdrSEI<Reader>::Parse(Reader&)
{
    return this->Invalid();
}

template <class Reader>
bool THEVCHdrSEI<Reader>::ParseUnit(const std::uint8_t* data, std::uint64_t length,
                                    const THEVCSpsStore<Reader>& sps)
{
    Reader reader(true);
    reader.Init(data, length);
    // The qualified call reads just the NAL header; a plain Parse would reach the override above,
    // which refuses.
    if (!THEVCHdrNU<Reader>::Parse(reader))
        return false;
    if (this->nal_unit_type != kNalPrefixSei && this->nal_unit_type != kNalSuffixSei)
        return this->Invalid();
    return ParseMessages(reader, sps);
}

template <class Reader>
bool THEVCHdrSEI<Reader>::ParseMessages(Reader& reader, const THEVCSpsStore<Reader>& sps)
{
    // A unit with nothing but the trailing byte has no message to report and returns false.
    if (reader.PeekBits(8) == kRbspTrailingByte && !reader.HasError()) {
        reader.SkipBits(8);
        return false;
    }
    for (;;) {
        const std::uint64_t type = ReadFfCoded(reader);
        const std::uint64_t size = ReadFfCoded(reader);
        // Comparing in bytes before any skip keeps 8 * size within the data: with 80 bits left, a
        // size of 11 exceeds 10 and asks for more data.
        if (reader.HasError() || size > reader.GetRemainingBits() / 8)
            return this->NeedMore();
        if (size == 0)
            return this->IsValid();
        payload_size = static_cast<std::uint32_t>(size);

        // The payload is decoded on a copy, so the main reader moves on by the coded size however
        // much the decoder consumed. A payload that fails to decode is simply not listed in
        // payload_types.
        Reader payload = reader;
        if (type == kPayloadBufferingPeriod)
            ParseBufferingPeriod(payload, sps);
        else if (type == kPayloadPicTiming)
            ParsePicTiming(payload, sps);
        else
            payload_types.push_back(static_cast<std::uint32_t>(type > 0xFFFFFFFFu ? 0xFFFFFFFFu : type));

        reader.SkipBits(8 * size);
        if (!this->FinishFromReader(reader))
            return false;
        if (reader.PeekBits(8) == kRbspTrailingByte) {
            reader.SkipBits(8);
            return this->FinishFromReader(reader);
        }
        if (reader.HasError())
            return this->NeedMore();
    }
}

// Fills a local record and stores it only after a complete read, so a cut message leaves the
// previous buffering period in force.
template <class Reader>
bool THEVCHdrSEI<Reader>::ParseBufferingPeriod(Reader& reader, const THEVCSpsStore<Reader>& sps)
{
    HEVCBufferingPeriod bp;
    bp.bp_seq_parameter_set_id = reader.ReadUE();
    // The cast alone would turn id 65536 into 0 and find the wrong set; the test against 0xFFFF
    // below rejects such ids.
    const auto it = sps.find(static_cast<std::uint16_t>(bp.bp_seq_parameter_set_id));
    if (reader.HasError() || bp.bp_seq_parameter_set_id > 0xFFFF || it == sps.end())
        return this->Invalid();
    const HEVCHrdParameters& hrd = it->second.hrd_parameters;
    const bool subPic = hrd.sub_pic_hrd_params_present_flag != 0;
    const unsigned cpbCount = hrd.sub_layers[0].cpb_cnt_minus1 + 1;  // at most 32
    // The lengths are coded minus one in five bits, so widths run from 1 to 32; the inferred 23
    // gives 24 bits.
    const unsigned auDelayBits = hrd.au_cpb_removal_delay_length_minus1 + 1u;
    const unsigned initialBits = hrd.initial_cpb_removal_delay_length_minus1 + 1u;

    if (!subPic)
        bp.irap_cpb_params_present_flag = static_cast<std::uint8_t>(reader.ReadBit());
    if (bp.irap_cpb_params_present_flag) {
        bp.cpb_delay_offset = reader.ReadBits(auDelayBits);
        bp.dpb_delay_offset = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1u);
    }
    bp.concatenation_flag = static_cast<std::uint8_t>(reader.ReadBit());
    bp.au_cpb_removal_delay_delta_minus1 = reader.ReadBits(auDelayBits);
    // The alternative values are coded in the same loop as the normal ones, so this choice changes
    // the layout of both the NAL and the VCL tables.
    const bool alt = subPic || bp.irap_cpb_params_present_flag;
    auto readTables = [&](std::uint32_t* delay, std::uint32_t* offset, std::uint32_t* altDelay,
                          std::uint32_t* altOffset) {
        for (unsigned i = 0; i < cpbCount && i < HEVCBufferingPeriod::kMaxCpbs; ++i) {
            delay[i] = reader.ReadBits(initialBits);
            offset[i] = reader.ReadBits(initialBits);
            if (alt) {
                altDelay[i] = reader.ReadBits(initialBits);
                altOffset[i] = reader.ReadBits(initialBits);
            }
        }
    };
    if (hrd.nal_hrd_parameters_present_flag)
        readTables(bp.nal_initial_cpb_removal_delay, bp.nal_initial_cpb_removal_offset,
                   bp.nal_initial_alt_cpb_removal_delay, bp.nal_initial_alt_cpb_removal_offset);
    if (hrd.vcl_hrd_parameters_present_flag)
        readTables(bp.vcl_initial_cpb_removal_delay, bp.vcl_initial_cpb_removal_offset,
                   bp.vcl_initial_alt_cpb_removal_delay, bp.vcl_initial_alt_cpb_removal_offset);
    if (reader.HasError())
        return false;
    buffering_period = bp;
    payload_types.push_back(kPayloadBufferingPeriod);
    return true;
}

template <class Reader>
bool THEVCHdrSEI<Reader>::ParsePicTiming(Reader& reader, const THEVCSpsStore<Reader>& sps)
{
    // The message names no SPS itself, so the id of the last accepted buffering period is used.
    const auto it = sps.find(static_cast<std::uint16_t>(buffering_period.bp_seq_parameter_set_id));
    if (it == sps.end())
        return this->Invalid();
    const THEVCHdrSPS<Reader>& s = it->second;
    const HEVCHrdParameters& hrd = s.hrd_parameters;

    PicTimingInfo pt;
    // These 4 + 2 + 1 bits exist only when the SPS announces them; reading them regardless would
    // shift the delays.
    if (s.frame_field_info_present_flag) {
        pt.pic_struct = static_cast<std::uint8_t>(reader.ReadBits(4));
        pt.source_scan_type = static_cast<std::uint8_t>(reader.ReadBits(2));
        pt.duplicate_flag = static_cast<std::uint8_t>(reader.ReadBit());
    }
    if (hrd.nal_hrd_parameters_present_flag || hrd.vcl_hrd_parameters_present_flag) {
        const bool subPic = hrd.sub_pic_hrd_params_present_flag != 0;
        pt.au_cpb_removal_delay_minus1 = reader.ReadBits(hrd.au_cpb_removal_delay_length_minus1 + 1u);
        pt.pic_dpb_output_delay = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1u);
        if (subPic)
            pt.pic_dpb_output_du_delay = reader.ReadBits(hrd.dpb_output_delay_du_length_minus1 + 1u);
        if (subPic && hrd.sub_pic_cpb_params_in_pic_timing_sei_flag) {
            const unsigned incrementBits = hrd.du_cpb_removal_delay_increment_length_minus1 + 1u;
            // The last decoding unit has no increment: a value of 2 means three units, with three
            // NAL counts and at most two increments. The 64-bit index lets the <= test end even
            // for the largest 32-bit count.
            pt.num_decoding_units_minus1 = reader.ReadUE();
            pt.du_common_cpb_removal_delay_flag = static_cast<std::uint8_t>(reader.ReadBit());
            if (pt.du_common_cpb_removal_delay_flag)
                pt.du_common_cpb_removal_delay_increment_minus1 = reader.ReadBits(incrementBits);
            // A corrupt count ends at the first overrun instead of growing
            // the lists past what the unit holds.
            for (std::uint64_t i = 0; i <= pt.num_decoding_units_minus1 && !reader.HasError(); ++i) {
                pt.num_nalus_in_du_minus1.push_back(reader.ReadUE());
                if (!pt.du_common_cpb_removal_delay_flag && i < pt.num_decoding_units_minus1)
                    pt.du_cpb_removal_delay_increment_minus1.push_back(reader.ReadBits(incrementBits));
            }
        }
    }
    if (reader.HasError())
        return false;
    pic_timing = std::move(pt);
    payload_types.push_back(kPayloadPicTiming);
    return true;
}

template class THEVCHdrSEI<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
