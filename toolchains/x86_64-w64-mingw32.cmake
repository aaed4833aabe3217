# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model).
#   cmake -S . -B build-win \
#         -DCMAKE_TOOLCHAIN_FILE=toolchains/x86_64-w64-mingw32.cmake
# Test programs run under Wine through CMAKE_CROSSCOMPILING_EMULATOR: the
# 64-bit loader by its path, since /usr/bin/wine starts the 32-bit one
# whenever 32-bit Wine is installed.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TERAZI_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
