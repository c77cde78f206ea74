// Base of every event consumer: where parsed units become access units.
//
// A consumer listens to a codec stream of the parsing library. It remembers
// where the current access unit started, closes it when the next one starts
// (or when the input ends), lets the format fill in its fields, attaches the
// input time stamps and chunk side information, completes missing
// presentation times and publishes the finished access unit to its own
// listeners. Boolean operations return false for success and true for
// failure or for nothing done.
#pragma once

#include <cstdint>

#include "api/input/init_struct.h"
#include "api/input/side_rings.h"
#include "common/au_struct.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"
#include "spl/framework/stream_state.h"

// The state a consumer publishes with each event.
enum E_GenericParserState : uint32_t {
    GPS_AccessUnit = 0,     // BaseEventParser<au_struct>: a finished access unit
    GPS_StreamInfo = 1,     // BaseEventParser<init_struct>: the stream set-up
    GPS_BitrateChange = 2,  // BaseEventParser<bitrate_change_t>
    GPS_HeaderChange = 3,   // BaseEventParser<SPL::BaseHeader>: codec configuration changed
    GPS_EndOfStream = 4,    // BaseEventParser<au_struct> from SignalEndOfStream
    GPS_PassThrough = 5,    // the incoming codec event, republished before it is handled
    GPS_StreamError = 6,    // BaseEventParser<stream_error_t>: the stream cannot be read on
};

// Where and why a consumer gave up on its stream. The units before the
// position were published; nothing from it on will be.
struct stream_error_t {
    uint64_t position;
    const char* what;  // what was found there, for the message
};

struct bitrate_change_t {
    uint32_t bit_rate;
};

// 27 MHz ticks per second.
inline constexpr double kTicksPerSecond = 27000000.0;

// Truncates a tick count to an integer; values outside the 64-bit range
// (an infinite or NaN duration) give -1, "absent".
int64_t TruncateTicks(double ticks);

class CEventConsumerBase : public SPL::BaseNotify, public SPL::StreamState<E_GenericParserState> {
public:
    CEventConsumerBase();
    CEventConsumerBase(TimestampRing* timestamps, ChunkRing* chunks);
    ~CEventConsumerBase() override;
    CEventConsumerBase(const CEventConsumerBase&) = delete;
    CEventConsumerBase& operator=(const CEventConsumerBase&) = delete;

    // Slot 0: the entry point of the parsing library's events.
    void Notify(SPL::StreamStateHelper* source) override = 0;
    // Slot 1: closes the current access unit at position (end of input).
    virtual bool FlushAt(int64_t position);
    // Slot 2: publishes GPS_BitrateChange.
    virtual void SignalBitrateChange(uint32_t rate);
    // Slot 3: fills the format's fields; true means failure (not published).
    virtual bool FillAccessUnit(au_struct& record) = 0;
    // Slot 4: extrapolates a missing pts from the last one.
    virtual bool CompleteTimestamp(au_struct& record);
    // Slot 5: publishes GPS_EndOfStream (the muxer never calls it).
    virtual bool SignalEndOfStream();
    // Slot 6: closes, fills and publishes the current access unit.
    virtual bool EmitAccessUnit(int64_t end);
    // Slot 7: takes the time stamps that cover position.
    virtual bool TakeTimestamps(int64_t position, int64_t& pts, int64_t& duration,
                                int64_t& source_dts, uint8_t* marker);
    // Slot 8: takes the side information of the chunk that holds position.
    virtual bool TakeSideInfo(int64_t position, uint32_t& flags, uint8_t data[16]);

    // Publishes the stream set-up and then releases the record's extra data
    // (also when a listener throws).
    void PublishStreamInfo(init_struct& info);

    int64_t GetAuStart() const { return au_start_; }
    double GetFrameDuration() const { return frame_duration_; }
    bool IsStreamInfoPublished() const { return stream_info_published_ != 0; }

protected:
    // Points the access-unit event at the record and notifies GPS_AccessUnit.
    void PublishAccessUnitRecord(au_struct& record);
    // Republishes a codec event unchanged with GPS_PassThrough.
    void PassThrough(SPL::StreamStateHelper* source);
    // Publishes GPS_HeaderChange for the header; the event's position is the
    // stream offset from which the new configuration applies.
    void PublishHeaderChange(SPL::BaseHeader* header, int64_t position = 0);

    SPL::BaseEventParser<au_struct> au_event_;
    SPL::BaseEventParser<init_struct> info_event_;
    SPL::BaseEventParser<bitrate_change_t> bitrate_event_;
    SPL::BaseEventParser<au_struct> eos_event_;
    SPL::BaseEventParser<SPL::BaseHeader> header_event_;
    TimestampRing* timestamps_ = nullptr;
    ChunkRing* chunks_ = nullptr;
    int64_t au_start_ = 0;
    double last_pts_ = -1.0;
    uint8_t pending_ = 0;
    double frame_duration_ = 0.0;
    uint8_t stream_info_published_ = 0;
    uint8_t skip_next_emit_ = 0;
    bitrate_change_t bitrate_record_{};
};
