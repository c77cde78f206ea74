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

// What GStreamer's MXF demuxer makes of a file read to its end, each of its
// `tracks` into a sink of its own: empty when it reached EOS without an
// error, else its output.
inline std::string GstreamerReadProblems(const std::string& path, size_t tracks)
{
    // Without its fault handler a crash ends the run at once.
    std::string pipeline = "gst-launch-1.0 --no-fault filesrc location='" + path + "' ! mxfdemux name=d";
    for (size_t t = 0; t < tracks; ++t)
        pipeline += " d. ! queue ! fakesink sync=false";
    const std::string out = Shell("timeout 120 " + pipeline + " 2>&1; echo \"exit $?\"");
    const bool eos = out.find("Got EOS from element") != std::string::npos;
    const bool exit0 = out.find("exit 0") != std::string::npos;
    const bool error = out.find("ERROR") != std::string::npos;
    return eos && exit0 && !error ? std::string() : out;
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
