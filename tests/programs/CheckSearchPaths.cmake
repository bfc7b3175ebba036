# The built programs carry no run-time library search path with an empty or relative entry:
# the loader reads those against the current folder, so a program started in a folder holding
# a library of the same name would load that one.
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b;...> -P CheckSearchPaths.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*\\[([^]\n]*)\\]" entries "${dynamic}")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${entry}")
        string(REPLACE ":" ";" parts "x${path}x") # keeps empty entries at either end
        string(REGEX REPLACE "^x" "" parts "${parts}")
        string(REGEX REPLACE "x$" "" parts "${parts}")
        foreach(part IN LISTS parts)
            if(NOT part MATCHES "^(/|\\$ORIGIN)")
                message(FATAL_ERROR "${program}: search path [${path}] has the entry '${part}'")
            endif()
        endforeach()
    endforeach()
endforeach()
