# The harness itself: what tests/case_list.py tells CTest for a test that
# passed, failed, or was skipped whole or in each of its subTests.
add_test(NAME harness.case_list
         COMMAND ${Python3_EXECUTABLE} -B
                 ${CMAKE_CURRENT_SOURCE_DIR}/case_list_test.py)
set_tests_properties(harness.case_list PROPERTIES LABELS harness TIMEOUT 120)
# The 32-bit Windows build's one-process unit run (tests/unit_run.py): a
# skipped case passes only when its list names it, and is listed.
add_test(NAME harness.unit_run
         COMMAND ${Python3_EXECUTABLE} -B
                 ${CMAKE_CURRENT_SOURCE_DIR}/unit_run_test.py)
set_tests_properties(harness.unit_run PROPERTIES LABELS harness TIMEOUT 120)
