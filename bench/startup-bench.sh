#!/usr/bin/env bash
# The app's start-up: time until the menu is usable and peak resident memory, online against one
# long-running orvella-server (the demo content) and offline, optionally under CPU load.
#
#   bench/startup-bench.sh [BUILD_DIR]        (default: build/release; needs orvella,
#                                              orvella-server, orvella-pack, orvella-demo-content)
#
# One first start fills the data folder (the intro carousel, the main packages downloaded); then
# RUNS later starts each online and offline with --exit-when-ready, SPACING seconds apart, against
# the same server. Every start prints one line; the summary gives the median and the worst time
# and the largest peak resident memory (VmHWM) per mode. A start that does not reach the menu
# within LIMIT seconds counts as failed and its last log lines are shown.
# Environment: RUNS (default 12), SPACING (default 1.5), LOAD (busy loops on every processor
# while the starts run: 0 none, default 0; e.g. LOAD=2 for two per processor), SIZE (default
# 1280x720), LIMIT (default 30), MODES (default "online offline"), APPS (the orvella programs to
# measure against this build's server, separated by blanks, default this build's: with two, e.g.
# an older build's and this one's, each round starts both in turn, a before/after comparison).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
src=$root
runs=${RUNS:-12}
spacing=${SPACING:-1.5}
load=${LOAD:-0}
size=${SIZE:-1280x720}
limit=${LIMIT:-30}
modes=${MODES:-online offline}
read -r -a apps <<<"${APPS:-$build/src/main/orvella}"
for tool in src/main/orvella server/orvella-server tools/pack/orvella-pack \
  tools/demo-content/orvella-demo-content; do
  [[ -x $build/$tool ]] || { echo "startup-bench: missing $build/$tool" >&2; exit 1; }
done

# shellcheck source=../tests/integration/live-demo-server.sh
source "$root/tests/integration/live-demo-server.sh"
start_demo_server
load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  load_pids=()
}
trap 'stop_load; stop_demo_server; rm -rf "$work"' EXIT

data=$work/app/data
run_app() {
  local program=$1
  shift
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" timeout "$limit" \
    "$program" --config "$work/app/orvella.json" --offscreen --no-audio \
    --no-control-socket --size "$size" "$@"
}

# The first start (the intro carousel waits for the child) runs until the main packages are on
# the device: the config package's version file is written after its unpack.
run_app "${apps[-1]}" --simulated 600 >"$work/first.log" 2>&1 &
first_pid=$!
for _ in $(seq $((limit * 10))); do
  [[ -f $data/config/version.txt ]] && break
  kill -0 "$first_pid" 2>/dev/null || break
  sleep 0.1
done
kill "$first_pid" 2>/dev/null || true
wait "$first_pid" 2>/dev/null || true
[[ -f $data/config/coursedata.assetbundle ]] || fail "the first start left no course table"

if [[ $load -gt 0 ]]; then
  for _ in $(seq $(($(nproc) * load))); do
    (while :; do :; done) &
    load_pids+=($!)
  done
fi

summary=()
for mode in $modes; do
  extra=()
  [[ $mode == offline ]] && extra=(--offline)
  for i in $(seq "$runs"); do
    # With several programs, each round starts every one in turn, so that they meet the same
    # machine load.
    for k in "${!apps[@]}"; do
      log=$work/$mode-$k-$i.log
      label="$mode start $i${apps[1]:+ (${apps[$k]})}"
      if run_app "${apps[$k]}" --exit-when-ready "${extra[@]}" >"$log" 2>&1 &&
        line=$(grep -a -m 1 "menu usable after" "$log"); then
        t=$(sed -E 's/.*after ([0-9.]+) s.*/\1/' <<<"$line")
        # Peak resident memory until the menu was usable (older builds print only the current).
        hwm=$(sed -E -n 's/.*peak ([0-9.]+) MB.*/\1/p; t; s/.*resident memory ([0-9.]+) MB.*/\1/p' \
          <<<"$line")
        echo "$t $hwm" >>"$work/results-$mode-$k"
        echo "$label: $line"
      else
        kept=${TMPDIR:-/tmp}/startup-bench-failed-$mode-$k-$i-$$.log
        cp "$log" "$kept"
        echo "$label: FAILED (no usable menu within $limit s), log kept in $kept:"
        grep -aE '\[(error|warning)\]' "$log" | grep -v 'resource not found' | tail -5 |
          sed 's/^/    /'
      fi
      sleep "$spacing"
    done
  done
  for k in "${!apps[@]}"; do
    results=$work/results-$mode-$k
    [[ -f $results ]] || touch "$results"
    stats=$(sort -n "$results" | awk -v runs="$runs" '{ t[NR] = $1; if ($2 > peak) peak = $2 }
      END {
        if (NR == 0) { printf "0/%d usable", runs; exit }
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%d/%d usable, median %.3f s, worst %.3f s, peak resident %.1f MB", NR, runs, m,
          t[NR], peak }')
    summary+=("$mode${apps[1]:+ ${apps[$k]}}: $stats (load $load)")
  done
done
stop_load
echo
printf '%s\n' "${summary[@]}"
