// Fixture with a fresh directory under /tmp and one file path inside it.
#ifndef QD_TESTS_COMMON_TEMP_DIR_H
#define QD_TESTS_COMMON_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/qd_test_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/file";
    }
    void TearDown() override
    {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    // Replaces the file's contents.
    void WriteFile(const void* data, size_t size)
    {
        FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string dir_;
    std::string path_;
};

#endif
