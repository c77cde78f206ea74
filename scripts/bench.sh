#!/usr/bin/env bash
# Throughput against ffmpeg and cp: makes four inputs with ffmpeg (cached
# under build/bench/), then muxes each with our example host, with
# `ffmpeg -c copy -f mxf`, and copies it with `cp`, all writing to tmpfs,
# in alternating order for ROUNDS rounds. Prints per input the median wall
# and cpu times, MB/s of output, peak RSS and the ratios ours/ffmpeg and
# ours/cp. It checks nothing.
#   scripts/bench.sh [SECONDS] [ROUNDS]      (defaults 60 and 7)
# Every command runs on one core (the last one, or BENCH_CPU=N), so that
# ffmpeg's reading threads weigh as what they cost, not as spare cores;
# BENCH_CPU=none lets every command use all cores.
#
# Memory: `scripts/bench.sh memory [SHORT] [LONG] [ROUNDS]` (defaults 60,
# 300 and 3) muxes DV25 with 8 channels of 24-bit PCM of both durations and
# prints the median peak RSS of each and their ratio; a flat memory profile
# gives a ratio close to 1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = memory ]; then
  short=${2:-60}
  long=${3:-300}
  rounds=${4:-3}
  out=${BENCH_OUT:-/dev/shm}
  [ -x build/examples/qd_mux ] || {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j"$(nproc)" >/dev/null
  }
  declare -A rss
  for seconds in "$short" "$long"; do
    cache=build/bench/${seconds}s
    mkdir -p "$cache"
    [ -s "$cache/pcm8.pcm" ] || ffmpeg -nostdin -v error -y -f lavfi -i "sine=f=997:r=48000" -t "$seconds" -ac 8 \
      -f s24le "$cache/pcm8.pcm"
    [ -s "$cache/dv25.dv" ] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" \
      -t "$seconds" -c:v dvvideo -pix_fmt yuv420p -f dv "$cache/dv25.dv"
    : >"$cache/memory.t"
    for ((r = 0; r < rounds; r++)); do
      rm -f "$out/bench_memory.mxf"
      /usr/bin/time -f "%e %M" -a -o "$cache/memory.t" build/examples/qd_mux -o "$out/bench_memory.mxf" \
        "$cache/dv25.dv" "pcm:$cache/pcm8.pcm:8:24" >/dev/null 2>&1 || true
    done
    rm -f "$out/bench_memory.mxf"
    rss[$seconds]=$(awk '{print $2}' "$cache/memory.t" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
    printf "%-10s %6s s  wall %s  peak RSS %8.1f MiB\n" dv25+pcm8 "$seconds" \
      "$(awk '{print $1}' "$cache/memory.t" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')" \
      "$(awk -v k="${rss[$seconds]}" 'BEGIN {print k / 1024}')"
  done
  awk -v a="${rss[$short]}" -v b="${rss[$long]}" -v s="$short" -v l="$long" \
    'BEGIN {printf "peak RSS %s s / %s s: %.3f\n", l, s, b / a}'
  exit 0
fi
seconds=${1:-60}
rounds=${2:-7}
out=${BENCH_OUT:-/dev/shm}
cache=build/bench/${seconds}s
mkdir -p "$cache"

[ -x build/examples/qd_mux ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" >/dev/null
}

cpu=${BENCH_CPU:-$(($(nproc) - 1))}
pin=()
[ "$cpu" = none ] || pin=(taskset -c "$cpu")

ff() { ffmpeg -nostdin -v error -y "$@"; }
make_input() { # NAME EXT ffmpeg-video-arguments...
  local name=$1 ext=$2
  shift 2
  [ -s "$cache/$name.$ext" ] || ff -f lavfi -i "testsrc2=size=1920x1080:rate=25" -t "$seconds" "$@" "$cache/$name.$ext"
}
[ -s "$cache/pcm8.pcm" ] || ff -f lavfi -i "sine=f=997:r=48000" -t "$seconds" -ac 8 -f s24le "$cache/pcm8.pcm"
make_input mpeg2_422p_50M m2v -c:v mpeg2video -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M \
  -bufsize 17825792 -flags +ildct+ilme -top 1 -g 12 -bf 2 -f mpeg2video
make_input avci100 h264 -c:v libx264 -avcintra-class 100 -pix_fmt yuv422p10le -flags +ildct+ilme -f h264
[ -s "$cache/dv25.dv" ] || ff -f lavfi -i "testsrc2=size=720x576:rate=25" -t "$seconds" -c:v dvvideo \
  -pix_fmt yuv420p -f dv "$cache/dv25.dv"
make_input dnxhd185 dnxhd -c:v dnxhd -b:v 185M -pix_fmt yuv422p -flags +ildct -f dnxhd

# Runs a command under /usr/bin/time; prints "wall cpu rss_kb".
timed() {
  local t
  t=$(mktemp)
  /usr/bin/time -f "%e %U %S %M" -o "$t" "${pin[@]}" "$@" >/dev/null 2>&1 || true
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$t"
  rm -f "$t"
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "n/a"; else print a[int((NR + 1) / 2)]}'; }

echo "cores: ${cpu/none/all}"
printf "%-16s %10s %10s %8s %9s %10s %10s %12s %12s\n" input ours_wall ours_cpu "MB/s" rss_MiB ffmpeg cp ours/ffmpeg ours/cp
for input in mpeg2_422p_50M.m2v avci100.h264 dv25.dv dnxhd185.dnxhd; do
  name=${input%.*}
  src="$cache/$input"
  : >"$cache/ours.t"; : >"$cache/ffmpeg.t"; : >"$cache/cp.t"
  for ((r = 0; r < rounds; r++)); do
    # Alternating order, so that neither side always runs on a warm cache.
    for side in $([ $((r % 2)) -eq 0 ] && echo "ours ffmpeg cp" || echo "cp ffmpeg ours"); do
      rm -f "$out/bench_$side.mxf" "$out/bench_cp_"*
      case $side in
        ours) timed build/examples/qd_mux -o "$out/bench_ours.mxf" "$src" "pcm:$cache/pcm8.pcm:8:24" >>"$cache/ours.t" ;;
        ffmpeg) timed ffmpeg -nostdin -v error -y -i "$src" -f s24le -ar 48000 -ac 8 -i "$cache/pcm8.pcm" \
                  -c copy -f mxf "$out/bench_ffmpeg.mxf" >>"$cache/ffmpeg.t" ;;
        cp) timed cp "$src" "$cache/pcm8.pcm" "$out/" >>"$cache/cp.t"
            rm -f "$out/$input" "$out/pcm8.pcm" ;;
      esac
    done
  done
  size=$(stat -c %s "$out/bench_ours.mxf" 2>/dev/null || echo 0)
  ours_wall=$(awk '{print $1}' "$cache/ours.t" | median)
  ours_cpu=$(awk '{print $2}' "$cache/ours.t" | median)
  ours_rss=$(awk '{print $3}' "$cache/ours.t" | median)
  ff_wall=$(awk '{print $1}' "$cache/ffmpeg.t" | median)
  cp_wall=$(awk '{print $1}' "$cache/cp.t" | median)
  awk -v n="$name" -v ow="$ours_wall" -v oc="$ours_cpu" -v s="$size" -v rss="$ours_rss" -v fw="$ff_wall" -v cw="$cp_wall" 'BEGIN {
    mbs = ow > 0 ? s / 1e6 / ow : 0
    rf = fw > 0 ? ow / fw : 0
    rc = cw > 0 ? ow / cw : 0
    printf "%-16s %10.2f %10.2f %8.0f %9.0f %10.2f %10.2f %12.2f %12.2f\n", n, ow, oc, mbs, rss / 1024, fw, cw, rf, rc
  }'
  rm -f "$out/bench_ours.mxf" "$out/bench_ffmpeg.mxf"
done
