# End-to-end tests of the Windows program: the real terazi-aktar.exe under
# Wine against the host's SQLite (or FreeTDS to tests/tds_server.py) through
# Wine's odbc32 and unixODBC, its message boxes closed on the virtual display. One test e2e_win.<case> for
# each ExportWinTest.test_<case> of the script. They need the display and the
# throwaway prefix of scripts/test-windows, and run alone: another test's
# message box on the same display could take their key press.
if(WIN32)
  # Reads a message box of the program from outside: its text whole and
  # which icon it shows.
  add_executable(box_reader ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/box_reader.cpp)
  target_link_libraries(box_reader PRIVATE user32 gdi32 standard_warnings)
  target_link_options(box_reader PRIVATE -static)
  # Starts the program on a window station that no user sees.
  add_executable(hidden_station
                 ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/hidden_station.cpp)
  target_link_libraries(hidden_station PRIVATE standard_warnings)
  target_link_options(hidden_station PRIVATE -static -municode)
  # Keeps the desktop in use for the whole run (scripts/test-windows).
  add_executable(desktop_keeper
                 ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/desktop_keeper.cpp)
  target_link_libraries(desktop_keeper PRIVATE user32 standard_warnings)
  target_link_options(desktop_keeper PRIVATE -static)
  # Holds a file open without sharing for a while, as a scanner does.
  add_executable(file_holder
                 ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/file_holder.cpp)
  target_link_libraries(file_holder PRIVATE standard_warnings)
  target_link_options(file_holder PRIVATE -static -municode)
  # Saves a settings file over and over with ReplaceFileW, as a POS may
  # (tests/sqlserver_test.py).
  add_executable(settings_saver
                 ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/settings_saver.cpp)
  target_link_libraries(settings_saver PRIVATE standard_warnings)
  target_link_options(settings_saver PRIVATE -static -municode)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/export_win_test.py)
  terazi_python_cases(TERAZI_E2E_WIN_TESTS ${script})
  foreach(test IN LISTS TERAZI_E2E_WIN_TESTS)
    string(REGEX REPLACE "^.*\\.test_" "" case ${test})
    add_test(NAME e2e_win.${case}
             COMMAND ${Python3_EXECUTABLE} ${script}
                     --program $<TARGET_FILE:terazi-aktar>
                     --box-reader $<TARGET_FILE:box_reader>
                     --hidden-station $<TARGET_FILE:hidden_station>
                     --file-holder $<TARGET_FILE:file_holder>
                     --wine ${CMAKE_CROSSCOMPILING_EMULATOR} ${test})
    set_tests_properties(e2e_win.${case} PROPERTIES
        LABELS e2e TIMEOUT 120 RUN_SERIAL TRUE
        SKIP_RETURN_CODE ${TERAZI_PYTHON_SKIPPED})
  endforeach()
endif()
