# Installs the private Python environment of the processing scripts and service.
#
# The environment is made once per interpreter and requirements.txt in the build tree, from the pinned
# packages through pip's own configuration (so offline from its wheel folder or cache, as the developer
# set-up is), and copied into the prefix. Installs after the first, the package build and the install
# test then take seconds and need no package index. An environment does not depend on its folder except
# for the paths written into its launch scripts and pyvenv.cfg, which are rewritten to the installed one.
#
# Expects QUILLCUT_PYTHON, QUILLCUT_REQUIREMENTS, QUILLCUT_BUILT_ENV and QUILLCUT_ENV_DESTINATION
# (relative to the install prefix).

set(built "${QUILLCUT_BUILT_ENV}")
# Two installs from one build folder at once (the install test beside a make install) take turns.
file(LOCK "${built}.lock" GUARD PROCESS TIMEOUT 1800)
set(stamp "${built}/.made-from")
# The environment is made again when the interpreter or any pinned version changes.
file(SHA256 "${QUILLCUT_REQUIREMENTS}" pinned)
set(made_from "${QUILLCUT_PYTHON} ${pinned}")
set(fresh FALSE)
if(EXISTS "${stamp}" AND EXISTS "${built}/bin/python3")
  file(READ "${stamp}" stamped)
  if(stamped STREQUAL made_from)
    set(fresh TRUE)
  endif()
endif()

if(NOT fresh)
  message(STATUS "Making the Python environment from ${QUILLCUT_REQUIREMENTS}")
  file(REMOVE_RECURSE "${built}")
  execute_process(COMMAND "${QUILLCUT_PYTHON}" -m venv "${built}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${built}/bin/python3" -m pip install -q --disable-pip-version-check -r "${QUILLCUT_REQUIREMENTS}"
    COMMAND_ERROR_IS_FATAL ANY)
  # Written last, so an interrupted install makes the environment again next time.
  file(WRITE "${stamp}" "${made_from}")
endif()

set(final "${CMAKE_INSTALL_PREFIX}/${QUILLCUT_ENV_DESTINATION}")
set(staged "$ENV{DESTDIR}${final}")
message(STATUS "Installing: ${staged}")
file(REMOVE_RECURSE "${staged}")
file(MAKE_DIRECTORY "${staged}")
execute_process(COMMAND cp -a "${built}/." "${staged}/" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${staged}/.made-from")

file(GLOB launch_files LIST_DIRECTORIES FALSE "${staged}/bin/*")
foreach(file IN LISTS launch_files ITEMS "${staged}/pyvenv.cfg")
  if(NOT IS_SYMLINK "${file}")
    file(READ "${file}" text)
    string(FIND "${text}" "${built}" at)
    if(at GREATER_EQUAL 0)
      string(REPLACE "${built}" "${final}" text "${text}")
      file(WRITE "${file}" "${text}")
    endif()
  endif()
endforeach()
