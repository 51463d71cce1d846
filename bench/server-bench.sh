#!/usr/bin/env bash
# orvella-server benchmarks on loopback, with nginx as the yardstick for package downloads.
#
#   bench/server-bench.sh [BUILD_DIR]      (default: build/release; needs orvella-server,
#                                           bench/orvella-bench-server-load, nginx, curl, taskset)
#
# 1. A 50 MB package zip fetched with curl from orvella-server and from nginx serving the same
#    file, both over HTTPS with the demo certificate and pinned to the same 4 processors: one
#    download and 8 at once, RUNS rounds each alternating the two servers; medians and the
#    median per-round ratio.
# 2. Signed "content/list" requests per second with the server pinned to 4 processors and the
#    load generator on others (SECONDS_LIST, default 20; LIST_CLIENTS connections, default 32).
# 3. The session load: 200 clients doing tourist login -> course list -> save grade for
#    SECONDS_SESSION (default 60), SQLite with full synchronous commits.
# Environment: SERVER_CPUS (default 0-3), CLIENT_CPUS (default 4-11), RUNS (default 7),
# PHASES (default "download list session": the parts to run), LIST_CLIENTS (default 32).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/release}
server_bin=$build/server/orvella-server
load_bin=$build/bench/orvella-bench-server-load
server_cpus=${SERVER_CPUS:-0-3}
client_cpus=${CLIENT_CPUS:-4-11}
runs=${RUNS:-7}
phases=" ${PHASES:-download list session} "
for tool in "$server_bin" "$load_bin"; do
  [[ -x $tool ]] || { echo "server-bench: missing $tool (build the release preset)" >&2; exit 1; }
done
for tool in nginx curl taskset openssl; do
  command -v "$tool" >/dev/null || { echo "server-bench: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orvella-server-bench-XXXXXX)
chmod 755 "$work"  # nginx workers run unprivileged
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$root/scripts/make-demo-cert" "$work/cert" >/dev/null
mkdir -p "$work/res/course/big" "$work/data" "$work/nginx"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/res/course/big/big.zip"
echo "course/big/big.zip|1|51200" >"$work/res/course/big/version.txt"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 200); do
    curl -sk -o /dev/null "https://127.0.0.1:$1/$2" && return 0
    sleep 0.05
  done
  echo "server-bench: nothing answers on port $1" >&2
  exit 1
}

# orvella-server with the demo signing constants, HTTPS, SQLite with full synchronous commits.
start_server() {  # port workerThreads
  cat >"$work/server-$1.json" <<EOF
{"demo": true, "listen": {"address": "127.0.0.1", "port": $1},
 "tls": {"certificate": "$work/cert/server.crt", "key": "$work/cert/server.key"},
 "dataDir": "$work/data-$1", "resourceDir": "$work/res", "workerThreads": $2}
EOF
  taskset -c "$server_cpus" "$server_bin" --config "$work/server-$1.json" 2>"$work/server-$1.log" &
  pids+=($!)
  wait_port "$1" health
}

nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 4;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 30;
  types { application/zip zip; }
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $work/cert/server.crt;
    ssl_certificate_key $work/cert/server.key;
    location /res/ { alias $work/res/; }
    location = /health { return 200 "ok\n"; }
  }
}
EOF
taskset -c "$server_cpus" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
pids+=($!)
wait_port "$nginx_port" health

server_port=$(free_port)
start_server "$server_port" 256

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# MB/s of one download, and of 8 parallel ones (their sum).
one_stream() {  # port
  taskset -c "$client_cpus" curl -s --cacert "$work/cert/server.crt" -o /dev/null \
    -w '%{speed_download}\n' "https://127.0.0.1:$1/res/course/big/big.zip" |
    awk '{printf "%.1f\n", $1 / 1048576}'
}
eight_streams() {  # port
  for _ in 1 2 3 4 5 6 7 8; do one_stream "$1" & done | awk '{s += $1} END {printf "%.1f\n", s}'
  wait
}
# $runs rounds, each measuring orvella-server and then nginx, so that a drift of the machine's
# speed moves both: the medians of each and the median of the per-round ratios.
compare() {  # measure-function
  local rounds
  rounds=$(for _ in $(seq "$runs"); do
    echo "$("$1" "$server_port") $("$1" "$nginx_port")"
  done)
  echo "$(cut -d' ' -f1 <<<"$rounds" | median) $(cut -d' ' -f2 <<<"$rounds" | median)" \
    "$(awk '{printf "%.3f\n", $1 / $2}' <<<"$rounds" | median)"
}

if [[ $phases == *" download "* ]]; then
echo "== 50 MB package over HTTPS, server and nginx on processors $server_cpus ($runs rounds)"
read -r ours_one nginx_one ratio_one < <(compare one_stream)
read -r ours_all nginx_all ratio_all < <(compare eight_streams)
printf '%-26s %14s %18s\n' "" "1 stream MB/s" "8 streams MB/s"
printf '%-26s %14s %18s\n' orvella-server "$ours_one" "$ours_all" nginx "$nginx_one" "$nginx_all" \
  "median per-round ratio" "$ratio_one" "$ratio_all"
echo
fi

if [[ $phases == *" list "* ]]; then
echo "== signed content/list, server on processors $server_cpus, clients on $client_cpus"
list_port=$(free_port)
start_server "$list_port" 256
taskset -c "$client_cpus" "$load_bin" --scenario list --clients "${LIST_CLIENTS:-32}" \
  --seconds "${SECONDS_LIST:-20}" \
  --port "$list_port" --tls "$work/cert/server.crt"
echo
fi

if [[ $phases == *" session "* ]]; then
echo "== session load: 200 clients, login -> course list -> save grade"
session_port=$(free_port)
start_server "$session_port" 256
"$load_bin" --scenario session --clients 200 --seconds "${SECONDS_SESSION:-60}" \
  --port "$session_port" --tls "$work/cert/server.crt"
fi
