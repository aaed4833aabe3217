# The Windows program: a GUI executable (no console window) that is linked
# statically, so that the one .exe runs on a POS PC as it is copied there. It
# imports only DLLs that every Windows has: KERNEL32, msvcrt, USER32, ODBC32.

# Windows 7 is the oldest system the program is built for.
target_compile_definitions(terazi PUBLIC
    WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
target_link_libraries(terazi PUBLIC odbc32 user32)
# Every program of this build (the tests as well) carries its C++ runtime and
# winpthreads inside, so none needs a mingw DLL beside it.
target_link_options(terazi PUBLIC -static)

add_executable(terazi-aktar WIN32
    src/app/main_win32.cpp
    src/platform/win32/terazi-aktar.rc)
# wWinMain: the command line and everything after it stays UTF-16.
target_link_options(terazi-aktar PRIVATE -municode)
# The resource script takes the manifest from its own folder and the version
# from the project.
set_source_files_properties(src/platform/win32/terazi-aktar.rc PROPERTIES
    OBJECT_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32/terazi-aktar.manifest
    COMPILE_DEFINITIONS
        "TERAZI_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};TERAZI_VERSION_MINOR=${PROJECT_VERSION_MINOR};TERAZI_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
target_include_directories(terazi-aktar PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32)
