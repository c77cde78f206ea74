#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/j2k/j2k_hdr_siz.h"

namespace SPL_J2K {

// Header of one box of a JP2 file: a 32-bit length, a four-character type
// and, when the length field is 1, a 64-bit extended length. Each box class
// recognises one type; the type is fixed at construction and kept by Reset.
class JP2Box : public SPL::BaseHeaderSimple {
public:
    static constexpr std::uint32_t kHeaderLength = 8;
    static constexpr std::uint32_t kExtendedHeaderLength = 16;

    explicit JP2Box(const char (&type)[5]);

    // Clears the status and the length fields; keeps the type.
    void Reset() override;
    // Reads the box header at data (length bytes available). Valid when the
    // whole box is present (or it extends to the end of the data); need more
    // data while the header or the box is cut by the end of the data;
    // invalid (with skip) for another type or a length that cannot hold the
    // box header.
    virtual bool Parse(const std::uint8_t* data, std::uint64_t length);
    // True when the four bytes at data + 4 are this box's type.
    virtual bool IsType(const std::uint8_t* data) const;

    // 0 for a box that extends to the end of the data.
    std::uint64_t GetTotalLength() const
    {
        return extendsToEnd ? 0 : headerLength + contentLength;
    }
    std::uint32_t GetHeaderLength() const { return headerLength; }
    bool ExtendsToEnd() const { return extendsToEnd != 0; }
    std::uint64_t GetContentLength() const { return contentLength; }
    const std::uint8_t* GetType() const { return type; }

    std::uint64_t contentLength = 0;  // box length less header length
    std::uint32_t headerLength = 0;   // 8, or 16 with the extended length
    std::uint8_t extendsToEnd = 0;    // the length field was 0
    std::uint8_t type[4] = {0, 0, 0, 0};

protected:
    // The header parse; wholeBox also asks for every byte of the box.
    bool ParseBoxHeader(const std::uint8_t* data, std::uint64_t length, bool wholeBox);
};

// "jP  ": the 12-byte signature box, content 0D 0A 87 0A.
class JP2SignatureBox : public JP2Box {
public:
    JP2SignatureBox() : JP2Box("jP  ") {}
    bool Parse(const std::uint8_t* data, std::uint64_t length) override;
};

// "ftyp": the file type box.
class JP2FileTypeBox : public JP2Box {
public:
    JP2FileTypeBox() : JP2Box("ftyp") {}
};

// "jp2h": the JP2 header (super)box.
class JP2HeaderBox : public JP2Box {
public:
    JP2HeaderBox() : JP2Box("jp2h") {}
};

// "jp2c": the contiguous codestream box, with the SIZ segment of its
// codestream.
class JP2CodestreamBox : public JP2Box {
public:
    JP2CodestreamBox() : JP2Box("jp2c") {}
    bool Parse(const std::uint8_t* data, std::uint64_t length) override;

    const J2kHdrSIZ& GetSIZ() const { return siz; }

    J2kHdrSIZ siz;
};

// Any box: its header is read whatever its type. Such a box is passed over,
// so only its header needs to be present; the rest may follow in later
// chunks.
class JP2UnrecognizedBox : public JP2Box {
public:
    JP2UnrecognizedBox() : JP2Box("\0\0\0\0") {}
    bool Parse(const std::uint8_t* data, std::uint64_t length) override;
    bool IsType(const std::uint8_t* data) const override;
};

}  // namespace SPL_J2K
