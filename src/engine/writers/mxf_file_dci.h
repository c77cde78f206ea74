// File writer of the DCI 2K and 4K profiles (indices 19 and 20).
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFileDCI : public CMXFFile {
public:
    using CMXFFile::CMXFFile;
};
