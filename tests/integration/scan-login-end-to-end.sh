#!/usr/bin/env bash
# The scan login end to end, between the orvella program in remote-control mode and
# orvella-server (live-demo-server.sh): the tour scan-login-tour.txt opens the settings and
# screenshots the QR code; meanwhile this script reads the code from that screenshot with
# zbarimg, and headless Chromium (scan-phone-browser.py) opens the link, signs in by the SMS
# code from the server's outbox and confirms; the tour then sees the phone's profile. The next
# start signs in with the stored secret.
#
#   scan-login-end-to-end.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
here=$(dirname "${BASH_SOURCE[0]}")
for tool in zbarimg chromium; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.txt)"
done
# shellcheck source=live-demo-server.sh
source "$here/live-demo-server.sh"
start_demo_server
# A remote-control build.
sed -i 's/"signal": "tarv"}/"signal": "tarv", "remoteControl": true}/' "$work/app/orvella.json"
grep -q '"remoteControl": true' "$work/app/orvella.json" || fail "no remote-control configuration"

data=$work/app/data
run_app() {
  SDL_VIDEODRIVER=offscreen ORVELLA_DATA_DIR="$data" "$build/src/main/orvella" \
    --config "$work/app/orvella.json" --offscreen --no-audio --no-control-socket "$@"
}
# The first start waits for its events. A remote-control build shows no intro carousel, so the
# steps of scripts/first-start-tour.txt after its pictures: the sign-in and the main packages.
sed -n '/^expect-log/,$p' "$src/scripts/first-start-tour.txt" >"$work/first-start-tour.txt"
run_app --simulated 600 --tour "$work/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first.log")"

shots=$work/shots
mkdir -p "$shots"
run_app --simulated 900 --tour "$here/scan-login-tour.txt" --tour-shots "$shots" \
  >"$work/tour.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do
  [[ -s "$shots/scan-qr.png" ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
[[ -s "$shots/scan-qr.png" ]] || fail "no QR screenshot: $(grep -m 1 'error\] TOUR: ' "$work/tour.log" || tail -3 "$work/tour.log")"
sleep 1  # the picture is complete
link=$(zbarimg -q --raw "$shots/scan-qr.png" | head -n 1)
[[ $link == "https://127.0.0.1:$port/scan?s="* ]] || fail "the screenshot's QR code reads '$link'"
python3 "$here/scan-phone-browser.py" "$link" 13900000099 "$work/server/data/sms-outbox.txt" ||
  fail "the browser could not confirm"
wait "$app_pid" || fail "the tour failed: $(grep -m 1 'error\] TOUR: ' "$work/tour.log" || tail -3 "$work/tour.log")"
[[ -s "$shots/scan-logged-in.png" ]] || fail "no picture of the profile"
mkdir -p "$build/artifacts/scan-login"
cp "$shots"/*.png "$build/artifacts/scan-login/"

# The next start keeps the phone account.
run_app --exit-when-ready >"$work/next.log" 2>&1 || fail "next start: $(tail -5 "$work/next.log")"
grep -q "LOGIN: signed in with the stored secret" "$work/next.log" ||
  fail "the next start did not sign in with the stored secret: $(grep 'LOGIN' "$work/next.log")"
if grep -q "13900000099" "$work"/*.log "$work/server.log"; then
  fail "a log holds the phone number in clear"
fi
echo "scan login end to end: confirmed from the browser, the next start signed in by secret"
