#!/usr/bin/env bash
# Cuts the power under a running game on real file systems, for a developer (needs root and loop
# devices; not one of the tests). The settings live on a loop image; the game saves a purchase,
# another file is synced a moment later (as the game's own records are), and at a random moment
# after that the device is made read-only, so nothing more reaches the "disk". The image as it was then is mounted again (its journal replayed) and
# the game must find the coins of the purchase or of the state before it, never less.
#
#   scripts/power-cut.sh [BINARY] [ROUNDS]   # default build/kobi, 6 rounds per file system
#
# File systems: ext4 (default and noauto_da_alloc), and XFS and btrfs where their mkfs is
# installed (scripts/packages-power-cut.txt).
set -euo pipefail

bin=$(realpath "${1:-build/kobi}")
rounds=${2:-6}
[ "$(id -u)" = 0 ] || { echo "power-cut: needs root (loop devices and mount)" >&2; exit 2; }
[ -x "$bin" ] || { echo "power-cut: no game binary at $bin" >&2; exit 2; }

work=$(mktemp -d /tmp/kobi-power-cut-XXXXXX)
mnt=$work/mnt
mkdir -p "$mnt"
loop=""
pid=""

detach() {
  if mountpoint -q "$mnt"; then umount "$mnt" 2>/dev/null || umount -l "$mnt"; fi
  if [ -n "$loop" ]; then
    blockdev --setrw "$loop" 2>/dev/null || true
    losetup -d "$loop" 2>/dev/null || true
    loop=""
  fi
}
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  detach
  rm -rf "$work"
}
trap cleanup EXIT

attach() {  # attach IMAGE FSTYPE OPTIONS
  loop=$(losetup -f --show "$1")
  blockdev --setrw "$loop"  # a device number freed by an earlier cut may keep its flag
  local opts=$3
  [ "$2" = xfs ] && opts=${opts:+$opts,}nouuid  # the cut copy has its original's id
  mount -t "$2" ${opts:+-o "$opts"} "$loop" "$mnt"
}

# The coins the game reads from the settings on the mounted image.
coins_found() {
  printf '%s\n' '{"cmd":"settings"}' '{"cmd":"quit"}' |
    "$bin" --headless --settings "$mnt/kobi/settings.txt" --start Main_page 2>/dev/null |
    grep -o '"coins":-\?[0-9]*' | head -1 | cut -d: -f2
}

less=0
run_round() {  # run_round FSTYPE OPTIONS ROUND
  local fs=$1 opts=$2 image=$work/image
  rm -f "$image" "$work/cut"
  truncate -s 320M "$image"
  case $fs in
    ext4) mkfs.ext4 -q -F "$image" ;;
    xfs) mkfs.xfs -q -f "$image" ;;
    btrfs) mkfs.btrfs -q -f "$image" >/dev/null ;;
  esac
  attach "$image" "$fs" "$opts"
  mkdir -p "$mnt/kobi"

  coproc GAME { exec "$bin" --headless --settings "$mnt/kobi/settings.txt" --start Main_page 2>/dev/null; }
  pid=$GAME_PID
  local answer
  send() { echo "$1" >&"${GAME[1]}"; read -r answer <&"${GAME[0]}"; }
  send '{"cmd":"set","key":"coins","value":1000}'
  send '{"cmd":"step","seconds":0.1}'
  sync  # the state before the purchase, long on the disk
  send '{"cmd":"set","key":"coins","value":915000}'  # answered once it is in place, as a purchase
  # Another file synced soon after (the game's queue or sale records are): on most file systems
  # that commits the purchase's rename to the journal, whether or not its data is written yet.
  local other delay
  other=$(printf '0.%03d' $((RANDOM % 150)))
  delay=$(printf '0.%03d' $((RANDOM % 250)))
  sleep "$other"
  dd if=/dev/zero of="$mnt/kobi/other.txt" bs=64 count=1 conv=fsync status=none
  sleep "$delay"
  blockdev --setro "$loop"  # the cut: nothing more reaches the disk
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  cp --sparse=always "$image" "$work/cut"
  detach

  attach "$work/cut" "$fs" "$opts"
  local found verdict
  found=$(coins_found)
  case $found in
    915000) verdict=after ;;
    1000) verdict=before ;;
    *) verdict="LESS: coins ${found:-none}"; less=$((less + 1)) ;;
  esac
  printf '%-22s round %d: another sync %s s, the cut %s s later: %s\n' "$fs${opts:+ $opts}" "$3" "$other" "$delay" \
    "$verdict"
  detach
}

for target in "ext4:" "ext4:noauto_da_alloc" "xfs:" "btrfs:"; do
  fs=${target%%:*}
  opts=${target#*:}
  if ! command -v "mkfs.$fs" >/dev/null; then
    echo "power-cut: no mkfs.$fs; $fs skipped (install scripts/packages-power-cut.txt)"
    continue
  fi
  for round in $(seq 1 "$rounds"); do run_round "$fs" "$opts" "$round"; done
done
if [ "$less" -gt 0 ]; then
  echo "power-cut: $less cuts lost progress" >&2
  exit 1
fi
echo "power-cut: every cut left the state before or after the purchase"
