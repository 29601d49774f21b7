include(CMakePackageConfigHelpers)

install(TARGETS nomina EXPORT nominaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nomina)
install(TARGETS tarelk_07 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers keep their folder layout under include/nomina, and the umbrella
# header is found as <nomina.h>.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lib/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nomina
        FILES_MATCHING PATTERN "*.h")

install(EXPORT nominaTargets NAMESPACE nomina::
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
