# Cross-build for 32-bit Windows with Debian's mingw-w64 (posix thread model).
#   cmake -S . -B build-win32 \
#         -DCMAKE_TOOLCHAIN_FILE=toolchains/i686-w64-mingw32.cmake
# Test programs run under 32-bit Wine (a WINEARCH=win32 prefix) through
# CMAKE_CROSSCOMPILING_EMULATOR; where the kernel runs no 32-bit code, Wine
# itself runs on an emulated CPU (scripts/install-deps registers it).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TERAZI_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
