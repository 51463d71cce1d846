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

start_demo_server() {
  work=$(mktemp -d)
  trap 'stop_demo_server; rm -rf "$work"' EXIT
  "$build/tools/demo-content/orvella-demo-content" --out "$work/content-set" >/dev/null
  "$build/tools/pack/orvella-pack" "$work/content-set/content" "$work/packages" >/dev/null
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
