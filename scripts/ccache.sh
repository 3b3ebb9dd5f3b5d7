# Sourced by the scripts that build: the compiler cache (ccache, installed by scripts/setup.sh)
# in front of every compiler, as LAUNCHER (CMake arguments). Paths are taken relative to the
# clone, so another clone of the same sources (each CI run's) finds the objects compiled before.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
