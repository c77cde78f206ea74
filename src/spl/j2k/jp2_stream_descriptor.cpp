/*
 * Detects a JP2 file by parsing four boxes in a fixed order, each starting where the previous one
 * ended.
 */
#include "spl/j2k/jp2_stream_descriptor.h"

namespace SPL_J2K {

bool JP2StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool)
{
    return RunGuarded([&] {
        if (buffer == nullptr)
            return false;
        JP2Box* const boxes[] = {&m_signature, &m_fileType, &m_header, &m_codestream};
        std::uint64_t offset = 0;
        for (JP2Box* box : boxes) {
            if (!box->Parse(buffer + offset, length - offset) || !box->IsValid())
                return false;
            // A box that runs to the end adds 0, so the next type is tested on the same bytes and
            // fails.
            offset += box->GetTotalLength();
        }
        SetDetected(true);
        return true;
    });
}

}  // namespace SPL_J2K
