// The video inputs of the AS-11 UK DPP tests, made by ffmpeg once per run
// and shared by the test processes: AVC-Intra 100 1080i25 (x264's
// AVC-Intra class 100) and IMX 50 (D-10 625/50: 4:2:2P@ML intra, 720x608,
// a constant 50 Mb/s). Empty paths without ffmpeg.
#pragma once

#include <cstdint>
#include <string>

#include "../e2e/e2e_streams.h"

namespace as11 {

inline std::string AvcIntra100(uint32_t frames)
{
    return e2e::CachedStream("qd_as11_streams", "avci100_1080i25",
                             "-f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " + std::to_string(frames) +
                                 " -vf setfield=tff -pix_fmt yuv422p10le -c:v libx264 -flags +ildct+ilme"
                                 " -x264-params avcintra-class=100:interlaced=1:tff=1 -f h264");
}

inline std::string D10(uint32_t frames)
{
    return e2e::CachedStream("qd_as11_streams", "d10_625i25",
                             "-f lavfi -i testsrc2=size=720x608:rate=25 -frames:v " + std::to_string(frames) +
                                 " -vf setfield=tff -pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 5 -g 1"
                                 " -bf 0 -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000"
                                 " -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -dc 10 -qmin 1"
                                 " -qmax 28 -flags +ildct+ilme -top 1 -ps 1 -aspect 4:3 -f mpeg2video");
}

}  // namespace as11
