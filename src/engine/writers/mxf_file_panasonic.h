// File writer of the P2 OP-Atom profiles (indices 16 and 17).
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFilePanasonic : public CMXFFile {
public:
    using CMXFFile::CMXFFile;
};
