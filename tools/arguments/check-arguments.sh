#!/bin/sh
# Runs the build's programs as a person would with --help, with swapped, missing and unusable
# arguments, in a scratch home. Each program must print its usage for --help, refuse what it
# cannot use with a message naming it, and leave its input as it was.
# Usage: check-arguments.sh SAMPLE.ptz NAME=PROGRAM...
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch/tmp" \
       QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR"
unset DISPLAY WAYLAND_DISPLAY
# In a sanitized build a report ends the program with its own code, which no expected exit code
# here matches; leaks are the programs' own tests' concern.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:exitcode=86" \
       UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
sample=$1
shift
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# expect CODE TEXT PROGRAM ARGS...: the program exits with CODE and its output holds TEXT.
expect() {
  code=$1 text=$2
  shift 2
  "$@" > "$scratch/out.txt" 2>&1
  got=$?
  [ "$got" = "$code" ] || fail "$* exited $got, not $code: $(cat "$scratch/out.txt")"
  grep -qF -- "$text" "$scratch/out.txt" || fail "$* did not say \"$text\": $(cat "$scratch/out.txt")"
}

for pair in "$@"; do
  name=${pair%%=*}
  program=${pair#*=}
  expect 0 "usage: $name" "$program" --help
done

program() {
  for pair in $arguments; do [ "${pair%%=*}" = "$1" ] && { echo "${pair#*=}"; return; }; done
}
arguments="$*"
cd "$scratch"
cp "$sample" Case.ptz
printf 'Q. Where were you?\nA. At home.\n' > notes.txt

if first=$(program first-screen) && [ -n "$first" ]; then
  # The arguments swapped: the bundle is not written over.
  expect 2 "Case.ptz exists and is not a PNG picture" "$first" Case.ptz shot.png
  cmp -s "$sample" Case.ptz || fail "first-screen changed the bundle it was given as its output"
  expect 1 "Missing.ptz" "$first" shot.png Missing.ptz
  expect 2 "notes.txt is not a bundle" "$first" shot.png notes.txt
  printf 'not a zip' > Damaged.ptz
  expect 1 "could not open the bundle Damaged.ptz" "$first" shot.png Damaged.ptz
  [ ! -e shot.png ] || fail "first-screen wrote a picture of a file it could not open"
fi
if maker=$(program make-sample) && [ -n "$maker" ]; then
  expect 2 "Nowhere" "$maker" Nowhere
  [ ! -e Nowhere ] || fail "make-sample made the missing folder"
  mkdir samples
  expect 0 "samples/Vesey-Deposition.ptx" "$maker" samples ""
fi
if corpus=$(program search_corpus) && [ -n "$corpus" ]; then
  expect 2 "Nowhere is not a folder" "$corpus" ptx Nowhere Out
  [ ! -e Out ] || fail "search_corpus made an output for a missing folder"
fi
if packer=$(program bundle-pack) && [ -n "$packer" ]; then
  expect 2 "notes.txt is not a transcript file" "$packer" Notes.ptz notes.txt
  [ ! -e Notes.ptz ] || fail "bundle-pack packed a plain text"
  if [ -f samples/Quenby-Deposition.ptx ]; then
    # Swapped: the transcript is not written over.
    cp samples/Quenby-Deposition.ptx quenby.ptx
    expect 2 "is not a bundle package name" "$packer" quenby.ptx Plain.ptz
    cmp -s samples/Quenby-Deposition.ptx quenby.ptx || fail "bundle-pack changed a transcript"
    # Without a .links file nothing is linked and no invented exhibit is packed.
    expect 0 "Plain.ptz" "$packer" Plain.ptz quenby.ptx
    expect 0 "1 transcripts, 0 exhibits" "$packer" --check Plain.ptz
  fi
fi
if host=$(program ravloc-host) && [ -n "$host" ]; then
  expect 2 "--root needs a folder" "$host" --root
  expect 0 "usage: ravloc-host" "$host" -h
fi
mkdir -p folder
cp notes.txt keep.txt
ln -s keep.txt link.txt
if layout=$(program tessaly-docview-layout) && [ -n "$layout" ]; then
  # An output that is the input by any name (itself, ./name, a link) is refused, the input kept.
  for output in keep.txt ./keep.txt link.txt; do
    expect 64 "$output would be written over the input keep.txt" "$layout" text keep.txt "$output" anchors.txt 4 512
    expect 64 "$output would be written over the input keep.txt" "$layout" text keep.txt out.pdf "$output" 4 512
  done
  cmp -s notes.txt keep.txt || fail "tessaly-docview-layout changed the input it was given as an output"
  expect 3 "folder is a folder" "$layout" text folder out.pdf anchors.txt 4 512
fi
if checker=$(program tessaly-pdf-check) && [ -n "$checker" ]; then
  expect 3 "cannot read missing.pdf: No such file or directory" "$checker" missing.pdf 512
  expect 3 "folder is a folder" "$checker" folder 512
fi
if creator=$(program CreateViewerTechXml) && [ -n "$creator" ]; then
  expect 1 "folder is a folder, not a document" "$creator" folder out.xml -t PageInfo
  expect 1 "folder is a folder, not an XML file to write" "$creator" keep.txt folder -t PageInfo
fi
exit $failed
