# The admin's guide against the one list of texts the program shows
# (src/texts/texts.h): fails when the guide does not quote a text, or a text
# the user sees stands outside the list. Label: package. scripts/test-windows
# runs the same check on the guide inside the package, with the package's
# other checks.
if(NOT WIN32)
  add_test(NAME package.guide
           COMMAND ${Python3_EXECUTABLE} -B
                   ${CMAKE_CURRENT_SOURCE_DIR}/package_test.py GuideTextsTest)
  set_tests_properties(package.guide PROPERTIES LABELS package TIMEOUT 60)
endif()
