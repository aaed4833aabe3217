# What the built terazi-aktar.exe carries for Windows (manifest, DPI
# awareness, icon), read back under Wine by Windows' own calls. The program
# is loaded as data only; scripts/test-windows runs the same reader on the
# 32-bit .exe.
if(WIN32)
  add_executable(terazi_exe_tests e2e_win/exe_resources_test.cpp)
  target_link_libraries(terazi_exe_tests PRIVATE terazi GTest::gtest
                        standard_warnings)
  target_compile_definitions(terazi_exe_tests PRIVATE
      TERAZI_PROJECT_VERSION="${PROJECT_VERSION}")
  # Wine sees the host's files on drive Z:.
  add_test(NAME exe_resources
           COMMAND terazi_exe_tests --exe Z:$<TARGET_FILE:terazi-aktar>
                   --machine $<IF:$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>,amd64,x86>)
  set_tests_properties(exe_resources PROPERTIES LABELS e2e TIMEOUT 120)
endif()
