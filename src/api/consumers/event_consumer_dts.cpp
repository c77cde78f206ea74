/*
 * Computes how long a DTS core or DTS-HD frame lasts, giving 0.0 when the needed fields are
 * missing.
 */
#include "api/consumers/event_consumer_dts.h"

double CEventConsumerDTS::CoreTicks(const SPL_DTS::DTSHdr& h)
{
    // NBLKS 15 at 48000 Hz is 512 samples, or 288000 ticks.
    return h.sample_rate == 0 ? 0.0 : (h.NBLKS + 1) * 32.0 * kTicksPerSecond / h.sample_rate;
}

double CEventConsumerDTSHD::FrameTicks(const SPL_DTS::DTSHDFrame& frame)
{
    if (frame.core.IsValid())
        return CEventConsumerDTS::CoreTicks(frame.core);
    const SPL_DTS::DTSHDSubStreamHeader& s = frame.GetFirstSubStream();
    if (!s.IsValid() || !s.bStaticFieldsPresent || s.reference_clock == 0)
        return 0.0;
    return (s.nuExSSFrameDurationCode + 1) * 512.0 * kTicksPerSecond / s.reference_clock;
}
