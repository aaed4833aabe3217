# The one warnings setting of the project's own code: the library, the
# program, the unit and end-to-end test programs, the fuzz targets and the
# benchmark link the interface library standard_warnings. Vendored code
# (third_party/pugixml, GoogleTest) keeps its own flags.
#
# TERAZI_WERROR turns every warning into an error; the test scripts set it, so
# a warning fails the suite instead of scrolling past.
option(TERAZI_WERROR "Treat warnings in the project's own code as errors" OFF)

add_library(standard_warnings INTERFACE)
if(MSVC)
  target_compile_options(standard_warnings INTERFACE /W4
                         $<$<BOOL:${TERAZI_WERROR}>:/WX>)
else()
  target_compile_options(standard_warnings INTERFACE -Wall -Wextra
                         $<$<BOOL:${TERAZI_WERROR}>:-Werror>)
endif()
