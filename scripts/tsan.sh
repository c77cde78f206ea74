#!/usr/bin/env bash
# Builds the library and the threaded host tests (tests/threads) with
# ThreadSanitizer and runs them: every access of two threads to one field
# without a common lock is reported, and a report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_BUILD_TESTS=ON -DQD_SANITIZE_THREAD=ON \
  "${launcher[@]}" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target test_threads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/test_threads
