/*
 * Parses JP2 boxes: a shared header parser and the box kinds built on it. ParseBoxHeader checks
 * the type, works out the header and content lengths and sets the status. The signature and
 * codestream boxes first run that common step, then examine the content behind the header and may
 * turn a valid status into another one.
 */
#include "spl/j2k/jp2_box.h"

#include <cstring>

namespace SPL_J2K {

namespace {

// Big-endian. Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint64_t ReadU64(const std::uint8_t* p)
{
    return (std::uint64_t{ReadU32(p)} << 32) | ReadU32(p + 4);
}

constexpr std::uint8_t kSignature[4] = {0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint64_t kSignatureBoxLength = 12;

}  // namespace

// The array reference admits only four-character literals; their terminator is not copied.
JP2Box::JP2Box(const char (&boxType)[5])
{
    std::memcpy(type, boxType, 4);
}

// The type stays, as it belongs to the object and not to the parsed data.
void JP2Box::Reset()
{
    BaseHeaderSimple::Reset();
    contentLength = 0;
    headerLength = 0;
    extendsToEnd = 0;
}

bool JP2Box::IsType(const std::uint8_t* data) const
{
    return std::memcmp(data + 4, type, 4) == 0;
}

bool JP2Box::Parse(const std::uint8_t* data, std::uint64_t length)
{
    return ParseBoxHeader(data, length, true);
}

// With wholeBox false the header alone is enough, so a box can be measured before its content has
// arrived.
bool JP2Box::ParseBoxHeader(const std::uint8_t* data, std::uint64_t length, bool wholeBox)
{
    if (data == nullptr) {
        SetStatusInvalid(true);
        return false;
    }
    Reset();
    if (length < kHeaderLength) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsType(data)) {
        SetStatusInvalid(true);
        return false;
    }

    const std::uint32_t lengthField = ReadU32(data);
    std::uint64_t boxLength = lengthField;
    // A length field of 1 means that a 64-bit length follows the type, and 0 that the box runs to
    // the end of the data.
    if (lengthField == 1) {
        if (length < kExtendedHeaderLength) {
            SetStatusNeedMoreData();
            return false;
        }
        boxLength = ReadU64(data + 8);
        headerLength = kExtendedHeaderLength;
    } else {
        headerLength = kHeaderLength;
        if (lengthField == 0)
            extendsToEnd = 1;
    }

    // For a box that runs to the end, contentLength stays 0, and callers must work it out from the
    // data they have.
    if (!extendsToEnd) {
        // A box cannot be shorter than its own header.
        if (boxLength < headerLength) {
            headerLength = 0;
            SetStatusInvalid(true);
            return false;
        }
        if (wholeBox && length < boxLength) {
            SetStatusNeedMoreData();
            return false;
        }
        contentLength = boxLength - headerLength;
    }
    SetStatusValid();
    return true;
}

bool JP2SignatureBox::Parse(const std::uint8_t* data, std::uint64_t length)
{
    if (!JP2Box::Parse(data, length))
        return false;
    // extendsToEnd is tested first because such a box has no checked length. After the test for 12
    // bytes in all, the whole box is known to be present, so the comparison stays inside the data.
    if (extendsToEnd || GetTotalLength() != kSignatureBoxLength ||
        std::memcmp(data + headerLength, kSignature, sizeof kSignature) != 0) {
        SetStatusInvalid(true);
        return false;
    }
    return true;
}

bool JP2CodestreamBox::Parse(const std::uint8_t* data, std::uint64_t length)
{
    // Done before the box header is parsed, so that a failure there leaves no earlier SIZ status
    // behind.
    siz.Reset();
    if (!JP2Box::Parse(data, length))
        return false;
    // The subtraction cannot wrap: a parsed header means that length covers at least headerLength.
    const std::uint64_t available = extendsToEnd ? length - headerLength : contentLength;
    if (siz.Parse(data + headerLength, available))
        return true;
    // Only a box that runs to the end of the data can grow; a complete box
    // whose codestream header does not fit in it is broken.
    if (siz.NeedsMoreData() && extendsToEnd)
        SetStatusNeedMoreData();
    else
        SetStatusInvalid(true);
    return false;
}

// Asks for the header only, which is enough to step over a box of unknown kind.
bool JP2UnrecognizedBox::Parse(const std::uint8_t* data, std::uint64_t length)
{
    return ParseBoxHeader(data, length, false);
}

bool JP2UnrecognizedBox::IsType(const std::uint8_t*) const
{
    return true;
}

}  // namespace SPL_J2K
