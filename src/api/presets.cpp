// mxfMuxDefaults: fills a settings record from a numbered preset.
#include <cstring>

#include "api/preset_table.h"
#include "qd_mux_mxf.h"

extern "C" QD_MUX_API const char* mxfMuxDefaults(mxf_m_settings* settings, int preset)
{
    if (!settings)
        return nullptr;
    // Stays in force when no row's range holds the number, so an unknown preset still fills the
    // record.
    const PresetRow* row = &kDefaultPreset;
    for (const PresetRow& r : kPresets) {
        // Both ends belong to the range, and the first match wins.
        if (preset >= r.first && preset <= r.last) {
            row = &r;
            break;
        }
    }
    // Fields the row does not set end up zero, whatever the host left there.
    std::memset(settings, 0, sizeof *settings);
    settings->profile = row->profile;
    settings->framerate = row->framerate;
    settings->operation_pattern = row->operation_pattern;
    settings->mplex_type = row->mplex_type;
    settings->flags = row->flags;
    return kPresetNames[row->name];
}
