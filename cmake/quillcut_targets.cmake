# How the host's layers are built: every folder under src/ is one static library linking only the
# layers below it, with a test binary of its own.

set(QUILLCUT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Werror)

include(GoogleTest)

# Builds every test binary; `make test` asks for it, while the default build (and so `make run`)
# builds only the program.
add_custom_target(host_tests)

# One layer's library: its sources, and the layers and packages it stands on. Includes name the
# layer's folder ("base/result.h"), so an include shows which layer it reaches into.
function(quillcut_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QUILLCUT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# A layer's test binary, registered with ctest test by test.
function(quillcut_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_executable(${name} EXCLUDE_FROM_ALL ${arg_SOURCES})
  target_compile_options(${name} PRIVATE ${QUILLCUT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} GTest::gtest_main)
  gtest_discover_tests(${name})
  add_dependencies(host_tests ${name})
endfunction()

# No include reaches a layer above its own.
add_test(NAME Layers.IncludesPointDownOnly
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
