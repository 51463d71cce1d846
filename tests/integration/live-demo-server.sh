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
# makes them and the others wait for it. demo_packages_cache sets $demo_cache to the folder
# (content-set/ and packages/ in it; readers that take long hold "$demo_cache/.lock" shared);
# cached_demo_packages gives the calling script its own copy to serve (tests may alter theirs).
demo_packages_cache() {
  demo_cache="$build/integration-demo-packages"
  local gen="$build/tools/demo-content/orvella-demo-content" pack="$build/tools/pack/orvella-pack"
  mkdir -p "$demo_cache"
  (
    flock 9
    if [[ ! -f "$demo_cache/.done" || "$gen" -nt "$demo_cache/.done" ||
      "$pack" -nt "$demo_cache/.done" ]]; then
      rm -rf "$demo_cache/content-set" "$demo_cache/packages" "$demo_cache/.done"
      "$gen" --out "$demo_cache/content-set" >/dev/null || exit 1
      "$pack" "$demo_cache/content-set/content" "$demo_cache/packages" >/dev/null || exit 1
      touch "$demo_cache/.done"
    fi
  ) 9>"$demo_cache/.lock" || fail "the demo content could not be generated and packed"
}

cached_demo_packages() {
  demo_packages_cache
  (
    flock -s 9
    cp -a "$demo_cache/packages" "$work/packages"
  ) 9>"$demo_cache/.lock" || fail "the demo packages could not be copied"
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
