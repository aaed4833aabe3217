# End-to-end tests of the Linux program: the built terazi-aktar against
# SQLite through the unixODBC driver manager, in a throwaway drive C.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(TERAZI_E2E_CASES
      main_paths
      no_rows
      second_run_replaces_both_files
      rows_left_out_are_listed
      missing_folder
      unwritable_file_is_reported_and_the_other_written
      failing_query_keeps_old_files
      missing_database_is_not_created
      locked_database_ends_within_the_query_timeout
      local_mode_fails_quickly_through_freetds
      settings_problems_are_named
      unreachable_server_hides_the_password
      values_echoed_from_settings_are_short_and_clean
      argument_gives_usage_and_touches_nothing)
  foreach(case IN LISTS TERAZI_E2E_CASES)
    add_test(NAME e2e.${case}
             COMMAND ${Python3_EXECUTABLE}
                     ${CMAKE_CURRENT_SOURCE_DIR}/e2e/export_test.py
                     --program $<TARGET_FILE:terazi-aktar>
                     ExportTest.test_${case})
    set_tests_properties(e2e.${case} PROPERTIES LABELS e2e TIMEOUT 120)
  endforeach()
endif()
