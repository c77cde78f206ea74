#pragma once

#include "spl/framework/base_header.h"
#include "spl/framework/base_stream_detector.h"

// H.263 is recognised by name only: the detector holds an empty picture
// header and has no detection run; nothing in the library parses H.263.
namespace SPL_H263 {

class H263HdrPicture : public SPL::BaseHeaderSimple {
};

// Its detected flag stays clear for its whole life.
class H263StreamDescriptor : public SPL::BaseStreamDetector {
public:
    H263HdrPicture picture;
};

}  // namespace SPL_H263
