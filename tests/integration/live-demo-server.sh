# Sourced by the end-to-end scripts: the demo content generated and packed, orvella-server on a
# free loopback port with the packages published (start_demo_server; start_server_with_packages
# when the caller made $work and $work/packages itself), and the app's settings pointing at it
# with its key pinned. Needs $build and $src; makes the scratch folder $work (removed on exit,
# with the server stopped), sets $port, $pub_key, $server_pid and writes $work/app/orvella.json.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stop_demo_server() {
  if [[ -n ${server_pid:-} ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
}

# The demo packages of this build, generated and packed once and shared by every script: the
# generator writes the same bytes every time, so they are made again only when the generator or
# the packer changed. Scripts run side by side under ctest, so the first holds a lock while it
# makes them and the others wait for it. Each script serves its own copy (tests may alter theirs).
cached_demo_packages() {
  local cache="$build/integration-demo-packages"
  local gen="$build/tools/demo-content/orvella-demo-content" pack="$build/tools/pack/orvella-pack"
  mkdir -p "$cache"
  (
    flock 9
    if [[ ! -f "$cache/.done" || "$gen" -nt "$cache/.done" || "$pack" -nt "$cache/.done" ]]; then
      rm -rf "$cache/content-set" "$cache/packages" "$cache/.done"
      "$gen" --out "$cache/content-set" >/dev/null || exit 1
      "$pack" "$cache/content-set/content" "$cache/packages" >/dev/null || exit 1
      touch "$cache/.done"
    fi
  ) 9>"$cache/.lock" || fail "the demo content could not be generated and packed"
  cp -a "$cache/packages" "$work/packages"
}

start_demo_server() {
  work=$(mktemp -d)
  trap 'stop_demo_server; rm -rf "$work"' EXIT
  cached_demo_packages
  start_server_with_packages
}

# The server part alone, for a package tree already in $work/packages (made by the caller).
start_server_with_packages() {
  pub_key=$(ORVELLA_SERVER="$build/server/orvella-server" \
    "$src/server/demo/prepare-demo-server" "$work/server" "$work/packages" | tail -n 1)
  [[ ${#pub_key} -eq 540 ]] || fail "no public key from prepare-demo-server"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  sed -i "s/8443/$port/g" "$work/server/orvella-server.json"
  "$build/server/orvella-server" --config "$work/server/orvella-server.json" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    kill -0 "$server_pid" 2>/dev/null || fail "the server did not start: $(cat "$work/server.log")"
    sleep 0.1
  done

  mkdir -p "$work/app"
  cat >"$work/app/orvella.json" <<JSON
{
  "server": {"apiBaseUrl": "https://127.0.0.1:$port/api/"},
  "tls": {"pinnedServerKey": "$pub_key"},
  "channel": {"signal": "tarv"}
}
JSON
}
