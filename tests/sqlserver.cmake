# Server mode end to end: the program reaches a TDS test server
# (tests/tds_server.py) on a loopback port through unixODBC and FreeTDS.
# Label: sqlserver. The Linux build runs every ServerModeTest as
# sqlserver.<case>; the Windows build under Wine, in a prefix of its own,
# every WineServerModeTest as sqlserver.wine.<case> (through Wine's odbc32 to
# the host's FreeTDS of the program's architecture).
set(script ${CMAKE_CURRENT_SOURCE_DIR}/sqlserver_test.py)
terazi_python_cases(TERAZI_SQLSERVER_TESTS ${script})
set(environment TERAZI_AKTAR=$<TARGET_FILE:terazi-aktar>
                PYTHONDONTWRITEBYTECODE=1)
set(serial FALSE)
if(WIN32)
  set(class WineServerModeTest)
  set(prefix sqlserver.wine)
  set(timeout 240)
  list(APPEND environment TERAZI_WINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                          TERAZI_SETTINGS_SAVER=$<TARGET_FILE:settings_saver>)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(APPEND environment TERAZI_WINEARCH=win64)
  else()
    # Under the emulated CPU a new prefix costs from 12 s to minutes: the
    # 32-bit cases share the run's prefix (scripts/test-windows32), and so
    # its drive C, one at a time.
    list(APPEND environment TERAZI_WINEARCH=win32 TERAZI_WINE_RUN_PREFIX=1)
    set(serial TRUE)
  endif()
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
      RUN_SERIAL ${serial}
      SKIP_RETURN_CODE ${TERAZI_PYTHON_SKIPPED}
      ENVIRONMENT "${environment}")
endforeach()
# Twenty runs, each a Wine start under a loaded machine, while the settings
# file is saved over and over.
foreach(case settings_rewritten_in_place_while_read
             settings_saved_by_replace_file_while_read
             settings_deleted_and_renamed_while_read)
  if(TEST ${prefix}.${case})
    set_tests_properties(${prefix}.${case} PROPERTIES TIMEOUT 600)
  endif()
endforeach()
