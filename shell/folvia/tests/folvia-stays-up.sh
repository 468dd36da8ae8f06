#!/bin/sh
# Starts Folvia offscreen on a bundle with a scratch home, waits until its log shows that the
# start-up finished, checks that it is still running, stops it and fails on any error line of
# its log. Usage: folvia-stays-up.sh <Folvia> <bundle.ptz>
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch" \
       QT_QPA_PLATFORM=offscreen
"$1" "$2" > "$scratch/output.txt" 2>&1 &
pid=$!
log="$scratch/Documents/Folvia/Log/Folvia.log"
# The log's header ends with a line of stars; the program is then in its loop.
tries=0
until [ -f "$log" ] && grep -q '\*\*\*\*\*\*\*\*\*\*' "$log"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "Folvia did not start (or ended):"; cat "$scratch/output.txt"; kill "$pid" 2>/dev/null; exit 1
  fi
  sleep 0.05
done
# Let the loop run its first events before it is stopped.
sleep 0.5
if ! kill -0 "$pid" 2>/dev/null; then
  echo "Folvia ended by itself:"; cat "$scratch/output.txt"; exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null
if grep -E ' (ERROR|FATAL) ' "$log"; then
  echo "error lines in the log"; exit 1
fi
exit 0
