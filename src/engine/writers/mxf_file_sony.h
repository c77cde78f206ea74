// File writer of the XDCAM and XAVC profiles (indices 2..15).
#pragma once

#include "engine/writers/mxf_file.h"

class CMXFFileSony : public CMXFFile {
public:
    using CMXFFile::CMXFFile;
};
