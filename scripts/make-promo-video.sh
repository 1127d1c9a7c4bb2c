#!/usr/bin/env bash
# Makes the short promotion video the video tests play (tests/fixtures/promo.mp4) from the
# game's own headless pictures: the play screen fading into the level-complete panel, with a soft tone.
# Needs the ffmpeg command (apt-get install ffmpeg) and a built game in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-tests/fixtures/promo.mp4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build/decant --headless --software --data-dir "$work/data" --frames 120 --screenshot "$work/play.png" >/dev/null
./build/decant autoplay 1 --headless --software --data-dir "$work/data" --screenshot "$work/done.png" >/dev/null
# 1.5 s at 10 frames a second, 144x256, H.264 with a 440 Hz tone in AAC: 15 pictures, a few kilobytes.
ffmpeg -loglevel error -y -loop 1 -t 1 -i "$work/play.png" -loop 1 -t 1 -i "$work/done.png" \
  -f lavfi -i "sine=frequency=440:duration=1.5:sample_rate=22050" \
  -filter_complex "[0][1]xfade=transition=fade:duration=0.5:offset=0.5,scale=144:256,fps=10,format=yuv420p[v]" \
  -map "[v]" -map 2:a -c:v libx264 -preset veryslow -crf 30 -c:a aac -b:a 32k -ac 1 -movflags +faststart \
  -shortest "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
