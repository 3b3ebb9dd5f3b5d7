#!/usr/bin/env bash
# The SQLite amalgamation (sqlite3.c and sqlite3.h) for the Windows cross build, which has no
# SQLite library to link: made from Debian's sqlite3 source package, fetched with
# `apt-get source` (a deb-src entry for Debian's archive is added when there is none), by the
# package's own `make sqlite3.c` (its Tcl scripts join the sources). The folder is
# KORVANE_SQLITE_SRC, else build/sqlite-amalgamation, made once and kept; SOURCE.txt in it says
# where the files come from and under which terms (SQLite is in the public domain). Prints the
# folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-source.sh
OUT=${KORVANE_SQLITE_SRC:-$PWD/build/sqlite-amalgamation}
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
say() { echo "sqlite-amalgamation: $*" >&2; }
if [ -f "$OUT/sqlite3.c" ] && [ -f "$OUT/sqlite3.h" ]; then
  echo "$OUT"
  exit 0
fi

missing=()
for p in tcl dpkg-dev gcc make; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
debian_source sqlite3
dsc=$(ls sqlite3_*.dsc | head -1)
dpkg-source --no-check -x "$dsc" src >/dev/null
cd src
say "making sqlite3.c from $(basename "$dsc" .dsc)"
./configure --disable-tcl --disable-readline >/dev/null
make -j2 sqlite3.c >/dev/null
mkdir -p "$OUT"
cp sqlite3.c sqlite3.h "$OUT/"
cat >"$OUT/SOURCE.txt" <<TEXT
sqlite3.c and sqlite3.h: the SQLite amalgamation, made by "make sqlite3.c" from the Debian
source package $(basename "$dsc" .dsc) (https://sources.debian.org/src/sqlite3/).
SQLite is in the public domain (https://www.sqlite.org/copyright.html).
TEXT
echo "$OUT"
