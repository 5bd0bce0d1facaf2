#!/usr/bin/env bash
# One run in a real window on SDL's software renderer under Xvfb, played by xdotool (the shop
# closed, the gun held on the sky, cannon and rocket keys, one pause), with --stats: prints the
# game's frame time percentiles. Usage: bench/window_run.sh KOBI_BINARY [SECONDS]
# KOBI_DRAW_REFERENCE=1 draws through the backend's plain reference path (the baseline).
set -euo pipefail
kobi=$1
seconds=${2:-90}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window run skipped: $tool is not installed"; exit 0; }
done
dir=$(mktemp -d /tmp/kobi_window_XXXXXX)
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
sleep 1
# A real X11 window, whatever the caller chose for the other benchmarks.
export DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
"$kobi" --stats --seed 7 --start GameScene --size 1024x768 --settings "$dir/settings.txt" >"$dir/out.txt" 2>"$dir/err.txt" &
game=$!
sleep 2
window=$(timeout 20 xdotool search --sync --name '^Kobi$' | head -1 || true)
if [ -z "$window" ]; then
  echo "window run: the game's window did not appear"
  kill -TERM $game 2>/dev/null || true
  tail -5 "$dir/err.txt"
  exit 0
fi
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" Escape   # close the shop: the run starts
sleep 0.5
xdotool mousemove --window "$window" 700 300 mousedown 1
end=$((SECONDS + seconds))
paused=0
while [ $SECONDS -lt $end ] && kill -0 $game 2>/dev/null; do
  xdotool mousemove --window "$window" $((500 + RANDOM % 500)) $((150 + RANDOM % 450)) key --window "$window" space r
  if [ $paused = 0 ] && [ $SECONDS -gt $((end - seconds + 20)) ]; then
    xdotool mouseup 1 key --window "$window" p; sleep 2; xdotool key --window "$window" Escape mousedown 1
    paused=1
  fi
  sleep 0.5
done
xdotool mouseup 1 || true
kill -TERM $game 2>/dev/null || true
wait $game || true
cat "$dir/out.txt"; [ -s "$dir/out.txt" ] || { echo "window run: no statistics"; tail -5 "$dir/err.txt"; }
