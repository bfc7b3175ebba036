# Which folder under src may use which: the one statement of the layering, read by the
# layering test (tests/layering/CheckLayers.cmake, quoted and angle-bracket includes alike).
#
# The layers, lowest first:
#   platform/core                      the program's own plumbing, Qt's non-GUI parts only
#   platform/pixels, platform/pictureio, platform/table, platform/style, platform/ui
#                                      each on core only, never on one another
#   platform/link                      on core, and on pictureio to tell pictures by content
#   platform/camera                    on core, and on pixels for its two-core frame loops
#   editing                            the picture session, the view and the sliders, on
#                                      the platform
#   the subsystems (help, options, printing, devicelink, crop, catalogue, cameracapture,
#   desktop)                           on editing and the platform, never on one another
#   app                                the main window and start-up, on everything
#   peer                               the command-line peer, on the platform only
# Only app chooses the real dialogs, so only app may use platform/ui. A folder under src
# not named here fails the layering test until it is given a layer.

set(quillane_platform_libraries platform/pixels platform/pictureio platform/table
    platform/style platform/link platform/camera)
set(quillane_subsystems help options printing devicelink crop catalogue cameracapture desktop)

set(quillane_allowed_platform/core "")
foreach(library IN LISTS quillane_platform_libraries ITEMS platform/ui)
    set(quillane_allowed_${library} platform/core)
endforeach()
set(quillane_allowed_platform/link platform/core platform/pictureio)
set(quillane_allowed_platform/camera platform/core platform/pixels)
set(quillane_allowed_editing platform/core ${quillane_platform_libraries})
foreach(subsystem IN LISTS quillane_subsystems)
    set(quillane_allowed_${subsystem} editing platform/core ${quillane_platform_libraries})
endforeach()
set(quillane_allowed_app editing platform/core ${quillane_platform_libraries} platform/ui
    ${quillane_subsystems})
set(quillane_allowed_peer platform/core ${quillane_platform_libraries})
