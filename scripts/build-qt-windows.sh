#!/usr/bin/env bash
# Builds Qt 6 for 32-bit Windows (mingw-w64, shared DLLs) once per machine and installs it into a
# cache outside the clone; a second run finds it there and does nothing.
#   qtbase:   Debian's source package qt6-base, the same version as the host tools (moc, rcc, uic
#             of qt6-base-dev-tools) the cross build runs; fetched with `apt-get source` (a
#             deb-src entry for the same archive is added when there is none).
#   qtcharts: ../shared/vendor/qtcharts-everywhere-src-6.4.2.tar.xz, or KORVANE_QTCHARTS_SRC.
# Only what the window uses is built: Core, Gui, Widgets, PrintSupport, Test and Charts, no SQL,
# network, D-Bus, OpenGL or Vulkan. The cache folder is KORVANE_QT_WIN, else
# ${XDG_CACHE_HOME:-~/.cache}/korvane2/qt-<version>-mingw-i686-<options key>; it holds the
# licences of both modules and SOURCES.txt saying where their sources come from (the DLLs are
# LGPL-3.0 / GPL; Qt Charts GPL-3.0). Prints the folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
. scripts/debian-source.sh
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
say() { echo "build-qt-windows: $*" >&2; }

QT_VERSION=6.4.2
QTBASE_OPTIONS=(-DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no
  -DFEATURE_network=OFF -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF -DFEATURE_system_zlib=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON -DFEATURE_printsupport=ON
  -DFEATURE_accessibility=ON -DFEATURE_sessionmanager=OFF -DFEATURE_gui=ON -DFEATURE_widgets=ON)
KEY=$(printf '%s\n' "$QT_VERSION" "${QTBASE_OPTIONS[@]}" "$(cat cmake/mingw-i686.cmake cmake/mingw-i686-shared.cmake)" |
  sha1sum | cut -c1-10)
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/korvane2
PREFIX=${KORVANE_QT_WIN:-$CACHE/qt-$QT_VERSION-mingw-i686-$KEY}
if [ -f "$PREFIX/.complete" ]; then
  say "Qt $QT_VERSION for Windows is ready in $PREFIX (built $(cat "$PREFIX/.complete"))"
  echo "$PREFIX"
  exit 0
fi

scripts/setup-wine.sh >&2
CHARTS_SRC=${KORVANE_QTCHARTS_SRC:-$ROOT/../shared/vendor/qtcharts-everywhere-src-$QT_VERSION.tar.xz}
if [ ! -f "$CHARTS_SRC" ]; then
  say "the Qt Charts source $CHARTS_SRC is missing: set KORVANE_QTCHARTS_SRC to qtcharts-everywhere-src-$QT_VERSION.tar.xz (the upstream tag v$QT_VERSION)"
  exit 1
fi
for p in dpkg-dev qt6-base-dev qt6-base-dev-tools xz-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done

T0=$(date +%s)
WORK=$CACHE/qt-build-$KEY
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
debian_source qt6-base
dsc=$(ls qt6-base_*.dsc | head -1)
dpkg-source --no-check -x "$dsc" qtbase >/dev/null
say "qtbase source: $dsc; Qt Charts source: $CHARTS_SRC"
mkdir charts-src
tar -xJf "$CHARTS_SRC" -C charts-src --strip-components=1

HOST_CMAKE=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
say "configuring qtbase for i686-w64-mingw32 into $PREFIX"
cmake -S qtbase -B qtbase-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686-shared.cmake" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_CMAKE" -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${QTBASE_OPTIONS[@]}" >qtbase-configure.log 2>&1 ||
  { tail -40 qtbase-configure.log >&2; exit 1; }
say "building qtbase (about 40 minutes of processor time)"
cmake --build qtbase-build -j"$(nproc)" >qtbase-build.log 2>&1 || { tail -40 qtbase-build.log >&2; exit 1; }
cmake --install qtbase-build >/dev/null
T1=$(date +%s)
say "qtbase built in $((T1 - T0)) s; building Qt Charts"
mkdir charts-build
(cd charts-build && "$PREFIX/bin/qt-configure-module" ../charts-src >../charts-configure.log 2>&1 &&
  cmake --build . -j"$(nproc)" >../charts-build.log 2>&1 && cmake --install . >/dev/null) ||
  { tail -40 charts-configure.log charts-build.log >&2; exit 1; }

# The mingw runtime DLLs every Qt DLL and the window program need, and the licences.
GCCDIR=$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in libstdc++-6.dll libgcc_s_dw2-1.dll; do cp "$GCCDIR/$dll" "$PREFIX/bin/"; done
cp /usr/i686-w64-mingw32/lib/libwinpthread-1.dll "$PREFIX/bin/"
mkdir -p "$PREFIX/licenses/qtbase" "$PREFIX/licenses/qtcharts"
cp -r qtbase/LICENSES/. "$PREFIX/licenses/qtbase/" 2>/dev/null || cp qtbase/LICENSE* "$PREFIX/licenses/qtbase/"
cp -r charts-src/LICENSES/. "$PREFIX/licenses/qtcharts/" 2>/dev/null || cp charts-src/LICENSE* "$PREFIX/licenses/qtcharts/"
cat >"$PREFIX/SOURCES.txt" <<EOF
Qt $QT_VERSION for 32-bit Windows, built with mingw-w64 (i686-w64-mingw32, posix threads) as shared DLLs.
qtbase:   Debian source package $(basename "$dsc" .dsc) (https://sources.debian.org/src/qt6-base/), licence LGPL-3.0 / GPL-2.0 / GPL-3.0
qtcharts: upstream qtcharts tag v$QT_VERSION ($(basename "$CHARTS_SRC")), licence GPL-3.0 with the Qt GPL exception
Options:  ${QTBASE_OPTIONS[*]}
The mingw-w64 runtime DLLs (libstdc++-6.dll, libgcc_s_dw2-1.dll: GPL-3.0 with the GCC runtime
library exception; libwinpthread-1.dll: MIT/BSD) come from Debian's g++-mingw-w64-i686-posix.
EOF
T2=$(date +%s)
date -u +"%Y-%m-%d %H:%M UTC in $((T2 - T0)) s" >"$PREFIX/.complete"
cd "$CACHE"
rm -rf "$WORK"
say "Qt $QT_VERSION for Windows built in $((T2 - T0)) s (qtbase $((T1 - T0)) s, Qt Charts $((T2 - T1)) s) into $PREFIX"
echo "$PREFIX"
