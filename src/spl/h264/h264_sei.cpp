/*
 * Walks the messages of one SEI NAL unit, lists their payload types and decodes four kinds into
 * records. Two readers work side by side: the byte reader finds type, size and the start of the
 * next message, while the bit reader is set anew on each payload and passed to the decoders. A
 * decoder may therefore stop early without upsetting the walk. Field widths and the presence of
 * fields come from the SPS given to Parse, so it must be the one in force for the unit.
 */
#include "spl/h264/h264_sei.h"

#include <algorithm>

#include "spl/framework/bitstream_reader.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_tables.h"

namespace SPL_H264 {

namespace {

enum : std::uint32_t {
    kSeiBufferingPeriod = 0,
    kSeiPicTiming = 1,
    kSeiUserDataUnregistered = 5,
    kSeiRecoveryPoint = 6,
    // Types up to this value are stepped over and listed even when they are not decoded; a higher
    // one ends the walk.
    kSeiLastKnownType = 144,
};

// On a byte boundary the RBSP trailing bits are a one and seven zeros, so this value in the place
// of a type means that no message follows.
constexpr std::uint8_t kStopByte = 0x80;
constexpr std::uint64_t kMaxPayloadSize = 0x7FFFFFFF;

// UUID (16 bytes), "UMID" (4 bytes) and 7 groups of 8 bytes.
constexpr std::uint64_t kUmidPayloadBytes = 16 + 4 + 7 * 8;

}  // namespace

// The three NAL header fields are not cleared here; Parse overwrites them once it has split the
// header.
void H264HdrSEI::Reset()
{
    pic_timing = H264PicTiming();
    buffering_period = H264BufferingPeriod();
    recovery_point = H264RecoveryPoint();
    umid = H264UmidUserData();
    payload_types.clear();
    SPL::BaseHeaderSimple::Reset();
}

// Buffering period and picture timing are found only if their decoder accepted the message, since
// it adds the type as its last step.
bool H264HdrSEI::HasPayloadType(std::uint32_t type) const
{
    return std::find(payload_types.begin(), payload_types.end(), type) != payload_types.end();
}

bool H264HdrSEI::Parse(const std::uint8_t* unit, std::uint64_t size, const H264HdrSeqParSet& sps)
{
    // The consumer parses unit after unit into the same object. Without this, records of an
    // earlier SEI would still be marked present.
    Reset();
    NalHeaderBytes nal;
    if (!StartNalParse(*this, unit, size, 5, nal))
        return false;
    start_code_length = nal.start_code_length;
    nal_ref_idc = nal.nal_ref_idc;
    nal_unit_type = nal.nal_unit_type;
    if (nal.nal_unit_type != kNalSei || nal.forbidden_zero_bit) {
        SetInvalid(*this);
        return false;
    }

    RbspByteReader bytes(unit + nal.start_code_length + 1, size - nal.start_code_length - 1);
    SPL::BitstreamReader reader(true);
    for (;;) {
        // The data ended before a stop byte, so the unit counts as cut short, not as bad. Records
        // decoded up to here stay until the next Reset.
        if (bytes.Empty()) {
            SetStatusNeedMoreData();
            return false;
        }
        bytes.NextByte();
        const std::uint32_t type = bytes.Current();
        if (type == kStopByte)
            break;

        // The size is the sum of bytes up to and including the first that is not 0xFF: FF FF 0A
        // gives 255 + 255 + 10 = 520.
        std::uint64_t payloadSize = 0;
        for (;;) {
            if (bytes.Empty()) {
                SetStatusNeedMoreData();
                return false;
            }
            bytes.NextByte();
            payloadSize += bytes.Current();
            if (bytes.Current() != 0xFF)
                break;
        }
        if (payloadSize == 0)
            break;
        if (payloadSize > kMaxPayloadSize) {
            SetInvalid(*this);
            return false;
        }
        // Checked before decoding, so that no decoder starts on a payload that has not fully
        // arrived.
        if (payloadSize > bytes.Remaining()) {
            SetStatusNeedMoreData();
            return false;
        }

        const std::uint8_t* payload = bytes.Position();
        // The window reaches to the end of the unit, not of the payload. A decoder that must stay
        // inside its message needs payloadSize as well.
        reader.Init(payload, static_cast<std::uint64_t>(unit + size - payload));
        if (type == kSeiBufferingPeriod) {
            DecodeBufferingPeriod(reader, sps);
        } else if (type == kSeiPicTiming) {
            DecodePicTiming(reader, sps);
        } else if (type == kSeiUserDataUnregistered) {
            DecodeUserDataUnregistered(reader, payloadSize);
        } else if (type == kSeiRecoveryPoint) {
            DecodeRecoveryPoint(reader);
        } else if (type <= kSeiLastKnownType) {
            payload_types.push_back(type);
        } else {
            // This leaves the outer loop, and the unit still becomes valid with the messages
            // gathered so far.
            break;  // not a payload type this library knows: the walk ends here
        }
        // Moves by the stated size, however many bits the decoder has read.
        bytes.SkipBytes(payloadSize);
    }
    SetStatusValid();
    return true;
}

// Fills a local record and copies it at the end. A message given up on the way is not listed and
// leaves buffering_period as it was.
void H264HdrSEI::DecodeBufferingPeriod(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps)
{
    if (!sps.IsValid())
        return;
    H264BufferingPeriod bp;
    bp.seq_parameter_set_id = reader.ReadUE();
    auto readSchedules = [&](const H264HrdParameters& hrd, std::uint32_t& count, std::uint32_t* delay,
                             std::uint32_t* offset) {
        // The count must fit the arrays of kMaxSchedules entries: a cpb_cnt_minus1 of 31 is the
        // last accepted value.
        count = hrd.cpb_cnt_minus1 + 1;
        if (count > H264BufferingPeriod::kMaxSchedules)
            return false;
        const unsigned bits = hrd.initial_cpb_removal_delay_length_minus1 + 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            delay[i] = reader.ReadBits(bits);
            offset[i] = reader.ReadBits(bits);
        }
        return true;
    };
    // The NAL schedules come first in the payload, then the VCL ones, each only if the SPS has
    // that HRD. Swapping the two would mix up their values.
    if (sps.nal_hrd_parameters_present_flag &&
        !readSchedules(sps.nal_hrd, bp.nal_cpb_count, bp.nal_initial_cpb_removal_delay,
                       bp.nal_initial_cpb_removal_delay_offset))
        return;
    if (sps.vcl_hrd_parameters_present_flag &&
        !readSchedules(sps.vcl_hrd, bp.vcl_cpb_count, bp.vcl_initial_cpb_removal_delay,
                       bp.vcl_initial_cpb_removal_delay_offset))
        return;
    bp.present = 1;
    buffering_period = bp;
    payload_types.push_back(kSeiBufferingPeriod);
}

