# Sourced by the shell tests: a private Xvfb on a display of its own choosing, started in the
# background; the caller stops it by its process id.

xvfb_pid=""
xvfb_display=""

# Starts Xvfb with a screen of SCREEN (WIDTHxHEIGHTxDEPTH), its log and display number in DIR;
# sets xvfb_display (":N") and xvfb_pid. Fails within 60 s, at once if Xvfb ends first, naming
# the reason and Xvfb's log; what it started it then stops itself.
start_xvfb() {
  local screen="$1" dir="$2" end=$((SECONDS + 60)) number="" rc=0
  # -displayfd: Xvfb takes only a number whose sockets it can listen on, so it never shares one
  # with a server that a lock file here does not show (one in another root, whose abstract socket
  # is the same), and writes it once it takes clients. The file exists before Xvfb opens it,
  # however late a loaded machine starts it.
  : >"$dir/xvfb.display"
  # -noreset: the tests' short clients (xdotool, xwininfo) come and go while the program under
  # test is still starting; without it the server resets each time the last of them leaves, and
  # a client that connects during the reset is refused ("cannot open display").
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  while ((SECONDS < end)); do
    # A whole line: the number is written in one go with its newline.
    if read -r number <"$dir/xvfb.display" && [[ "$number" =~ ^[0-9]+$ ]]; then
      xvfb_display=":$number"
      return 0
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      wait "$xvfb_pid" || rc=$?
      xvfb_pid=""
      echo "Xvfb ended (exit status $rc) before it gave a display; its log:" >&2
      cat "$dir/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  echo "Xvfb gave no display within 60 s; its log:" >&2
  cat "$dir/xvfb.log" >&2
  return 1
}
