# Configures and builds the shared variant of the library (see
# compartida.cmake):
#
#   cmake -DFUENTE=<source> -DDESTINO=<tree> -DCACHE=<initial cache>
#         -DGENERADOR=<generator> -P construir_compartida.cmake
#
# Configuring again each time keeps the tree's flags those of the tree that
# wrote CACHE; the build then only redoes what changed.
foreach(v FUENTE DESTINO CACHE GENERADOR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "construir_compartida.cmake: falta -D${v}=...")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -C ${CACHE} -S ${FUENTE} -B ${DESTINO} -G ${GENERADOR}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${DESTINO} --parallel 8
                COMMAND_ERROR_IS_FATAL ANY)
