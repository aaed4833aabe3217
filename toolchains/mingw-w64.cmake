# What both Windows toolchain files share: Debian's mingw-w64 compilers of
# the posix thread model for TERAZI_MINGW_TRIPLE, and its root for finding
# libraries and headers (programs are the host's).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TERAZI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TERAZI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TERAZI_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TERAZI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