void H264HdrSEI::DecodePicTiming(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps)
{
    if (!sps.IsValid() || !sps.timing_info_present_flag)
        return;
    H264PicTiming pt;
    const bool cpbDpbDelays = sps.nal_hrd_parameters_present_flag || sps.vcl_hrd_parameters_present_flag;
    // The NAL parameters win when both sets are present. With neither, the delays are skipped, but
    // time_offset_length below is still taken from the VCL set.
    const H264HrdParameters& hrd = sps.nal_hrd_parameters_present_flag ? sps.nal_hrd : sps.vcl_hrd;
    if (cpbDpbDelays) {
        pt.cpb_removal_delay = reader.ReadBits(hrd.cpb_removal_delay_length_minus1 + 1);
        pt.dpb_output_delay = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1);
    }
    if (sps.pic_struct_present_flag) {
        pt.pic_struct = reader.ReadBits(4);
        // Four bits give an index of 0 to 15, so both tables need 16 entries, and no count may
        // exceed the three elements of clock_ts.
        pt.num_clock_ts = kClockTimestampCount[pt.pic_struct];
        pt.frame_count_factor = kFrameCountFactor[pt.pic_struct];
        // A pic_struct without timestamps drops the message: pic_timing stays unchanged and the
        // type is not listed.
        if (pt.num_clock_ts == 0)
            return;
        for (std::int32_t i = 0; i < pt.num_clock_ts; ++i) {
            H264ClockTimestamp& ts = pt.clock_ts[i];
            ts.clock_timestamp_flag = reader.ReadBit();
            if (!ts.clock_timestamp_flag)
                continue;
            ts.ct_type = static_cast<std::uint8_t>(reader.ReadBits(2));
            ts.nuit_field_based_flag = reader.ReadBit();
            ts.counting_type = static_cast<std::uint8_t>(reader.ReadBits(5));
            ts.full_timestamp_flag = reader.ReadBit();
            ts.discontinuity_flag = reader.ReadBit();
            ts.cnt_dropped_flag = reader.ReadBit();
            ts.n_frames = static_cast<std::uint8_t>(reader.ReadBits(8));
            // A full timestamp carries seconds, minutes and hours without flags. Otherwise each
            // part depends on the one before: seconds set and minutes clear take 1 + 6 + 1 = 8
            // bits, and no hours flag follows.
            if (ts.full_timestamp_flag) {
                ts.seconds_value = static_cast<std::uint8_t>(reader.ReadBits(6));
                ts.minutes_value = static_cast<std::uint8_t>(reader.ReadBits(6));
                ts.hours_value = static_cast<std::uint8_t>(reader.ReadBits(5));
            } else {
                ts.seconds_flag = reader.ReadBit();
                if (ts.seconds_flag) {
                    ts.seconds_value = static_cast<std::uint8_t>(reader.ReadBits(6));
                    ts.minutes_flag = reader.ReadBit();
                    if (ts.minutes_flag) {
                        ts.minutes_value = static_cast<std::uint8_t>(reader.ReadBits(6));
                        ts.hours_flag = reader.ReadBit();
                        if (ts.hours_flag)
                            ts.hours_value = static_cast<std::uint8_t>(reader.ReadBits(5));
                    }
                }
            }
            if (hrd.time_offset_length != 0)
                ts.time_offset = reader.ReadBits(hrd.time_offset_length);
        }
    } else {
        pt.pic_struct = 0;
        pt.num_clock_ts = 0;
        pt.frame_count_factor = 1.0f;
    }
    pt.present = 1;
    pic_timing = pt;
    payload_types.push_back(kSeiPicTiming);
}

