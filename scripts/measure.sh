#!/usr/bin/env bash
# Whole-process figures behind the README's performance table, each from fresh processes (medians):
# time to the first drawn frame (cold: empty data folder; warm: the folder a previous run left), peak
# memory, idle CPU of a window showing a level, time from a close request to the end of the process, and
# the memory of long headless runs; and the drawing rows, each beside its yardstick from the same run: the
# software draw of a board against one memcpy of the frame, a window's CPU while pours run against a plain
# SDL program that redraws a scaled 1080x1920 picture at 60 Hz (bench/reference/ReferenceWindow.cpp), and
# peak memory against a minimal SDL window. Needs a built ./build/decant; window figures need xvfb-run.
#   bash scripts/measure.sh [RUNS]        (default 5 runs per figure)
set -euo pipefail
cd "$(dirname "$0")/.."
game=./build/decant
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "?"; else print v[int((NR + 1) / 2)]}'; }
# Peak resident memory of one command, in MB.
peak_mb() { /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>&1 || true; awk '{printf "%d", $1 / 1024}' "$work/time"; }
first_frame_ms() { grep -so 'first frame drawn [0-9]* ms' "$1/decant.log" | tail -1 | awk '{print $4}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs per figure: $runs"

# ---- time to the first frame, headless software renderer ----
cold=() warm=()
for i in $(seq "$runs"); do
  d="$work/ff$i"
  "$game" --headless --software --data-dir "$d" --frames 2 >/dev/null 2>&1
  cold+=("$(first_frame_ms "$d")")
  "$game" --headless --software --data-dir "$d" --frames 2 >/dev/null 2>&1
  warm+=("$(first_frame_ms "$d")")
done
echo "first frame, headless software, cold: $(printf '%s\n' "${cold[@]}" | median) ms; warm: $(printf '%s\n' "${warm[@]}" | median) ms"

# ---- peak memory, headless ----
echo "peak memory, headless software, autoplay 200 levels: $(peak_mb "$game" --headless --software --data-dir "$work/mem-sw" autoplay 200) MB cold;" \
  "$(peak_mb "$game" --headless --software --data-dir "$work/mem-sw" autoplay 200) MB warm (the next 200)"
echo "peak memory, headless offscreen OpenGL, 600 frames: $(peak_mb "$game" --headless --data-dir "$work/mem-gl1" --frames 600) MB"
echo "peak memory, headless offscreen OpenGL, 10000 frames: $(peak_mb "$game" --headless --data-dir "$work/mem-gl2" --frames 10000) MB"
echo "peak memory, headless software, 600 frames: $(peak_mb "$game" --headless --software --data-dir "$work/mem-sw2" --frames 600) MB cold;" \
  "$(peak_mb "$game" --headless --software --data-dir "$work/mem-sw2" --frames 600) MB warm"
echo "peak memory, headless software, 3000 frames: $(peak_mb "$game" --headless --software --data-dir "$work/mem-sw3" --frames 3000) MB"
echo "peak memory, headless software, 10000 frames: $(peak_mb "$game" --headless --software --data-dir "$work/mem-sw4" --frames 10000) MB cold;" \
  "$(peak_mb "$game" --headless --software --data-dir "$work/mem-sw4" --frames 10000) MB warm"

# ---- the benchmark programs behind the rest of the table ----
if [ -d ./build/bench ]; then
  b=./build/bench
  "$b/bench_startup" 2>/dev/null | grep '^BM_'
  "$b/bench_frame" 2>/dev/null | grep '^BM_'
  SDL_VIDEODRIVER=offscreen "$b/bench_frame" --benchmark_filter=OffscreenGL 2>/dev/null | grep '^BM_'
  "$b/bench_board" 2>/dev/null | grep '^BM_' | tee "$work/board"
  awk '/BM_BoardFrameSoftware/ {d = $2} /BM_MemcpyFrame/ {m = $2}
       END {if (m > 0) printf "software draw of the board with three pours, 1080x1920: %.2f ms = %.1f x one memcpy of the frame (%.3f ms)\n", d, d / m, m}' "$work/board"
  "$b/bench_prefs" --benchmark_filter='IntFile' 2>/dev/null | grep '^BM_'
  "$b/bench_levels" --benchmark_filter='Solve|Parse' 2>/dev/null | grep '^BM_'
  "$b/bench_graded" 2>/dev/null | grep '^BM_'
  "$b/bench_art" 2>/dev/null | grep '^BM_'
  s=$(date +%s%N); "$game" generate --seed 2021 --out "$work/levels" >/dev/null 2>&1; e=$(date +%s%N)
  echo "decant generate 0002-2020: $(( (e - s) / 1000000 )) ms"
  s=$(date +%s%N); "$game" check-levels assets/Levels --report "$work/report" >/dev/null 2>&1; e=$(date +%s%N)
  echo "decant check-levels assets/Levels: $(( (e - s) / 1000000 )) ms"
fi

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run missing: no window figures"
  exit 0
fi

# ---- a window under Xvfb: first frame, idle CPU on a level, peak memory, quitting ----
# One game per Xvfb; the inner script prints: first-frame ms, idle CPU %, quit ms, peak MB. Each run
# starts from a data folder where two levels were played headless, so the window idles on level 3 (the
# tutorial's hand moves for ever) with the cache filled: the first-frame figure here is warm.
cat >"$work/window.sh" <<'EOF'
#!/usr/bin/env bash
set -u
game=$1 data=$2
/usr/bin/time -f %M -o "$data.time" "$game" --data-dir "$data" >/dev/null 2>&1 &
tpid=$!
sleep 0.5
pid=$(pgrep -P "$tpid" | head -1)
sleep 7.5  # the loading screen, the library and the level's entrance are over
hz=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 5
t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
start=$(date +%s%N)
kill -TERM "$pid"
wait "$tpid"
end=$(date +%s%N)
ff=$(grep -o 'first frame drawn [0-9]* ms' "$data/decant.log" | tail -1 | awk '{print $4}')
echo "$ff $(( (t1 - t0) * 100 / hz / 5 )) $(( (end - start) / 1000000 )) $(awk '{printf "%d", $1 / 1024}' "$data.time")"
EOF
# Twice: as the game chooses (on a machine with no graphics device, its own software renderer in the
# window), then with DECANT_OPENGL=1 (Mesa's software OpenGL under Xvfb).
for gl in 0 1; do
  ffw=() idle=() quit=() peak=() ffc=()
  envs=()
  [ "$gl" = 1 ] && envs=(DECANT_OPENGL=1)
  for i in $(seq "$runs"); do
    # Xvfb now and then fails to start when asked again at once: a failed run is left out.
    rm -rf "$work/winc$i" "$work/win$i"
    env "${envs[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --data-dir "$work/winc$i" --frames 3 >/dev/null 2>&1 || true
    ffc+=("$(first_frame_ms "$work/winc$i" || true)")
    "$game" --headless --data-dir "$work/win$i" autoplay 2 >/dev/null 2>&1 || true
    f='' c='' q='' p=''
    read -r f c q p < <(env "${envs[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/window.sh" "$game" "$work/win$i" || true) || true
    [ -n "$p" ] || continue
    ffw+=("$f") idle+=("$c") quit+=("$q") peak+=("$p")
  done
  renderer=$(grep -ho 'renderer: [a-z0-9]*$' "$work/win1/decant.log" 2>/dev/null | tail -1)
  echo "window (Xvfb, ${renderer:-renderer unknown}$([ "$gl" = 1 ] && echo ', DECANT_OPENGL=1')): first frame $(printf '%s\n' "${ffc[@]}" | median) ms cold," \
    "$(printf '%s\n' "${ffw[@]}" | median) ms warm;" \
    "idle on a level $(printf '%s\n' "${idle[@]}" | median)% of one core;" \
    "close to exit $(printf '%s\n' "${quit[@]}" | median) ms; peak memory $(printf '%s\n' "${peak[@]}" | median) MB"
done

# ---- a window while pours run, against plain SDL programs in the same run ----
# CPU from 8 s to 13 s of `decant autoplay` in a window (the solver pours one tube after another; the data
# folder has two levels played so the cache is filled), and seconds 1-6 of the reference that fills,
# uploads and draws a scaled 1080x1920 picture every frame; peak memory beside a minimal SDL window that
# presents empty frames, the peak over 27 s, a level won on the way, and over the first 13 s of a window
# started from an empty data folder (the cold start: every picture and sound made). Interleaved runs,
# medians.
ref=./build/bench/reference_window
if [ -x "$ref" ]; then
  cat >"$work/cpu.sh" <<'EOF'
#!/usr/bin/env bash
# cpu% of one core of a command between seconds $1 and $1 + 5, then its peak memory in MB
set -u
skip=$1; shift
/usr/bin/time -f %M -o "$CPU_TIME" "$@" >/dev/null 2>&1 &
tpid=$!
sleep 0.3
pid=$(pgrep -P "$tpid" | head -1)
sleep "$skip"
hz=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 5
t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
kill -TERM "$pid"
wait "$tpid"
echo "$(( (t1 - t0) * 100 / hz / 5 )) $(awk 'END {printf "%d", $1 / 1024}' "$CPU_TIME")"  # the last line: time says first that the signal ended it
EOF
  pour=() full=() minimal=() gamepeak=() minpeak=() wonpeak=() coldpeak=()
  for i in $(seq "$runs"); do
    # The first 13 s of a window started from an empty data folder: everything is made on the way.
    c='' p=''
    read -r c p < <(CPU_TIME="$work/t" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/cpu.sh" 8 "$game" --data-dir "$work/cold$i" || true) || true
    [ -n "$p" ] && coldpeak+=("$p")
    d="$work/pour$i"
    "$game" --headless --data-dir "$d" autoplay 2 >/dev/null 2>&1 || true
    c='' p=''
    read -r c p < <(CPU_TIME="$work/t" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/cpu.sh" 8 "$game" --data-dir "$d" autoplay 100 || true) || true
    [ -n "$p" ] && pour+=("$c") gamepeak+=("$p")
    # The same for 27 s: the first level is won (its panel, the next level's entrance) on the way.
    c='' p=''
    read -r c p < <(CPU_TIME="$work/t" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/cpu.sh" 22 "$game" --data-dir "$d" autoplay 100 || true) || true
    [ -n "$p" ] && wonpeak+=("$p")
    c='' p=''
    read -r c p < <(CPU_TIME="$work/t" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/cpu.sh" 1 "$ref" full || true) || true
    [ -n "$p" ] && full+=("$c")
    c='' p=''
    read -r c p < <(CPU_TIME="$work/t" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/cpu.sh" 1 "$ref" minimal || true) || true
    [ -n "$p" ] && minimal+=("$c") minpeak+=("$p")
  done
  g=$(printf '%s\n' "${pour[@]}" | median) r=$(printf '%s\n' "${full[@]}" | median)
  gp=$(printf '%s\n' "${gamepeak[@]}" | median) mp=$(printf '%s\n' "${minpeak[@]}" | median)
  echo "window while pours run (autoplay, software): $g% of one core; reference (fill, upload, scaled draw of 1080x1920 at 60 Hz): $r%;" \
    "ratio $(awk -v g="$g" -v r="$r" 'BEGIN {if (r > 0) printf "%.2f", g / r; else print "?"}'); minimal SDL window $(printf '%s\n' "${minimal[@]}" | median)%"
  echo "peak memory: window while pours run $gp MB; minimal SDL window $mp MB (ratio $(awk -v g="$gp" -v r="$mp" 'BEGIN {if (r > 0) printf "%.1f", g / r; else print "?"}'))"
  cp=$(printf '%s\n' "${coldpeak[@]}" | median)
  echo "peak memory: window's first 13 s from an empty data folder $cp MB; minimal SDL window $mp MB (ratio $(awk -v g="$cp" -v r="$mp" 'BEGIN {if (r > 0) printf "%.1f", g / r; else print "?"}'))"
  wp=$(printf '%s\n' "${wonpeak[@]}" | median)
  echo "peak memory: window over 27 s of autoplay (a level won on the way) $wp MB; minimal SDL window $mp MB (ratio $(awk -v g="$wp" -v r="$mp" 'BEGIN {if (r > 0) printf "%.1f", g / r; else print "?"}'))"
fi
