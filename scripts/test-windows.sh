#!/usr/bin/env bash
# The 32-bit Windows build under wine. Installs what it needs on a fresh Debian machine (the
# mingw-w64 cross compiler, wine with the i386 architecture, Xvfb), builds Qt for Windows once
# per machine (scripts/build-qt-windows.sh, kept in a cache outside the clone), cross-builds the
# window, the core, the command line, the simulator, the test programs and the stand-in JV-Link
# component (cmake/mingw-i686-shared.cmake: the compiler's runtime DLLs shared with Qt's),
# registers the stand-in with regsvr32 and then checks, under wine:
#   0. no Windows program holds a thread_local object with a destructor;
#   1. the core's test programs and the window's test programs (offscreen platform);
#   2. jvsim.exe writes the same feed as the Linux jvsim;
#   3. korvane2-cli.exe --jvlink com import --setup reads that feed through COM from the stand-in,
#      then load, analyse and vote run; every file of the program folder and the vote file are
#      byte-identical to the Linux run of the same commands on the same feed (error-log times
#      aside), and so is what the commands print. The stand-in follows the documented JVRead
#      (size left as passed, the result the record's byte count); a lenient stand-in that also
#      fills size imports the same files; a Japanese program folder gives the same files;
#   4. the window (WindowRunTest.exe on wine's X11 driver on Xvfb) on copies of both imported
#      program folders: a day, a race, bets voted through a stand-in of the voting plug-in started
#      through the shell (its folder from the registry), the report printed into a PDF, the
#      window's pixels read back; program folder, vote file and the PDF's text as on Linux;
#   5. the JV-Link result codes: the stand-in answers each code of the start-up and result
#      message table, and serves a record of the wrong length; the command line prints and logs
#      what the Linux build prints and logs with the replay answering the same; the record of the
#      wrong length fails the import and leaves "LastTime" unwritten; an unregistered component
#      gives the start-up check's message; a call failing in COM (a type mismatch) shows the -401
#      message with the HRESULT and logs the method, the HRESULT and its text;
#   6. the package of scripts/package-windows.sh, unzipped into a Japanese folder: its quick start
#      runs from there, print --pdf writes the report, and korvane2.exe --demo shows its window
#      with the demo's days listed (the screen read back is not blank).
# The Linux programs are those of the main test build (KORVANE_TEST_BUILD, default build/test)
# when present, else a build of their own. Set-up, build and run times are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
. scripts/wine-crash.sh
. scripts/wine-tests.sh
. scripts/windows-build.sh
BUILD=${KORVANE_WIN_BUILD:-build/windows}
LINUX_BUILD=${KORVANE_TEST_BUILD:-build/test}
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
say() { echo "test-windows: $*"; }
T0=$(date +%s)

# ---- packages ---------------------------------------------------------------------------------
# mingw-w64 and wine; where this kernel does not execute 32-bit code, qemu's i386 emulator.
scripts/setup-wine.sh
T1=$(date +%s)

