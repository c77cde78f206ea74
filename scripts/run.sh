#!/usr/bin/env bash
# The main job: builds the shared library and the example host program,
# makes a sample of a few seconds (MPEG-2 video and stereo PCM) when it is
# missing, muxes it into an OP1a MXF file and shows what ffprobe reads of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

sample=build/sample
mkdir -p "$sample"
if [ ! -s "$sample/video.m2v" ] || [ ! -s "$sample/audio.pcm" ]; then
  # 4 s of 1080i25 MPEG-2 4:2:0 long GOP and a 48 kHz 16-bit stereo tone.
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 4 \
    -c:v mpeg2video -b:v 15M -minrate 15M -maxrate 15M -bufsize 9781248 -g 12 -bf 2 \
    -flags +ilme+ildct -top 1 -f mpeg2video "$sample/video.m2v"
  ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=48000 -t 4 -ac 2 \
    -f s16le -c:a pcm_s16le "$sample/audio.pcm"
fi

out=build/sample/sample_op1a.mxf
./build/examples/qd_mux -p 0 -r 3 -o "$out" "$sample/video.m2v" "pcm:$sample/audio.pcm:2:16:48000"

if command -v ffprobe >/dev/null; then
  ffprobe -hide_banner -show_entries format=duration,size:stream=index,codec_type,codec_name,duration,nb_frames \
    -of compact "$out"
fi
