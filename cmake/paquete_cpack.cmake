# Read by cpack before it installs the trees it packages: the shared tree is
# configured and brought up to date first, so that a package never carries
# a stale libnomina.so (nor fails for want of one).
if(CPACK_GENERATOR STREQUAL "DEB")
  execute_process(COMMAND ${CPACK_NOMINA_CONSTRUIR_COMPARTIDA}
                  RESULT_VARIABLE resultado)
  if(NOT resultado EQUAL 0)
    message(FATAL_ERROR "No se pudo construir la biblioteca compartida")
  endif()
endif()
