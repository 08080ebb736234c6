# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source names a header by a path that climbs out of its own folder
# (#include "../…"): a source reaches another folder's header only as "<folder>/<header>", through
# its library's include roots, which let it see only the folders below its own. Run by the build
# as cmake -DFILES=<list> -DSTAMP=<file> -P includerule.cmake
set(found)
foreach(file IN LISTS FILES)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND found "  ${file}: ${line}")
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" found)
    message(FATAL_ERROR "an include climbs out of its folder; name the header as "
                        "\"<folder>/<header>\" of a library linked:\n${found}")
endif()
file(TOUCH ${STAMP})
