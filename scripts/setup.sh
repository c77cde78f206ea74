#!/usr/bin/env bash
# Installs with apt-get whatever the build and the tests need and is missing.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# The ThreadSanitizer build (g++) and the fuzzing harnesses (clang with
# libFuzzer and the sanitizer runtimes).
compgen -G "/usr/lib/*/libtsan.so.2" >/dev/null || need+=(libtsan2)
command -v clang++ >/dev/null || need+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
# The end-to-end tests read the produced files back with these.
{ command -v ffmpeg && command -v ffprobe; } >/dev/null || need+=(ffmpeg)
command -v mediainfo >/dev/null || need+=(mediainfo)
# The install test builds a host through pkg-config.
command -v pkg-config >/dev/null || need+=(pkg-config)
# GStreamer's MXF demuxer reads every file of the end-to-end table to its end.
command -v gst-launch-1.0 >/dev/null || need+=(gstreamer1.0-tools)
gst-inspect-1.0 mxfdemux >/dev/null 2>&1 || need+=(gstreamer1.0-plugins-bad)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi
