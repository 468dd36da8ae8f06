#!/bin/sh
# The user's temporary folder name taken by another user before the viewer's first start (a
# folder of another owner, open to all or closed): Folvia opens the bundle in a private folder of
# its own beside it, says why in its log, writes nothing into the other user's folder, the
# current folder or the root, and removes its folder when it ends. Needs root (to give a folder
# to another user); skipped (77) otherwise. Usage: folvia-squatted-temp.sh <Folvia> <bundle.ptz>
set -u
[ "$(id -u)" = 0 ] || exit 77
. "$(dirname "$0")/viewer-run.sh"
mkdir "$scratch/current"
cd "$scratch/current" || exit 1
for mode in 777 700; do
  rm -f "$log"
  mkdir -m "$mode" "$user"
  chown 65534:65534 "$user"
  "$1" "$2" > "$scratch/output-$mode.txt" 2>&1 &
  pid=$!
  pids="$pids $pid"
  standin_glob="$TMPDIR/tessaly-$(id -u)-run-$pid-*"
  standin() { for f in $standin_glob; do [ -d "$f" ] && echo "$f"; done; }
  has_standin() { [ -n "$(standin)" ]; }
  wait_for "$pid" has_standin || fail "$mode: no private folder beside $user (or Folvia ended)"
  wait_for "$pid" unpacked_in "$(standin)" || fail "$mode: the bundle was not unpacked (or Folvia ended)"
  wait_for "$pid" started || fail "$mode: Folvia did not start"
  folder=$(standin)
  [ "$(stat -c %a "$folder")" = 700 ] || fail "$mode: the private folder is $(stat -c %a "$folder")"
  [ -z "$(ls -A "$user")" ] || fail "$mode: written into the other user's folder: $(ls -A "$user")"
  [ -z "$(open_to_others ! -path "$user")" ] || fail "$mode: open to others: $(open_to_others)"
  [ -z "$(ls -A "$scratch/current")" ] || fail "$mode: written into the current folder"
  [ ! -e /bundle.xml ] || fail "$mode: /bundle.xml exists"
  grep -q "$user is not used" "$log" || { cat "$log"; fail "$mode: the log does not say why $user is not used"; }
  kill -s TERM "$pid"
  wait_end "$pid"
  status=$?
  [ "$status" = 0 ] || fail "$mode: Folvia ended with status $status"
  [ ! -e "$folder" ] || fail "$mode: the private folder stayed"
  [ "$(stat -c %u "$user")" = 65534 ] || fail "$mode: the other user's folder changed owner"
  rmdir "$user"
done
exit 0
