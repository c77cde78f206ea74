// Reader of small "name = value" settings files.
//
// The file (at most 60000 bytes) is cut into tokens at blanks, tabs, commas
// and line ends; '#', ';', '|' and '>' start a comment that runs to the end
// of the line; double quotes group a value that holds separators, up to the
// closing quote or the end of the line. Every name found in the caller's
// table (compared without regard to ASCII case) must be followed by an "="
// token and a value token; names not in the table are skipped token by
// token.
#ifndef QD_COMMON_PARAMETER_FILE_H
#define QD_COMMON_PARAMETER_FILE_H

#include <cstdint>

// Size of every text target and of every slot of a text list.
constexpr uint32_t kParameterTextSize = 1024;

enum ParameterType : uint32_t {
    kParameterInt = 0,       // "%d" into an int32_t
    kParameterText = 1,      // text into char[kParameterTextSize]
    kParameterFloat = 2,     // "%f" into a float
    kParameterTextList = 3,  // text into the next of `slots` char[kParameterTextSize]
};

// One row of the caller's table; the table ends with a row whose name is null.
// A text list fills slot 0, 1, 2 ... for consecutive entries of its name and
// starts again at slot 0 after an entry of another name; entries past its
// last slot are ignored.
struct parameter_row {
    const char* name;
    void* target;
    uint32_t type;
    uint32_t slots;  // text lists only: number of slots at target
};

// Returns 0, or -28 when the file cannot be read, is longer than 60000 bytes,
// a name lacks its "=" or its value, or a number does not convert. Values
// stored before a failure keep their new contents.
int32_t ReadParameterFile(const char* path, const parameter_row table[]);

#endif
