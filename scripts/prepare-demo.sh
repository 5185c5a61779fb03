#!/bin/sh
# Creates the demo workspace build/demo on first use: ORVEX5.INI (work path
# build/demo/tmp) and the demo file set DEMO, written by orvex_gen.  An
# existing workspace is never touched, so the user's changes survive.  A
# failed run removes what it wrote, so that it does not block the next one.
set -e
build="${1:-build}"
demo="$build/demo"
gen="$build/tools/orvex_gen"
if [ -d "$demo" ]; then exit 0; fi
if [ ! -x "$gen" ]; then
  echo "prepare-demo: $gen is missing; build the program first" >&2
  exit 1
fi
mkdir -p "$demo"
# The INI stores the workspace's absolute path, so the tool writes it in
# its final place.
if ! "$gen" demo "$(cd "$demo" && pwd)" >/dev/null; then
  rm -rf "$demo"
  echo "prepare-demo: the demo workspace could not be written" >&2
  exit 1
fi