# ---- builds -----------------------------------------------------------------------------------
# SQLite for export-sqlite: its amalgamation, made from Debian's source package.
SQLITE_SRC=$(scripts/sqlite-amalgamation.sh | tail -1)
# -O1: the programs run a small world; the compile time is what counts here. -g1: line tables, so
# a crash's addresses can be named (scripts/wine-crash.sh).
# Qt for Windows, built once per machine into a cache outside the clone (the first time about 40
# minutes of processor time; afterwards it is found there).
TQ0=$(date +%s)
QT_WIN=$(scripts/build-qt-windows.sh | tail -1)
TQ1=$(date +%s)
configure_windows "$BUILD" "$QT_WIN" "$SQLITE_SRC" "-O1 -g1"
# Every core test program but the two of the comparison engine (pure arithmetic, the slowest to
# build and run): the end-to-end run below holds its output to the Linux build's byte for byte.
TESTS=()
for d in tests/core/*/; do
  case $(basename "$d") in compare | rank) ;; *) TESTS+=("test_$(basename "$d")") ;; esac
done
# The window's test programs: all but those that watch the window system's own behaviour: the
# screen's size and the window manager (ScreenAndTextsTest), which the offscreen platform stands
# in for, and the grids' column widths measured against the text drawn at the pixel
# (GridModelTest), which depends on the font rasterizer (FreeType without fontconfig's hinting
# here: a pixel wider). WindowRunTest runs on its own below.
GUI_TESTS=()
for f in tests/gui/*.cpp; do
  case $(basename "$f" .cpp) in ScreenAndTextsTest | GridModelTest | WindowRunTest) ;; *) GUI_TESTS+=("$(basename "$f" .cpp)") ;; esac
done
cmake --build "$BUILD" -j"$(nproc)" --target korvane2-cli korvane2-pdf jvsim replay_component korvane2 \
  vote_plugin_standin WindowRunTest "${TESTS[@]}" "${GUI_TESTS[@]}"

LCLI=$LINUX_BUILD/src/cli/korvane2-cli
LSIM=$LINUX_BUILD/src/sim/jvsim
if [ ! -x "$LCLI" ] || [ ! -x "$LSIM" ] || [ ! -x "$LINUX_BUILD/tests/WindowRunTest" ]; then
  LINUX_BUILD=build/linux-cli
  cmake -S . -B "$LINUX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=ON "${LAUNCHER[@]}" >/dev/null
  cmake --build "$LINUX_BUILD" -j"$(nproc)" --target korvane2-cli jvsim WindowRunTest vote_plugin_standin
  LCLI=$LINUX_BUILD/src/cli/korvane2-cli
  LSIM=$LINUX_BUILD/src/sim/jvsim
fi
LWINDOW=$ROOT/$LINUX_BUILD/tests/WindowRunTest
LCLI=$ROOT/$LCLI
LSIM=$ROOT/$LSIM
WCLI=$ROOT/$BUILD/src/cli/korvane2-cli.exe
WSIM=$ROOT/$BUILD/src/sim/jvsim.exe
T2=$(date +%s)
FAILED=0
fail() { say "FAILED: $*"; FAILED=$((FAILED + 1)); }

# 0. No thread_local object with a destructor. This toolchain's thread-local storage (emulated,
# on a winpthreads key) is freed at a thread's exit before the destructors registered for the
# thread's objects run, so such a destructor works on freed memory: a heap corruption at the exit
# of every worker thread that used it. The destructors are registered through
# __cxa_thread_atexit, which a program links only when it has such an object.
for exe in "$WCLI" "$WSIM" "$BUILD/src/gui/korvane2.exe" "$BUILD/src/cli/korvane2-pdf.dll" "$BUILD"/tests/*.exe; do
  [ -f "$exe" ] || continue
  # grep reads the whole list (-q would stop at the first match, and nm's broken pipe would then
  # fail the pipeline, hiding the match).
  if i686-w64-mingw32-nm "$exe" | grep '___cxa_thread_atexit$' >/dev/null; then
    fail "${exe##*/} holds a thread_local object with a destructor (torn down after its storage at a thread's exit)"
  fi
done

# ---- wine -------------------------------------------------------------------------------------
export WINEPREFIX=$ROOT/$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ASAN_OPTIONS=detect_leaks=0
unset WAYLAND_DISPLAY
# One X server of its own for every wine process: the window checks draw on it (wine's X11
# driver), the rest never shows a window; started before wine's first process, so that wine's
# desktop has a display from the start.
for n in $(seq 90 190); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break; done
XVFB_DISPLAY=:$n
Xvfb "$XVFB_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=$XVFB_DISPLAY
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
use_windows_runtime "$QT_WIN"
# The IPA fonts where the programs look for their own when the Windows Japanese fonts are missing
# (wine has none; Qt's offscreen platform sees no system fonts on Windows), as in the package.
FONTS=/usr/share/fonts/opentype/ipafont-gothic
for d in "$BUILD/tests" "$BUILD/src/gui" "$BUILD/src/cli"; do
  mkdir -p "$d/fonts" && cp "$FONTS"/ipag.ttf "$FONTS"/ipagp.ttf "$d/fonts/"
done
wpath() { winepath -w "$1" 2>/dev/null; }
# Fails the check when the Windows program EXE crashed: RC its exit status, ERR its error output.
crashed() {
  local what=$1 exe=$2 rc=$3 err=$4 lines
  if lines=$(wine_crashed "$err") || wine_crash_status "$rc"; then
    fail "$what CRASHED under wine (exit status $rc): ${lines:-no message}"
    wine_symbolize "$exe" "$err"
    return 0
  fi
  return 1
}

# 1. The core's test programs (less what holds only on Linux: scripts/wine-tests.sh), as many at
# once as there are processors (each runs mostly on one thread, and wine's start is slow under an
# emulator), then judged in order.
LANES=$(nproc)
run_test() {
  local t=$1 rc=0
  case " ${GUI_TESTS[*]} " in
    *" $t "*)
      # The results go to a file: written to the console they do not reach a redirection here.
      wine "$BUILD/tests/$t.exe" -platform offscreen -o "$(wpath "$ROOT/$BUILD/tests/$t.txt"),txt" \
        >"$BUILD/tests/$t.out" 2>&1 || rc=$?
      cat "$BUILD/tests/$t.txt" >>"$BUILD/tests/$t.out" 2>/dev/null || true ;;
    *) wine "$BUILD/tests/$t.exe" --gtest_brief=1 --gtest_filter="$WINE_GTEST_FILTER" >"$BUILD/tests/$t.out" 2>&1 || rc=$? ;;
  esac
  echo "$rc" >"$BUILD/tests/$t.rc"
}
running=0
lanes=()
for t in "${TESTS[@]}" "${GUI_TESTS[@]}"; do
  [ -f "$BUILD/tests/$t.exe" ] || continue
  echo 127 >"$BUILD/tests/$t.rc"
  run_test "$t" &
  lanes+=($!)
  running=$((running + 1))
  if ((running >= LANES)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait "${lanes[@]}" 2>/dev/null || true  # the lanes only: the X server runs on
for t in "${TESTS[@]}" "${GUI_TESTS[@]}"; do
  exe=$BUILD/tests/$t.exe
  [ -f "$exe" ] || continue
  rc=$(cat "$BUILD/tests/$t.rc")
  out=$(cat "$BUILD/tests/$t.out")
  if crashed "$t" "$exe" "$rc" "$BUILD/tests/$t.out"; then
    echo "$out" | tail -20
  elif ((rc)); then
    echo "$out" | tail -40
    fail "$t"
  else
    say "$t: $(echo "$out" | grep -E '^\[  PASSED  \]|^Totals:' | tr -d '\r')"
  fi
done

# 2. + 3. The end-to-end run.
RUN=$ROOT/$BUILD/e2e
rm -rf "$RUN"
mkdir -p "$RUN"
TO=$(date -d "last sunday" +%F)  # a race day inside the set-up import's two years
# Three months of history: enough common opponents for the analysis to mark runners and the
# candidate sets to give bets.
SIMARGS=(--seed 11 --from "$(date -d "$TO -96 days" +%F)" --to "$TO" --odds-from "$(date -d "$TO -1 day" +%F)" --recent-weeks 1)
DAY=$(date -d "$TO" +%Y%m%d)
"$LSIM" --out "$RUN/feed" "${SIMARGS[@]}" >/dev/null
wine "$WSIM" --out "$(wpath "$RUN/feed-win")" "${SIMARGS[@]}" >/dev/null
diff -r -q "$RUN/feed" "$RUN/feed-win" >/dev/null || fail "jvsim.exe wrote another feed than jvsim"

wine regsvr32 /s "$(wpath "$ROOT/$BUILD/tests/windows/ReplayComponent.dll")" || fail "regsvr32 ReplayComponent.dll"
export KORVANE_STANDIN_FEED=

# Runs one command line in $RUN/<side> for both builds: linux|windows ARGS...; output in
# <side>/out/<n>.txt (CR LF made LF: the Windows console's line ends).
n=0
cli() {
  local side=$1; shift
  local dir=$RUN/$side rc=0
  mkdir -p "$dir/out"
  if [ "$side" = linux ]; then
    (cd "$dir" && "$LCLI" --home prog --yes "$@" >"out/$n.txt" 2>"out/$n.err") || rc=$?
  else
    (cd "$dir" && wine "$WCLI" --home prog --yes "$@" >"out/$n.txt" 2>"out/$n.err") || rc=$?
    crashed "korvane2-cli.exe $*" "$WCLI" "$rc" "$dir/out/$n.err" || true
  fi
  sed -i 's/\r$//' "$dir/out/$n.txt" "$dir/out/$n.err"
  echo "rc=$rc" >>"$dir/out/$n.txt"
  if [ -f "$dir/prog/ErrorLog.txt" ]; then cp "$dir/prog/ErrorLog.txt" "$dir/out/$n.log"; fi
  masked "$side" "$dir/out/$n".*
}
# True when run n printed and logged the same on both sides.
same() {
  local f ok=0
  for f in "$RUN/linux/out/$1".* "$RUN/windows/out/$1".*; do
    cmp -s "$RUN/linux/out/${f##*/}" "$RUN/windows/out/${f##*/}" || { diff "$RUN/linux/out/${f##*/}" "$RUN/windows/out/${f##*/}" | head -10; ok=1; }
  done
  return $ok
}
# What differs by nature between two runs: the moment (the import's start message, the error
# log's times), the program folder's own path (the log's start entry) and the separator of the
# paths the commands print (UTF-8 text; the CP932 log is left as it is).
masked() {
  local side=$1; shift
  local prog=$RUN/$side/prog f
  if [ "$side" = windows ]; then prog=$(wpath "$prog"); fi
  perl -pi -e 'BEGIN { $p = shift } s/\Q$p\E/<program folder>/g;
    s#\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}#yyyy/mm/dd hh:nn:ss#g; s#\d{2}:\d{2}:\d{2}#hh:nn:ss#g;
    s#\d{2}時\d{2}分\d{2}秒#hh時nn分ss秒#g' "$prog" "$@"
  if [ "$side" = windows ]; then
    for f in "$@"; do case $f in */out/*.txt | */out/*.err) perl -pi -e 's#\\#/#g' "$f" ;; esac; done
  fi
}
both() { # ARGS... run on both sides (the Windows side imports through COM)
  n=$((n + 1))
  cli linux "$@"
  if [ "$1" = import ]; then
    KORVANE_STANDIN_FEED=$(wpath "$RUN/feed") cli windows --jvlink com "$@"
  else
    cli windows "$@"
  fi
}
# The feed folder is a setting on both sides (the replay reads it; through COM it is unused), so
# both settings files are the same bytes.
INI='[Dir]\r\nTavoroTohyo2=plugin\r\n[JvReplay]\r\nFeedDir=../../feed\r\n'
for side in linux windows; do
  mkdir -p "$RUN/$side/prog" "$RUN/$side/plugin/kaime"
  printf "$INI" >"$RUN/$side/prog/Korvane2.ini"
done
W0=$(date +%s)
n=$((n + 1))
cli linux import --setup
KORVANE_STANDIN_FEED=$(wpath "$RUN/feed") cli windows --jvlink com import --setup
# The lenient stand-in (size filled in as well): the same program folder as the documented one.
mkdir -p "$RUN/lenient"
mkdir -p "$RUN/lenient/prog" && printf "$INI" >"$RUN/lenient/prog/Korvane2.ini"
(cd "$RUN/lenient" && KORVANE_STANDIN_FILLS_SIZE=1 KORVANE_STANDIN_FEED=$(wpath "$RUN/feed") \
  wine "$WCLI" --home prog --yes --jvlink com import --setup >out.txt 2>err.txt) || fail "lenient stand-in: the import failed"
if diff -r -q -x ErrorLog.txt "$RUN/windows/prog" "$RUN/lenient/prog" >/dev/null; then
  say "lenient stand-in (size filled): $(find "$RUN/lenient/prog" -type f | wc -l) files identical to the documented one's"
else
  diff -r -q -x ErrorLog.txt "$RUN/windows/prog" "$RUN/lenient/prog" | head
  fail "the lenient stand-in's import differs from the documented one's"
fi
rm -rf "$RUN/lenient"
both load "$DAY"
both analyse "$DAY"
voted=""
for race in 1 11; do
  for type in TAN UMAFUKU; do
    both vote "$DAY" $race --type $type
    if grep -q '^rc=0$' "$RUN/linux/out/$n.txt"; then voted="race $race $type"; break 2; fi
  done
done
[ -n "$voted" ] || fail "no race of the day gave bets to vote"
both export-sqlite prog/export.db --from "$DAY" --to "$DAY"
W1=$(date +%s)
for side in linux windows; do
  if [ -f "$RUN/$side/prog/ErrorLog.txt" ]; then masked $side "$RUN/$side/prog/ErrorLog.txt"; fi
  rm -f "$RUN/$side/prog/SEI/.tempsweep"  # the day of the last temporary-file search: a date
done
if diff -r "$RUN/linux" "$RUN/windows" >"$RUN/diff.txt"; then
  say "end-to-end: $(find "$RUN/linux/prog" -type f | wc -l) files of the program folder, the vote file ($voted) and every command's output identical; wine run $((W1 - W0)) s"
else
  head -40 "$RUN/diff.txt"
  fail "the Windows program folder differs from the Linux one (diff in $RUN/diff.txt)"
fi

# A Japanese program folder, named on the command line (UTF-16 arguments): import, analyse and
# vote there give the program folder of the ASCII-named one.
JHOME="$RUN/競馬/Korvane2"
mkdir -p "$JHOME" "$RUN/競馬/plugin/kaime"
printf '[Dir]\r\nTavoroTohyo2=%s\r\n' "$(LC_ALL=C.UTF-8 wpath "$RUN/競馬/plugin" | iconv -f UTF-8 -t CP932)" >"$JHOME/Korvane2.ini"
jrun() {
  LC_ALL=C.UTF-8 KORVANE_STANDIN_FEED=$(wpath "$RUN/feed") \
    wine "$WCLI" --home "$(LC_ALL=C.UTF-8 wpath "$JHOME")" --yes --jvlink com "$@" >"$RUN/jp.out" 2>&1
}
jok=1
jrun import --setup || jok=0
jrun analyse "$DAY" || jok=0
case $voted in *" "*) set -- $voted; jrun vote "$DAY" "$2" --type "$3" || jok=0 ;; esac
if ((jok)) && diff -r -q -x ErrorLog.txt -x Korvane2.ini -x .tempsweep -x export.db "$RUN/windows/prog" "$JHOME" >/dev/null; then
  say "a Japanese program folder ($(LC_ALL=C.UTF-8 wpath "$JHOME")): import, analyse and vote gave the same files"
else
  tail -5 "$RUN/jp.out"
  diff -r -q -x ErrorLog.txt -x Korvane2.ini -x .tempsweep -x export.db "$RUN/windows/prog" "$JHOME" | head
  fail "a Japanese program folder: the commands failed or gave other files"
fi

# 4. The window, driven as a user drives it (tests/gui/WindowRunTest.cpp: korvane2.exe's own
# windows) on copies of both imported program folders, in Japanese-named folders: the day picked
# in the date box, its last race, every runner an axis, the win bets voted through a stand-in of
# the voting plug-in (on Windows started through the shell, its folder found in the registry
# where its installer records it), the report printed from its preview into a PDF and the main
# window's pixels read back from the window system. Under wine the window is on a real window
# system (wine's X11 driver on Xvfb); Linux uses the offscreen platform. Both sides must leave the
# same program folder (settings and log aside), the same vote file and a PDF of the same text.
WIN=$RUN/window
rm -rf "$WIN"
for side in linux windows; do
  mkdir -p "$WIN/$side/競馬"
  cp -r "$RUN/$side/prog" "$WIN/$side/競馬/Korvane2"
done
window_run() { # linux|windows
  local side=$1 base=$WIN/$1 rc=0 p=echo
  [ "$side" = windows ] && p=wpath
  local env=(LC_ALL=C.UTF-8 KORVANE_WINDOW_RUN_DAY="$DAY"
    KORVANE_WINDOW_RUN_HOME="$(LC_ALL=C.UTF-8 $p "$base/競馬/Korvane2")"
    KORVANE_WINDOW_RUN_PLUGIN="$(LC_ALL=C.UTF-8 $p "$base/競馬/Tavoro投票プラグイン２")"
    KORVANE_WINDOW_RUN_PDF="$(LC_ALL=C.UTF-8 $p "$base/report.pdf")"
    KORVANE_WINDOW_RUN_PNG="$(LC_ALL=C.UTF-8 $p "$base/window.png")")
  if [ "$side" = linux ]; then
    env "${env[@]}" QT_QPA_PLATFORM=offscreen "$LWINDOW" >"$base/out.txt" 2>&1 || rc=$?
  else
    env "${env[@]}" DISPLAY="$XVFB_DISPLAY" KORVANE_STANDIN_FEED="$(wpath "$RUN/feed")" \
      wine "$BUILD/tests/WindowRunTest.exe" -o "$(wpath "$base/results.txt"),txt" >"$base/out.txt" 2>&1 || rc=$?
    cat "$base/results.txt" >>"$base/out.txt" 2>/dev/null || true
    crashed "WindowRunTest.exe" "$BUILD/tests/WindowRunTest.exe" "$rc" "$base/out.txt" && return 1
  fi
  ((rc == 0)) || { grep -E 'FAIL|Loc:' "$base/out.txt" | head -10; fail "the window run ($side) failed"; return 1; }
}
V0=$(date +%s)
if window_run linux && window_run windows; then
  wok=1
  diff -r -q -x ErrorLog.txt -x Korvane2.ini -x .tempsweep "$WIN/linux/競馬/Korvane2" "$WIN/windows/競馬/Korvane2" ||
    { wok=0; fail "the window: the program folders differ"; }
  diff -r "$WIN/linux/競馬/Tavoro投票プラグイン２/kaime" "$WIN/windows/競馬/Tavoro投票プラグイン２/kaime" ||
    { wok=0; fail "the window: the vote files differ"; }
  pdftotext "$WIN/windows/report.pdf" "$WIN/windows/report.txt"
  grep -q "$(date -d "$TO" +%Y年%m月%d日)" "$WIN/windows/report.txt" || { wok=0; fail "the window: the Windows PDF lacks the day's name"; }
  # The same words: where pdftotext breaks a line depends on the glyphs' exact advance, which the
  # two platforms' font rasterizers round apart.
  words() { pdftotext "$1" - | tr -s '[:space:]' '\n' | sort; }
  if ! diff <(words "$WIN/linux/report.pdf") <(words "$WIN/windows/report.pdf") >"$WIN/report.diff"; then
    head "$WIN/report.diff"
    wok=0
    fail "the window: the PDFs' texts differ"
  fi
  colours=$(convert "$WIN/windows/window.png" -format %k info:)
  ((wok)) && say "the window under wine: day, race, bets, vote through the plug-in stand-in ($(ls "$WIN/windows/競馬/Tavoro投票プラグイン２/kaime")), report PDF ($(pdfinfo "$WIN/windows/report.pdf" | awk '/^Pages:/ {print $2}') pages) as on Linux; the window's picture has $colours colours; $(($(date +%s) - V0)) s"
fi
# korvane2.exe itself on the Japanese-named program folder (--home, a UTF-16 argument): once
# ready for input it names the days in its date box (KORVANE_WINDOW_STATE), the race day among them.
# waits for the window state file STATE of the korvane2.exe started as PID, at most SECONDS.
window_state() {
  local state=$1 pid=$2 seconds=$3
  for _ in $(seq 1 "$seconds"); do
    [ -f "$state" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 1
  done
  return 1
}
STATE=$WIN/home-state.txt
(LC_ALL=C.UTF-8 DISPLAY="$XVFB_DISPLAY" KORVANE_WINDOW_STATE="$(wpath "$STATE")" KORVANE_STANDIN_FEED="$(wpath "$RUN/feed")" \
  wine "$BUILD/src/gui/korvane2.exe" --home "$(LC_ALL=C.UTF-8 wpath "$WIN/windows/競馬/Korvane2")" >"$WIN/home.txt" 2>&1) &
HOME_PID=$!
if window_state "$STATE" $HOME_PID 300 && grep -q $'^day\t'"$(date -d "$TO" +%Y年%m月%d日)" "$STATE"; then
  say "korvane2.exe --home $(LC_ALL=C.UTF-8 wpath "$WIN/windows/競馬/Korvane2"): the window lists $(grep -c $'^day\t' "$STATE") days"
else
  fail "korvane2.exe --home on a Japanese folder: no window listing the race day ($(head -2 "$STATE" 2>/dev/null | tr '\n' ' '))"
fi
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wait $HOME_PID 2>/dev/null || true

# 5. Result codes through COM against the replay. A small feed of one week.
ERR=$ROOT/$BUILD/codes
rm -rf "$ERR"
mkdir -p "$ERR"
ESIM=(--seed 5 --from "$(date -d "$TO -6 days" +%F)" --to "$TO" --recent-weeks 1)
"$LSIM" --out "$ERR/feed" "${ESIM[@]}" >/dev/null
# A record of the wrong length: the first record of the first file loses ten bytes.
first=$(ls "$ERR/feed/RACEDIFN" | head -1)
perl -0777 -pi -e 's/\A([^\r]*?).{10}\r\n/$1\r\n/s' "$ERR/feed/RACEDIFN/$first"
CODES=(
  "JVInit -101" "JVInit -102" "JVInit -103"
  "JVOpen -1" "JVOpen -2" "JVOpen -111" "JVOpen -112" "JVOpen -114" "JVOpen -115" "JVOpen -116" "JVOpen -201"
  "JVOpen -202" "JVOpen -211" "JVOpen -301" "JVOpen -302" "JVOpen -303" "JVOpen -305" "JVOpen -401" "JVOpen -411"
  "JVOpen -412" "JVOpen -413" "JVOpen -421" "JVOpen -431" "JVOpen -501" "JVOpen -504"
  "JVStatus -201" "JVStatus -203" "JVStatus -502"
  "JVRead -201" "JVRead -202" "JVRead -203" "JVRead -402" "JVRead -403" "JVRead -502" "JVRead -503"
  "Version 0480" ""
)
RUN=$ERR
# The Linux side's feed is the case's folder, as a setting (an import --feed would also store it
# and say so, which the Windows side has no reason to).
linux_feed_setting() {
  mkdir -p "$ERR/linux/prog"
  printf '[JvReplay]\r\nFeedDir=../../case\r\n' >"$ERR/linux/prog/Korvane2.ini"
}
i=0
for code in "${CODES[@]}"; do
  i=$((i + 1))
  rm -rf "$ERR/linux/prog" "$ERR/windows/prog" "$ERR/case"
  cp -r "$ERR/feed" "$ERR/case"
  # A read error after some records, every other error at the first call.
  case "$code" in JVRead*) echo "$code 20" >"$ERR/case/inject.txt" ;; "") ;; *) echo "$code" >"$ERR/case/inject.txt" ;; esac
  n=$i
  linux_feed_setting
  cli linux import --setup
  KORVANE_STANDIN_FEED=$(wpath "$ERR/case") cli windows --jvlink com import --setup
  same $n || fail "result code ${code:-none}: output or log differs"
done
# The last case injected nothing: the record of the wrong length alone was refused.
grep -q '^rc=1$' "$ERR/windows/out/$i.txt" || fail "a refused record: the import did not fail"
grep -q "取込めないレコードが1件ありました" "$ERR/windows/out/$i.err" || fail "a refused record: not reported"
if grep -qi '^LastTime=' "$ERR/windows/prog/Korvane2.ini" 2>/dev/null; then fail "a refused record: LastTime was written"; fi
# The component not registered: the start-up check's message, as the replay gives it when absent.
n=$((i + 1))
rm -rf "$ERR/linux/prog" "$ERR/windows/prog" "$ERR/case"
cp -r "$ERR/feed" "$ERR/case"
echo "Available 1" >"$ERR/case/inject.txt"
linux_feed_setting
cli linux import --setup
wine regsvr32 /s /u "$(wpath "$ROOT/$BUILD/tests/windows/ReplayComponent.dll")"
cli windows --jvlink com import --setup
wine regsvr32 /s "$(wpath "$ROOT/$BUILD/tests/windows/ReplayComponent.dll")"
same $n || fail "unregistered component: message differs"
grep -q 'rc=1' "$ERR/windows/out/$n.txt" || fail "unregistered component: the import did not fail"
# A call that fails in COM itself (the stand-in answers JVOpen with DISP_E_TYPEMISMATCH).
n=$((n + 1))
rm -rf "$ERR/windows/prog" "$ERR/case"
cp -r "$ERR/feed" "$ERR/case"
KORVANE_STANDIN_FAIL=JVOpen KORVANE_STANDIN_FEED=$(wpath "$ERR/case") cli windows --jvlink com import --setup
grep -q '^rc=1$' "$ERR/windows/out/$n.txt" || fail "type mismatch: the import did not fail"
grep -q 'JVOpenエラー:JV-Link 内部エラーが発生しました。(-401) (HRESULT 0x80020005' "$ERR/windows/out/$n.err" ||
  fail "type mismatch: the -401 message with the HRESULT not shown"
iconv -f CP932 -t UTF-8 "$ERR/windows/prog/ErrorLog.txt" | grep -q 'JVOpenの呼び出しに失敗しました（IDispatch::Invoke）：HRESULT 0x80020005 .' ||
  fail "type mismatch: the method and HRESULT not logged"
say "result codes: ${#CODES[@]} cases, the refused record, the unregistered component and a type mismatch checked"

# 6. The package: unzipped into a Japanese folder, the quick start of はじめに.txt runs from there
# (the stand-in is registered, so the JV-Link source is com without any setting).
if ZIP=$(scripts/package-windows.sh | tail -1); then
  PKG=$ROOT/$BUILD/package-run/配布
  rm -rf "$ROOT/$BUILD/package-run"
  mkdir -p "$PKG"
  (cd "$PKG" && LC_ALL=C.UTF-8 unzip -q "$ZIP")
  pok=1
  for f in korvane2.exe korvane2-cli.exe korvane2-pdf.dll jvsim.exe Qt6Core.dll platforms/qwindows.dll \
    translations/qtbase_ja.qm fonts/ipag.ttf licenses/NOTICE.txt Korvane2.pdf はじめに.txt; do
    [ -f "$PKG/Korvane2/$f" ] || { pok=0; say "the package lacks $f"; }
  done
  prun() { (cd "$PKG/Korvane2" && LC_ALL=C.UTF-8 KORVANE_STANDIN_FEED=$(wpath "$ROOT/$BUILD/e2e/feed") wine ./korvane2-cli.exe --yes "$@") >"$PKG/../out.txt" 2>&1; }
  prun settings && grep -q '^JvLink/Source=com' "$PKG/../out.txt" || { pok=0; say "package: the source is not com"; }
  prun import --setup || pok=0
  prun days && grep -q "$(date -d "$TO" +%Y年%m月%d日)" "$PKG/../out.txt" || pok=0
  prun analyse "$DAY" || pok=0
  prun print "$DAY" --pdf report.pdf && pdftotext "$PKG/Korvane2/report.pdf" "$PKG/../report.txt" &&
    grep -q "$(date -d "$TO" +%Y年%m月%d日)" "$PKG/../report.txt" ||
    { pok=0; say "package: print --pdf gave no report"; }
  # The window: korvane2.exe --demo from the unzipped folder, on the window system under wine.
  # Once the window is ready for input it writes its title and the days of its date box
  # (KORVANE_WINDOW_STATE); the screen is then read back.
  DEMO=$ROOT/$BUILD/package-run/demo-data
  STATE=$ROOT/$BUILD/package-run/window-state.txt
  mkdir -p "$DEMO"
  D0=$(date +%s)
  (cd "$PKG/Korvane2" && LC_ALL=C.UTF-8 DISPLAY="$XVFB_DISPLAY" XDG_DATA_HOME="$(wpath "$DEMO")" \
    KORVANE_WINDOW_STATE="$(wpath "$STATE")" wine ./korvane2.exe --demo >"$PKG/../demo.txt" 2>&1) &
  DEMO_PID=$!
  TODAY=$(date +%Y年%m月%d日)
  if window_state "$STATE" $DEMO_PID 900 && grep -q $'^title\tKorvane2' "$STATE" && grep -q $'^day\t'"$TODAY" "$STATE"; then
    import -display "$XVFB_DISPLAY" -window root "$ROOT/$BUILD/package-run/demo.png"
    colours=$(convert "$ROOT/$BUILD/package-run/demo.png" -format %k info:)
    if ((colours >= 16)); then
      say "package: korvane2.exe --demo showed its window with $(grep -c $'^day\t' "$STATE") days listed (today $TODAY) after $(($(date +%s) - D0)) s; the screen has $colours colours"
    else
      pok=0; say "package: the screen under korvane2.exe --demo is blank ($colours colours)"
    fi
  else
    pok=0; say "package: korvane2.exe --demo showed no window with the demo's days (state: $(head -3 "$STATE" 2>/dev/null | tr '\n' ' '))"
    tail -5 "$PKG/../demo.txt"
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wait $DEMO_PID 2>/dev/null || true
  if ((pok)); then
    say "package: $(unzip -Z1 "$ZIP" | wc -l) entries; its quick start (settings, import, days, analyse) ran in $(LC_ALL=C.UTF-8 wpath "$PKG/Korvane2")"
  else
    tail -5 "$PKG/../out.txt"
    fail "the package's quick start failed"
  fi
else
  fail "scripts/package-windows.sh failed"
fi
T3=$(date +%s)

say "installs $((T1 - T0)) s, Qt for Windows $((TQ1 - TQ0)) s, builds $((T2 - T1 - (TQ1 - TQ0))) s, wine runs $((T3 - T2)) s"
if ((FAILED)); then
  say "$FAILED check(s) failed"
  exit 1
fi
say "all checks passed"
