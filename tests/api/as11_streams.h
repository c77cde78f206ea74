// The video inputs of the AS-11 UK DPP tests, made by ffmpeg once per run
// and shared by the test processes: AVC-Intra 100 1080i25 (x264's
// AVC-Intra class 100) and IMX 50 (D-10 625/50: 4:2:2P@ML intra, 720x608,
// a constant 50 Mb/s). Empty paths without ffmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qd_mux_mxf.h"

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

// Reserves AS-11 Core (track 1), segmentation (track 2) with the given
// parts and UK DPP (track 3) for the instance, with fixed titles and UK DPP
// values. Returns 0, or the first failing reservation's result.
inline int ReserveFrameworks(mux_instance* inst, const char* shim, std::vector<as11_segment> parts)
{
    as11_core_meta_info core{};
    core.as11_series_title = "Series One";
    core.as11_programme_title = "The Programme";
    core.as11_episode_title_number = "7";
    core.as11_shim_name = shim;
    core.as11_audio_track_layout = 3;
    core.as11_primary_audio_language = "eng";
    core.as11_shim_version_minor = 1;
    core.as11_shim_version_major = 1;
    // One reservation of the given track, type and record.
    auto reserve = [inst](uint32_t track, uint32_t type, void* record, uint32_t size) {
        mxf_reserve_meta_info r{};
        r.track_id = track;
        r.type = type;
        r.size = size;
        r.data = record;
        return mxfMuxReserveMetadata(inst, &r);
    };
    if (int rc = reserve(1, MXF_META_AS11_CORE, &core, sizeof core); rc != 0)
        return rc;
    descriptive_meta_info segments{};
    segments.entry_count = static_cast<uint32_t>(parts.size());
    segments.entry_size = sizeof(as11_segment);
    segments.entries = parts.data();
    if (int rc = reserve(2, MXF_META_AS11_SEGMENTS, &segments, sizeof segments); rc != 0)
        return rc;
    ukdpp_meta_info dpp{};
    dpp.ukdpp_production_number = "PN/123";
    dpp.ukdpp_synopsis = "A synopsis";
    dpp.ukdpp_originator = "Originator";
    dpp.ukdpp_copyright_year = 2024;
    dpp.ukdpp_product_placement = 0xFF;
    dpp.ukdpp_pse_pass = 2;
    dpp.ukdpp_secondary_audio_language = "zxx";
    dpp.ukdpp_tertiary_audio_language = "zxx";
    dpp.ukdpp_signing_present = 1;
    dpp.ukdpp_textless_elements_exist = 0xFF;
    dpp.ukdpp_programme_has_text = 0xFF;
    dpp.ukdpp_contact_email = "contact@example.org";
    dpp.ukdpp_contact_telephone_number = "+44 20 0000";
    dpp.ukdpp_completion_date = {2024, 5, 17, 12, 30, 15, 2};
    return reserve(3, MXF_META_UKDPP, &dpp, sizeof dpp);
}

}  // namespace as11
