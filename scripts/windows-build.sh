# Sourced by the scripts that build for 32-bit Windows (test-windows.sh, package-windows.sh,
# stress-windows.sh): configure_windows BUILD QT SQLITE [RELEASE_FLAGS] configures BUILD for the
# mingw-w64 cross compiler with the compiler's runtime DLLs (shared with Qt's), the window built
# on the Qt in the folder QT (scripts/build-qt-windows.sh), export-sqlite on the SQLite
# amalgamation in SQLITE (scripts/sqlite-amalgamation.sh) and the test programs.
. scripts/ccache.sh
configure_windows() {
  local build=$1 qt=$2 sqlite=$3 flags=${4:-}
  # A build folder configured with another toolchain (the statically linked one of earlier
  # builds) cannot be switched over: it starts afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q 'mingw-i686-shared\.cmake' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  local extra=()
  [ -n "$flags" ] && extra+=("-DCMAKE_CXX_FLAGS_RELEASE=$flags")
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-shared.cmake -DCMAKE_BUILD_TYPE=Release \
    "${extra[@]}" -DKORVANE_TESTS=ON -DKORVANE_GUI=ON -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" -DKORVANE_SQLITE_AMALGAMATION="$sqlite" \
    "${LAUNCHER[@]}" >/dev/null
}

# The Windows programs of a build find the Qt and compiler runtime DLLs in QT's bin folder (wine
# adds WINEPATH to the search path); the package has them beside the programs instead.
# Where wine runs under qemu's emulator (scripts/setup-wine.sh), the emulated processor is one
# without AVX: qemu 10 does not carry out every AVX2 instruction that Qt's drawing picks when the
# processor reports it (an illegal instruction in Qt6Gui.dll's blending), while the SSE4 paths
# that Windows machines without AVX2 take run as they should.
use_windows_runtime() {
  WINEPATH=$(winepath -w "$1/bin" 2>/dev/null)
  export WINEPATH
  if [ -e /proc/sys/fs/binfmt_misc/korvane2-i386 ]; then export QEMU_CPU=Nehalem; fi
}
