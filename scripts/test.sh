#!/usr/bin/env bash
# Builds the library and all tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test; then the threaded host
# tests once more under ThreadSanitizer (scripts/tsan.sh) and every fuzzing
# harness for 10 seconds from its seeds (scripts/fuzz.sh, built with clang).
# Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
# ccache, when installed, keeps rebuilds of unchanged sources cheap; paths are
# made relative to the checkout so that several checkouts share the cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQD_BUILD_TESTS=ON -DQD_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-test -j"$jobs"
# A failed test runs once more before it fails the run: the end-to-end tests
# drive ffmpeg, ffprobe and GStreamer side by side on a loaded machine. A test
# that fails twice fails the run.
(cd build-test && ctest --output-on-failure -j"$jobs" --timeout 300 --repeat until-pass:2)
bash scripts/tsan.sh
bash scripts/fuzz.sh 10
