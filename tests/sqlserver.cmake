# Server mode end to end: the program reaches a TDS test server
# (tests/tds_server.py) on a loopback port through unixODBC and FreeTDS.
# Label: sqlserver. The Linux build runs every ServerModeTest as
# sqlserver.<case>; the Windows build under Wine, in a prefix of its own,
# every WineServerModeTest as sqlserver.wine.<case> (through Wine's odbc32 to
# the host's FreeTDS).
set(script ${CMAKE_CURRENT_SOURCE_DIR}/sqlserver_test.py)
terazi_python_cases(TERAZI_SQLSERVER_TESTS ${script})
if(WIN32)
  set(class WineServerModeTest)
  set(prefix sqlserver.wine)
  set(timeout 240)
else()
  set(class ServerModeTest)
  set(prefix sqlserver)
  set(timeout 120)
endif()
foreach(test IN LISTS TERAZI_SQLSERVER_TESTS)
  if(NOT test MATCHES "^${class}\\.test_")
    continue()
  endif()
  string(REGEX REPLACE "^.*\\.test_" "" case ${test})
  add_test(NAME ${prefix}.${case}
           COMMAND ${Python3_EXECUTABLE} ${script} ${test})
  set_tests_properties(${prefix}.${case} PROPERTIES
      LABELS sqlserver
      TIMEOUT ${timeout}
      SKIP_RETURN_CODE ${TERAZI_PYTHON_SKIPPED}
      ENVIRONMENT "TERAZI_AKTAR=$<TARGET_FILE:terazi-aktar>;PYTHONDONTWRITEBYTECODE=1")
endforeach()
