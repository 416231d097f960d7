# Installing the two deliverables where Linux finds them: the standalone in <prefix>/bin and the
# VST3 bundle in the folder hosts scan. A prefix inside the user's home installs for that user
# alone (bundle in ~/.vst3); any other prefix installs system-wide (bundle in <prefix>/lib/vst3,
# so /usr/local/lib/vst3 or /usr/lib/vst3). The choice is made when the install runs, so
# `cmake --install build --prefix ...` works without configuring again.
#
# `cmake --build build --target uninstall` removes exactly the files the last install recorded.

install(PROGRAMS $<TARGET_FILE:Veskand_Standalone> DESTINATION bin RENAME veskand)

# the bundle is two folders above the plug-in's library
install(CODE "get_filename_component(VESKAND_VST3_BUNDLE \"$<TARGET_FILE_DIR:Veskand_VST3>/../..\" ABSOLUTE)")
install(CODE [[
    set(home "$ENV{HOME}")
    if(home AND NOT home STREQUAL "/" AND CMAKE_INSTALL_PREFIX MATCHES "^${home}(/|$)")
        set(vst3_folder "${home}/.vst3")
    else()
        set(vst3_folder "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    endif()
    file(INSTALL "${VESKAND_VST3_BUNDLE}" DESTINATION "${vst3_folder}" USE_SOURCE_PERMISSIONS)
]])

add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/VeskandUninstall.cmake
    COMMENT "Removing the installed Veskand files"
    VERBATIM)
