// File writer of the AS-11 UK DPP profiles (indices 21 and 22) outside OP1b.
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFileAS11 : public CMXFFile {
public:
    using CMXFFile::CMXFFile;
};
