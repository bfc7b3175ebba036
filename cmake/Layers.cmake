# Gives a target the include folder of its layer: a folder of links to its own source folder
# and to the folders it may use (cmake/LayerRules.cmake), made at configure time. An include
# of a folder it may not use then names no file, and the build fails on it.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/layers) # made anew, so that a changed rule holds

function(quillane_layer target folder)
    set(view ${CMAKE_BINARY_DIR}/layers/${folder})
    if(NOT IS_DIRECTORY ${view})
        foreach(seen IN LISTS quillane_allowed_${folder} ITEMS ${folder})
            get_filename_component(parent ${view}/${seen} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${view}/${seen} SYMBOLIC)
        endforeach()
    endif()
    target_include_directories(${target} PUBLIC ${view})
endfunction()
