# Sourced by the window tests that need a window manager: `fail` (which shows what each game
# wrote to its err.txt in $dir), the run inside xvfb-run (the sourcing script is run again there),
# a scratch folder $dir removed at exit with every process in $pids, `wait_for`, `window_of`, `wait_framed`,
# and openbox started and managing the screen.
# usage: . openbox_session.sh NAME "TOOL..." "$0" "$@"
name_=$1 tools_=$2 self_=$3
shift 3
fail() {
  echo "$name_: $*" >&2
  # The games' own words on the way: the scratch folder goes with the exit.
  if [ -n "${dir:-}" ]; then
    for log in "$dir"/err.txt "$dir"/*/err.txt "$dir"/openbox.log; do
      [ -s "$log" ] && { echo "--- ${log#"$dir"/}:" >&2; tail -n 40 "$log" >&2; }
    done
  fi
  exit 1
}
if [ -z "${KOBI_IN_XVFB:-}" ]; then
  for tool in xvfb-run $tools_; do
    command -v "$tool" > /dev/null || fail "$tool is missing (scripts/packages.txt)"
  done
  exec env KOBI_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$self_" "$@"
fi

dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; wait "$p" 2> /dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done
}
openbox > "$dir/openbox.log" 2>&1 &
pids+=($!)
# A window manager announces itself on the root window once it manages the screen.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }
wait_for 30 wm_up || fail "openbox did not start"
window_of() {  # window_of PID: that game's window, waited for (nothing after a minute without one)
  timeout 60 xdotool search --sync --pid "$1" --name '^Kobi$' 2> /dev/null | head -1 || true
}
wait_framed() {  # wait_framed PID: until that game's window is up and openbox has framed it
  local wid
  wid=$(window_of "$1")
  [ -n "$wid" ] && wait_for 20 sh -c "xprop -id $wid _NET_FRAME_EXTENTS | grep -q ' = '"
}
