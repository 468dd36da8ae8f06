# Shared by the viewer's program tests (sourced): a scratch home and temporary folder, the
# offscreen platform, and a wait for an event that is bounded only against a hang.
scratch=$(mktemp -d)
pids=""
trap 'for p in $pids; do kill -9 "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch/tmp" \
       XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
log="$HOME/Documents/Folvia/Log/Folvia.log"
user="$TMPDIR/tessaly-$(id -u)"

fail() { echo "$1"; cat "$scratch"/output-*.txt 2>/dev/null; exit 1; }

# Waits until the command succeeds while the process runs; fails when the process ended first
# or the hang bound (60 s) passed.
wait_for() {
  pid=$1; shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ] || ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    sleep 0.05
  done
}
# Waits until the process ends (bounded against a hang) and gives its exit status.
wait_end() {
  tries=0
  while kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" | cut -c1)" != Z ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 1200 ] && return 255
    sleep 0.05
  done
  wait "$1"
}
# The log's header ends with a line of stars: the start-up has run.
started() { [ -f "$log" ] && grep -q '\*\*\*\*\*\*\*\*\*\*' "$log"; }
# The bundle lies unpacked in a temporary folder of the process.
unpacked_in() { [ -n "$(find "$1" -name bundle.xml 2>/dev/null)" ]; }
# Entries of the temporary folder that others may read or enter.
open_to_others() { find "$TMPDIR" -mindepth 1 -maxdepth 1 -perm /077 "$@"; }
# Error lines of the log.
log_errors() { grep -E ' (ERROR|FATAL) ' "$log"; }
