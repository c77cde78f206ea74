#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer on) and runs each for SECONDS
# (default 10) from its seeds, all at once. A crash, leak, hang or sanitizer
# report fails the run; the input that caused it is left in build-fuzz/.
#
#     bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQD_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
cd build-fuzz
pids=()
names=()
for prog in tests/fuzz/fuzz_*; do
  name=$(basename "$prog")
  corpus=corpus/$name
  rm -rf "$corpus" "$name.artifacts"
  mkdir -p "$corpus" "$name.artifacts"
  QD_FUZZ_WRITE_SEEDS=$corpus "$prog"
  "$prog" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$name.artifacts/" "$corpus" >"$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$name.log" | grep -o '[0-9]*$') runs, clean"
  else
    echo "fuzz $name: FAILED (build-fuzz/$name.log, build-fuzz/$name.artifacts/)"
    tail -40 "$name.log"
    failed=1
  fi
done
exit $failed
