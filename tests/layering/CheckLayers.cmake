# Fails when a file under src includes a header of a layer it may not use.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
#
# The layers, lowest first:
#   platform/core                      the program's own plumbing, Qt's non-GUI parts only
#   platform/pixels, platform/pictureio, platform/table, platform/style, platform/ui
#                                      each on core only, never on one another
#   platform/link                      on core, and on pictureio to tell pictures by content
#   platform/camera                    on core, and on pixels for its two-core frame loops
#   editing                            picture copies and their controls, on the platform
#   the subsystems (help, options, printing, devicelink, crop, catalogue, camera, desktop)
#                                      on editing and the platform, never on one another
#   app                                the main window and start-up, on everything
#   peer                               the command-line peer, on the platform only
# Only app chooses the real dialogs, so only app includes platform/ui. A folder under src
# not named here fails the check until it is given a layer.

cmake_minimum_required(VERSION 3.22)

set(platform_libraries platform/pixels platform/pictureio platform/table platform/style
    platform/link platform/camera)
set(subsystems help options printing devicelink crop catalogue camera desktop)

set(allowed_platform/core "")
foreach(library IN LISTS platform_libraries ITEMS platform/ui)
    set(allowed_${library} platform/core)
endforeach()
set(allowed_platform/link platform/core platform/pictureio)
set(allowed_platform/camera platform/core platform/pixels)
set(allowed_editing platform/core ${platform_libraries})
foreach(subsystem IN LISTS subsystems)
    set(allowed_${subsystem} editing platform/core ${platform_libraries})
endforeach()
set(allowed_app editing platform/core ${platform_libraries} platform/ui ${subsystems})
set(allowed_peer platform/core ${platform_libraries})

# KNOWN EXCEPTIONS: "<file under src>|<included header>" pairs tolerated while a move is under
# way; each must still occur. Empty: every include follows the layers.
set(known_exceptions)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<the src folder>")
endif()

# The layer of a path under src: "platform/<library>" or its first folder.
function(layer_of path result)
    if(path MATCHES "^platform/([^/]+)/")
        set(${result} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^([^/]+)/")
        set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(failures "")
set(used_exceptions "")
foreach(source IN LISTS sources)
    layer_of("${source}" layer)
    if(NOT DEFINED allowed_${layer})
        string(APPEND failures "src/${source}: folder '${layer}' has no layer in CheckLayers.cmake\n")
        continue()
    endif()
    file(READ "${SOURCE_DIR}/${source}" text)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*\"[^\"\n]+\"" includes "${text}")
    foreach(directive IN LISTS includes)
        string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" header "${directive}")
        layer_of("${header}" target)
        if(target STREQUAL "" OR target STREQUAL layer OR target IN_LIST allowed_${layer})
            continue() # a neighbour of the same folder, or a permitted layer
        endif()
        if("${source}|${header}" IN_LIST known_exceptions)
            list(APPEND used_exceptions "${source}|${header}")
            continue()
        endif()
        # The line number: newlines before the directive's first occurrence, plus one.
        string(STRIP "${directive}" stripped)
        string(FIND "${text}" "${stripped}" position)
        string(SUBSTRING "${text}" 0 ${position} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines line)
        math(EXPR line "${line} + 1")
        string(APPEND failures
               "src/${source}:${line}: ${layer} may not include \"${header}\" (layer ${target})\n")
    endforeach()
endforeach()

# An exception no longer needed is taken off the list, so that it cannot come back unnoticed.
foreach(exception IN LISTS known_exceptions)
    if(NOT exception IN_LIST used_exceptions)
        string(APPEND failures
               "known exception '${exception}' no longer occurs: remove it from CheckLayers.cmake\n")
    endif()
endforeach()

if(failures)
    message("${failures}") # unwrapped, one offence a line
    message(FATAL_ERROR "Includes against the layering (listed above)")
endif()
list(LENGTH sources count)
message(STATUS "Layering holds in ${count} files")
