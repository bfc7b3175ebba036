# The program and its decoder helper do not link the libraries of the codecs kept in the codec
# module (CodecModule.h): linked, they would be loaded and initialised at every start again.
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b;...> -P CheckDeferredLibraries.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[(libheif|libavif|libjxl|libraw|libjpegxr|libjxrglue)[^]\n]*\\]"
           linked "${dynamic}")
    if(linked)
        message(FATAL_ERROR "${program} links a codec module's library: ${linked}")
    endif()
endforeach()
