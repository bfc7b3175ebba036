# The program and its decoder helper do not link the libraries kept in modules: those of the
# codecs (CodecModule.h), exiv2 (MetadataModule.h) and Qt Multimedia (CameraFeed.h); nor CUPS
# and libcrypto, which are loaded at their first use (CupsSpooler.h, CryptoLibrary.h).
# Linked, they would be loaded and initialised at every start again.
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b;...> -P CheckDeferredLibraries.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[(libheif|libavif|libjxl|libraw|libjpegxr|libjxrglue|libcups|libcrypto|libQt6Multimedia|libexiv2)[^]\n]*\\]"
           linked "${dynamic}")
    if(linked)
        message(FATAL_ERROR "${program} links a library it loads only when needed: ${linked}")
    endif()
endforeach()
