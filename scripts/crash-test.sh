#!/usr/bin/env bash
# Kills headless autoplay with SIGKILL at random moments, always on the same data folder, and checks
# after every kill that the store is whole and that progress and drops never go down and always agree
# with the levels won (against an uninterrupted run of the same levels). Then, on the same folder, it
# kills replays of a won level and the daily puzzle of one fixed date the same way: neither may move the
# progress, stars never go down, a replay that raises no stars pays nothing, and the daily bonus is in
# the balance exactly when the day is stored as won (once, however often it is won). Prints one
# summary line.
#   bash scripts/crash-test.sh ROUNDS [BUILD_DIR]      (the build folder defaults to build/)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-}
build=${2:-build}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/crash-test.sh ROUNDS [BUILD_DIR]" >&2
  exit 2
fi
bin=$build/decant
if [ ! -x "$bin" ]; then
  echo "crash-test: $bin not found; build first (bash scripts/build.sh $build)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/decant-crash.XXXXXX")
data=$work/data
mkdir -p "$data"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "crash-test: FAILED in round $1: $2 (data folder kept in $work.kept)" >&2
  cp -r "$work" "$work.kept"
  exit 1
}

# The stored value of one key from `decant prefs list` output, 0 when absent.
value() { awk -F'\t' -v k="$1" '$1 == k { v = $3 } END { print (v == "" ? 0 : v) }'; }

prev_level=0
prev_drops=0
kills=0
: >"$work/history"
for ((round = 1; round <= rounds; round++)); do
  # A delay from 0 to 1.5 s: some kills land in start-up, most in play, some in a win's commit.
  delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32767 * 1.5 }')
  "$bin" --headless --data-dir "$data" --seed "$round" autoplay 100000 >"$work/round.out" 2>&1 &
  pid=$!
  sleep "$delay"
  if kill -KILL "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null || true

  [ -f "$data/prefs.sqlite3" ] || { [ "$prev_level" -eq 0 ] && continue; fail "$round" "the store is gone"; }
  # The store must open as it is: listing only reads, and refuses a damaged file.
  list=$("$bin" --data-dir "$data" prefs list 2>"$work/list.err") ||
    fail "$round" "the store cannot be read: $(cat "$work/list.err")"
  if command -v sqlite3 >/dev/null; then
    check=$(sqlite3 -readonly "$data/prefs.sqlite3" "PRAGMA integrity_check" 2>&1) || check="error: $check"
    [ "$check" = "ok" ] || fail "$round" "integrity check: $check"
  fi
  ls "$data" | grep -q 'damaged' && fail "$round" "a store was moved aside as damaged"
  level=$(value currentLevel <<<"$list")
  drops=$(value waterDrop <<<"$list")
  [ "$level" -ge "$prev_level" ] || fail "$round" "progress went down from $prev_level to $level"
  [ "$drops" -ge "$prev_drops" ] || fail "$round" "drops went down from $prev_drops to $drops"
  echo "$round $level $drops" >>"$work/history"
  prev_level=$level
  prev_drops=$drops
done

