#!/usr/bin/env bash
# The real window under Xvfb with a window manager (openbox), as a player's desktop has one:
# the remembered position holds over launches instead of creeping by the frame, a position left
# off the screen comes back onto it, the default window fits a screen 800 pixels tall, the
# window does not bypass the compositor, a run pauses when the window loses the focus or is
# minimised, and a second copy on the same settings says the game is already running and ends
# without touching the progress.
# usage: window_manager.sh KOBI_BINARY DESKTOP_ENTRY   (runs itself again inside xvfb-run)
set -euo pipefail
kobi=$1
entry=$2
. "$(dirname "$0")/openbox_session.sh" window_manager "xdotool xwininfo xprop openbox" "$0" "$@"

# Leak checking is off for these runs: on X11 SDL brings in D-Bus and the GL driver, whose own
# allocations LeakSanitizer reports; the game's code is leak-checked by the other tests.
start() {  # start NAME ARGS...: the game on NAME/settings.txt in the background; sets $pid
  local name=$1; shift
  mkdir -p "$dir/$name"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy \
    "$kobi" --settings "$dir/$name/settings.txt" "$@" 2>> "$dir/$name/err.txt" &
  pid=$!
  pids+=($pid)
  wait_for 60 test -s "$dir/$name/settings.txt" || { cat "$dir/$name/err.txt"; fail "$name did not start"; }
  wait_framed "$pid" || fail "the window was not framed"
  sleep 1.5  # and the game has put it back where it was, within the frame
}
stop() {  # stop PID: closes the game as the window manager would and waits for it
  kill "$1"
  local status=0
  wait "$1" || status=$?
  [ "$status" = 0 ] || fail "the game did not end cleanly (exit status $status)"
}
saved() { sed -n "s/^$2 = //p" "$dir/$1/settings.window.txt"; }
setting() { sed -n "s/^$2=//p" "$dir/$1/settings.txt"; }

# The position SDL reports is saved and restored the same way: no creep over three launches.
mkdir -p "$dir/creep"
printf 'width = 640\nheight = 480\nx = 100\ny = 100\nfullscreen = 0\n' > "$dir/creep/settings.window.txt"
for launch in 1 2 3; do
  start creep --start Main_page
  stop "$pid"
  [ "$(saved creep x),$(saved creep y)" = "100,100" ] ||
    fail "launch $launch moved the window to $(saved creep x),$(saved creep y)"
done

# Left off the screens (a monitor since unplugged): opened whole on this one.
mkdir -p "$dir/off"
printf 'width = 640\nheight = 480\nx = 1500\ny = 2000\nfullscreen = 0\n' > "$dir/off/settings.window.txt"
start off --start Main_page
stop "$pid"
x=$(saved off x) y=$(saved off y) w=$(saved off width) h=$(saved off height)
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ] ||
  fail "the window left off the screen opened at $x,$y ${w}x$h on a 1280x800 screen"

# No remembered window on a screen 800 pixels tall: a default that fits, frame and all.
start fresh --start Main_page
stop "$pid"
[ "$(saved fresh height)" -le 760 ] || fail "the default window is $(saved fresh width)x$(saved fresh height)"

# A run in play pauses when the window loses the focus (here to another copy of the game on
# settings of its own), and when it is minimised; it stays paused when it comes back.
start run --start GameScene --seed 3
run=$pid
wid=$(window_of "$run")
[ -n "$wid" ] || fail "the run opened no window"
# A window shares the desktop: it does not ask the compositor to stop drawing the others.
# The desktop entry names the window's class, so that a dock shows the window as the game's.
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$wid" WM_CLASS | grep -q "\"$class\"$" || fail "WM_CLASS $(xprop -id "$wid" WM_CLASS), entry $class"
bypass=$(xprop -id "$wid" _NET_WM_BYPASS_COMPOSITOR)
if grep -q "= 1" <<<"$bypass"; then fail "the window asks to bypass the compositor: $bypass"; fi
xdotool windowactivate --sync "$wid"
# Esc closes the shop before the run and play begins: the distance starts to grow. (Pressed
# again until it does: on a slow machine the shop may not be up yet, and an early Esc pauses
# and the next one resumes.)
in_play() {
  [ "$(setting run distance)" -gt 0 ] 2> /dev/null && return 0
  xdotool key Escape
  sleep 1
  return 1
}
wait_for 30 in_play || fail "Esc did not close the shop before the run"
[ "$(setting run director_paused)" = 0 ] || fail "the run was paused before it lost the focus"
start other --start Main_page
wait_for 10 sh -c "grep -q '^director_paused=1' '$dir/run/settings.txt'" || fail "losing the focus did not pause the run"
stop "$pid"
xdotool windowactivate --sync "$wid"
xdotool key Escape  # resumes from the pause panel
wait_for 10 sh -c "grep -q '^director_paused=0' '$dir/run/settings.txt'" || fail "Esc did not resume the run"
xdotool windowminimize --sync "$wid"
sleep 1
xdotool windowactivate --sync "$wid"
wait_for 10 sh -c "grep -q '^director_paused=1' '$dir/run/settings.txt'" || fail "the run came back from a minimise unpaused"

# A second copy on the same settings: it says so in a message box and ends; the first plays on.
before=$(md5sum < "$dir/run/settings.txt")
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy \
  "$kobi" --settings "$dir/run/settings.txt" 2> "$dir/second.txt" &
second=$!
# (xdotool does not see SDL's message box, drawn by a child process; xwininfo lists it.)
box_id() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Kobi is already running".*/\1/p' | head -1; }
box_shown() { [ -n "$(box_id)" ]; }
wait_for 20 box_shown || fail "no message box from the second copy: $(cat "$dir/second.txt")"
xdotool windowactivate --sync "$(box_id)"
xdotool key Return
status=0
wait "$second" || status=$?
[ "$status" = 1 ] || fail "the second copy ended with $status"
grep -q "already running" "$dir/second.txt" || fail "the second copy said: $(cat "$dir/second.txt")"
[ "$(md5sum < "$dir/run/settings.txt")" = "$before" ] || fail "the second copy touched the progress"
kill -0 "$run" || fail "the first copy has gone"
stop "$run"
echo "window manager: position kept, pulled on screen, default fits, pauses when away, one copy"
