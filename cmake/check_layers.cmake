# Fails when a file under src/ includes a header of a layer above its own, or of a sibling layer:
# the layers are listed bottom to top with the layers each may include.
#   cmake -DSOURCE_DIR=<src folder> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_base "")
set(allowed_paths base)
set(allowed_storage base paths)
set(allowed_processing base paths)
set(allowed_commands base paths storage processing)
set(allowed_app base paths storage processing commands)
set(layers base paths storage processing commands app)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer ${file})
  if(NOT layer IN_LIST layers)
    # Files outside the layer folders stand on top, beside the app.
    set(layer app)
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target ${line})
    if(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
      string(APPEND violations "  ${file}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that reach up or sideways:\n${violations}")
endif()
