include(CMakePackageConfigHelpers)

if(BUILD_SHARED_LIBS)
  set(nomina_exportacion nomina-compartida-targets)
else()
  set(nomina_exportacion nomina-estatica-targets)
endif()

install(TARGETS nomina EXPORT nominaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tarelk_07 nomina_esquema RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers keep their folder layout under include/nomina: consumers write
# <nomina/nomina.h> or <nomina/dates/fechas.h>, and <nomina.h> forwards to
# the first. The PDF encoding header is the library's own business.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lib/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nomina
        FILES_MATCHING PATTERN "*.h"
        PATTERN "winansi.h" EXCLUDE)
install(FILES ${NOMINA_DIR_INCLUIR}/nomina/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nomina)
install(FILES ${PROJECT_SOURCE_DIR}/include/nomina.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT nominaTargets NAMESPACE nomina::
        FILE ${nomina_exportacion}.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/FindLibHaru.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nominaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nominaConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nominaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nominaConfig.cmake
              ${PROJECT_BINARY_DIR}/nominaConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nomina)

file(RELATIVE_PATH NOMINA_PC_A_PREFIJO
     "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" NOMINA_PC_A_PREFIJO "${NOMINA_PC_A_PREFIJO}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/nomina.pc.in ${PROJECT_BINARY_DIR}/nomina.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nomina.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
