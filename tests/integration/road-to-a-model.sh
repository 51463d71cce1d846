#!/usr/bin/env bash
# The road from the menu to a model and back (RoadToAModelTest.cpp), once by touch and once with
# the remote: the demo server (live-demo-server.sh), a first start of the orvella program to
# sign in and bring the main packages onto the device, then each mode on its own copy of that
# data folder.
#
#   road-to-a-model.sh BUILD_DIR SOURCE_DIR TEST_BINARY [GTEST_FILTER]
set -euo pipefail
build=$1
src=$2
tests=$3
filter=${4:-*}
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server

first=$work/first-start
SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$first" "$build/src/main/orvella" \
  --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket \
  --simulated 600 --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 || fail "first start: $(tail -5 "$work/first.log")"
for package in atlas sounds config; do
  [[ -f "$first/$package/version.txt" ]] || fail "first start: package $package not unpacked"
done

status=0
for mode in TouchRoad RemoteRoad; do
  rm -rf "$work/$mode"
  cp -a "$first" "$work/$mode"
  ORVELLA_ROAD_CONFIG=$work/app/orvella.json ORVELLA_ROAD_DATA=$work/$mode \
    "$tests" --gtest_filter="$mode.$filter" || status=1
done
exit $status
