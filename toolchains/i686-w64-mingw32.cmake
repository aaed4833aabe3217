# Cross-build for 32-bit Windows with Debian's mingw-w64 (posix thread model).
#   cmake -S . -B build-win32 \
#         -DCMAKE_TOOLCHAIN_FILE=toolchains/i686-w64-mingw32.cmake
# This machine cannot run 32-bit programs (its kernel refuses them, and so
# 32-bit Wine), so the build has no emulator: its programs are built and
# inspected, not run.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TERAZI_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
