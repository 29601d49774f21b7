# The shared variant of the library (libnomina.so.MAJOR) is built in a tree
# of its own inside this one, NOMINA_DIR_COMPARTIDA, with this tree's
# compilers, flags and build type; it holds the library, the converter and
# the tools. Nothing builds it with `all`: the install tests build it once,
# as the CTest fixture `compartida` (tests/install/), through one command:
#
#   NOMINA_CONSTRUIR_COMPARTIDA   cmake -P cmake/construir_compartida.cmake ...
set(NOMINA_DIR_COMPARTIDA ${PROJECT_BINARY_DIR}/compartida)
set(NOMINA_CACHE_COMPARTIDA ${PROJECT_BINARY_DIR}/compartida-inicial.cmake)

# The initial cache of the shared tree. FORCE, so that a change of the
# flags here reaches a tree that is already configured.
set(_valores "")
foreach(v CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_C_FLAGS
          CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS
          NOMINA_WERROR)
  string(APPEND _valores "set(${v} [==[${${v}}]==] CACHE STRING \"\" FORCE)\n")
endforeach()
foreach(v NOMINA_TESTS NOMINA_BENCH NOMINA_EXAMPLES NOMINA_FUZZ)
  string(APPEND _valores "set(${v} OFF CACHE BOOL \"\" FORCE)\n")
endforeach()
string(APPEND _valores "set(BUILD_SHARED_LIBS ON CACHE BOOL \"\" FORCE)\n")
file(CONFIGURE OUTPUT ${NOMINA_CACHE_COMPARTIDA} CONTENT "${_valores}" @ONLY)
unset(_valores)

set(NOMINA_CONSTRUIR_COMPARTIDA
    ${CMAKE_COMMAND} -DFUENTE=${PROJECT_SOURCE_DIR}
    -DDESTINO=${NOMINA_DIR_COMPARTIDA} -DCACHE=${NOMINA_CACHE_COMPARTIDA}
    -DGENERADOR=${CMAKE_GENERATOR}
    -P ${PROJECT_SOURCE_DIR}/cmake/construir_compartida.cmake)
