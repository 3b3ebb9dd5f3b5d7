# Cross build for 32-bit Windows as mingw-i686.cmake, but linked against the compiler's runtime
# DLLs (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll) instead of statically: Qt's
# DLLs and the window program built on them must share one C++ runtime, or an object made in one
# and freed in the other lands on another heap.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "")
