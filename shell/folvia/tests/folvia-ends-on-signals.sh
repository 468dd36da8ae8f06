#!/bin/sh
# Ends Folvia, offscreen on a bundle, with SIGTERM, SIGHUP and SIGINT in turn (a logout, a closed
# terminal, Ctrl+C): each time it ends as on File > Exit, with status 0, its temporary folder
# removed and no error in its log. Usage: folvia-ends-on-signals.sh <Folvia> <bundle.ptz>
set -u
. "$(dirname "$0")/viewer-run.sh"
for signal in TERM HUP INT; do
  rm -f "$log"
  "$1" "$2" > "$scratch/output-$signal.txt" 2>&1 &
  pid=$!
  pids="$pids $pid"
  wait_for "$pid" started || fail "SIG$signal: Folvia did not start (or ended)"
  wait_for "$pid" unpacked_in "$user" || fail "SIG$signal: Folvia did not open the bundle (or ended)"
  run=$(find "$user" -mindepth 1 -maxdepth 1 -name "run-$pid-*")
  [ -n "$run" ] || fail "SIG$signal: no folder of the running process in $user"
  kill -s "$signal" "$pid"
  wait_end "$pid"
  status=$?
  [ "$status" = 0 ] || fail "SIG$signal: Folvia ended with status $status"
  [ ! -e "$run" ] || fail "SIG$signal: the temporary folder stayed: $(find "$run" | head)"
  ! log_errors || fail "SIG$signal: error lines in the log"
done
exit 0
