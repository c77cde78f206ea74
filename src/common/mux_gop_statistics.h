// GOP statistics that the file writer gathers for a video stream while it
// writes its edit units; the end-of-stream updates of the MPEG video
// descriptor and the AVC sub-descriptor read them.
#ifndef QD_COMMON_MUX_GOP_STATISTICS_H
#define QD_COMMON_MUX_GOP_STATISTICS_H

#include <cstdint>

struct mux_gop_statistics {
    // Largest value length of a picture item less its picture offset.
    uint32_t max_picture_size = 0;
    // 1 once a GOP ended with another length than the longest so far, while
    // that longest was above 1.
    uint32_t gop_length_varies = 0;
    // 1 when every I picture started a closed GOP.
    uint32_t all_gops_closed = 0;
    uint32_t max_gop_length = 1;
    uint32_t max_b_run = 0;
    // 1 once a run of B pictures differed from the longest so far, while
    // that longest was not 0.
    uint32_t b_run_varies = 0;
    // 1 once a frame (not field) picture was seen.
    uint32_t frame_picture_seen = 0;
    // Where the sequence parameter sets were found: in every picture, as
    // often as I pictures, once.
    uint32_t sps_in_every_picture = 0;
    uint32_t sps_per_i_picture = 0;
    uint32_t sps_once = 0;
    // The same for the picture parameter sets.
    uint32_t pps_in_every_picture = 0;
    uint32_t pps_per_i_picture = 0;
    uint32_t pps_once = 0;
};

#endif
