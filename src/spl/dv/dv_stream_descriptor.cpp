/*
 * Analyses the start of a buffer as a DV frame and keeps its video, audio and timecode findings.
 */
#include "spl/dv/dv_stream_descriptor.h"

namespace SPL_DV {

bool DVStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length,
                                bool /*strict*/)
{
    // This return precedes the clearing below, so results of an earlier call remain.
    if (buffer == nullptr || length < 120000)
        return false;
    video = DVVideoParams{};
    audio = DVAudioParams{};
    tc_present = 0;
    tc_drop_frame = 0;
    tc_frame_count = 0;
    audio_present = 0;

    const DVAnalysis analysis = AnalyseFrame(buffer, length, &video, &audio, kAudioPartsOfFrame);
    if (!analysis.ok)
        return false;
    audio_present = analysis.audio_present ? 1 : 0;

    // Follows AnalyseFrame because it takes the rate code; without a timecode the frame still
    // counts as detected.
    const DVTimecode tc = FindTimecode(buffer, video.system_rate_code);
    if (tc.present) {
        tc_drop_frame = tc.drop_frame;
        tc_frame_count = tc.frame_count;
        tc_present = 1;
    }
    return true;
}

}  // namespace SPL_DV
