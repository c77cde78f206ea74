// The independent tools the end-to-end tests read produced files back with
// (ffprobe, ffmpeg, mediainfo, GStreamer), and file helpers around them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns what it printed.
inline std::string Shell(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// codec_name,nb_read_frames (and more entries when asked) per stream.
inline std::string Probe(const std::string& path,
                         const char* entries = "codec_name,nb_read_frames")
{
    return Shell(std::string("ffprobe -v error -count_frames -show_entries stream=") + entries +
                 " -of csv=p=0 '" + path + "' 2>&1");
}

// GStreamer's MXF demuxer reads the file to its end with one sink per
// track it should expose (a sink left without a track stalls the pipeline
// until the timeout). Returns what gst-launch-1.0 printed, then "exit N".
inline std::string GstDemux(const std::string& path, size_t tracks)
{
    // Without its fault handler a crash ends the run at once.
    std::string pipeline = "gst-launch-1.0 --no-fault filesrc location='" + path + "' ! mxfdemux name=d";
    for (size_t t = 0; t < tracks; ++t)
        pipeline += " d. ! queue ! fakesink sync=false";
    return Shell("timeout 120 " + pipeline + " 2>&1; echo \"exit $?\"");
}

// The demuxer reached the end of the file without an error.
inline bool GstReachedEos(const std::string& printed)
{
    return printed.find("Got EOS from element") != std::string::npos &&
           printed.find("exit 0") != std::string::npos && printed.find("ERROR") == std::string::npos;
}

}  // namespace e2e
