#!/usr/bin/env bash
# The real window under Xvfb: resized to another shape, the picture is letterboxed and clicks
# are mapped through the same fit. A click on the bar where a stretched picture would have the
# main page's sound toggle does nothing; a click on the toggle where the letterbox draws it
# switches the stored sound off.
# usage: window_clicks.sh KOBI_BINARY   (runs itself again inside xvfb-run)
set -euo pipefail
kobi=$1
fail() {
  echo "window_clicks: $*" >&2
  [ -s "${dir:-}/err.txt" ] && { echo "--- the game's stderr:" >&2; tail -n 40 "$dir/err.txt" >&2; }
  exit 1
}
if [ -z "${KOBI_IN_XVFB:-}" ]; then
  command -v xvfb-run > /dev/null || fail "xvfb-run is missing (scripts/packages.txt: xvfb)"
  command -v xdotool > /dev/null || fail "xdotool is missing (scripts/packages.txt: xdotool)"
  exec env KOBI_IN_XVFB=1 xvfb-run -a -s "-screen 0 1400x1400x24" "$0" "$@"
fi

dir=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2> /dev/null || true
  [ -z "$pid" ] || wait "$pid" 2> /dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
settings=$dir/settings.txt
sound() { sed -n 's/^sound_on=//p' "$settings" 2> /dev/null; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done
}

# The game lays out for 800x600 and keeps that layout in a 1000x1250 window: drawn 1000x750
# (scale 1.25) with bars of 250 above and below. Its sound toggle sits at (624, 44) in the
# game (origin bottom left): (780, 945) in the window. A picture stretched to the window would
# put it at (780, 1158), on the bottom bar here.
# Leak checking is off for this one run: on X11 SDL brings in D-Bus and the GL driver, whose
# own allocations LeakSanitizer reports; the game's code is leak-checked by the other tests,
# the window loop among them on SDL's dummy driver (test_e2e_window).
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$kobi" --settings "$settings" --size 800x600 --start Main_page 2> "$dir/err.txt" &
pid=$!
wait_for 60 test -s "$settings" || { cat "$dir/err.txt"; fail "the game did not start"; }
wid=$(timeout 60 xdotool search --sync --name '^Kobi$' 2> /dev/null | head -1) || true
[ -n "$wid" ] || fail "no window"
xdotool windowmove "$wid" 0 0  # all of it on the 1400x1400 screen, so every click lands
xdotool windowsize "$wid" 1000 1250
wait_for 20 sh -c "xdotool getwindowgeometry $wid | grep -q 'Geometry: 1000x1250'" || fail "the window was not resized"
sleep 3  # the main page is up, and the game has drawn the new shape
[ "$(sound)" = 1 ] || fail "sound_on is $(sound) before the clicks"

xdotool mousemove --window "$wid" 780 1158 click 1
sleep 2
[ "$(sound)" = 1 ] || fail "a click on the bar reached the game (sound_on $(sound))"

xdotool mousemove --window "$wid" 780 945 click 1
wait_for 20 sh -c "grep -q '^sound_on=0' '$settings'" || fail "a click on the toggle did not switch the sound off"
kill "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the game did not end cleanly (exit status $status)"
pid=""
grep -q '^width = 1000$' "$dir/settings.window.txt" || fail "the resized window was not remembered"
echo "window clicks: bar ignored, toggle pressed"
