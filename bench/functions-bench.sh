#!/usr/bin/env bash
# The model screen's functions with their packages on the device: the functions tour
# (scripts/functions-tour.txt) against the demo server fills a data folder with the demo
# courses, then orvella-bench-model-functions times each function of the animals (course "1")
# and of the insects (course "2") on that folder.
#
#   bench/functions-bench.sh [BUILD_DIR] [BENCHMARK_ARGS...]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
shift || true
src=$root
for tool in src/main/orvella server/orvella-server tools/pack/orvella-pack \
  tools/demo-content/orvella-demo-content bench/orvella-bench-model-functions; do
  [[ -x $build/$tool ]] || { echo "functions-bench: missing $build/$tool" >&2; exit 1; }
done

# shellcheck source=../tests/integration/live-demo-server.sh
source "$root/tests/integration/live-demo-server.sh"
start_demo_server

data=$work/data
run() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket \
    --simulated 1800 "$@"
}
run --screenshot "$work/first.png" --after 20 >"$work/first-start.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first-start.log")"
mkdir -p "$work/shots"
run --tour "$src/scripts/functions-tour.txt" --tour-shots "$work/shots" >"$work/tour.log" 2>&1 ||
  fail "the functions tour failed: $(tail -5 "$work/tour.log")"

# The server is not needed from here: the packages are on the device.
stop_demo_server
bench=$build/bench/orvella-bench-model-functions
echo "== the animals (course 1)"
ORVELLA_BENCH_DATA=$data ORVELLA_BENCH_COURSE=1 "$bench" \
  --benchmark_filter='/(1|2|5|8|know)(/|$)' "$@"
echo "== the insects (course 2)"
ORVELLA_BENCH_DATA=$data ORVELLA_BENCH_COURSE=2 "$bench" --benchmark_filter='/3(/|$)' "$@"
