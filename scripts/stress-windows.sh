#!/usr/bin/env bash
# scripts/stress-windows.sh [N] [TEST…]: runs the Windows end-to-end `analyse` N times (default
# 200) under wine, each on a fresh copy of one imported program folder, and then each named test
# program of the Windows build (e.g. test_dayload test_app: the all-race run, the past-run
# read-ahead and the batch writes on two threads) N/10 times. A run that crashed is printed with
# wine's report and its addresses named (function, file, line); a run that ended without a crash
# must leave the same program folder as the Linux build's `analyse` of the same folder.
# Not part of CI: it takes a while. Uses the builds of scripts/test-windows.sh (KORVANE_WIN_BUILD,
# default build/windows) and of scripts/test.sh (KORVANE_TEST_BUILD, default build/test), building
# what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
. scripts/wine-crash.sh
. scripts/wine-tests.sh
. scripts/windows-build.sh
N=${1:-200}
shift || true
TESTS=("$@")
BUILD=${KORVANE_WIN_BUILD:-build/windows}
LINUX_BUILD=${KORVANE_TEST_BUILD:-build/test}
say() { echo "stress-windows: $*"; }

scripts/setup-wine.sh
. scripts/ccache.sh
QT_WIN=$(scripts/build-qt-windows.sh | tail -1)
[ -f "$BUILD/build.ninja" ] || configure_windows "$BUILD" "$QT_WIN" "$(scripts/sqlite-amalgamation.sh | tail -1)" "-O1 -g1"
cmake --build "$BUILD" -j"$(nproc)" --target korvane2-cli "${TESTS[@]}"
if [ ! -x "$LINUX_BUILD/src/cli/korvane2-cli" ] || [ ! -x "$LINUX_BUILD/src/sim/jvsim" ]; then
  LINUX_BUILD=build/linux-cli
  cmake -S . -B "$LINUX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_GUI=OFF -DKORVANE_TESTS=OFF \
    "${LAUNCHER[@]}" >/dev/null
  cmake --build "$LINUX_BUILD" -j"$(nproc)" --target korvane2-cli jvsim
fi
LCLI=$ROOT/$LINUX_BUILD/src/cli/korvane2-cli
LSIM=$ROOT/$LINUX_BUILD/src/sim/jvsim
WCLI=$ROOT/$BUILD/src/cli/korvane2-cli.exe

export WINEPREFIX=$ROOT/$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
use_windows_runtime "$QT_WIN"
export ASAN_OPTIONS=detect_leaks=0
unset DISPLAY WAYLAND_DISPLAY
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1

# The world of the Windows end-to-end check: three months of history up to last Sunday, imported
# once (the store is the same bytes on both builds), analysed by the Linux build for reference.
RUN=$ROOT/$BUILD/stress
rm -rf "$RUN"
mkdir -p "$RUN/crashes"
TO=$(date -d "last sunday" +%F)
DAY=$(date -d "$TO" +%Y%m%d)
"$LSIM" --out "$RUN/feed" --seed 11 --from "$(date -d "$TO -96 days" +%F)" --to "$TO" \
  --odds-from "$(date -d "$TO -1 day" +%F)" --recent-weeks 1 >/dev/null
mkdir -p "$RUN/base/prog"
(cd "$RUN/base" && "$LCLI" --home prog --yes import --setup --feed ../feed && "$LCLI" --home prog --yes load "$DAY") >"$RUN/import.log" 2>&1
cp -r "$RUN/base" "$RUN/ref"
(cd "$RUN/ref" && "$LCLI" --home prog --yes analyse "$DAY" >analyse.txt)
# What differs by nature: the error log's times and the day of the last temporary-file search.
tidy() { rm -f "$1/prog/ErrorLog.txt" "$1/prog/SEI/.tempsweep" "$1/analyse.txt" "$1/analyse.err"; }
tidy "$RUN/ref"

crashes=0 differs=0
T0=$(date +%s)
for ((i = 1; i <= N; i++)); do
  rm -rf "$RUN/run"
  cp -r "$RUN/base" "$RUN/run"
  rc=0
  (cd "$RUN/run" && wine "$WCLI" --home prog --yes analyse "$DAY" >analyse.txt 2>analyse.err) || rc=$?
  if lines=$(wine_crashed "$RUN/run/analyse.err") || wine_crash_status "$rc"; then
    crashes=$((crashes + 1))
    cp "$RUN/run/analyse.err" "$RUN/crashes/analyse-$i.err"
    say "run $i: CRASHED (exit status $rc): ${lines:-no message}"
    wine_symbolize "$WCLI" "$RUN/run/analyse.err"
    continue
  fi
  tidy "$RUN/run"
  if ! diff -r -q "$RUN/ref" "$RUN/run" >"$RUN/diff-$i.txt"; then
    differs=$((differs + 1))
    say "run $i: exit status $rc, the program folder differs from the Linux analyse ($RUN/diff-$i.txt)"
  else
    rm -f "$RUN/diff-$i.txt"
  fi
  ((i % 20)) || say "$i runs of analyse: $crashes crashed, $differs differed ($(($(date +%s) - T0)) s)"
done
say "analyse $DAY under wine, $N runs: $crashes crashed, $differs left another program folder than Linux ($(($(date +%s) - T0)) s)"

M=$(((N + 9) / 10))
for t in "${TESTS[@]}"; do
  exe=$ROOT/$BUILD/tests/$t.exe
  tc=0 tf=0
  for ((i = 1; i <= M; i++)); do
    rc=0
    (cd "$RUN" && wine "$exe" --gtest_brief=1 --gtest_filter="$WINE_GTEST_FILTER" >"$RUN/$t.out" 2>&1) || rc=$?
    if lines=$(wine_crashed "$RUN/$t.out") || wine_crash_status "$rc"; then
      tc=$((tc + 1))
      cp "$RUN/$t.out" "$RUN/crashes/$t-$i.out"
      say "$t run $i: CRASHED (exit status $rc): ${lines:-no message}"
      wine_symbolize "$exe" "$RUN/$t.out"
    elif ((rc)); then
      tf=$((tf + 1))
      say "$t run $i: failed (exit status $rc)"
    fi
  done
  say "$t under wine, $M runs: $tc crashed, $tf failed"
  crashes=$((crashes + tc))
  differs=$((differs + tf))
done
((crashes == 0 && differs == 0))
