// Which file writer class an output gets, by profile index and operational
// pattern, and its creation.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/writers/layout_profile_table.h"
#include "engine/writers/mxf_file.h"

// The class of the profile's row: 2..15 Sony, 16 and 17 Panasonic, 18
// Panasonic OP1b, 19 and 20 DCI; any other profile with OP1b (3) the OP1b
// writer, before 21 and 22 take the AS-11 writer; everything else the
// generic writer.
MxfFileClass ChooseFileClass(uint32_t profile_index, uint32_t operation_pattern);

// Null when memory runs out.
std::unique_ptr<CMXFFile> CreateMXFFile(MxfFileClass cls, IMxfFileHost* engine);
