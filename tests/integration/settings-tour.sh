#!/usr/bin/env bash
# The settings tour (scripts/settings-tour.txt) on the orvella program: the demo server
# (live-demo-server.sh), a first start to sign in and bring the main packages onto the device,
# then a second start driven by the tour; every step must happen in time and every picture be
# written.
#
#   settings-tour.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server

data=$work/app/data
run_app() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket "$@"
}
run_app --simulated 600 --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first.log")"

tour=$src/scripts/settings-tour.txt
shots=$work/shots
mkdir -p "$shots"
if ! run_app --simulated 600 --tour "$tour" --tour-shots "$shots" >"$work/tour.log" 2>&1; then
  fail "the tour failed: $(grep -m 1 -o 'TOUR: .*' "$work/tour.log" | tail -1 || tail -5 "$work/tour.log")"
fi
awk '$1 == "screenshot" { print $2 }' "$tour" | while read -r name; do
  [[ -s "$shots/$name" ]] || fail "no picture $name"
done
# The pictures for people to look at.
mkdir -p "$build/artifacts/settings-tour"
cp "$shots"/*.png "$build/artifacts/settings-tour/"
echo "settings tour: $(ls "$shots" | wc -l) pictures in $build/artifacts/settings-tour"
