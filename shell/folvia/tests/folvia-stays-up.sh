#!/bin/sh
# Starts Folvia offscreen on a bundle with a scratch home, waits until its log shows that the
# start-up finished and the bundle lies unpacked, checks that it is still running, stops it and
# fails on any error line of its log. Usage: folvia-stays-up.sh <Folvia> <bundle.ptz>
set -u
. "$(dirname "$0")/viewer-run.sh"
"$1" "$2" > "$scratch/output-1.txt" 2>&1 &
pid=$!
pids="$pid"
wait_for "$pid" started || fail "Folvia did not start (or ended)"
wait_for "$pid" unpacked_in "$user" || fail "Folvia did not open the bundle (or ended)"
kill -0 "$pid" 2>/dev/null || fail "Folvia ended by itself"
kill "$pid"
wait_end "$pid"
if log_errors; then
  echo "error lines in the log"; exit 1
fi
exit 0
