#!/usr/bin/env bash
# The app's start-up end to end: the demo server (live-demo-server.sh), then the orvella program
# headless on the offscreen driver:
#   first start, empty data folder: the intro carousel, the tourist login, the bundle manifest
#     and the three main packages downloaded and unpacked;
#   second start: no carousel, the versionCode unchanged (no manifest download), the packages
#     compared and kept, the menu usable (tables loaded, tiles wired);
#   a later start without a network: the menu usable from the packages on the device;
#   a first start without a network: it goes no further (the quitting dialog; see scripts/demo's
#     pictures for how it looks).
#
#   startup-end-to-end.sh BUILD_DIR SOURCE_DIR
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

# First start: a tour that waits for each step of it (scripts/first-start-tour.txt).
run_app --simulated 600 --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 || fail "first start: $(grep 'TOUR: line' "$work/first.log" | tail -1)
$(tail -5 "$work/first.log")"
[[ -f "$work/1-first-start.png" ]] || fail "first start: no picture"
grep -q "第一次登陆，宣传页" "$work/first.log" || fail "first start showed no carousel"
grep -q "LOGIN: signed in as a tourist" "$work/first.log" || fail "first start: no tourist login"
grep -q "更新依赖文件成功!" "$work/first.log" || fail "first start: manifest not downloaded"
for package in atlas sounds config; do
  [[ -f "$data/$package/version.txt" ]] || fail "first start: package $package not unpacked"
done
[[ -f "$data/StreamingAssets" ]] || fail "first start: no bundle manifest"
[[ -f "$data/config/coursedata.assetbundle" ]] || fail "first start: no course table"

# Second start. A kept file keeps its inode and its time to the nanosecond.
stamp() { stat -c '%i %.9Y' "$@"; }
manifest_before=$(stamp "$data/StreamingAssets")
packages_before=$(stamp "$data"/{atlas,sounds,config}/version.txt)
run_app --exit-when-ready >"$work/second.log" 2>&1 || fail "second start: $(tail -5 "$work/second.log")"
grep -q "menu usable after" "$work/second.log" || fail "second start: the menu never became usable"
if grep -q "第一次登陆" "$work/second.log"; then fail "second start showed the carousel"; fi
if grep -q "更新依赖文件成功!" "$work/second.log"; then fail "second start downloaded the manifest"; fi
[[ $(stamp "$data"/{atlas,sounds,config}/version.txt) == "$packages_before" ]] ||
  fail "second start: the three main packages were not kept"
[[ $(stamp "$data/StreamingAssets") == "$manifest_before" ]] || fail "manifest rewritten"
grep "menu usable after" "$work/second.log"

# Offline starts.
run_app --offline --exit-when-ready >"$work/offline.log" 2>&1 || fail "offline start failed"
grep -q "menu usable after" "$work/offline.log" || fail "offline: the menu never became usable"
if grep -q "LOGIN: signed in" "$work/offline.log"; then fail "offline start signed in"; fi
data=$work/app/fresh-data
run_app --offline --exit-when-ready --simulated 3 >"$work/offline-first.log" 2>&1 ||
  fail "offline first start failed"
if grep -q "menu usable" "$work/offline-first.log"; then fail "offline first start went on"; fi
if grep -q "LOGIN: signed in" "$work/offline-first.log"; then
  fail "offline first start signed in"
fi
echo "PASS"
