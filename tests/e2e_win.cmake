# End-to-end tests of the Windows program: the real terazi-aktar.exe under
# Wine against the host's SQLite through Wine's odbc32 and unixODBC, its
# message boxes closed on the virtual display. One test e2e_win.<case> for
# each ExportWinTest.test_<case> of the script. They need the display and the
# throwaway prefix of scripts/test-windows, and run alone: another test's
# message box on the same display could take their key press.
if(WIN32)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/e2e_win/export_win_test.py)
  terazi_python_cases(TERAZI_E2E_WIN_TESTS ${script})
  foreach(test IN LISTS TERAZI_E2E_WIN_TESTS)
    string(REGEX REPLACE "^.*\\.test_" "" case ${test})
    add_test(NAME e2e_win.${case}
             COMMAND ${Python3_EXECUTABLE} ${script}
                     --program $<TARGET_FILE:terazi-aktar> ${test})
    set_tests_properties(e2e_win.${case} PROPERTIES
        LABELS e2e TIMEOUT 120 RUN_SERIAL TRUE)
  endforeach()
endif()
