#!/usr/bin/env bash
# A course tour on the demo content (scripts/NAME-tour.txt: "functions" takes a picture of every
# function of the model screen, "solar" walks every body of the solar system through its idle
# view, relation view and size show): the demo server (live-demo-server.sh), a first start that
# brings the main packages onto the device, then the tour, which downloads each course it visits.
# The tour must finish, and the app's log must hold no error and no component type that is not
# registered. The pictures and the log are kept in BUILD_DIR/artifacts/NAME-tour.
#
#   course-tour.sh BUILD_DIR SOURCE_DIR NAME
set -euo pipefail
build=$1
src=$2
name=$3
tour=$src/scripts/$name-tour.txt
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server

shots=$build/artifacts/$name-tour
rm -rf "$shots"
mkdir -p "$shots"
data=$work/data
run() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket \
    --simulated 1800 "$@"
}
run --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$shots/first-start.log" 2>&1 ||
  fail "first start: $(tail -5 "$shots/first-start.log")"

status=0
run --tour "$tour" --tour-shots "$shots" >"$shots/app.log" 2>&1 ||
  status=$?
if [[ $status -ne 0 ]]; then
  fail "the tour failed (status $status): $(grep -m 1 '\[error\] TOUR: ' "$shots/app.log" || tail -5 "$shots/app.log")"
fi
for picture in $(awk '$1 == "screenshot" { print $2 }' "$tour"); do
  [[ -s "$shots/$picture" ]] || fail "no picture $picture"
done
if grep -n -e '\[error\]' -e 'is not registered' "$shots/app.log" >&2; then
  fail "the tour's log has errors (above)"
fi
echo "$name tour: $(grep -c '^screenshot' "$tour") pictures in $shots"
