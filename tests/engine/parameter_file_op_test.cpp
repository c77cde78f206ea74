// The muxer's parameter-file operation: keys into the settings and the
// file-name lists, and the bounds of the 16-bit file number and the lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "common/error_codes.h"
#include "engine/mux_file_name_lists.h"
#include "engine/muxer.h"

namespace {

// Runs parameter text through CMuxer::LoadParameterFile by way of a real temporary file. SetUp
// creates the file and zeroes the lists and settings, Load rewrites the file and parses it, and
// TearDown deletes it. The muxer, settings and lists last for one whole test, so a second Load
// there works on top of what the first one stored.
struct ParameterFileOp : ::testing::Test {
    void SetUp() override
    {
        char name[] = "/tmp/qd_params_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
        lists = std::make_unique<mux_file_name_lists>();
        // Zeroed slots read as empty strings, which lets the tests tell an unwritten slot from a
        // filled one.
        std::memset(lists.get(), 0, sizeof *lists);
        std::memset(&settings, 0, sizeof settings);
    }
    void TearDown() override { std::remove(path.c_str()); }
    int Load(const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the muxer opens the file. Opening it also truncates the text of an earlier Load.
        std::ofstream(path, std::ios::binary) << text;
        return muxer.LoadParameterFile(path.c_str(), &settings, lists.get());
    }
    std::string path;
    CMuxer muxer;
    mux_engine_settings settings;
    std::unique_ptr<mux_file_name_lists> lists;
};

} // namespace

TEST_F(ParameterFileOp, KeysFillSettingsAndLists)
{
    // Key case does not matter, quotes around a value are dropped, and an unknown key is skipped
    // without an error.
    ASSERT_EQ(Load("SrcFileName = a.264\n"
                   "srcfilename = b.264\n"
                   "SRCFILENAME = \"c d.wav\"\n"
                   "Profile = 16\n"
                   "SrcFileName = again.264\n"
                   "DestFileName = out.mxf\n"
                   "StatFileName = stat.txt\n"
                   "SamplesTableFileName = samples.txt\n"
                   "UnknownKey = 5\n"
                   "LiveMode = 1\n"
                   "FileNumber = 12\n"),
              0);
    // The first three names fill slots 0 to 2. Profile ends that run, so again.264 goes to slot 0
    // and replaces a.264, while slots 1 and 2 keep their names.
    EXPECT_STREQ(lists->source[0], "again.264") << "a list starts again after another key";
    EXPECT_STREQ(lists->source[1], "b.264");
    EXPECT_STREQ(lists->source[2], "c d.wav");
    EXPECT_STREQ(lists->source[3], "");
    EXPECT_STREQ(lists->destination[0], "out.mxf");
    EXPECT_STREQ(lists->statistics, "stat.txt");
    EXPECT_STREQ(lists->samples_table, "samples.txt");
    EXPECT_EQ(settings.profile_index, 16u);
    EXPECT_EQ(settings.live_mode, 1u);
    EXPECT_EQ(settings.file_number, 12u);
    EXPECT_EQ(muxer.GetState(), kMuxerConstructed) << "the muxer itself is not changed";
}

TEST_F(ParameterFileOp, FileNumberIsStoredInSixteenBitsWithoutTouchingTheClipName)
{
    struct Case {
        const char* value;
        int expected_rc;
        uint16_t expected;
    };
    const Case cases[] = {
        {"65535", 0, 65535},
        {"0", 0, 0},
        {"65536", MUX_E_BAD_VALUE, 7},
        {"-1", MUX_E_BAD_VALUE, 7},
        {"2147483647", MUX_E_BAD_VALUE, 7},
    };
    for (const Case& c : cases) {
        // 7 is none of the accepted values, so finding it afterwards shows that a refused number
        // was not stored. Cut to 16 bits, 65536 would have become 0.
        settings.file_number = 7;
        SetSettingsText(settings.clip_name, "ABCDEF");
        EXPECT_EQ(Load(std::string("FileNumber = ") + c.value + "\n"), c.expected_rc) << c.value;
        EXPECT_EQ(settings.file_number, c.expected) << c.value;
        EXPECT_EQ(SettingsText(settings.clip_name), "ABCDEF") << c.value;
    }
}

TEST_F(ParameterFileOp, ListsStopAtTheirLastSlot)
{
    std::string text;
    for (int i = 0; i < 51; ++i)
        text += "DestFileName = d" + std::to_string(i) + "\n";
    ASSERT_EQ(Load(text), 0) << "51 destination names fit";
    EXPECT_STREQ(lists->destination[50], "d50");
    EXPECT_STREQ(lists->statistics, "") << "the slot after the list is untouched";

    text.clear();
    for (int i = 0; i < 51; ++i)
        text += "SrcFileName = s" + std::to_string(i) + "\n";
    EXPECT_EQ(Load(text), MUX_E_BAD_VALUE) << "the 51st source name has no slot";
    EXPECT_STREQ(lists->source[49], "s49");
    // This name comes from the first Load, as the lists are not cleared in between.
    EXPECT_STREQ(lists->destination[0], "d0") << "the name past the list lands nowhere";
}

TEST_F(ParameterFileOp, LongTextsKeepTheirTerminator)
{
    const std::string longname(2000, 'x');
    ASSERT_EQ(Load("StatFileName = " + longname + "\nSamplesTableFileName = t\n"), 0);
    // Text that is too long is cut to 1023 characters plus the terminator, and the load still
    // succeeds.
    EXPECT_EQ(std::strlen(lists->statistics), 1023u);
    EXPECT_STREQ(lists->samples_table, "t");
}

TEST_F(ParameterFileOp, ReaderFailuresKeepWhatWasStoredBefore)
{
    // Lines take effect in order, so Profile is already stored when LiveMode fails, and it is not
    // rolled back.
    EXPECT_EQ(Load("Profile = 3\nLiveMode = x\n"), MUX_E_BAD_VALUE);
    EXPECT_EQ(settings.profile_index, 3u);
    EXPECT_EQ(Load("Profile 4\n"), MUX_E_BAD_VALUE);
    EXPECT_EQ(muxer.LoadParameterFile("/nonexistent/params.txt", &settings, lists.get()), MUX_E_BAD_VALUE);
    // The file still holds the malformed "Profile 4" line, yet the null pointer decides the error
    // code.
    EXPECT_EQ(muxer.LoadParameterFile(path.c_str(), nullptr, lists.get()), MUX_E_BAD_PARAMETER);
    EXPECT_EQ(muxer.LoadParameterFile(path.c_str(), &settings, nullptr), MUX_E_BAD_PARAMETER);
}
