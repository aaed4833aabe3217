# The 32-bit Windows build's unit tests as one test, unit: 32-bit Wine runs
# on an emulated CPU on some machines, where each process start costs
# seconds, so the cases run in a few processes, not one each (one process
# for all of them ran out of address space there). tests/unit_run.py lists the
# cases skipped and why, and fails on a skip that tests/unit_skips_win32.txt
# does not list, so that a skip cannot pass unseen inside the one test.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_test(NAME unit
           COMMAND ${Python3_EXECUTABLE} -B
                   ${CMAKE_CURRENT_SOURCE_DIR}/unit_run.py
                   --skips ${CMAKE_CURRENT_SOURCE_DIR}/unit_skips_win32.txt
                   --emulator ${CMAKE_CROSSCOMPILING_EMULATOR}
                   --shards 4
                   $<TARGET_FILE:terazi_tests>
           WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(unit PROPERTIES LABELS unit TIMEOUT 600
                       RESOURCE_LOCK display)
endif()
