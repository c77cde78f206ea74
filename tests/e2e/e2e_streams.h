// What the end-to-end tests share: streams made by ffmpeg once per run and
// kept under a name that holds a digest of the command, and bytes that
// change everywhere, so that a misplaced block shows.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../engine/external_tools.h"

namespace e2e {

inline std::string TempDir()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp");
}

// The output of `ffmpeg -v error -y ARGUMENTS FILE`, made once and shared by
// the test processes that run side by side: the first one makes it under a
// lock, the others wait. A changed command makes a new stream.
inline std::string CachedStream(const std::string& dir_name, const std::string& name, const std::string& arguments)
{
    const std::string dir = TempDir() + "/" + dir_name + "_" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    const std::string command = "ffmpeg -v error -y " + arguments;
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(command));
    const std::string path = dir + "/" + name + "_" + digest + ".es";
    const int lock = open((path + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0)
        return "";
    flock(lock, LOCK_EX);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || st.st_size == 0) {
        const std::string tmp = path + ".tmp";
        Shell(command + " '" + tmp + "' 2>&1");
        std::rename(tmp.c_str(), path.c_str());
    }
    flock(lock, LOCK_UN);
    close(lock);
    return path;
}

// Bytes from a xorshift generator of the seed.
inline std::vector<uint8_t> ChangingBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> b(size);
    uint32_t x = seed;
    for (auto& byte : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

}  // namespace e2e
