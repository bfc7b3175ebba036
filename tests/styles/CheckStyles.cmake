# Fails when the committed style files differ from what their generator writes, or when a
# file is missing on either side.
# Run as: cmake -DPYTHON=<python3> -DROOT=<repo> -DWORK=<scratch folder> -P CheckStyles.cmake

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${PYTHON}" "${ROOT}/scripts/make_styles.py" --out "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_styles.py failed (${result}):\n${output}${errors}")
endif()

file(GLOB generated RELATIVE "${WORK}" "${WORK}/*")
file(GLOB committed RELATIVE "${ROOT}/styles" "${ROOT}/styles/*.[Ss]tyle")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "The generator writes ${generated}\nbut styles/ holds ${committed}")
endif()
set(differ "")
foreach(name IN LISTS generated)
    file(READ "${WORK}/${name}" fresh)
    file(READ "${ROOT}/styles/${name}" kept)
    if(NOT fresh STREQUAL kept)
        list(APPEND differ ${name})
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(differ)
    message(FATAL_ERROR "styles/ differs from scripts/make_styles.py in: ${differ}\n"
                        "Run python3 scripts/make_styles.py and commit the result.")
endif()
list(LENGTH generated count)
message(STATUS "The ${count} style files match their generator")
