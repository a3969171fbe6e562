# Installation of the programs' documents, and the Debian package that
# `cpack -G DEB` makes of an installed tree: talmir_<version>_amd64.deb.
include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/man/talmir.1 ${CMAKE_SOURCE_DIR}/man/talmir-nlc.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/man/talmir.cfg.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${CMAKE_SOURCE_DIR}/examples/talmir.cfg DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The version the program prints: "1.00.pre1" is packaged as 1.00~pre1, which
# Debian orders before the release 1.00.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/core/version.h version_lines REGEX "VERSION_(MAJOR|MINOR|SUFFIX) =")
string(REGEX REPLACE ".*VERSION_MAJOR = ([0-9]+).*" "\\1" talmir_major "${version_lines}")
string(REGEX REPLACE ".*VERSION_MINOR = ([0-9]+).*" "\\1" talmir_minor "${version_lines}")
string(REGEX REPLACE ".*VERSION_SUFFIX = \"([^\"]*)\".*" "\\1" talmir_suffix "${version_lines}")
if(talmir_minor LESS 10)
  set(talmir_minor "0${talmir_minor}")
endif()
set(CPACK_PACKAGE_VERSION "${talmir_major}.${talmir_minor}")
if(talmir_suffix)
  string(APPEND CPACK_PACKAGE_VERSION "~${talmir_suffix}")
endif()

set(CPACK_PACKAGE_NAME talmir)
set(CPACK_PACKAGE_VENDOR "TALMIR")
set(CPACK_PACKAGE_CONTACT "TALMIR maintainers <talmir@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen outbound manager for binkd and other FidoNet mailers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TALMIR works directly on the files of a BinkleyTerm-style FidoNet mailer\n\
such as binkd: it shows every node with mail waiting and changes flavours,\n\
kills, freezes, readdresses, polls and requests, in a full screen on the\n\
terminal or from cron in batch mode. It keeps a history of the mailer's\n\
sessions with statistics and call costs, lists the queue and the history\n\
for scripts (text, JSON, CSV), and looks nodes up in the nodelist that\n\
talmir-nlc compiles.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (libc, ncursesw, libstdc++) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "binkd, zip, unzip")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "arj, arc, lhasa, unar, jlha-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
