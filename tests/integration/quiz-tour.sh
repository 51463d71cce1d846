#!/usr/bin/env bash
# The quiz's tours on the orvella program against the demo server: a first start signs in and
# brings the main packages onto the device, a second plays the tour — scripts/quiz-tour.txt by
# touch, or with "remote" scripts/quiz-remote-tour.txt by the remote's keys alone on a
# remote-control build. Its pictures are kept in BUILD_DIR/artifacts/quiz-tour (or
# quiz-remote-tour) to be looked at; the app's log there must hold no error. Sharing saves into a
# pictures folder of the scratch home, never the user's.
#
#   quiz-tour.sh BUILD_DIR SOURCE_DIR [remote]
set -euo pipefail
build=$1
src=$2
mode=${3:-touch}
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
start_demo_server
case $mode in
  touch)
    tour=$src/scripts/quiz-tour.txt
    shots=$build/artifacts/quiz-tour
    ;;
  remote)
    tour=$src/scripts/quiz-remote-tour.txt
    shots=$build/artifacts/quiz-remote-tour
    sed -i 's/"signal": "tarv"}/"signal": "tarv", "remoteControl": true}/' "$work/app/orvella.json"
    grep -q '"remoteControl": true' "$work/app/orvella.json" || fail "no remote-control configuration"
    ;;
  *) fail "unknown mode '$mode' (touch or remote)" ;;
esac

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config SDL_VIDEODRIVER=offscreen
unset XDG_PICTURES_DIR
mkdir -p "$HOME"
data=$work/data
rm -rf "$shots"
mkdir -p "$shots"
run() {
  ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" --config "$work/app/orvella.json" \
    --offscreen --no-audio --no-control-socket --simulated 900 "$@"
}
# The first start waits for its events. A remote-control build shows no intro carousel, so it
# plays only the steps of scripts/first-start-tour.txt after its pictures.
first_tour=$src/scripts/first-start-tour.txt
if [[ $mode == remote ]]; then
  first_tour=$work/first-start-tour.txt
  sed -n '/^expect-log/,$p' "$src/scripts/first-start-tour.txt" >"$first_tour"
fi
run --tour "$first_tour" --tour-shots "$work" \
  >"$work/first.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first.log")"
set +e
run --tour "$tour" --tour-shots "$shots" >"$shots/app.log" 2>&1
status=$?
set -e
if [[ $status -ne 0 ]]; then
  fail "the tour (status $status): $(grep -m 1 'error\] TOUR: ' "$shots/app.log" || tail -5 "$shots/app.log")"
fi
if grep -q '\] \[error\] ' "$shots/app.log"; then
  fail "the app logged errors: $(grep -m 3 '\] \[error\] ' "$shots/app.log")"
fi
shared=$(ls "$HOME/Pictures"/Orvella_*.png 2>/dev/null | head -n 1)
[[ -n $shared ]] || fail "the shared picture is not in the pictures folder"
cp "$shared" "$shots/shared.png"
echo "quiz tour ($mode): pictures in $shots"
