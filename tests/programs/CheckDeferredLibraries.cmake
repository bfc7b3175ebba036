# The program and its decoder helper do not link the libraries of the codecs kept in the codec
# module (CodecModule.h), nor Qt Multimedia, kept in the camera module (CameraFeed.h), nor CUPS
# and libcrypto, which are loaded at their first use (CupsSpooler.h, CryptoLibrary.h):
# linked, they would be loaded and initialised at every start again.
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b;...> -P CheckDeferredLibraries.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[(libheif|libavif|libjxl|libraw|libjpegxr|libjxrglue|libcups|libcrypto|libQt6Multimedia)[^]\n]*\\]"
           linked "${dynamic}")
    if(linked)
        message(FATAL_ERROR "${program} links a library it loads only when needed: ${linked}")
    endif()
endforeach()
