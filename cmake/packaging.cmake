# SPDX-License-Identifier: GPL-3.0-or-later
# Installed where the desktop finds programs, their menu entries, icons, manual pages and
# software-centre entries. The Debian package (debian/) is made of these; its changelog and
# copyright are debhelper's, which also compresses the manual pages.

install(TARGETS curva-transizione RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/it.curvaditransizione.CurvaDiTransizione.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/curva-transizione.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/it.curvaditransizione.CurvaDiTransizione.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The manual pages name the release's version, from the project.
foreach(page curva-transizione.1 curva-transizione.it.1)
    configure_file(resources/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/curva-transizione.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/curva-transizione.it.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1 RENAME curva-transizione.1)