void H264HdrSEI::DecodeUserDataUnregistered(SPL::BitstreamReader& reader, std::uint64_t payloadSize)
{
    // Listed before the content is looked at, so other user data is reported too, with
    // umid.present left at 0.
    payload_types.push_back(kSeiUserDataUnregistered);
    // The whole UMID layout must lie inside this message's payload.
    if (payloadSize < kUmidPayloadBytes || reader.GetRemainingBits() < kUmidPayloadBytes * 8)
        return;
    for (std::uint8_t b : kUmidSeiUuid) {
        if (reader.ReadBits(8) != b)
            return;
    }
    if (reader.ReadBits(32) != 0x554D4944u)  // "UMID"
        return;
    H264UmidUserData record;
    unsigned n = 0;
    for (int group = 0; group < 7; ++group) {
        // value, marker, value, value, marker, value, value, marker
        static constexpr bool kIsValue[8] = {true, false, true, true, false, true, true, false};
        // Five of the eight bytes are kept, those at offsets 0, 2, 3, 5 and 6. Seven groups give 7
        // * 5 = 35 bytes, exactly the size of data.
        for (bool isValue : kIsValue) {
            const auto b = static_cast<std::uint8_t>(reader.ReadBits(8));
            if (isValue)
                record.data[n++] = b;
        }
    }
    record.present = 1;
    umid = record;
}

// No field here depends on the SPS, so the record is written directly. If the unit holds several
// such messages, the last one stays.
void H264HdrSEI::DecodeRecoveryPoint(SPL::BitstreamReader& reader)
{
    recovery_point.recovery_frame_cnt = reader.ReadUE();
    recovery_point.exact_match_flag = reader.ReadBit();
    recovery_point.broken_link_flag = reader.ReadBit();
    recovery_point.changing_slice_group_idc = static_cast<std::uint8_t>(reader.ReadBits(2));
    recovery_point.present = 1;
    payload_types.push_back(kSeiRecoveryPoint);
}

}  // namespace SPL_H264
