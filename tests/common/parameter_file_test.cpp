#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/parameter_file.h"
#include "temp_dir.h"

namespace {

// Every target is its own heap block of exactly its size, so that a write
// past it is caught by the address sanitizer.
struct Targets {
    std::vector<int32_t> profile = std::vector<int32_t>(1, -1);
    std::vector<float> rate = std::vector<float>(1, -1.0f);
    std::vector<char> stat = std::vector<char>(kParameterTextSize, 'x');
    std::vector<char> sources = std::vector<char>(3 * kParameterTextSize, 'x');

    std::vector<parameter_row> Table()
    {
        return {{"Profile", profile.data(), kParameterInt, 0},
                {"Rate", rate.data(), kParameterFloat, 0},
                {"StatFileName", stat.data(), kParameterText, 0},
                {"SrcFileName", sources.data(), kParameterTextList, 3},
                {nullptr, nullptr, 0, 0}};
    }
    std::string Source(int slot) const
    {
        const char* s = sources.data() + slot * kParameterTextSize;
        return std::string(s, strnlen(s, kParameterTextSize));
    }
    std::string Stat() const { return std::string(stat.data(), strnlen(stat.data(), kParameterTextSize)); }
};

class ParameterFile : public TempDirTest {
protected:
    int32_t Read(const std::string& content, Targets& t)
    {
        WriteFile(content.data(), content.size());
        auto table = t.Table();
        return ReadParameterFile(path_.c_str(), table.data());
    }
};

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Pads the text with a trailing comment to exactly size bytes.
std::string PadTo(std::string s, size_t size)
{
    s += "#";
    s.resize(size, '.');
    return s;
}

TEST_F(ParameterFile, Entries)
{
    struct Case {
        const char* name;
        std::string content;
        int32_t result;
        std::function<void(const Targets&)> check;
    };
    const std::vector<Case> cases = {
        {"every type", "Profile = 5\nRate\t=\t2.5\r\nStatFileName = stat.txt\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.profile[0], 5);
             EXPECT_EQ(t.rate[0], 2.5f);
             EXPECT_EQ(t.Stat(), "stat.txt");
         }},
        {"name in other case", "pROFILE = 7", 0, [](const Targets& t) { EXPECT_EQ(t.profile[0], 7); }},
        {"comment line", "# Profile = 3\n  ; Rate = 1\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.profile[0], -1);
             EXPECT_EQ(t.rate[0], -1.0f);
         }},
        {"comment after value", "Profile = 4 ; Profile = 8\nRate = 1.5|x\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.profile[0], 4);
             EXPECT_EQ(t.rate[0], 1.5f);
         }},
        {"quoted value with blanks", "StatFileName = \"my stat, file.txt\"\n", 0,
         [](const Targets& t) { EXPECT_EQ(t.Stat(), "my stat, file.txt"); }},
        {"quote left open ends at its line", "StatFileName = \"abc def\nProfile = 9\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.Stat(), "abc def");
             EXPECT_EQ(t.profile[0], 9);
         }},
        {"list rows fill slots and restart after another name",
         "SrcFileName = a\nSrcFileName = b\nSrcFileName = c\nProfile = 1\nSrcFileName = d\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.Source(0), "d");
             EXPECT_EQ(t.Source(1), "b");
             EXPECT_EQ(t.Source(2), "c");
         }},
        {"list stops at its last slot", Repeat("SrcFileName = s\n", 3) + "SrcFileName = over\nProfile = 2\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.Source(2), "s");
             EXPECT_EQ(t.profile[0], 2);
         }},
        {"long text keeps 1023 bytes and a terminator",
         "StatFileName = " + std::string(1500, 'v') + "\nSrcFileName = " + std::string(1024, 'w') + "\n", 0,
         [](const Targets& t) {
             EXPECT_EQ(t.Stat(), std::string(1023, 'v'));
             EXPECT_EQ(t.Source(0), std::string(1023, 'w'));
         }},
        {"more than 1000 tokens", Repeat("Unknown = 1\n", 400) + "Profile = 3\n", 0,
         [](const Targets& t) { EXPECT_EQ(t.profile[0], 3); }},
        {"unknown names and glued equals are skipped", "Other = 1\nProfile=6\n", 0,
         [](const Targets& t) { EXPECT_EQ(t.profile[0], -1); }},
        {"empty file", "", 0, [](const Targets& t) { EXPECT_EQ(t.profile[0], -1); }},
        {"single token", "Profile", 0, [](const Targets& t) { EXPECT_EQ(t.profile[0], -1); }},
        {"60000 bytes", PadTo("Profile = 2\n", 60000), 0, [](const Targets& t) { EXPECT_EQ(t.profile[0], 2); }},
        {"60001 bytes", PadTo("Profile = 2\n", 60001), -28, [](const Targets& t) { EXPECT_EQ(t.profile[0], -1); }},
        {"number that does not convert keeps earlier values", "Rate = 3\nProfile = abc\n", -28,
         [](const Targets& t) {
             EXPECT_EQ(t.rate[0], 3.0f);
             EXPECT_EQ(t.profile[0], -1);
         }},
        {"name without equals", "Profile 5\n", -28, nullptr},
        {"name and equals without value", "Rate = 1\nProfile =", -28, nullptr},
        {"name and equals before a comment", "Profile = # nothing\n", -28, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        EXPECT_EQ(Read(c.content, t), c.result);
        if (c.check)
            c.check(t);
    }
}

TEST_F(ParameterFile, UnreadableFile)
{
    Targets t;
    auto table = t.Table();
    EXPECT_EQ(ReadParameterFile((dir_ + "/missing.txt").c_str(), table.data()), -28);
    EXPECT_EQ(ReadParameterFile(nullptr, table.data()), -28);
}

}  // namespace
