#!/usr/bin/env bash
# Installs what is missing, builds Decant and starts it in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
exec ./build/decant "$@"
