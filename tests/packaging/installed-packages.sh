#!/usr/bin/env bash
# The Debian packages end to end: cpack builds them from BUILD_DIR, dpkg -x unpacks them into a
# scratch root, and the unpacked programs run there and nowhere else:
#   the installed server refuses the demo configuration, then serves on loopback with a
#     configuration made like the package's postinst makes one (own signing values, own key);
#   the installed generator makes the built-in resources as installed, the installed packer
#     packs the build's demo content set as the build's packer did, the server publishes it;
#   the installed app, headless, in a fresh home: its first start downloads the packages, its
#     second start reaches a usable menu, with its resources from the unpacked tree and its data
#     in the XDG places, and nothing written beside its binary;
#   with xvfb-run: the desktop entry's command opens the app's window on an X display (the
#     picture is KEEP_DIR/installed-window.png);
#   with lintian: the packages lint clean (no error, no warning).
# With KEEP_DIR=DIR the packages, the lint report and the picture are copied there.
#
#   installed-packages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/orvella-packages-XXXXXX)
server_pid=
cleanup() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Packages.
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
if grep -q "CPack Warning" "$work/cpack.log"; then fail "cpack warned: $(cat "$work/cpack.log")"; fi
for package in orvella orvella-tools orvella-server; do
  deb=$(ls "$work/pkg/${package}_"*.deb 2>/dev/null | head -n 1)
  [[ -n $deb ]] || fail "no package $package"
  dpkg-deb --field "$deb" Depends | grep -q "libc6" || fail "$package: no library dependencies"
  dpkg -x "$deb" "$work/root"
done
if [[ -n ${KEEP_DIR:-} ]]; then
  mkdir -p "$KEEP_DIR"
  cp "$work/pkg/"*.deb "$KEEP_DIR/"
fi
usr=$work/root/usr
for file in bin/orvella bin/orvella-pack bin/orvella-track bin/orvella-demo-content \
  bin/orvella-server share/orvella/orvella.json share/orvella/resources/config/SpellData.txt \
  share/applications/org.orvella.Orvella.desktop share/metainfo/org.orvella.Orvella.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.orvella.Orvella.svg lib/systemd/system/orvella-server.service \
  share/orvella-server/pages/termsOfUse.html share/doc/orvella-server/examples/orvella-server.json; do
  [[ -e $usr/$file ]] || fail "not installed: /usr/$file"
