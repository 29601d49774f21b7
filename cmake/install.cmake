include(CMakePackageConfigHelpers)

if(BUILD_SHARED_LIBS)
  set(nomina_exportacion nomina-compartida-targets)
else()
  set(nomina_exportacion nomina-estatica-targets)
endif()

# Install components: `biblioteca` is the library file and its export, the
# part that differs between a static and a shared tree (the Debian package
# takes it from both); `desarrollo` the headers, the CMake package and
# nomina.pc; `programa` the converter, its manual page and its schema.
install(TARGETS nomina EXPORT nominaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT biblioteca
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT biblioteca
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT biblioteca)
install(TARGETS tarelk_07 nomina_esquema RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT programa)

# The manual page, compressed as Debian keeps them (no name, no time stamp).
set(nomina_manual ${PROJECT_BINARY_DIR}/man/tarelk_07.1)
add_custom_command(OUTPUT ${nomina_manual}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/tarelk_07.1
          ${nomina_manual}
  COMMAND gzip -9nf ${nomina_manual}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/tarelk_07.1 VERBATIM)
add_custom_target(nomina_manual ALL DEPENDS ${nomina_manual}.gz)
install(FILES ${nomina_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT programa)
# The XML Schema of the converter's document, which the manual page names.
install(FILES ${PROJECT_SOURCE_DIR}/docs/empleados.xsd
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nomina COMPONENT programa)

# Headers keep their folder layout under include/nomina: consumers write
# <nomina/nomina.h> or <nomina/dates/fechas.h>, and <nomina.h> forwards to
# the first. What lies in an internal/ folder is the library's own business
# and is not installed. One install() per header, so that a folder without
# public headers leaves no empty folder behind.
file(GLOB_RECURSE nomina_cabeceras RELATIVE ${PROJECT_SOURCE_DIR}/nomina
     CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/nomina/*.h)
list(FILTER nomina_cabeceras EXCLUDE REGEX "(^|/)internal/")
foreach(cabecera IN LISTS nomina_cabeceras)
  get_filename_component(carpeta ${cabecera} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/nomina/${cabecera}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nomina/${carpeta}
          COMPONENT desarrollo)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/include/nomina.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT desarrollo)

install(EXPORT nominaTargets NAMESPACE nomina::
        FILE ${nomina_exportacion}.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina COMPONENT biblioteca)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/FindLibHaru.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina COMPONENT desarrollo)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nominaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nominaConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nominaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nominaConfig.cmake
              ${PROJECT_BINARY_DIR}/nominaConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina COMPONENT desarrollo)

file(RELATIVE_PATH NOMINA_PC_A_PREFIJO
     "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" NOMINA_PC_A_PREFIJO "${NOMINA_PC_A_PREFIJO}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/nomina.pc.in ${PROJECT_BINARY_DIR}/nomina.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nomina.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT desarrollo)
