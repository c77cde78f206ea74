/*
 * Walks the messages of an SEI NAL unit and decodes two payload kinds, buffering period and
 * picture timing. ParseBytes resets the object, checks the NAL unit type and hands over to Parse,
 * which reads each message's type and size, runs the matching payload parser and then moves on by
 * the declared size. Picture timing cannot be read alone: its field widths and loop bounds come
 * from the buffering period kept in the object. That record survives Reset, so a later unit can
 * still rely on it.
 */
#include "spl/vvc/vvc_sei.h"

#include <cmath>

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

// The initial delays and offsets of one HRD kind.
struct InitialDelays {
    // Each pointer addresses the rows of a [sub-layer][CPB] table, which lets one function fill
    // the NAL and the VCL tables. Nothing is owned; the tables must outlive the call.
    std::uint32_t (*delay)[kMaxCpbs];
    std::uint32_t (*offset)[kMaxCpbs];
    std::uint32_t (*altDelay)[kMaxCpbs];
    std::uint32_t (*altOffset)[kMaxCpbs];
};

// The tables behind d lie in the same record as bp, although bp is const here. The lengths and
// counts must therefore be parsed before this call, and the loop relies on their limits to stay
// inside the tables.
void ParseInitialDelays(Reader& r, const BufferingPeriod& bp, const InitialDelays& d, unsigned firstSubLayer)
{
    // The length is coded minus 1, so a stored 23 means 24-bit fields, and the 5-bit code spans 1
    // to 32 bits.
    const unsigned bits = bp.bp_cpb_initial_removal_delay_length_minus1 + 1u;
    for (unsigned i = firstSubLayer; i <= bp.bp_max_sublayers_minus1; ++i)
        for (unsigned j = 0; j <= bp.bp_cpb_cnt_minus1; ++j) {
            d.delay[i][j] = r.ReadBits(bits);
            d.offset[i][j] = r.ReadBits(bits);
            if (bp.bp_du_hrd_params_present_flag) {
                d.altDelay[i][j] = r.ReadBits(bits);
                d.altOffset[i][j] = r.ReadBits(bits);
            }
        }
}

// The alternative timing of one HRD kind in a picture timing message.
struct AltTiming {
    std::uint32_t (*delayDelta)[kMaxCpbs];
    std::uint32_t (*offsetDelta)[kMaxCpbs];
    std::uint32_t* cpbDelayOffset;
    std::uint32_t* dpbDelayOffset;
};

void ParseAltTiming(Reader& r, const BufferingPeriod& bp, const AltTiming& t)
{
    // Must select the same sub-layers as the buffering period did: all of them, or just the
    // highest. With bp_max_sublayers_minus1 = 2 and the flag at 0, only row 2 is read and rows 0
    // and 1 keep their zeros.
    const unsigned first = bp.bp_sublayer_initial_cpb_removal_delay_present_flag ? 0 : bp.bp_max_sublayers_minus1;
    const unsigned initialBits = bp.bp_cpb_initial_removal_delay_length_minus1 + 1u;
    const unsigned delayBits = bp.bp_cpb_removal_delay_length_minus1 + 1u;
    for (unsigned i = first; i <= bp.bp_max_sublayers_minus1; ++i) {
        for (unsigned j = 0; j <= bp.bp_cpb_cnt_minus1; ++j) {
            t.delayDelta[i][j] = r.ReadBits(initialBits);
            t.offsetDelta[i][j] = r.ReadBits(initialBits);
        }
        t.cpbDelayOffset[i] = r.ReadBits(delayBits);
        t.dpbDelayOffset[i] = r.ReadBits(delayBits);
    }
}

}  // namespace

// The base is default-constructed on purpose of the initialiser list, so NAL header fields,
// records and payload_types are not taken from other.
VVCHdrSEI::VVCHdrSEI(const VVCHdrSEI& other) : VVCHdrNU(), values(other.values)
{
    m_valid = other.m_valid;
}

VVCHdrSEI::~VVCHdrSEI()
{
    // The qualified call runs the base version directly, not the Reset of this class; the vectors
    // release their memory through their own destructors.
    SPL::BaseHeaderSimple::Reset();
}

void VVCHdrSEI::Reset()
{
    // last_payload_size is not cleared here, so after a unit without messages it still shows the
    // size from an earlier parse.
    values.clear();
    payload_types.clear();
    VVCHdrNU::Reset();
}

