/*
 * Parses LOAS frames: sync and length, the LATM stream configuration, and the slot lengths of each
 * subframe. LOASAudioSyncStreamHdr::Parse drives the others over one shared reader, first
 * AACLATMStreamMuxConfig when the frame carries one, then AACPayloadLengthInfo, which needs that
 * configuration to know which streams have lengths. The configuration outlives the frame, because
 * later frames may refer back to it, so frames must be parsed in stream order on an object that
 * keeps it. Failures in a part are passed up as either needing more data or invalid.
 */
#include "spl/aac/aac_latm.h"

namespace SPL_AAC {

namespace {

constexpr std::uint32_t kLoasSync = 0x2B7;

}  // namespace

// Two bits give the byte count less one, then the bytes follow with the highest first: 01, 0x01,
// 0x2C reads as 300 and takes 18 bits.
std::uint32_t LatmGetValue(SPL::BitstreamReader& reader)
{
    const unsigned bytes = reader.ReadBits(2) + 1;
    std::uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value = (value << 8) | reader.ReadBits(8);
    return value;
}

bool AACLATMStreamMuxConfig::Parse(SPL::BitstreamReader& reader)
{
    Reset();
    audioMuxVersion = static_cast<std::uint8_t>(reader.ReadBits(1));
    audioMuxVersionA = 0;
    if (audioMuxVersion) {
        audioMuxVersionA = static_cast<std::uint8_t>(reader.ReadBits(1));
        // With this flag set the following bits have no layout known here, so no later field could
        // be located.
        if (audioMuxVersionA) {
            SetStatusInvalid(true);
            return false;
        }
        LatmGetValue(reader);  // taraBufferFullness
    }
    allStreamsSameTimeFraming = static_cast<std::uint8_t>(reader.ReadBits(1));
    numSubFrames = static_cast<std::uint8_t>(reader.ReadBits(6));
    numProgram = static_cast<std::uint8_t>(reader.ReadBits(4));
    unsigned streamCnt = 0;
    for (unsigned p = 0; p <= numProgram; ++p) {
        numLayer[p] = static_cast<std::uint8_t>(reader.ReadBits(3));
        for (unsigned l = 0; l <= numLayer[p]; ++l) {
            // Streams are numbered across all programs in reading order; progSIndx and laySIndx
            // map the number back, and streamID maps program and layer to it.
            const unsigned s = streamCnt++;  // at most 16 x 8 streams
            progSIndx[s] = static_cast<std::uint8_t>(p);
            laySIndx[s] = static_cast<std::uint8_t>(l);
            streamID[p][l] = static_cast<std::uint8_t>(s);
            // The very first stream has no such bit in the data. The short-circuit matters:
            // reading the bit there would shift everything after it.
            const bool useSameConfig = (p != 0 || l != 0) && reader.ReadBits(1);
            if (useSameConfig) {
                config[s] = config[0];
            } else {
                // Version 0 transmits no length, and 0 tells the configuration parser just that:
                // it neither searches for an explicit extension nor skips to an end.
                std::uint64_t ascLength = 0;
                if (audioMuxVersion)
                    ascLength = LatmGetValue(reader);
                if (!config[s].Parse(reader, ascLength)) {
                    if (config[s].NeedsMoreData())
                        SetStatusNeedMoreData();
                    else
                        SetStatusInvalid(true);
                    return false;
                }
            }
            frameLengthType[s] = static_cast<std::uint16_t>(reader.ReadBits(3));
            switch (frameLengthType[s]) {
            case 0: {
                latmBufferFullness[s] = static_cast<std::uint8_t>(reader.ReadBits(8));
                // coreFrameOffset follows a scalable layer over a CELP or
                // HVXC core: only a stream above layer 0 has such a core.
                const unsigned type = config[s].audioObjectType;
                if (!allStreamsSameTimeFraming && (type == 6 || type == 20) && l > 0) {
                    const unsigned below = config[streamID[p][l - 1]].audioObjectType;
                    if (below == 8 || below == 24)
                        reader.ReadBits(6);
                }
                break;
            }
            case 1:
                frameLength[s] = static_cast<std::uint16_t>(reader.ReadBits(9));
                break;
            case 2:
                SetStatusInvalid(true);
                return false;
            case 3:
            case 4:
            case 5:
                reader.ReadBits(6);  // CELPframeLengthTableIndex
                break;
            default:
                reader.ReadBits(1);  // HVXCframeLengthTableIndex
                break;
            }
        }
    }
    numStreams = static_cast<std::uint8_t>(streamCnt);
    if (reader.ReadBits(1)) {  // otherDataPresent
        if (audioMuxVersion) {
            LatmGetValue(reader);
        } else {
            // Each round takes an escape bit and 8 length bits. Past the data the reader returns 1
            // bits, so escape alone would never end the loop; the error test does.
            bool escape = true;
            while (escape && !reader.HasError()) {
                escape = reader.ReadBits(1) != 0;
                reader.ReadBits(8);
            }
        }
    }
    if (reader.ReadBits(1))  // crcCheckPresent
        reader.ReadBits(8);
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

// Lengths are coded as a run of bytes: 255, 255, 10 gives 520, and a length of exactly 255 needs a
// trailing 0. The unit's end bounds the run, so the 32-bit sum cannot overflow.
bool AACPayloadLengthInfo::ReadSlotLength(SPL::BitstreamReader& reader, std::uint8_t stream,
                                          std::uint64_t unitEndBits)
{
    // The sum of the bytes up to the first below 255. Past the data the
    // reader returns 1 bits, so the loop ends on the overrun or at the
    // unit's end rather than on the value.
    std::uint32_t total = 0;
    for (;;) {
        const std::uint32_t byte = reader.ReadBits(8);
        if (reader.HasError()) {
            SetStatusNeedMoreData();
            return false;
        }
        if (reader.GetBitPosition() > unitEndBits) {
            SetStatusInvalid(true);
            return false;
        }
        total += byte;
        if (byte != 255)
            break;
    }
    // The field holds 16 bits; a larger sum is stored as 65535 rather than wrapping to a small
    // length.
    MuxSlotLengthBytes[stream] = static_cast<std::uint16_t>(total > 0xFFFF ? 0xFFFF : total);
    return true;
}

// With common framing, every stream of every program has its entry in configuration order.
// Otherwise the data lists 1 to 16 chunks, each naming its stream. Frame length types other than
// 0, 3, 5 and 7 have no length bits in either layout.
bool AACPayloadLengthInfo::Parse(SPL::BitstreamReader& reader,
                                 const AACLATMStreamMuxConfig& config, std::uint64_t unitEndBits)
{
    Reset();
    if (config.allStreamsSameTimeFraming) {
        for (unsigned p = 0; p <= config.numProgram; ++p) {
            for (unsigned l = 0; l <= config.numLayer[p]; ++l) {
                const std::uint8_t s = config.streamID[p][l];
                const unsigned type = config.frameLengthType[s];
                if (type == 0) {
                    if (!ReadSlotLength(reader, s, unitEndBits))
                        return false;
                } else if (type == 3 || type == 5 || type == 7) {
                    MuxSlotLengthCoded[s] = static_cast<std::uint8_t>(reader.ReadBits(2));
                }
            }
        }
    } else {
        const unsigned chunks = reader.ReadBits(4) + 1;
        for (unsigned c = 0; c < chunks; ++c) {
            const unsigned index = reader.ReadBits(4);
            const std::uint8_t p = config.progSIndx[index];
            const std::uint8_t l = config.laySIndx[index];
            progCIndx[c] = p;
            layCIndx[c] = l;
            const std::uint8_t s = config.streamID[p & 15][l & 15];
            const unsigned type = config.frameLengthType[s];
            if (type == 0) {
                if (!ReadSlotLength(reader, s, unitEndBits))
                    return false;
                AuEndFlag[s] = static_cast<std::uint8_t>(reader.ReadBits(1));
            } else if (type == 3 || type == 5 || type == 7) {
                MuxSlotLengthCoded[s] = static_cast<std::uint8_t>(reader.ReadBits(2));
            }
        }
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

bool LOASAudioSyncStreamHdr::Parse(const std::uint8_t* data, std::uint64_t length, bool)
{
    SPL::BaseHeaderSimple::Reset();
    if (length < kMinimumLength) {
        SetStatusNeedMoreData();
        return false;
    }
    SPL::BitstreamReader reader;
    reader.Init(data, length);
    if (reader.ReadBits(11) != kLoasSync) {
        SetStatusInvalid(true);
        return false;
    }
    audioMuxLengthBytes = static_cast<std::uint16_t>(reader.ReadBits(13));
    if (audioMuxLengthBytes < 2) {
        SetStatusInvalid(true);
        return false;
    }
    // The length field does not count the 11 sync bits and its own 13 bits, which are 3 bytes
    // together. The largest unit is thus 8191 + 3 = 8194 bytes.
    frame_size = static_cast<std::uint16_t>(audioMuxLengthBytes + 3);
    const std::uint64_t unitEndBits = 8ull * frame_size;

    // Once the reader has overrun, the 1 bits it returns can pass for an illegal value, so an
    // overrun is reported as missing data even if the part called itself invalid.
    const auto failAs = [&](const SPL::BaseHeaderSimple& part) {
        if (part.NeedsMoreData() || reader.HasError())
            SetStatusNeedMoreData();
        else
            SetStatusInvalid(true);
        return false;
    };
    if (!reader.ReadBits(1)) {  // useSameStreamMux
        if (!config.Parse(reader))
            return failAs(config);
    }
    // A frame with useSameStreamMux set relies on the configuration left by an earlier parse. A
    // configuration that failed to parse is no longer valid, so such frames are refused until a
    // new one arrives.
    if (!config.IsValid()) {
        SetStatusInvalid(true);
        return false;
    }
    // With frame length type 0 each subframe's payload (the slot lengths of
    // its streams) lies between its PayloadLengthInfo and the next one; with
    // another type the payload's length is not known here and only
    // subframe 0 is read.
    const unsigned first = config.streamID[0][0];
    // numSubFrames is stored less one, so a value of 0 means one subframe.
    const unsigned subframes =
        config.frameLengthType[first] == 0 ? config.numSubFrames + 1u : 1u;
    for (unsigned i = 0; i < subframes; ++i) {
        AACPayloadLengthInfo& info = payloadLengthInfo[static_cast<std::uint8_t>(i)];
        if (!info.Parse(reader, config, unitEndBits))
            return failAs(info);
        if (i + 1 < subframes) {
            std::uint64_t payload = 0;
            for (unsigned s = 0; s < config.numStreams; ++s)
                if (config.frameLengthType[s] == 0)
                    payload += info.MuxSlotLengthBytes[s];
            // Brings the reader to the next PayloadLengthInfo. The last subframe's payload is not
            // skipped, so its bytes need not be in the buffer yet.
            reader.SkipBits(8 * payload);
            // Tested before the reader's error: a payload that runs past the unit is invalid
            // however much data arrives, while one inside the unit may just be incomplete.
            if (reader.GetBitPosition() > unitEndBits) {
                SetStatusInvalid(true);
                return false;
            }
            if (reader.HasError()) {
                SetStatusNeedMoreData();
                return false;
            }
        }
    }
    SetStatusValid();
    return true;
}

// Compares the first stream's configuration only, and counts a header or configuration that is not
// valid as different.
bool LOASAudioSyncStreamHdr::DiffersFrom(const LOASAudioSyncStreamHdr& other) const
{
    if (!IsValid() || !other.IsValid() || !config.IsValid() || !other.config.IsValid())
        return true;
    return config.config[0].sample_rate != other.config.config[0].sample_rate ||
           config.config[0].channelConfiguration != other.config.config[0].channelConfiguration;
}

// Sets the mean once, and only for a single stream, because the frame size cannot be divided among
// several.
void LOASAudioSyncStreamHdr::UpdateFromNext(const LOASAudioSyncStreamHdr& next)
{
    if (mean_frame_size != 0 || config.numStreams != 1)
        return;
    const unsigned s = config.streamID[0][0];
    // These frame length types carry no buffer fullness, so the frame's own size is taken as the
    // mean.
    if (config.frameLengthType[s] != 0) {
        mean_frame_size = frame_size;
        return;
    }
    // 255 marks a variable rate, for which fullness says nothing about the mean.
    if (config.latmBufferFullness[s] >= 255)
        return;
    // Fullness counts 4-byte words per channel. Mono, with a next frame of 300 bytes and fullness
    // 40 to 50, gives 300 + 4 * 10 = 340.
    const std::int32_t mean =
        static_cast<std::int32_t>(next.frame_size) +
        4 * static_cast<std::int32_t>(config.config[s].channels) *
            (static_cast<std::int32_t>(next.config.latmBufferFullness[s]) -
             static_cast<std::int32_t>(config.latmBufferFullness[s]));
    mean_frame_size = static_cast<std::uint16_t>(mean < 0 ? 0 : mean);
}

}  // namespace SPL_AAC
