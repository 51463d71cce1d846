#!/usr/bin/env bash
# The solar-system course on the demo content (scripts/solar-tour.txt): the demo server
# (live-demo-server.sh), a first start that brings the main packages onto the device, then the
# tour, which downloads the course and walks every body through its idle view, relation view and
# size show. The tour must finish, and the app's log must hold no error and no component type that
# is not registered. The pictures and the log are kept in BUILD_DIR/artifacts/solar-tour.
#
#   solar-tour.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server

shots=$build/artifacts/solar-tour
rm -rf "$shots"
mkdir -p "$shots"
data=$work/data
run() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket \
    --simulated 1800 "$@"
}
run --screenshot "$work/first.png" --after 20 >"$shots/first-start.log" 2>&1 ||
  fail "first start: $(tail -5 "$shots/first-start.log")"

status=0
run --tour "$src/scripts/solar-tour.txt" --tour-shots "$shots" >"$shots/app.log" 2>&1 ||
  status=$?
if [[ $status -ne 0 ]]; then
  fail "the tour failed (status $status): $(grep -m 1 '\[error\] TOUR: ' "$shots/app.log" || tail -5 "$shots/app.log")"
fi
for name in $(awk '$1 == "screenshot" { print $2 }' "$src/scripts/solar-tour.txt"); do
  [[ -s "$shots/$name" ]] || fail "no picture $name"
done
if grep -n -e '\[error\]' -e 'is not registered' "$shots/app.log" >&2; then
  fail "the tour's log has errors (above)"
fi
echo "solar tour: $(grep -c '^screenshot' "$src/scripts/solar-tour.txt") pictures in $shots"
