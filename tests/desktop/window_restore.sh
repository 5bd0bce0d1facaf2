#!/usr/bin/env bash
# The real window under Xvfb with a window manager (openbox): the windowed place and size a
# player left survive fullscreen and maximising. A game quit in fullscreen opens fullscreen and,
# back out of it, stands where it was (not lower by the frame at every launch); a maximised window
# remembers its windowed size and place, not the maximised ones.
# usage: window_restore.sh KOBI_BINARY   (runs itself again inside xvfb-run)
set -euo pipefail
kobi=$1
. "$(dirname "$0")/openbox_session.sh" window_restore "xdotool xprop openbox" "$0" "$@"

# Leak checking off, as in window_manager.sh: SDL's D-Bus and GL driver allocations.
start() {  # start ARGS...: the game on $dir/settings.txt, framed and focused; sets $pid and $wid
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy \
    "$kobi" --settings "$dir/settings.txt" --start Main_page "$@" 2>> "$dir/err.txt" &
  pid=$!
  pids+=($pid)
  wait_for 60 test -s "$dir/settings.txt" || { cat "$dir/err.txt"; fail "the game did not start"; }
  wid=$(window_of "$pid")
  [ -n "$wid" ] || fail "the game opened no window"
  wait_framed "$pid" || fail "the window was not framed"
  sleep 1.5  # and the game has put it back where it was, within the frame
  xdotool windowactivate --sync "$wid"
}
stop() {  # closes the game as the window manager would and waits for it
  kill "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the game did not end cleanly (exit status $status)"
}
saved() { sed -n "s/^$1 = //p" "$dir/settings.window.txt"; }
place() { echo "$(saved width)x$(saved height) at $(saved x),$(saved y) fullscreen $(saved fullscreen)"; }
wm_state() { xprop -id "$wid" _NET_WM_STATE; }
is_fullscreen() { wm_state | grep -q _NET_WM_STATE_FULLSCREEN; }
not_fullscreen() { ! is_fullscreen; }
is_maximised() { wm_state | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
leave() { printf 'width = 640\nheight = 480\nx = 100\ny = 100\nfullscreen = 0\n' > "$dir/settings.window.txt"; }

# Quit in fullscreen, three times over: each launch opens fullscreen, and out of it the window is
# where it was left.
leave
start
xdotool key F11
wait_for 10 is_fullscreen || fail "F11 did not go fullscreen"
stop
[ "$(place)" = "640x480 at 100,100 fullscreen 1" ] || fail "quit in fullscreen saved $(place)"
for launch in 2 3 4; do
  start
  wait_for 10 is_fullscreen || fail "launch $launch did not open fullscreen"
  xdotool key F11
  wait_for 10 not_fullscreen || fail "F11 did not leave fullscreen at launch $launch"
  sleep 1.5  # framed again and put back
  xdotool key F11
  wait_for 10 is_fullscreen || fail "F11 did not go fullscreen again at launch $launch"
  stop
  [ "$(place)" = "640x480 at 100,100 fullscreen 1" ] || fail "launch $launch, back from fullscreen, saved $(place)"
done

# Maximised with a double click on its title bar and quit so: the windowed size and place are kept.
leave
start
xdotool mousemove 300 90 click --repeat 2 --delay 80 1
wait_for 10 is_maximised || fail "the double click on the title bar did not maximise the window"
sleep 1
stop
[ "$(place)" = "640x480 at 100,100 fullscreen 0" ] || fail "quit maximised saved $(place)"
echo "window restore: fullscreen and maximised windows come back to their windowed place"
