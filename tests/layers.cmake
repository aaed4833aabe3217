# The layers of src/ (ARCHITECTURE.md): fails when a source includes a header
# of a layer above its own, or tests _WIN32 outside platform/. Label: layers.
add_test(NAME layers
         COMMAND ${Python3_EXECUTABLE} -B
                 ${CMAKE_CURRENT_SOURCE_DIR}/layers_test.py
                 ${PROJECT_SOURCE_DIR}/src)
set_tests_properties(layers PROPERTIES LABELS layers TIMEOUT 60)
# The layers test's own rules, each on a small src/ tree of its own.
add_test(NAME layers.rules
         COMMAND ${Python3_EXECUTABLE} -B
                 ${CMAKE_CURRENT_SOURCE_DIR}/layers_rules_test.py)
set_tests_properties(layers.rules PROPERTIES LABELS layers TIMEOUT 60)
