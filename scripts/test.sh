#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and a ThreadSanitizer build of the threaded services' tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export MESA_SHADER_CACHE_DIR="$PWD/build/mesa-cache"
jobs=$(nproc)

echo "== normal build" >&2
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== address + undefined-behaviour sanitizer build" >&2
bash scripts/build.sh build-asan -DDECANT_SANITIZE=ON -DDECANT_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

echo "== thread sanitizer build (threaded services, the solver's worker, video decoding, the graded generator's workers)" >&2
if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan $(command -v ninja >/dev/null && echo -G Ninja) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDECANT_TSAN=ON -DDECANT_BENCH=OFF >/dev/null
fi
cmake --build build-tsan --parallel "$jobs" --target test_engine test_tools test_services test_flow test_play test_promotion test_puzzle
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
  -R '^(MainThread|WorkerPool|WorkerPoolLane|LoadableModule|Http|ImageDecoder|RemoteConfig|Download|EventFiles|Services|Audio|Prefs|LevelEditorTest|AdmobTest|ServicesRootTest|TestAdNetwork[A-Za-z]*|AdvertFlowTest|BoardAdvisor|SolverHelpTest|Video|VideoPlayerTest|PromotionContent|PromotionScreensTest|GradedGenerator)\.'

echo "== web build in headless Chromium" >&2
bash scripts/web.sh build
(cd web/test && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node --test web/test/web.test.mjs

echo "== all tests passed" >&2
