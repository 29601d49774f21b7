include(CMakePackageConfigHelpers)

if(BUILD_SHARED_LIBS)
  set(nomina_exportacion nomina-compartida-targets)
else()
  set(nomina_exportacion nomina-estatica-targets)
endif()

# Install components, one per Debian package (debian/rules installs each
# into its package):
#   biblioteca   libnomina.so.MAJOR and its file, the runtime library
#   desarrollo   headers, libnomina.a, the libnomina.so link, the CMake
#                package and nomina.pc
#   convertidor  tarelk_07, its manual pages and its document's schema
#   programas    the suite programs and tools (examples/, tools/) and their
#                manual pages
# `cmake --install` with no component installs them all.
install(TARGETS nomina EXPORT nominaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT desarrollo
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT biblioteca
                NAMELINK_COMPONENT desarrollo
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT biblioteca)
install(TARGETS tarelk_07 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT convertidor)

# Manual pages, as written (Debian's tools compress them): the converter's
# in Spanish as the default and, when there is one, in English for English
# locales; one per suite program and tool.
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarelk_07.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT convertidor)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/tarelk_07.en.1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tarelk_07.en.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/en/man1 RENAME tarelk_07.1
          COMPONENT convertidor)
endif()
file(GLOB nomina_manuales CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1)
list(FILTER nomina_manuales EXCLUDE REGEX "/tarelk_07[.]")
install(FILES ${nomina_manuales} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT programas)
# The XML Schema of the converter's document, which the manual page names.
install(FILES ${PROJECT_SOURCE_DIR}/docs/empleados.xsd
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nomina COMPONENT convertidor)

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
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina COMPONENT desarrollo)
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