# The same levels played without a kill: the drops every stored level must come with.
reference=$work/reference
mkdir -p "$reference"
losses=0
if [ "$prev_level" -gt 0 ]; then
  "$bin" --headless --data-dir "$reference" autoplay "$prev_level" >"$work/reference.out" 2>&1 ||
    fail reference "the uninterrupted run did not finish: $(tail -3 "$work/reference.out")"
  # Cumulative drops after each level of the reference run, by levels won.
  awk '/^level [0-9]+: [0-9]+ pours, [0-9]+ drops/ { sum += $5; print $2 + 0, sum }' \
    "$work/reference.out" >"$work/expected"
  losses=$(awk 'NR == FNR { want[$1] = $2; next }
                { expected = ($2 == 0 ? 0 : want[$2]); if (expected == "" || $3 != expected) bad++ }
                END { print bad + 0 }' "$work/expected" "$work/history")
  if [ "$losses" -ne 0 ]; then
    awk 'NR == FNR { want[$1] = $2; next }
         { expected = ($2 == 0 ? 0 : want[$2]);
           if ($3 != expected) printf "  round %d: level %d with %d drops, expected %s\n", $1, $2, $3, expected }' \
      "$work/expected" "$work/history" | head -10 >&2
    fail summary "$losses rounds stored drops that do not match the levels won"
  fi
fi

# ---- replays and the daily puzzle ----
# Every level autoplay wins takes the fewest pours, so it already holds three stars: a replay of it
# pays nothing. The daily puzzle depends on the date and the player's stage, so its payment comes from
# an uninterrupted run on a copy of this very folder.
date=2027-01-02
stars_sum() { awk -F'\t' '$1 ~ /^stars[0-9]+$/ { s += $3 } END { print s + 0 }'; }
list=$("$bin" --data-dir "$data" prefs list)
base_level=$(value currentLevel <<<"$list")
base_drops=$(value waterDrop <<<"$list")
prev_stars=$(stars_sum <<<"$list")
daily_ref=$work/daily-reference
cp -r "$data" "$daily_ref"
"$bin" --headless --data-dir "$daily_ref" --date "$date" autoplay 1 --daily >"$work/daily.out" 2>&1 ||
  fail daily-reference "the daily puzzle was not won: $(tail -3 "$work/daily.out")"
ref_list=$("$bin" --data-dir "$daily_ref" prefs list)
daily_paid=$(($(value waterDrop <<<"$ref_list") - base_drops))
daily_day=$(value dailyLastWon <<<"$ref_list")
[ "$daily_paid" -gt 0 ] && [ "$daily_day" -gt 0 ] || fail daily-reference "the daily win paid nothing"
extra_rounds=$(( (rounds + 1) / 2 ))
daily_won=0
for ((round = 1; round <= extra_rounds; round++)); do
  delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32767 * 2.5 }')
  if ((round % 2 == 1)) || [ "$base_level" -lt 1 ]; then
    what=daily
    args=(autoplay 1 --daily)
  else
    what=replay
    args=(autoplay 1 --replay $(( (RANDOM % base_level) + 1 )))
  fi
  "$bin" --headless --data-dir "$data" --date "$date" --seed "$round" "${args[@]}" >"$work/round.out" 2>&1 &
  pid=$!
  sleep "$delay"
  if kill -KILL "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null || true
  list=$("$bin" --data-dir "$data" prefs list 2>"$work/list.err") ||
    fail "$what $round" "the store cannot be read: $(cat "$work/list.err")"
  ls "$data" | grep -q 'damaged' && fail "$what $round" "a store was moved aside as damaged"
  level=$(value currentLevel <<<"$list")
  drops=$(value waterDrop <<<"$list")
  stars=$(stars_sum <<<"$list")
  won_day=$(value dailyLastWon <<<"$list")
  streak=$(value dailyStreak <<<"$list")
  [ "$level" -eq "$base_level" ] || fail "$what $round" "the progress moved from $base_level to $level"
  [ "$stars" -ge "$prev_stars" ] || fail "$what $round" "stars went down from $prev_stars to $stars"
  if [ "$won_day" -eq "$daily_day" ]; then
    daily_won=1
    [ "$streak" -eq 1 ] || fail "$what $round" "the daily puzzle is won but the streak is $streak"
    expected=$((base_drops + daily_paid))
  else
    [ "$daily_won" -eq 0 ] || fail "$what $round" "the won day was lost"
    expected=$base_drops
  fi
  [ "$drops" -eq "$expected" ] ||
    fail "$what $round" "drops are $drops where $expected belong (daily bonus stored: $daily_won)"
  prev_stars=$stars
done

echo "crash-test: $rounds rounds, $kills kills; progress 0 -> $prev_level levels, drops 0 -> $prev_drops;" \
  "store whole after every kill; progress and drops never went down and matched the levels won" \
  "($losses losses); $extra_rounds rounds of replays and the daily puzzle (won: $daily_won) never moved" \
  "the progress, lowered stars or paid twice"
