#!/bin/sh
# Starts Folvia offscreen on a bundle with a scratch home and temporary folder, waits until the
# bundle is unpacked, checks that nothing in the temporary folder is open to other users, kills
# the program (kill -9: nothing of its own runs), checks that its unpacked copy stayed private,
# starts it again and checks that the second start removed what the first left.
# Usage: folvia-temp-after-kill.sh <Folvia> <bundle.ptz>
set -u
. "$(dirname "$0")/viewer-run.sh"
unpacked() { unpacked_in "$user"; }

"$1" "$2" > "$scratch/output-1.txt" 2>&1 &
first=$!
pids="$first"
wait_for "$first" unpacked || fail "Folvia did not unpack the bundle (or ended)"
wait_for "$first" started || fail "Folvia did not finish its start"
[ -z "$(open_to_others)" ] || fail "open to other users: $(open_to_others)"
left=$(dirname "$(find "$user" -name bundle.xml | head -n 1)")
run=$(find "$user" -mindepth 1 -maxdepth 1 -name "run-$first-*")
[ -n "$run" ] || fail "no folder of the running process in $user"
[ "$(stat -c %a "$run")" = 700 ] || fail "the process's folder is not private: $(stat -c %a "$run")"

kill -9 "$first"
wait "$first" 2>/dev/null
[ -f "$left/bundle.xml" ] || fail "the killed process's copy vanished by itself"
[ -z "$(open_to_others)" ] || fail "open to other users after the kill: $(open_to_others)"

# The next start removes what the killed one left.
"$1" > "$scratch/output-2.txt" 2>&1 &
second=$!
pids="$pids $second"
gone() { [ ! -e "$run" ]; }
wait_for "$second" gone || fail "the second start left the killed process's folder: $(find "$run" | head)"
kill -9 "$second"
exit 0
