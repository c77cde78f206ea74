/*
 * Chooses a writer class in two steps and constructs it: the profile table's row decides first,
 * the operational pattern only where the row names no dedicated writer, and the class value then
 * selects the constructor. Each writer receives the engine as its host.
 */
#include "engine/writers/mxf_file_factory.h"

#include <new>

#include "engine/writers/mxf_file_as11.h"
#include "engine/writers/mxf_file_dci.h"
#include "engine/writers/mxf_file_op1b.h"
#include "engine/writers/mxf_file_panasonic.h"
#include "engine/writers/mxf_file_panasonic_op1b.h"
#include "engine/writers/mxf_file_sony.h"

MxfFileClass ChooseFileClass(uint32_t profile_index, uint32_t operation_pattern)
{
    const layout_profile_row* row = FindLayoutRow(profile_index);
    const MxfFileClass cls = row ? row->file_class : MxfFileClass::kGeneric;
    // A dedicated class wins whatever the pattern. A profile without a row counts as generic.
    if (cls != MxfFileClass::kGeneric && cls != MxfFileClass::kAS11)
        return cls;
    // An AS-11 row with pattern 3 gives the OP1b writer; with pattern 1 it remains AS-11.
    return operation_pattern == 3 ? MxfFileClass::kOp1B : cls;
}

std::unique_ptr<CMXFFile> CreateMXFFile(MxfFileClass cls, IMxfFileHost* engine)
{
    switch (cls) {
    case MxfFileClass::kOp1B: return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFileOp1B(engine));
    case MxfFileClass::kSony: return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFileSony(engine));
    case MxfFileClass::kPanasonic:
        return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFilePanasonic(engine));
    case MxfFileClass::kPanasonicOp1B:
        return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFilePanasonicOp1B(engine));
    case MxfFileClass::kDCI: return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFileDCI(engine));
    case MxfFileClass::kAS11: return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFileAS11(engine));
    // Leaves the switch, so a value outside the enumerators also ends at the generic writer.
    case MxfFileClass::kGeneric: break;
    }
    return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFile(engine));
}
