#!/usr/bin/env bash
# The example host reads WAV files (plain PCM, WAVE_FORMAT_EXTENSIBLE, RF64)
# and declares their format: the PCM bytes that ffmpeg reads back from the
# MXF file equal the ones it reads from the WAV. WAV files it cannot mux are
# refused with a message naming the file.
#   wav_roundtrip.sh QD_MUX
set -euo pipefail
qd_mux=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc=size=352x288:rate=25:duration=2 -c:v mpeg2video -pix_fmt yuv420p -g 12 -f mpeg2video v.m2v

fail=0
check() { # NAME CHANNELS CODEC RAWFORMAT FORMAT_TAG [ffmpeg options]
    local name=$1 ch=$2 codec=$3 raw=$4 tag=$5
    shift 5
    ff -f lavfi -i "sine=f=997:r=48000:d=2" -ac "$ch" -c:a "$codec" "$@" "$name.wav"
    local head
    head=$(od -An -tx1 -j20 -N2 "$name.wav" | tr -d ' \n')
    [ "$(head -c4 "$name.wav")" = RF64 ] && head=rf64
    if [ "$head" != "$tag" ]; then
        echo "$name: header is $head, expected $tag"; fail=1; return
    fi
    if ! "$qd_mux" -o "$name.mxf" v.m2v "$name.wav" >"$name.log" 2>&1; then
        echo "$name: qd_mux failed"; cat "$name.log"; fail=1; return
    fi
    ff -i "$name.mxf" -map 0:a:0 -c copy -f "$raw" out.raw
    ff -i "$name.wav" -c copy -f "$raw" ref.raw
    if ! cmp -s out.raw ref.raw || [ ! -s ref.raw ]; then
        echo "$name: PCM differs ($(stat -c %s out.raw) against $(stat -c %s ref.raw) bytes)"; fail=1; return
    fi
    local got
    got=$(ffprobe -v error -select_streams a:0 -show_entries stream=channels -of csv=p=0 "$name.mxf")
    [ "$got" = "$ch" ] || { echo "$name: $got channels in the file"; fail=1; }
    echo "$name: $(stat -c %s ref.raw) PCM bytes identical"
}
check stereo16 2 pcm_s16le s16le 0100
check stereo24 2 pcm_s24le s24le feff
check eight24 8 pcm_s24le s24le feff
check rf64 2 pcm_s24le s24le rf64 -rf64 always

refuse() { # NAME EXPECTED-TEXT
    if "$qd_mux" -o bad.mxf v.m2v "$1" >bad.log 2>&1; then
        echo "$1 was accepted"; fail=1
    elif ! grep -q "$1: $2" bad.log; then
        echo "$1: message is"; cat bad.log; fail=1
    fi
}
ff -f lavfi -i "sine=d=1" -c:a adpcm_ms adpcm.wav
refuse adpcm.wav "WAVE format 0x2"
head -c 60 stereo24.wav >nodata.wav
refuse nodata.wav "WAVE file without a data chunk"
exit $fail
