# End-to-end tests of the Linux program: the built terazi-aktar against
# SQLite through the unixODBC driver manager, in a throwaway drive C. One
# test e2e.<case> for each ExportTest.test_<case> of the script.
if(NOT WIN32)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/e2e/export_test.py)
  terazi_python_cases(TERAZI_E2E_TESTS ${script})
  foreach(test IN LISTS TERAZI_E2E_TESTS)
    string(REGEX REPLACE "^.*\\.test_" "" case ${test})
    add_test(NAME e2e.${case}
             COMMAND ${Python3_EXECUTABLE} ${script}
                     --program $<TARGET_FILE:terazi-aktar> ${test})
    set_tests_properties(e2e.${case} PROPERTIES
        LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE ${TERAZI_PYTHON_SKIPPED})
  endforeach()
  # These run a 200,000-row export six to nine times; under the sanitizers
  # on a loaded machine that took 75 s.
  foreach(case killed_at_any_point_then_a_normal_run full_disk)
    if(NOT TEST e2e.${case})
      message(FATAL_ERROR "tests/e2e.cmake gives a timeout to e2e.${case}, "
                          "which ${script} does not have")
    endif()
    set_tests_properties(e2e.${case} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