bool VVCHdrSEI::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    Reset();
    SPL::BitstreamReader reader(true);
    reader.Init(data, length);
    // ParseHeader has to run first, as it supplies the nal_unit_type tested in the same condition.
    if (!ParseHeader(reader) || (nal_unit_type != kNalPrefixSei && nal_unit_type != kNalSuffixSei))
        return Invalid();
    return Parse(reader);
}

bool VVCHdrSEI::Parse(SPL::BitstreamReader& reader)
{
    return ParseThrowing(reader, [&](Reader& r) {
        for (;;) {
            // Peeking leaves the byte in place, so one that is not the trailing pattern is read
            // again below as the start of the payload type. This call goes to the plain reader,
            // which reports trouble through HasError, hence the explicit throw.
            const std::uint32_t next = reader.PeekBits(8);
            if (reader.HasError())
                throw Reader::Underflow();
            if (next == 0x80) {  // rbsp_trailing_bits
                r.SkipBits(8);
                return true;
            }
            std::uint64_t payloadType = 0, payloadSize = 0;
            // Type and size are sums of bytes that continue while a byte is 0xFF: FF 05 gives 255
            // + 5 = 260. The starting 0xFF only lets the loop begin and is not added, since byte
            // is overwritten before the first addition.
            for (std::uint32_t byte = 0xFF; byte == 0xFF; payloadType += byte)
                byte = r.ReadBits(8);
            for (std::uint32_t byte = 0xFF; byte == 0xFF; payloadSize += byte)
                byte = r.ReadBits(8);
            last_payload_size = payloadSize;
            if (payloadSize == 0)
                return true;
            // A payload larger than the rest of the unit: incomplete.
            if (payloadSize > reader.GetRemainingBits() / 8)
                throw Reader::Underflow();
            // Remembers the first payload byte. The payload parsers may stop early or read past
            // the declared size, so their end position cannot be used to find the next message.
            const SPL::BitstreamReader payloadStart = reader;
            if (payloadType == 0) {
                // Parsed into a local first: if the data end midway, the exception leaves the
                // stored buffering_period and its flag as they were. The fresh record also
                // supplies the zeros that ParseBufferingPeriod expects for fields it does not
                // read.
                BufferingPeriod bp;
                ParseBufferingPeriod(bp, r);
                buffering_period = bp;
                has_buffering_period = 1;
                payload_types.push_back(0);
            } else if (payloadType == 1 && has_buffering_period) {
                // Unlike the buffering period this is parsed in place, so an exception leaves a
                // partly filled pic_timing, and its type is not added to payload_types.
                pic_timing = PicTiming{};
                ParsePicTiming(pic_timing, r, buffering_period);
                payload_types.push_back(1);
            }
            reader = payloadStart;
            // The size was checked against the remaining bits above, so the multiplication cannot
            // overflow and the skip stays inside the unit.
            r.SkipBits(payloadSize * 8);
        }
    });
}