done
# The font links resolve inside the root: give the root the dependencies' files, as dpkg would.
for pair in default.ttc:wqy/wqy-microhei.ttc fallback.ttf:dejavu/DejaVuSans.ttf; do
  link=$usr/share/orvella/resources/fonts/${pair%%:*}
  target=/usr/share/fonts/truetype/${pair#*:}
  font=$(readlink "$link") || fail "no font link $link"
  [[ $font == ../* ]] || fail "the font link is not relative: $font"
  mkdir -p "$usr/$(dirname "${target#/usr/}")"
  ln -s "$target" "$usr/${target#/usr/}"
  [[ -e $link ]] || fail "the font link leads nowhere: $font"
done
exec_line=$(sed -n 's/^Exec=//p' "$usr/share/applications/org.orvella.Orvella.desktop")
[[ $exec_line == orvella ]] || fail "the desktop entry runs '$exec_line'"

# The installed server with the demo configuration: refused, and says why.
mkdir -p "$work/demo-server"
grep -v '"demo": true' "$src/server/demo/orvella-server.json" >"$work/demo-server/orvella-server.json"
chmod 600 "$work/demo-server/orvella-server.json"
if "$usr/bin/orvella-server" --config "$work/demo-server/orvella-server.json" \
  >"$work/demo-refused.log" 2>&1; then
  fail "the installed server served with the demo values"
fi
grep -q "demo values" "$work/demo-refused.log" || fail "no reason given: $(cat "$work/demo-refused.log")"

# A configuration of its own, made from the installed template as the postinst makes one.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
etc=$work/etc/orvella
mkdir -p -m 0700 "$etc/tls" "$work/var/data" "$work/var/resources"
(
  umask 077
  # As the postinst makes it: no address in it, the app checks the pinned key, not the name.
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -sha256 -keyout "$etc/tls/server.key" \
    -out "$etc/tls/server.crt" -subj "/CN=$(hostname)/O=Orvella server" \
    -addext "basicConstraints=critical,CA:FALSE" -addext "extendedKeyUsage=serverAuth" 2>/dev/null
)
pub_key=$(openssl rsa -in "$etc/tls/server.key" -RSAPublicKey_out -outform DER 2>/dev/null |
  od -An -v -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
app_id=$(od -An -N8 -tu8 /dev/urandom | tr -d ' ' | cut -c1-16)
while [[ ${#app_id} -lt 16 ]]; do app_id="${app_id}7"; done
salt=$(openssl rand -hex 8)
sed -e "s/@WAPPID@/$app_id/" -e "s/@SALT@/$salt/" -e "s|/etc/orvella|$etc|g" \
  -e "s|/var/lib/orvella|$work/var|g" -e "s|/usr/share/orvella-server|$usr/share/orvella-server|g" \
  -e 's/"0.0.0.0"/"127.0.0.1"/' -e "s/8443/$port/" \
  "$usr/share/orvella-server/orvella-server.json.in" >"$etc/orvella-server.json"
chmod 600 "$etc/orvella-server.json"
if grep -q "q7#Lm2\|4829175036218457" "$etc/orvella-server.json"; then fail "demo values left"; fi

# The installed tools. The generator's whole content set takes minutes of every processor, and
# the build already made it once with the same program for the other end-to-end scripts
# (live-demo-server.sh), so here the installed generator makes the built-in resources, which
# must equal the installed ones file by file, and the installed packer packs the build's content
# set again, which must give the build's packages byte for byte. The server publishes those.
"$usr/bin/orvella-demo-content" --builtins "$work/builtins" --jobs 2 >"$work/content.log" 2>&1 ||
  fail "orvella-demo-content: $(tail -5 "$work/content.log")"
made=0
while IFS= read -r -d '' file; do
  made=$((made + 1))
  cmp -s "$work/builtins/$file" "$usr/share/orvella/resources/$file" ||
    fail "orvella-demo-content made $file unlike the installed resource"
done < <(cd "$work/builtins" && find . -type f -printf '%P\0')
[[ $made -gt 0 ]] || fail "orvella-demo-content made no built-in resource"
# shellcheck source=../integration/live-demo-server.sh
source "$src/tests/integration/live-demo-server.sh"
demo_packages_cache
(
  flock -s 9
  "$usr/bin/orvella-pack" "$demo_cache/content-set/content" "$work/packages" >"$work/pack.log" \
    2>&1 || exit 1
  diff -r "$demo_cache/packages" "$work/packages" >"$work/pack-diff.log" 2>&1 || exit 2
) 9>"$demo_cache/.lock" || case $? in
  2) fail "the installed orvella-pack packed unlike the build's: $(head -5 "$work/pack-diff.log")" ;;
  *) fail "orvella-pack: $(tail -5 "$work/pack.log")" ;;
esac
"$usr/bin/orvella-server" publish "$work/packages" --config "$etc/orvella-server.json" \
  >"$work/publish.log" 2>&1 || fail "publish: $(cat "$work/publish.log")"
"$usr/bin/orvella-server" --config "$etc/orvella-server.json" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  kill -0 "$server_pid" 2>/dev/null || fail "the server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
if grep -q "can be read by other users" "$work/server.log"; then fail "configuration not owner-only"; fi

# The app, as a user who installed it: a fresh home, no build-tree variables.
home=$work/home
mkdir -p "$home/.config/orvella"
cat >"$home/.config/orvella/orvella.json" <<JSON
{
  "server": {"apiBaseUrl": "https://127.0.0.1:$port/api/"},
  "tls": {"pinnedServerKey": "$pub_key"},
  "signing": {"wAppId": "$app_id", "salt": "$salt"},
  "channel": {"signal": "tarv"}
}
JSON
before=$(find "$work/root" | sort)
run_app() {
  env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$home" SDL_VIDEODRIVER=offscreen \
    orvella --offscreen --no-audio --no-control-socket "$@"
}
# The first start waits for its events (the tour ends once the main packages are unpacked).
run_app --simulated 600 --tour "$src/scripts/first-start-tour.txt" --tour-shots "$work" \
  >"$work/first.log" 2>&1 ||
  fail "first start: $(tail -5 "$work/first.log")"
grep -q "LOGIN: signed in as a tourist" "$work/first.log" ||
  fail "first start: no tourist login: $(grep -m 5 'error' "$work/first.log")"
run_app --exit-when-ready >"$work/second.log" 2>&1 || fail "second start: $(tail -5 "$work/second.log")"
grep "menu usable after" "$work/second.log" || fail "the menu never became usable"
grep -q "RESOURCES: roots $usr/share/orvella/resources" "$work/second.log" ||
  fail "resources not from the unpacked tree: $(grep -m 1 'RESOURCES: roots' "$work/second.log")"
if grep -q "RESOURCES: .* not found" "$work/second.log"; then
  fail "missing resources: $(grep -m 5 'RESOURCES' "$work/second.log")"
fi
data=$home/.local/share/orvella
for package in atlas sounds config; do
  [[ -f $data/$package/version.txt ]] || fail "package $package not in the XDG data folder"
done
[[ $(find "$work/root" | sort) == "$before" ]] || fail "the app wrote into its installed tree"
[[ ! -e $home/.local/share/orvella.json ]] || fail "a configuration beside the data folder"

# The desktop entry's command on an X display (Xvfb), as a session would start it.
if command -v xvfb-run >/dev/null; then
  env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$home" \
    xvfb-run -a -s "-screen 0 1280x720x24" $exec_line --no-audio --no-control-socket \
    --screenshot "$work/window.png" --after 12 >"$work/window.log" 2>&1 ||
    fail "the app on Xvfb: $(tail -5 "$work/window.log")"
  [[ -s $work/window.png ]] || fail "the app on Xvfb wrote no picture"
  grep -q "window on the 'x11' video driver" "$work/window.log" ||
    fail "the app on Xvfb opened no X window: $(grep -m 1 'PLATFORM' "$work/window.log")"
  if grep -q '\[error\]' "$work/window.log"; then
    fail "the app on Xvfb: $(grep -m 3 '\[error\]' "$work/window.log")"
  fi
  [[ -z ${KEEP_DIR:-} ]] || cp "$work/window.png" "$work/window.log" "$KEEP_DIR/"
else
  echo "installed-packages: xvfb-run missing, the windowed start is not checked" >&2
fi

if command -v lintian >/dev/null; then
  lintian --info "$work/pkg/"*.deb >"$work/lintian.txt" 2>&1 || true
  [[ -z ${KEEP_DIR:-} ]] || cp "$work/lintian.txt" "$KEEP_DIR/lintian.txt"
  if grep -E '^[EW]: ' "$work/lintian.txt"; then fail "lintian"; fi
else
  echo "installed-packages: lintian missing, the packages are not linted" >&2
fi
echo "PASS"
