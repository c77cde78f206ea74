// File writer of OP1b files outside the P2 profile, with one running body
// offset per essence stream.
#pragma once

#include <map>

#include "engine/writers/mxf_file.h"

class CMXFFileOp1B : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

protected:
    std::map<int32_t, uint64_t> body_offsets_;  // BodySID -> body offset
    uint32_t reserved_ = 0;
};
