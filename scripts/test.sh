#!/usr/bin/env bash
# Builds the library and all tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test. Exits non-zero on any
# failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQD_BUILD_TESTS=ON -DQD_SANITIZE=ON >/dev/null
cmake --build build-test -j"$jobs"
cd build-test
ctest --output-on-failure -j"$jobs" --timeout 300
