#!/usr/bin/env bash
# The AR road end to end (scripts/ar-tour.txt): the demo server (live-demo-server.sh), a first
# start of the orvella program to sign in and bring the main packages onto the device, then the
# tour headless on the virtual camera — the card sets, the intro, the download of the animal
# cards, a card in view with its model on it, a tap playing an animation, the fixed view, a
# column button, the photo in its frame, a painted page's model, and back to the menu; the AR
# user source is on the server once. Pictures in BUILD_DIR/artifacts/ar-tour for people to look at.
#
#   ar-tour.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server

data=$work/app/data
shots=$build/artifacts/ar-tour
rm -rf "$shots"
mkdir -p "$shots"
run_app() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket "$@"
}

run_app --simulated 600 --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first.log")"

run_app --camera virtual --tour "$src/scripts/ar-tour.txt" --tour-shots "$shots" \
  >"$shots/app.log" 2>&1 || fail "the AR tour: $(grep 'TOUR:' "$shots/app.log" | tail -3)"
grep -q "TOUR: finished" "$shots/app.log" || fail "the AR tour did not finish"
for shot in ar-1-sets ar-2-intro ar-3-download ar-4-scan ar-5-on-card ar-6-animation \
  ar-7-fixed-view ar-8-column ar-9-photo ar-10-painted; do
  [[ -s "$shots/$shot.png" ]] || fail "no picture $shot.png"
done
# The photo was saved where the share frame found it, and the package is on the device.
ls "$data"/Screenshot/ARShare*.png >/dev/null || fail "no photo saved"
[[ -f "$data/ar/animalcards/version.txt" ]] || fail "the animal cards were not unpacked"
# The AR entry this installation first came through reached the server once: the first AR screen
# (the animal cards) reported it, the painting screen after it did not ask again.
sources=$(python3 - "$work/server/data/orvella.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
print("|".join(row[0] for row in db.execute("SELECT source FROM user_sources")))
PY
)
[[ $sources == "动物卡片" ]] || fail "the server's AR user sources are '$sources', not the animal cards"
[[ $(grep -c "记录AR用户来源" "$shots/app.log") -eq 1 ]] || fail "the AR user source was not sent once"
grep -q "user source 动物卡片 recorded" "$shots/app.log" || fail "the AR user source was not kept"
echo "AR tour: pictures in $shots"
