# Install rules and packages.
#
#   Linux:   cpack        makes tavlorn_VERSION_ARCH.deb and tavlorn-VERSION-Linux.tar.gz
#   Windows: cpack        makes tavlorn-VERSION-win64.zip
#
# Each archive unpacks into one folder of its own name.
#
# The packages are reproducible: their time stamps come from SOURCE_DATE_EPOCH,
# which is taken from the last commit when it is not set.

include(GNUInstallDirs)

# The documents the README links to, installed beside it in docs/.
set(TAVLORN_DOC_PAGES
    docs/architecture.md docs/building.md docs/format.md docs/performance.md
    docs/tavlorn.md docs/tavlorn-diff.md docs/tavlorn-find.md
    docs/tavlorn-patch.md)

if(WIN32)
  # Everything at the top of the zip, next to the program.
  install(TARGETS tavlorn tavlorn-patch tavlorn-diff tavlorn-find
          RUNTIME DESTINATION .)
  install(FILES README.md LICENSE NEWS.md docs/windows-notices.txt
          DESTINATION .)
  install(FILES ${TAVLORN_DOC_PAGES} DESTINATION docs)
else()
  # tavlorn-edit, which needs a terminal's library, is built here alone.
  install(TARGETS tavlorn tavlorn-patch tavlorn-diff tavlorn-find tavlorn-edit
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/docs/tavlorn.1
                ${PROJECT_BINARY_DIR}/docs/tavlorn-patch.1
                ${PROJECT_BINARY_DIR}/docs/tavlorn-diff.1
                ${PROJECT_BINARY_DIR}/docs/tavlorn-find.1
                ${PROJECT_BINARY_DIR}/docs/tavlorn-edit.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The pages of docs/ (format.md, the dump line grammar the manual pages
  # point at, among them) stay in the Debian package too, where README,
  # LICENSE and NEWS give way to the copyright file and the change log.
  install(FILES README.md LICENSE NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${TAVLORN_DOC_PAGES} docs/tavlorn-edit.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  # The completion, from the build folder, where the companions' is made
  # from their option tables (see CMakeLists.txt).
  foreach(program tavlorn tavlorn-patch tavlorn-diff tavlorn-find tavlorn-edit)
    install(FILES ${PROJECT_BINARY_DIR}/completion/${program}.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME ${program})
    install(FILES ${PROJECT_BINARY_DIR}/completion/_${program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME tavlorn)
set(CPACK_PACKAGE_VENDOR "The Tavlorn developers")
set(CPACK_PACKAGE_CONTACT "The Tavlorn developers <tavlorn@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tavlorn.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "hexadecimal dump of a byte range of a file")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# A release archive unpacks into one folder named after it,
# tavlorn-VERSION-Linux/ or tavlorn-VERSION-win64/, holding bin/ and share/
# (on Windows the programs and their documents); see cpack_options.cmake.in.

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tavlorn-${PROJECT_VERSION}-win64")
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

# Debian package: installed under /usr, with the files a distribution wants
# in /usr/share/doc/tavlorn (see packaging/prepare_staging.cmake).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; cpack puts the summary line in front of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavlorn shows a byte range of a file as a hexadecimal dump: one line per
group of bytes, with the offset in upper-case hexadecimal, the bytes as
hexadecimal pairs and the same bytes as characters. Options choose the
start offset, the length, the line width, the offset width and the
character shown for control bytes; the dump goes to standard output or
into a file.")

# Read by cpack for each generator: the install prefix and the time stamp.
configure_file(packaging/cpack_options.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/prepare_staging.cmake)
set(TAVLORN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
