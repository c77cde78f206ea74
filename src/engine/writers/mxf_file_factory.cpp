#include "engine/writers/mxf_file_factory.h"

#include <new>

#include "common/profile_index.h"
#include "engine/writers/mxf_file_as11.h"
#include "engine/writers/mxf_file_dci.h"
#include "engine/writers/mxf_file_op1b.h"
#include "engine/writers/mxf_file_panasonic.h"
#include "engine/writers/mxf_file_panasonic_op1b.h"
#include "engine/writers/mxf_file_sony.h"

MxfFileClass ChooseFileClass(uint32_t profile_index, uint32_t operation_pattern)
{
    if (IsSonyProfile(profile_index))
        return MxfFileClass::kSony;
    if (IsP2AtomProfile(profile_index))
        return MxfFileClass::kPanasonic;
    if (profile_index == kProfileP2AvcUltra)
        return MxfFileClass::kPanasonicOp1B;
    if (IsDciProfile(profile_index))
        return MxfFileClass::kDCI;
    if (operation_pattern == 3)
        return MxfFileClass::kOp1B;
    if (IsAs11Profile(profile_index))
        return MxfFileClass::kAS11;
    return MxfFileClass::kGeneric;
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
    case MxfFileClass::kGeneric: break;
    }
    return std::unique_ptr<CMXFFile>(new (std::nothrow) CMXFFile(engine));
}
