#!/bin/bash
# Runs the complete program of docs/HOST.md both ways over an H.264 fixture
# and two seconds of 16-bit stereo PCM, and reads each file back with
# ffprobe: one H.264 and one 2-channel PCM stream, every picture, and the
# PCM bytes as they went in.
set -euo pipefail
example=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

video=$data/h264/high_1080p25_bframes.h264
ffmpeg -v error -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 \
    -f s16le -acodec pcm_s16le "$work/tone.pcm"
pictures=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$video")

for mode in pull push; do
    out=$work/$mode.mxf
    if [ $mode = push ]; then "$example" -push "$video" "$work/tone.pcm" "$out"
    else "$example" "$video" "$work/tone.pcm" "$out"; fi
    codecs=$(ffprobe -v error -show_entries stream=codec_name,channels -of csv=p=0 "$out" | tr '\n' ' ')
    [ "$codecs" = "h264 pcm_s16le,2 " ] || { echo "$mode: streams '$codecs'"; exit 1; }
    got=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of csv=p=0 "$out")
    [ "$got" = "$pictures" ] || { echo "$mode: $got pictures, expected $pictures"; exit 1; }
    ffmpeg -v error -i "$out" -map 0:a:0 -f s16le -acodec pcm_s16le "$work/$mode.pcm"
    # The file holds the PCM of the pictures' duration: the bytes it has are
    # the first bytes of the tone.
    size=$(stat -c %s "$work/$mode.pcm")
    [ "$size" -gt 0 ] && cmp -n "$size" "$work/$mode.pcm" "$work/tone.pcm" \
        || { echo "$mode: PCM differs"; exit 1; }
    # Finished: the file ends with a random index pack, whose last four
    # bytes are its length.
    total=$(stat -c %s "$out")
    rip=$((16#$(tail -c 4 "$out" | od -An -tx1 | tr -d ' \n')))
    key=$(tail -c "$rip" "$out" | head -c 16 | od -An -tx1 | tr -d ' \n')
    [ "$rip" -lt "$total" ] && [ "$key" = 060e2b34020501010d01020101110100 ] \
        || { echo "$mode: no random index pack at the end"; exit 1; }
done
echo "both runs read back"
