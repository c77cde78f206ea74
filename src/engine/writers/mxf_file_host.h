// What a file writer needs of the engine that owns it, and nothing more: the
// shared byte stream it serialises into, the output queue its samples go to,
// the byte counts of its output, the frame and sample sizes that stream
// registration found, and the metadata reservations. The engine implements
// it and hands itself to every file writer it creates.
#pragma once

#include <cstdint>

class CBaseStream;
class CMetadataReservations;
struct mux_output_sample;

class IMxfFileHost {
public:
    virtual ~IMxfFileHost() = default;

    // The byte stream objects are written into before they become samples.
    virtual CBaseStream* ByteStream() = 0;
    // Queues a written sample for the host's output; the sample's buffer goes
    // with it.
    virtual int PushOutputSample(mux_output_sample* sample) = 0;
    // Bytes written so far to an output, and the essence bytes among them.
    virtual uint64_t GetOutputBytes(uint32_t output_index) const = 0;
    virtual uint64_t GetEssenceBytes(uint32_t output_index) const = 0;
    // Sizes chosen when the streams were registered.
    virtual uint32_t AvcIntraFrameSize() const = 0;
    virtual uint32_t P2VideoFrameBytes() const = 0;
    virtual uint32_t P2AudioBytesPerSample() const = 0;
    // The host's metadata reservations and their updates.
    virtual CMetadataReservations& Reservations() = 0;
};
