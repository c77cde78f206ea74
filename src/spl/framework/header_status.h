#pragma once

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

// The ends of a header parse over a non-throwing bit reader, each returning
// the parse's result.
namespace SPL {

// The parse got to its end: valid, or waiting for more data when the reader
// ran past the unit.
inline bool ParseFinished(BaseHeaderSimple& header, const BitstreamReader& reader)
{
    if (reader.HasError()) {
        header.SetStatusNeedMoreData();
        return false;
    }
    header.SetStatusValid();
    return true;
}

// The unit is not a header of this kind: invalid, to be skipped.
inline bool ParseInvalid(BaseHeaderSimple& header)
{
    header.SetStatusInvalid(true);
    return false;
}

inline bool ParseNeedsMoreData(BaseHeaderSimple& header)
{
    header.SetStatusNeedMoreData();
    return false;
}

}  // namespace SPL
