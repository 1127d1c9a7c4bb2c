#!/usr/bin/env bash
# Makes the README's cross-promotion pictures: a local web server (python3 -m http.server on loopback)
# serves a remote configuration that switches every promotion place on, a banner and an icon cut from
# the game's own start screen, and the test video; the game then plays to level 4 headless and takes
# pictures of the start video and of the end-of-level video with the banner.
# Usage: scripts/promo-pictures.sh [OUT_DIR] (default docs/pictures; PROMO_SIZE, default 540x960, and
# PROMO_PORT, default 18712, may be set). Needs ffmpeg and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/pictures}
port=${PROMO_PORT:-18712}
size=${PROMO_SIZE:-540x960}
work=$(mktemp -d)
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$out" "$work/www"

./build/decant --headless --software --data-dir "$work/logo" --frames 30 --screenshot "$work/start.png" >/dev/null
ffmpeg -loglevel error -y -i "$work/start.png" -vf "crop=900:420:90:400,scale=860:400" "$work/www/banner.png"
ffmpeg -loglevel error -y -i "$work/start.png" -vf "crop=560:560:260:330,scale=256:256" "$work/www/icon.png"
cp tests/fixtures/promo.mp4 "$work/www/promo.mp4"
base="http://127.0.0.1:$port"
record=$(printf '{"enableCrossPromotion":1,"iconUrl":"%s/icon.png","bannerUrl":"%s/banner.png","videoUrl":"%s/promo.mp4","videoUrlEndGame":"%s/promo.mp4","androidApp":"https://example.org/store","startShowVideo":1,"endgameShowVideo":1,"menuShowIcon":1,"endgameShowIcon":1,"settingShowBanner":1,"endgameShowBanner":1}' "$base" "$base" "$base" "$base")
python3 -c 'import json,sys; print(json.dumps({"mobile_ads_android": sys.argv[1]}))' "$record" >"$work/www/config.json"
(cd "$work/www" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
for _ in $(seq 50); do python3 -c "import urllib.request; urllib.request.urlopen('$base/config.json')" 2>/dev/null && break; sleep 0.1; done

export DECANT_REMOTE_CONFIG_URL="$base/config.json"
data="$work/data"
./build/decant --headless --software autoplay 3 --data-dir "$data" >/dev/null
./build/decant --headless --software --size "$size" --data-dir "$data" --frames 240 \
  --screenshot "$out/promotion-start-video.png"
./build/decant --headless --software --size "$size" autoplay 1 --data-dir "$data" \
  --screenshot "$out/promotion-end-video.png" >/dev/null
# The settings banner on a first start (no start video before level 2).
./build/decant --headless --software --size "$size" --data-dir "$work/fresh" --open settings --frames 240 \
  --screenshot "$out/promotion-settings-banner.png" >/dev/null
echo "wrote $out/promotion-start-video.png, $out/promotion-end-video.png and $out/promotion-settings-banner.png"
