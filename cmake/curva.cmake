# SPDX-License-Identifier: GPL-3.0-or-later
# The flags every target of the project is built with, and the libraries of one source folder each.

# Warnings, and either the sanitizers or, with CURVA_HARDENING, Debian's hardening as
# dpkg-buildflags gives it with hardening=+all: a position-independent executable, stack
# protection, checked string and memory functions, relocations read-only and bound at start. A
# package build turns CURVA_HARDENING off and passes its distribution's flags, which already hold
# these. Linked PRIVATE by every target.
add_library(curva_flags INTERFACE)
target_compile_options(curva_flags INTERFACE -Wall -Wextra $<$<BOOL:${CURVA_WERROR}>:-Werror>)
if(CURVA_SANITIZE OR CURVA_FUZZ)
    target_compile_options(curva_flags INTERFACE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(curva_flags INTERFACE -fsanitize=address,undefined
                        -fno-sanitize-recover=all)
elseif(CURVA_HARDENING)
    include(CheckPIESupported)
    check_pie_supported()
    target_compile_options(curva_flags INTERFACE -fstack-protector-strong -U_FORTIFY_SOURCE
                           $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    target_link_options(curva_flags INTERFACE -Wl,-z,relro,-z,now)
endif()
if(CURVA_FUZZ)
    target_compile_options(curva_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Gives a target the project's flags.
function(curva_use_flags target)
    target_link_libraries(${target} PRIVATE curva_flags)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The library of the source folder this is called from. Its sources see, as includes, only their
# own folder (as "<folder>/…") and the folders of the libraries it links PUBLIC: its include root
# is a folder in the build tree that holds one link, to its own folder. A lower folder that names
# a higher one's header does not compile.
function(curva_library name)
    add_library(${name} STATIC ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${root})
    curva_use_flags(${name})

    # Each header compiled alone, as its library's users see it: it holds what it needs, and a
    # header that no source of its own folder includes is held to the same direction.
    set(checks)
    foreach(file ${ARGN})
        if(file MATCHES "\\.h$")
            string(MAKE_C_IDENTIFIER ${file} id)
            set(check ${CMAKE_CURRENT_BINARY_DIR}/header-checks/${id}.cpp)
            file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${folder}/${file}\"\n")
            list(APPEND checks ${check})
        endif()
    endforeach()
    if(checks)
        add_library(${name}_headers OBJECT ${checks})
        target_link_libraries(${name}_headers PRIVATE ${name})
        set_target_properties(${name}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        curva_use_flags(${name}_headers)
    endif()
endfunction()

# The include rule checked over every source of the folders given, at each build in which one of
# them has changed: no #include "../…" (cmake/includerule.cmake).
function(curva_include_rule)
    set(files)
    foreach(folder ${ARGN})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h
             ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/include-rule.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DSTAMP=${stamp}
                -P ${CMAKE_SOURCE_DIR}/cmake/includerule.cmake
        DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/includerule.cmake
        COMMENT "Checking the include rule"
        VERBATIM)
    add_custom_target(include_rule ALL DEPENDS ${stamp})
endfunction()
