# SPDX-License-Identifier: GPL-3.0-or-later
# Installed where the desktop finds programs, their menu entries, icons, manual pages and
# software-centre entries; and the Debian package made of it.

install(TARGETS curva-transizione RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/it.curvaditransizione.CurvaDiTransizione.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/curva-transizione.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/it.curvaditransizione.CurvaDiTransizione.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog go compressed, as Debian keeps them.
find_program(GZIP gzip REQUIRED)
set(packed ${CMAKE_CURRENT_BINARY_DIR}/packed)
file(MAKE_DIRECTORY ${packed}/it)
function(pack source target)
    add_custom_command(OUTPUT ${packed}/${target}
        COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${packed}/${target}
        DEPENDS ${source})
    set_property(GLOBAL APPEND PROPERTY curva_packed ${packed}/${target})
endfunction()
pack(resources/man/curva-transizione.1 curva-transizione.1.gz)
pack(resources/man/curva-transizione.it.1 it/curva-transizione.1.gz)
pack(resources/changelog changelog.gz)
get_property(packed_files GLOBAL PROPERTY curva_packed)
add_custom_target(packed ALL DEPENDS ${packed_files})
install(FILES ${packed}/curva-transizione.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packed}/it/curva-transizione.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
install(FILES ${packed}/changelog.gz resources/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/curva-transizione)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME curva-transizione)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Curva di transizione <curva-transizione@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plane curves for the classroom: two ellipses and a transition curve")
# CPack puts the summary above this and indents each line by one blank.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Curva di transizione plots two ellipses and a transition curve that leads
from one to the other, with optional level lines, after a calibration screen
on which the user makes a test circle look round. Its interface is in Italian.
The figure can be copied, saved as PNG or PDF, and printed.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The binary is stripped in the package; its debug symbols go to a -dbgsym package beside it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The notes and the menu ask for these fonts by their metric twins; Qt's own texts (context
# menus, standard dialogs) come from its Italian translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
