# The Debian package, made by cpack (`make package`): one .deb, nomina, with
# this tree's converter and static library, the shared library of the tree
# NOMINA_DIR_COMPARTIDA (compartida.cmake), the headers, the CMake package,
# nomina.pc, the manual page, the copyright file and a Debian changelog.
# The dependencies are computed by dpkg-shlibdeps from the ELF files.
set(NOMINA_PAQUETE_MANTENEDOR "nomina maintainers <maintainers@nomina.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# Files only the package needs, outside `cmake --install`'s default set.
# The entry is dated by the file that holds the version, so that configuring
# again does not change it.
file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt NOMINA_FECHA_PAQUETE
     "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(nomina_changelog ALL
                  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/nomina
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nomina)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquete)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "payroll extract converter tarelk_07 and the nomina library")
set(CPACK_PACKAGE_DESCRIPTION
    "tarelk_07 converts a pipe-delimited employee extract of the payroll suite
into an XML document. The package also holds the suite's common routines
library, nomina (text, numbers and dates, a MySQL/MariaDB session, the
process framework, employee selection, file utilities, mail and PDF
printing), static and shared, with its headers, its CMake package and its
pkg-config file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NOMINA_PAQUETE_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg runs ldconfig once, after all packages, through its trigger.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_STRIP_FILES ON)
set(CPACK_NOMINA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/paquete_preparar.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# This tree whole (the converter must not need libnomina.so on the loader
# path), its Debian files, and the shared tree's library with its export.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};nomina;ALL;/"
    "${PROJECT_BINARY_DIR};nomina;debian;/"
    "${NOMINA_DIR_COMPARTIDA};nomina;biblioteca;/")
set(CPACK_NOMINA_CONSTRUIR_COMPARTIDA ${NOMINA_CONSTRUIR_COMPARTIDA})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/paquete_cpack.cmake)

# `make package_source` would otherwise pack the build trees too.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\.git/")

include(CPack)
