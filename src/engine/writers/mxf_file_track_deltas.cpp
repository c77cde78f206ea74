// Delta entries of an index segment worked out from the track formats, for
// an index written before its edit units exist.
#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "engine/writers/mxf_file.h"
#include "mxf/partition/index_table.h"

// The low 32 bits of the packed rate are the numerator and the high 32 bits the denominator. Both
// must match a row exactly: 25/1 gives 1,920, which is 48,000 / 25, and a rate not listed gives 0.
uint32_t SoundSamplesPerEditUnit(uint64_t packed_rate)
{
    const uint32_t num = static_cast<uint32_t>(packed_rate);
    const uint32_t den = static_cast<uint32_t>(packed_rate >> 32);
    struct rate_samples {
        uint32_t num, den, samples;
    };
    static constexpr rate_samples kRates[] = {
        {24000, 1001, 2002}, {24, 1, 2000}, {25, 1, 1920},  {30000, 1001, 1602}, {30, 1, 1600},
        {48, 1, 1000},       {50, 1, 960},  {60000, 1001, 800}, {60, 1, 800},
    };
    for (const rate_samples& r : kRates)
        if (r.num == num && r.den == den)
            return r.samples;
    return 0;
}

// The deltas follow the order of tracks_, so that order has to match the elements of the edit
// units written later. Tracks without essence in this file add none.
int CMXFFile::BuildDeltaEntriesFromTracks(CIndexTable* segment, bool reordered)
{
    if (!segment || !context_ || !context_->layout)
        return MUX_E_BAD_PARAMETER;
    if (!segment->GetDeltaEntryArray())
        if (const int rc = segment->CreateDeltaEntryArray(); rc < 0)
            return rc;
    CDeltaEntryArray* deltas = segment->GetDeltaEntryArray();
    const mxf_layout_settings& layout = *context_->layout;
    if (layout.kag != 0)
        deltas->AddDelta(layout.kag, false, false);
    deltas->AddDelta(0, true, reordered);
    // A grid of 1 makes the rounding below leave the size as it is.
    const uint64_t grid = layout.sound_item_grid != 0 ? layout.sound_item_grid : 1;
    for (const auto& [key, t] : tracks_) {
        if (!t->in_this_file)
            continue;
        if (t->kind == MUX_TRACK_SOUND) {
            const uint64_t samples = SoundSamplesPerEditUnit(t->PackedEditRate());
            const uint32_t channels = t->stream ? t->stream->channels : 0;
            const uint32_t bits = t->stream ? t->stream->bits_per_sample : 0;
            uint64_t bytes = 0;
            // This size depends on the rate alone: 1,920 samples give 61,444 bytes, whatever the
            // channel count and sample depth.
            if (t->essence_type == kEssenceD10Sound)
                bytes = samples * 32 + 4;
            else
                bytes = samples * (bits == 16 ? 2 : 3) * channels;
            // Rounds up to the grid. At 25/1, two 24-bit channels take 1,920 * 3 * 2 = 11,520
            // bytes, which a grid of 512 raises to 11,776.
            bytes = (bytes + grid - 1) / grid * grid;
            deltas->AddDelta(static_cast<uint32_t>(bytes), false, false);
        } else if (t->kind == MUX_TRACK_ANC) {
            const uint32_t size = t->stream ? t->stream->frame_size : 0;
            deltas->AddDelta(size, size == 0, false);
        }
    }
    // Set last, since the count is only complete once all deltas are added; the caller sizes its
    // blank entries by it.
    segment->SetSliceCount(static_cast<uint8_t>(deltas->GetSliceCount()));
    return 0;
}
