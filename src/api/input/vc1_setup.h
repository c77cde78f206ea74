// The set-up values of a VC-1 stream, read from its sequence header.
#pragma once

#include "api/input/init_struct.h"
#include "spl/vc1/vc1_headers.h"

// Media type, profile, level, progressive, chroma format, size, frame
// duration, colour codes, sample aspect ratio, and the byte rate and buffer
// of the first leaky bucket (without HRD parameters the limits of the
// profile and level, else the defaults).
void FillVc1Setup(init_struct& info, const SPL_VC1::VC1HdrSequenceLayer& sequence);