// Expects a freshly constructed record: several flags are read only under a condition and tested
// afterwards regardless, so an old 1 would make the parser read bits that are not there.
void ParseBufferingPeriod(BufferingPeriod& bp, Reader& r)
{
    bp.bp_nal_hrd_params_present_flag = r.ReadBit();
    bp.bp_vcl_hrd_params_present_flag = r.ReadBit();
    bp.bp_cpb_initial_removal_delay_length_minus1 = ReadU8(r, 5);
    bp.bp_cpb_removal_delay_length_minus1 = ReadU8(r, 5);
    bp.bp_dpb_output_delay_length_minus1 = ReadU8(r, 5);
    bp.bp_du_hrd_params_present_flag = r.ReadBit();
    if (bp.bp_du_hrd_params_present_flag) {
        bp.bp_du_cpb_removal_delay_increment_length_minus1 = ReadU8(r, 5);
        bp.bp_dpb_output_delay_du_length_minus1 = ReadU8(r, 5);
        bp.bp_du_cpb_params_in_pic_timing_sei_flag = r.ReadBit();
        bp.bp_du_dpb_params_in_pic_timing_sei_flag = r.ReadBit();
    }
    bp.bp_concatenation_flag = r.ReadBit();
    bp.bp_additional_concatenation_info_present_flag = r.ReadBit();
    if (bp.bp_additional_concatenation_info_present_flag)
        bp.bp_max_initial_removal_delay_for_concatenation =
            r.ReadBits(bp.bp_cpb_initial_removal_delay_length_minus1 + 1u);
    bp.bp_cpb_removal_delay_delta_minus1 = r.ReadBits(bp.bp_cpb_removal_delay_length_minus1 + 1u);
    // 3 bits, but the tables hold the 7 sub-layers a stream may have.
    bp.bp_max_sublayers_minus1 = r.ReadBitsMax(3, kMaxSubLayers - 1);
    // A single sub-layer has no such flag; it then keeps its default 0 and the delta list is
    // skipped.
    if (bp.bp_max_sublayers_minus1 > 0)
        bp.bp_cpb_removal_delay_deltas_present_flag = r.ReadBit();
    if (bp.bp_cpb_removal_delay_deltas_present_flag) {
        // The limit of 15 matches the 16 entries of the delta table, as the loop runs up to and
        // including this value.
        bp.bp_num_cpb_removal_delay_deltas_minus1 = static_cast<std::uint8_t>(ReadUEMax(r, 15));
        for (unsigned i = 0; i <= bp.bp_num_cpb_removal_delay_deltas_minus1; ++i)
            bp.bp_cpb_removal_delay_delta_val[i] =
                static_cast<std::uint8_t>(r.ReadBits(bp.bp_cpb_removal_delay_length_minus1 + 1u));
    }
    // Bounds the CPB index j in every table of this record and in those of PicTiming.
    bp.bp_cpb_cnt_minus1 = static_cast<std::uint8_t>(ReadUEMax(r, kMaxCpbs - 1));
    if (bp.bp_max_sublayers_minus1 > 0)
        bp.bp_sublayer_initial_cpb_removal_delay_present_flag = r.ReadBit();
    const unsigned first = bp.bp_sublayer_initial_cpb_removal_delay_present_flag ? 0 : bp.bp_max_sublayers_minus1;
    if (bp.bp_nal_hrd_params_present_flag)
        ParseInitialDelays(r, bp,
                           {bp.bp_nal_initial_cpb_removal_delay, bp.bp_nal_initial_cpb_removal_offset,
                            bp.bp_nal_initial_alt_cpb_removal_delay, bp.bp_nal_initial_alt_cpb_removal_offset},
                           first);
    if (bp.bp_vcl_hrd_params_present_flag)
        ParseInitialDelays(r, bp,
                           {bp.bp_vcl_initial_cpb_removal_delay, bp.bp_vcl_initial_cpb_removal_offset,
                            bp.bp_vcl_initial_alt_cpb_removal_delay, bp.bp_vcl_initial_alt_cpb_removal_offset},
                           first);
    // The loop stops before the highest sub-layer, whose offset is not coded and stays 0.
    if (bp.bp_max_sublayers_minus1 > 0) {
        bp.bp_sublayer_dpb_output_offsets_present_flag = r.ReadBit();
        if (bp.bp_sublayer_dpb_output_offsets_present_flag)
            for (unsigned i = 0; i < bp.bp_max_sublayers_minus1; ++i)
                bp.bp_dpb_output_tid_offset[i] = r.ReadUE();
    }
    bp.bp_alt_cpb_params_present_flag = r.ReadBit();
    if (bp.bp_alt_cpb_params_present_flag)
        bp.bp_use_alt_cpb_params_flag = r.ReadBit();
}

