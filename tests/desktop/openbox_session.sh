# Sourced by the window tests that need a window manager: `fail`, the run inside xvfb-run (the
# sourcing script is run again there), a scratch folder $dir removed at exit with every process
# in $pids, `wait_for`, and openbox started.
# usage: . openbox_session.sh NAME "TOOL..." "$0" "$@"
name_=$1 tools_=$2 self_=$3
shift 3
fail() { echo "$name_: $*" >&2; exit 1; }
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
sleep 1
