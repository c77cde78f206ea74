/*
 * Lists the defined dynamic symbols of the built shared library with nm and compares their names
 * with a fixed set. An extra symbol fails as surely as a missing one, so a change to the exported
 * functions needs the same change here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

TEST(SharedLibrary, ExportsExactlyTheNineteenFunctions)
{
    const std::string cmd = std::string("nm -D --defined-only '") + QD_SHARED_LIB_PATH + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[256];
        // Each width leaves room for the terminator; lines without three fields are skipped.
        if (sscanf(line, "%63s %7s %255s", address, kind, name) == 3)
            names.insert(name);
    }
    // A nonzero status means nm failed.
    ASSERT_EQ(pclose(pipe), 0);
    const std::set<std::string> expected = {
        "mxfMux",           "mxfMuxAddInputFile",        "mxfMuxAddInputFileBS", "mxfMuxAddInputStream",
        "mxfMuxAddOutputFile", "mxfMuxAddOutputFileBS",  "mxfMuxAddOutputStream", "mxfMuxChkMediatypeSupport",
        "mxfMuxChkSettings", "mxfMuxDefaults",           "mxfMuxDone",            "mxfMuxFree",
        "mxfMuxFreeSettings", "mxfMuxGetAPIExt",         "mxfMuxNew",             "mxfMuxReserveMetadata",
        "mxfMuxSetSettings", "mxfMuxUpdateMetadata",     "mxfMuxWriteIndexIntoFile",
    };
    EXPECT_EQ(names, expected);
}
