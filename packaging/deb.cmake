# deb.cmake: the Debian package (make deb): CPack's DEB generator over the install rules.
# The version is the project's, the one --version prints, with Debian revision
# LECTERN_DEB_REVISION; the dependencies are what dpkg-shlibdeps finds the programs link.
set(LECTERN_DEB_REVISION 1)
set(LECTERN_DEB_VERSION ${PROJECT_VERSION}-${LECTERN_DEB_REVISION})
set(LECTERN_DEB_MAINTAINER "The lectern authors <lectern@example.org>")

# The copyright file and the short changelog, both in Debian's formats. The changelog's
# entry carries the package's version and the build's date (SOURCE_DATE_EPOCH when set).
string(TIMESTAMP LECTERN_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
               @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian >
          ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(deb_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lectern)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lectern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LECTERN_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console lesson player and lesson authoring tool")
# The long description, under the summary; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "lectern plays courses of lessons on a text terminal of 80 columns: text
appears down the screen, questions are asked, typed answers are judged, and
the lesson goes on to the next one. A demo course comes with it, started by
lectern-kit play demo.

lectern-kit is the authors' tool: it packs lesson sources into stored lessons
and back, checks a course for faults without running it, draws its graph,
makes its configuration, and plays it headless with scripted keys.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LECTERN_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LECTERN_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
