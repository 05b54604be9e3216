# What `cmake --install` puts where, and the Debian package made of it (`cpack -G DEB` in the build
# directory, or packaging/make-deb). The package is meant to be made from a Release build: that one links
# statically, so the program needs no shared library on the station's machine.

include(GNUInstallDirs)

# Who answers for the package. The program names no contact address: the default is a placeholder in
# the reserved example domain, and a build for distribution passes the real one.
set(TELVANIX_MAINTAINER "KESTREL <telvanix@kestrel.example>" CACHE STRING "The package's maintainer, as Name <address>")

# The man page goes in gzipped, as man and the distribution expect it (-n: no time stamp, so the same
# page gives the same bytes).
set(TELVANIX_MAN_PAGE ${CMAKE_BINARY_DIR}/telvanix.1.gz)
add_custom_command(OUTPUT ${TELVANIX_MAN_PAGE}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/doc/telvanix.1 > ${TELVANIX_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/telvanix.1
  COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${TELVANIX_MAN_PAGE})

install(TARGETS telvanix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TELVANIX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/telvanix DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES README.md packaging/copyright doc/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY doc/profiles/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/profiles)
# A week of log for each example profile and the review it gives, for the README's first commands; the
# script that makes them stays in the source.
install(DIRECTORY doc/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples PATTERN "*.py" EXCLUDE)
# The distribution's own changelog, which dpkg and lintian read: the version, pointing to CHANGELOG.md.
configure_file(packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
set(TELVANIX_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TELVANIX_CHANGELOG}
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/changelog.Debian > ${TELVANIX_CHANGELOG}
  DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian
  COMMENT "Compressing the package's changelog")
add_custom_target(changelog ALL DEPENDS ${TELVANIX_CHANGELOG})
install(FILES ${TELVANIX_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The program is static on purpose (see the top); lintian is told so, with the reason beside each tag.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME telvanix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvanix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR KESTREL)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # telvanix_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELVANIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are worked out from the program itself (dpkg-shlibdeps); a static one has none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AM station operating power determination (47 CFR 73.51)")
set(CPACK_PACKAGE_DESCRIPTION
"TELVANIX is a full-screen, keyboard-driven terminal program for the engineer
of an AM broadcast station. It makes the formal determination of operating
power that the station records need: the direct method with an RF power meter
or with RF current and resistance, and the indirect method. A worksheet can be
saved as a text record. Its commands work without the screen: telvanix
determine makes the same determination from the command line and from a
station's remote-control log, telvanix review makes the weekly review of such
a log (text, JSON, CSV and a printable page), telvanix limits prints the
current card of meter readings at 90, 100 and 105 % of the authorized power,
and telvanix profile writes a starting station profile from a log's first
lines.")
include(CPack)
