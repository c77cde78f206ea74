// Error codes used inside the library. Every internal operation returns 0 or
// a positive value on success and one of these negative codes on failure;
// the API layer turns a code into its message text with MuxErrorText.
#ifndef QD_COMMON_ERROR_CODES_H
#define QD_COMMON_ERROR_CODES_H

#include <cstddef>
#include <cstdint>

enum MuxError : int32_t {
    MUX_OK = 0,
    MUX_E_BITRATE = -18,              // bit rate of the input video does not fit the profile
    MUX_E_FRAME_RATE = -20,           // frame rate not allowed for the video type
    MUX_E_IMAGE_SIZE = -21,           // picture size does not fit the profile
    MUX_E_VIDEO_TYPE = -22,           // video type does not fit the profile
    MUX_E_STREAM_COUNT = -23,         // wrong number of input streams for the profile
    MUX_E_OP_PATTERN = -24,           // wrong operational pattern
    MUX_E_IO_MODE = -25,              // wrong i/o mode
    MUX_E_NOT_IMPLEMENTED = -26,
    MUX_E_NOT_FOUND = -27,            // value not found
    MUX_E_BAD_VALUE = -28,            // bad value, no write buffer, write past the end
    MUX_E_NO_MEMORY = -29,
    MUX_E_BAD_PARAMETER = -30,        // null argument, file that cannot be positioned
    MUX_E_WRONG_OUTPUT = -88,         // wrong output stream
    MUX_E_WRITE_FAILED = -89,         // stream write failed
    MUX_E_READ_FAILED = -90,          // stream read failed, read past the end
    MUX_E_DATA_WITHOUT_VIDEO = -117,  // ANC or VBI data without a video track
    MUX_E_NO_STREAMS = -118,          // neither video nor audio present
    MUX_E_UNSUPPORTED_DATA = -119,    // data type not supported by the profile
    MUX_E_UNSUPPORTED_PROFILE = -120,
};

struct MuxErrorTextEntry {
    int32_t code;
    const char* text;
};

// Message texts of the codes that have one. Texts with %d take the profile
// family of the settings.
inline constexpr MuxErrorTextEntry kMuxErrorTexts[] = {
    {MUX_E_BITRATE, "M017: Incorrect bitrate of input video stream for this (%d) profile"},
    {MUX_E_FRAME_RATE, "M016: Incorrect frame rate for this video type"},
    {MUX_E_IMAGE_SIZE, "M015: Incorrect image sizes for this (%d) profile"},
    {MUX_E_VIDEO_TYPE, "M014: Incorrect input video type for this (%d) profile"},
    {MUX_E_STREAM_COUNT, "M013: Incorrect count of input streams for this (%d) profile"},
    {MUX_E_OP_PATTERN, "M012: Wrong operational pattern"},
    {MUX_E_IO_MODE, "M006: Wrong i/o mode"},
    {MUX_E_NOT_IMPLEMENTED, "M005: Not implemented"},
    {MUX_E_NOT_FOUND, "M004: Value not found"},
    {MUX_E_BAD_VALUE, "M003: Bad value"},
    {MUX_E_NO_MEMORY, "M002: Out of memory"},
    {MUX_E_BAD_PARAMETER, "M001: Bad parameter"},
    {MUX_E_WRONG_OUTPUT, "M011: Wrong output stream"},
    {MUX_E_WRITE_FAILED, "M010: Stream write failed"},
    {MUX_E_READ_FAILED, "M009: Stream read failed"},
    {MUX_E_DATA_WITHOUT_VIDEO, "M017: Cannot mux ANC or VBI Data without a video track present"},
    {MUX_E_NO_STREAMS, "M017: No video or audio stream present"},
    {MUX_E_UNSUPPORTED_DATA, "M008: Unsupported data type for current profile"},
    {MUX_E_UNSUPPORTED_PROFILE, "M007: Unsupported profile"},
};

// The message text of a code, or nullptr for a code that prints no text.
inline const char* MuxErrorText(int32_t code)
{
    for (const MuxErrorTextEntry& e : kMuxErrorTexts)
        if (e.code == code)
            return e.text;
    return nullptr;
}

// True when the text of the code takes the profile family as its %d.
inline bool MuxErrorTextTakesProfile(int32_t code)
{
    return code == MUX_E_BITRATE || code == MUX_E_IMAGE_SIZE || code == MUX_E_VIDEO_TYPE ||
           code == MUX_E_STREAM_COUNT;
}

#endif
