# Sourced: start_xvfb DIR [XVFB OPTION...] starts a private virtual X server,
# which picks a free display and tells its number (-displayfd). It sets
# xvfb_pid and exports DISPLAY; the server's messages go to DIR/xvfb.log.
# Returns 1 when no server came up within ten seconds.
start_xvfb() {
  local dir=$1
  shift
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  local display
  display=$(head -n1 "$dir/display" 2>/dev/null || true)
  [[ -n $display ]] || return 1
  export DISPLAY=":$display"
}