// bp must be the parsed record that applies to this message, since a different one changes the
// field widths and shifts everything read after them. pt should be fresh, because fields that are
// not coded are left untouched.
void ParsePicTiming(PicTiming& pt, Reader& r, const BufferingPeriod& bp)
{
    const unsigned maxSub = bp.bp_max_sublayers_minus1;  // at most 6 in a parsed record
    const unsigned delayBits = bp.bp_cpb_removal_delay_length_minus1 + 1u;
    // The highest sub-layer's delay comes first in the stream, ahead of the lower ones read in the
    // loop.
    pt.pt_cpb_removal_delay_minus1[maxSub] = r.ReadBits(delayBits);
    // The highest sub-layer always has its delays.
    pt.pt_sublayer_delays_present_flag[maxSub] = 1;
    for (unsigned i = 0; i < maxSub; ++i) {
        pt.pt_sublayer_delays_present_flag[i] = r.ReadBit();
        if (!pt.pt_sublayer_delays_present_flag[i])
            continue;
        pt.pt_cpb_removal_delay_delta_enabled_flag[i] = bp.bp_cpb_removal_delay_deltas_present_flag ? r.ReadBit() : 0;
        // A sub-layer has either an index into the buffering period's delta list or a delay of its
        // own; the other member stays 0.
        if (pt.pt_cpb_removal_delay_delta_enabled_flag[i]) {
            // The index takes just the bits its count needs: 5 deltas (a stored 4) take 3 bits,
            // while a single delta takes none and leaves the index at 0.
            if (bp.bp_num_cpb_removal_delay_deltas_minus1 > 0)
                pt.pt_cpb_removal_delay_delta_idx[i] = static_cast<std::uint8_t>(r.ReadBits(static_cast<unsigned>(
                    std::ceil(std::log2(bp.bp_num_cpb_removal_delay_deltas_minus1 + 1.0)))));
        } else {
            pt.pt_cpb_removal_delay_minus1[i] = r.ReadBits(delayBits);
        }
    }
    pt.pt_dpb_output_delay = r.ReadBits(bp.bp_dpb_output_delay_length_minus1 + 1u);
    if (bp.bp_alt_cpb_params_present_flag) {
        pt.pt_cpb_alt_timing_info_present_flag = r.ReadBit();
        if (pt.pt_cpb_alt_timing_info_present_flag) {
            if (bp.bp_nal_hrd_params_present_flag)
                ParseAltTiming(r, bp,
                               {pt.pt_nal_cpb_alt_initial_removal_delay_delta,
                                pt.pt_nal_cpb_alt_initial_removal_offset_delta, pt.pt_nal_cpb_delay_offset,
                                pt.pt_nal_dpb_delay_offset});
            if (bp.bp_vcl_hrd_params_present_flag)
                ParseAltTiming(r, bp,
                               {pt.pt_vcl_cpb_alt_initial_removal_delay_delta,
                                pt.pt_vcl_cpb_alt_initial_removal_offset_delta, pt.pt_vcl_cpb_delay_offset,
                                pt.pt_vcl_dpb_delay_offset});
        }
    }
    if (bp.bp_du_hrd_params_present_flag && bp.bp_du_dpb_params_in_pic_timing_sei_flag)
        pt.pt_dpb_output_du_delay = r.ReadBits(bp.bp_dpb_output_delay_du_length_minus1 + 1u);
    if (bp.bp_du_hrd_params_present_flag && bp.bp_du_cpb_params_in_pic_timing_sei_flag) {
        const unsigned incrementBits = bp.bp_du_cpb_removal_delay_increment_length_minus1 + 1u;
        pt.pt_num_decoding_units_minus1 = r.ReadUE();
        pt.pt_du_common_cpb_removal_delay_flag = r.ReadBit();
        if (pt.pt_du_common_cpb_removal_delay_flag)
            for (unsigned i = 0; i <= maxSub; ++i)
                pt.pt_du_common_cpb_removal_delay_increment_minus1[i] = r.ReadBits(incrementBits);
        // The record keeps the first decoding unit; the later ones are read
        // and dropped.
        for (std::uint64_t i = 0; i <= pt.pt_num_decoding_units_minus1; ++i) {
            const std::uint32_t nalus = r.ReadUE();
            if (i == 0)
                pt.pt_num_nalus_in_du_minus1 = nalus;
            // Increments are coded per unit only without a common one, and not for the last unit.
            // With a stored count of 2, units 0 and 1 have them and unit 2 has just its NAL unit
            // count.
            if (pt.pt_du_common_cpb_removal_delay_flag || i >= pt.pt_num_decoding_units_minus1)
                continue;
            for (unsigned j = 0; j <= maxSub; ++j) {
                if (!pt.pt_sublayer_delays_present_flag[j])
                    continue;
                // Read for later units as well, because skipping it would misplace the fields that
                // follow.
                const std::uint32_t increment = r.ReadBits(incrementBits);
                if (i == 0)
                    pt.pt_du_cpb_removal_delay_increment_minus1[j] = increment;
            }
        }
    }
    if (bp.bp_additional_concatenation_info_present_flag)
        pt.pt_delay_for_concatenation_ensured_flag = r.ReadBit();
    pt.pt_display_elemental_periods_minus1 = ReadU8(r, 8);
}

}  // namespace SPL_VVC
