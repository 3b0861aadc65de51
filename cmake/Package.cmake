# The Debian package: `cmake --build build --target package` makes
# korva-sup050_<version>_<arch>.deb from the install rules, with its library dependencies found by
# dpkg-shlibdeps. What is loaded rather than linked (Qt's SQL drivers, the report font, Qt's own
# translations) is named here.

# Man pages, compressed as Debian keeps them.
set(KORVA_MAN_PAGES korva-host korva-standin)
foreach(page ${KORVA_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9nc ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  list(APPEND KORVA_MAN_FILES ${compressed})
endforeach()
add_custom_target(korva_man ALL DEPENDS ${KORVA_MAN_FILES})
install(FILES ${KORVA_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva-sup050)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korva SUP050 developers <sup050@korva.invalid>" CACHE STRING
  "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "goods-received analytical report (SUP050) of the Korva suite")
set(CPACK_PACKAGE_DESCRIPTION
  "The SUP050 module, a library that a host program loads to show the analytical goods-received
report (Relatório Analítico de Entradas) with its filter window, lookups, preview, printing and
PDF, workbook and CSV exports; the host library korva_host; korva-host, which opens the report
window or writes the report without one; and korva-standin, which creates a stand-in suite
database on SQLite or PostgreSQL.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-odbc")
include(CPack)
