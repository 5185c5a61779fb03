#!/bin/sh
# Installs the Debian packages a make target needs.  As root, missing
# packages are installed with apt-get; otherwise the missing ones are named
# and the script fails.
#   scripts/ensure-packages.sh build|test|bench
set -e
build="cmake ninja-build g++ make libncurses-dev"
test_pkgs="$build libgtest-dev python3-dbfread python3-dbf tmux r-base-core r-cran-vegan"
bench="$build gdal-bin dbview"
case "$1" in
  build) want="$build" ;;
  test) want="$test_pkgs" ;;
  bench) want="$bench" ;;
  *) echo "usage: $0 build|test|bench" >&2; exit 2 ;;
esac
missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends $missing >/dev/null 2>&1 || {
    apt-get update >/dev/null 2>&1
    apt-get install -y --no-install-recommends $missing
  }
else
  echo "missing packages:$missing" >&2
  echo "install them with: sudo apt-get install$missing" >&2
  [ "$1" = bench ] && exit 0   # the comparison programs are optional
  exit 1
fi
