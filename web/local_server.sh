# Sourced by the test and benchmark scripts: a static server for web/dist on a free port of
# 127.0.0.1, started in the background and stopped by its process id.

local_server_pid=""
local_server_port=""

# Starts the server for DIR, logging to LOG; sets local_server_port, or fails within 60 s.
start_local_server() {
  local dir="$1" log="$2" end=$((SECONDS + 60))
  # Port 0: the server takes a free port itself and names it; -u so that it says so at once. The
  # log exists before the server opens it, however late a loaded machine starts it.
  : >"$log"
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$dir" >"$log" 2>&1 &
  local_server_pid=$!
  while ((SECONDS < end)); do
    local_server_port="$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)"
    [[ -n "$local_server_port" ]] && return 0
    kill -0 "$local_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the web server did not start:" >&2
  cat "$log" >&2
  return 1
}

stop_local_server() {
  if [[ -n "$local_server_pid" ]]; then
    kill "$local_server_pid" 2>/dev/null || true
    wait "$local_server_pid" 2>/dev/null || true
    local_server_pid=""
  fi
}
