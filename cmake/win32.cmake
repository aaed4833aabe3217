# The Windows program: a GUI executable (no console window) that is linked
# statically, so that the one .exe runs on a POS PC as it is copied there. It
# imports only DLLs that every Windows has: KERNEL32, msvcrt, USER32, GDI32
# (the message box's font is measured), ODBC32, ADVAPI32 (the user's name).

# Windows 7 is the oldest system the program is built for.
target_compile_definitions(terazi PUBLIC
    WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
target_link_libraries(terazi PUBLIC odbc32 user32 gdi32 advapi32)
# Every program of this build (the tests as well) carries its C++ runtime and
# winpthreads inside, so none needs a mingw DLL beside it.
target_link_options(terazi PUBLIC -static)
# No link time in the PE header: the same sources give the same .exe bytes.
target_link_options(terazi PUBLIC -Wl,--no-insert-timestamp)

add_executable(terazi-aktar WIN32
    src/app/main_win32.cpp
    src/platform/win32/terazi-aktar.rc)
# wWinMain: the command line and everything after it stays UTF-16.
target_link_options(terazi-aktar PRIVATE -municode)
# The manifest names the architecture of the .exe that carries it: a 32-bit
# program with an amd64 manifest does not start.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TERAZI_MANIFEST_ARCH amd64)
else()
  set(TERAZI_MANIFEST_ARCH x86)
endif()
configure_file(src/platform/win32/terazi-aktar.manifest.in
               ${CMAKE_CURRENT_BINARY_DIR}/win32/terazi-aktar.manifest @ONLY)
# The resource script takes the icon from its own folder, the manifest from
# the build and the version from the project.
set_source_files_properties(src/platform/win32/terazi-aktar.rc PROPERTIES
    OBJECT_DEPENDS
        "${CMAKE_CURRENT_BINARY_DIR}/win32/terazi-aktar.manifest;${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32/terazi-aktar.ico"
    COMPILE_DEFINITIONS
        "TERAZI_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};TERAZI_VERSION_MINOR=${PROJECT_VERSION_MINOR};TERAZI_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
target_include_directories(terazi-aktar PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32
    ${CMAKE_CURRENT_BINARY_DIR}/win32)
