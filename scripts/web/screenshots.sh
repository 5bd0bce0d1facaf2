#!/usr/bin/env bash
# Remakes the web app manifest's screenshots (proj.web/page/screenshots/) with the desktop game's
# own screenshot command, at a landscape phone's shape: the main page and a busy run.
# Usage: scripts/web/screenshots.sh [KOBI_BINARY]   (default build/kobi). JPEG, which the
# install prompt takes (PNG or JPEG only).
set -euo pipefail
cd "$(dirname "$0")/../.."
kobi=${1:-build/kobi}
out=proj.web/page/screenshots
w=1280 h=592
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shoot() {  # settings-commands... -- game options... : the picture left in $tmp/shot.png
  "$kobi" --headless --settings "$tmp/s.txt" --size ${w}x$h --seed 7 "$@" > /dev/null
}
printf '%s\n' '{"cmd":"step","seconds":5}' "{\"cmd\":\"screenshot\",\"path\":\"$tmp/main-page.png\"}" |
  shoot
# The shop's close button stands 65 art pixels in from the top right corner.
close_x=$(awk -v w=$w -v h=$h 'BEGIN { print w - 65 * h / 1536 }')
close_y=$(awk -v h=$h 'BEGIN { print h - 65 * h / 1536 }')
printf '%s\n' '{"cmd":"set","key":"car","value":4}' '{"cmd":"set","key":"gun","value":4}' '{"cmd":"step","seconds":0.1}' |
  shoot
printf '%s\n' '{"cmd":"step","seconds":1.2}' "{\"cmd\":\"tap\",\"x\":$close_x,\"y\":$close_y}" \
  '{"cmd":"touch","phase":"began","x":870,"y":400}' '{"cmd":"step","seconds":6}' \
  "{\"cmd\":\"screenshot\",\"path\":\"$tmp/run.png\"}" | shoot --start GameScene
for f in main-page run; do
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2], quality=82, optimize=True)' \
    "$tmp/$f.png" "$out/$f.jpg"
done
ls -l "$out"
