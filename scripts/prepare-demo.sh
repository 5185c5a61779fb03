#!/bin/sh
# Creates the demo workspace in the build tree on first use; an existing
# workspace is never overwritten.
set -e
build="${1:-build}"
demo="$build/demo"
if [ -d "$demo" ]; then exit 0; fi
mkdir -p "$demo/tmp"
if [ -x "$build/tools/orvex_gen" ]; then
  "$build/tools/orvex_gen" demo "$demo"
fi
