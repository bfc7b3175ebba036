# Fails when a file under src includes a header of a layer it may not use, in quotes or in
# angle brackets, or reaches out of its folder with "../".
# Run as: cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
# The layers and what each may use are stated once, in cmake/LayerRules.cmake.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<the src folder>")
endif()
include(${SOURCE_DIR}/../cmake/LayerRules.cmake)

# KNOWN EXCEPTIONS: "<file under src>|<included header>" pairs tolerated while a move is under
# way; each must still occur. Empty: every include follows the layers.
set(known_exceptions)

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
    if(NOT DEFINED quillane_allowed_${layer})
        string(APPEND failures
               "src/${source}: folder '${layer}' has no layer in cmake/LayerRules.cmake\n")
        continue()
    endif()
    file(READ "${SOURCE_DIR}/${source}" text)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]+[\">]" includes
           "${text}")
    foreach(directive IN LISTS includes)
        string(REGEX REPLACE ".*[\"<]([^\">]+)[\">]" "\\1" header "${directive}")
        layer_of("${header}" target)
        if(header MATCHES "^\\.\\./")
            set(target "..") # out of its own folder, past the layers
        elseif(target STREQUAL "" OR NOT IS_DIRECTORY "${SOURCE_DIR}/${target}")
            continue() # a neighbour of the same folder, or no folder of src (<QWidget>)
        endif()
        if(target STREQUAL layer OR target IN_LIST quillane_allowed_${layer})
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
               "src/${source}:${line}: ${layer} may not include ${header} (layer ${target})\n")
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
