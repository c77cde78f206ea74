// Filling a file's layout record from the engine settings by profile index.
#pragma once

#include "engine/mux_engine_settings.h"
#include "mxf/klv/layout_settings.h"

// Defaults first (KAG 512, item header 4, key 16, BER 4, random index pack,
// picture grid 2048, other grids 512, profile index from the settings), then
// the row of the profile, the operational pattern label and the
// identification strings. 0; -120 for a profile index outside 1..22 and -24
// for profile 1 with an operational pattern other than 1, 2 or 3, both with
// only the defaults set.
int FillLayoutSettings(const mux_engine_settings& settings, mxf_layout_settings& record,
                       bool linked_clip);
