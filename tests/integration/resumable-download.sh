#!/usr/bin/env bash
# Package delivery end to end against orvella-server, each download a process of its own
# (package_download_driver, the app's network and update services):
#   a 20 MB package killed half-way (SIGKILL) resumes at the next start from the bytes on disk
#     (the server's log shows the 206 from exactly there), finishes and unpacks;
#   bytes altered on the server (the sidecar names other bytes) are refused before unpacking:
#     the package on the device stays as it was and nothing of the new one is used;
#   a package replaced on the server while half downloaded starts over (no 206) and unpacks.
#
#   resumable-download.sh BUILD_DIR SOURCE_DIR DRIVER
set -euo pipefail
build=$1
src=$2
driver=$3
# shellcheck source=live-demo-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/live-demo-server.sh"
work=$(mktemp -d)
trap 'stop_demo_server; rm -rf "$work"' EXIT

packages=$work/packages
# A package "big" of about 20 MB (stored random bytes: nothing to gain from deflating) whose
# marker file names its version. ALTER=1 flips a byte of the zip after its sidecar was written.
make_package() {
  local version=$1 alter=${2:-0}
  mkdir -p "$packages/course/big"
  : >"$packages/StreamingAssets"
  python3 - "$packages/course/big/big.zip" "$version" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("marker.txt", "version " + sys.argv[2])
    z.writestr("payload.bin", os.urandom(20 * 1024 * 1024))
PY
  local zip=$packages/course/big/big.zip
  sha256sum "$zip" | cut -c1-64 | tr -d '\n' >"$zip.sha256"
  if [[ $alter == 1 ]]; then
    printf 'X' | dd of="$zip" bs=1 seek=$((12 * 1024 * 1024)) conv=notrunc status=none
  fi
  local kb=$((($(stat -c %s "$zip") + 1023) / 1024))
  printf 'course/big/big.zip|%s|%s' "$version" "$kb" >"$packages/course/big/version.txt"
}
publish() {
  "$build/server/orvella-server" publish "$packages" --config "$work/server/orvella-server.json" \
    >/dev/null
}

make_package 1
start_server_with_packages
data=$work/app/data
run_driver() {
  "$driver" --config "$work/app/orvella.json" --data "$data" \
    --res-base "https://127.0.0.1:$port/res/" --package course/big "$@"
}
partial=$data/.partial/course/big/big.zip
ranges() { grep -c "GET /res/course/big/big.zip: 206" "$work/server.log" || true; }

# 1. Killed half-way, resumed at the next start.
status=0
run_driver --kill-at 40 >"$work/kill.log" 2>&1 || status=$?
[[ $status -eq 137 ]] || fail "the first run was not killed (exit $status): $(tail -3 "$work/kill.log")"
[[ -f $partial && -f $partial.etag ]] || fail "no partial download with its ETag after the kill"
kept=$(stat -c %s "$partial")
total=$(stat -c %s "$packages/course/big/big.zip")
((kept > 0 && kept < total)) || fail "partial file of $kept of $total bytes"
[[ ! -f $data/course/big/version.txt ]] || fail "a half download reads as present"
run_driver >"$work/resume.log" 2>&1 || fail "resume: $(tail -5 "$work/resume.log")"
grep -q "RESULT true" "$work/resume.log" || fail "resume gave no usable package"
grep -q "GET /res/course/big/big.zip: 206 bytes $kept-$((total - 1))/$total" "$work/server.log" ||
  fail "the server answered no range from byte $kept: $(grep 206 "$work/server.log" || true)"
first=$(sed -n 's/^PROGRESS first=//p' "$work/resume.log")
((first >= kept * 100 / total)) || fail "progress started at $first%, not where it resumed"
[[ $(cat "$data/course/big/marker.txt") == "version 1" ]] || fail "resumed package not unpacked"
cmp -s <(printf 'course/big/big.zip|1|%s' $(((total + 1023) / 1024))) "$data/course/big/version.txt" ||
  fail "version file not written"
[[ ! -e $partial && ! -e $data/course/big/big.zip ]] || fail "download leftovers after the unpack"
echo "resumed at byte $kept of $total (first progress $first%)"

# 2. Altered bytes: refused before unpacking; version 1 stays usable.
make_package 2 1
publish
status=0
run_driver >"$work/altered.log" 2>&1 || status=$?
[[ $status -eq 3 ]] || fail "altered package: exit $status: $(tail -5 "$work/altered.log")"
grep -q "DIALOG: 解压文件失败！请检查您的剩余储存空间！" "$work/altered.log" || fail "no retry offered"
grep -q "does not match its checksum" "$work/altered.log" || fail "no checksum refusal logged"
[[ $(cat "$data/course/big/marker.txt") == "version 1" ]] || fail "altered package was unpacked"
grep -q "|1|" "$data/course/big/version.txt" || fail "version 1 no longer present"
[[ ! -e $data/course/big/big.zip ]] || fail "the refused zip was kept"
echo "altered package refused; version 1 kept"

# 3. Replaced on the server while half downloaded: the next attempt starts over.
make_package 3
publish
status=0
run_driver --kill-at 40 >"$work/kill3.log" 2>&1 || status=$?
[[ $status -eq 137 && -f $partial ]] || fail "third run not killed with a partial file"
before=$(ranges)
make_package 4
publish
run_driver >"$work/replaced.log" 2>&1 || fail "replaced: $(tail -5 "$work/replaced.log")"
grep -q "RESULT true" "$work/replaced.log" || fail "replaced package not usable"
[[ $(ranges) == "$before" ]] || fail "a replaced package was resumed"
[[ $(cat "$data/course/big/marker.txt") == "version 4" ]] || fail "version 4 not unpacked"
echo "replaced package started over"
echo "PASS"
