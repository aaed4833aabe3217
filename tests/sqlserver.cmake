# Server mode end to end: the program reaches a TDS test server
# (tests/tds_server.py) on a loopback port through unixODBC and FreeTDS.
# Label: sqlserver.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT WIN32)
  set(TERAZI_SQLSERVER_TESTS
      ServerModeTest.test_export_decimal
      ServerModeTest.test_export_other_price_types
      ServerModeTest.test_export_many_rows
      ServerModeTest.test_attach_file_reaches_login
      ServerModeTest.test_password_needing_quotes
      ServerModeTest.test_login_refused
      ServerModeTest.test_unknown_database
      ServerModeTest.test_query_refused
      ServerModeTest.test_silent_server
      ServerModeTest.test_query_never_answered
      ServerModeTest.test_connection_dropped_in_rows)
  foreach(test IN LISTS TERAZI_SQLSERVER_TESTS)
    string(REGEX REPLACE "^.*\\.test_" "" name ${test})
    add_test(NAME sqlserver.${name}
             COMMAND ${Python3_EXECUTABLE}
                     ${CMAKE_CURRENT_SOURCE_DIR}/sqlserver_test.py ${test})
    set_tests_properties(sqlserver.${name} PROPERTIES
        LABELS sqlserver
        TIMEOUT 120
        ENVIRONMENT "TERAZI_AKTAR=$<TARGET_FILE:terazi-aktar>;PYTHONDONTWRITEBYTECODE=1")
  endforeach()
else()
  # The Windows build under Wine, in a prefix of its own: one run that goes
  # through Wine's odbc32 to the host's FreeTDS.
  add_test(NAME sqlserver.wine.export_decimal
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_CURRENT_SOURCE_DIR}/sqlserver_test.py
                   WineServerModeTest.test_export_decimal)
  set_tests_properties(sqlserver.wine.export_decimal PROPERTIES
      LABELS sqlserver
      TIMEOUT 240
      ENVIRONMENT "TERAZI_AKTAR=$<TARGET_FILE:terazi-aktar>;PYTHONDONTWRITEBYTECODE=1")
endif()
