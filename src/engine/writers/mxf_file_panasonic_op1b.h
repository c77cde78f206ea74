// File writer of the P2 OP1b profile (index 18), with one running body offset
// per essence stream.
#pragma once

#include <map>

#include "engine/writers/mxf_file.h"

class CMXFFilePanasonicOp1B : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

protected:
    std::map<int32_t, uint64_t> body_offsets_;  // BodySID -> body offset
    uint32_t reserved_ = 0;
};
