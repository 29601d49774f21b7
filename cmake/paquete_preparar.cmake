# Run by cpack on the staging tree, before it builds the .deb: the static
# library keeps its symbols but not its debugging information, as Debian
# ships static libraries (CPACK_STRIP_FILES strips only programs and shared
# libraries).
file(GLOB_RECURSE archivos "${CPACK_TEMPORARY_DIRECTORY}/*.a")
foreach(a IN LISTS archivos)
  execute_process(
    COMMAND ${CPACK_NOMINA_STRIP} --strip-debug --enable-deterministic-archives ${a}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
