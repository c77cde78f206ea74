/*
 * Gathers GOP statistics from edit units passed in writing order. Update keeps the length of the
 * open GOP and of the current B run, and folds each into the maxima when the picture that ends it
 * arrives. Finish must follow the last Update, since it closes the last GOP and derives the flags
 * from the final counts.
 */
#include "engine/writers/mxf_file_gop.h"

#include "common/essence_type.h"
#include "mxf/partition/data_item.h"
#include "mxf/partition/edit_unit.h"

void CGopCounters::Update(CEditUnit& eu)
{
    CDataItem* item = eu.GetPictureItem();
    if (!item)
        return;
    const mux_picture_info& info = eu.GetPictureInfo();
    const uint64_t value = item->GetValueLength();
    // Bytes ahead of the picture do not count: 1000 bytes with offset 40 give 960. The comparison
    // keeps the unsigned difference from wrapping.
    const uint64_t size = value > info.picture_offset ? value - info.picture_offset : 0;
    if (!(eu.GetEssenceType() == kEssenceAvcIntra && info.picture_offset == 0) && size > stats_.max_picture_size)
        stats_.max_picture_size = static_cast<uint32_t>(size);
    if (info.field_picture == 0)
        stats_.frame_picture_seen = 1;
    if (info.picture_type == 1) {
        if (since_i_ != stats_.max_gop_length) {
            if (stats_.max_gop_length > 1)
                stats_.gop_length_varies = 1;
            if (stats_.max_gop_length < since_i_)
                stats_.max_gop_length = since_i_;
        }
        ++i_pictures_;
        since_i_ = 0;
        if (info.closed_gop)
            ++closed_gops_;
    }
    if (info.picture_type == 1 || info.picture_type == 2) {
        if (b_run_ != stats_.max_b_run) {
            if (stats_.max_b_run != 0)
                stats_.b_run_varies = 1;
            if (stats_.max_b_run < b_run_)
                stats_.max_b_run = b_run_;
        }
        b_run_ = 0;
    } else if (info.picture_type == 3) {
        ++b_run_;
    }
    ++since_i_;
    if (info.sequence_header)
        ++sequence_headers_;
    if (info.parameter_set)
        ++parameter_sets_;
}

void CGopCounters::Finish(uint64_t duration)
{
    if (stats_.max_gop_length < since_i_)
        stats_.max_gop_length = since_i_;
    // "Every picture" allows one picture without the parameter set.
    auto placement = [&](uint64_t count, uint32_t& every, uint32_t& per_i, uint32_t& once) {
        // For 100 edit units, a count of 99 is enough.
        every = duration != 0 && count + 1 >= duration ? 1 : 0;
        per_i = count == i_pictures_ ? 1 : 0;
        once = count == 1 ? 1 : 0;
    };
    placement(sequence_headers_, stats_.sps_in_every_picture, stats_.sps_per_i_picture,
              stats_.sps_once);
    placement(parameter_sets_, stats_.pps_in_every_picture, stats_.pps_per_i_picture,
              stats_.pps_once);
    stats_.all_gops_closed = i_pictures_ == closed_gops_ ? 1 : 0;
}
