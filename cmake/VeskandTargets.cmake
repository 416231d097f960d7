# How the project's libraries are made. JUCE is compiled once per build, into two static
# libraries; every library of the instrument and every program links what it needs of them:
#
#   veskand_juce_base   every module juce_audio_processors builds on, and juce_dsp (the VST3
#                       hosting test links only this part)
#   veskand_juce        juce_audio_processors on top of the base
#   veskand_dsp         dsp/**          -> veskand_juce
#   veskand_processor   processor/**    -> veskand_dsp, the embedded presets
#   varrin              varrin/**       -> veskand_juce, the embedded typefaces
#   veskand_ui          ui/**           -> veskand_processor, varrin
#   Veskand             plugin/** and the standalone's device modules -> veskand_ui (the plug-in's
#                       shared code, which the VST3 and the standalone wrap)

# JUCE's module targets carry their sources as usage requirements, so every target linking one
# would compile the module (and all it depends on) again. Here they only describe a module:
# headers, definitions and system libraries. The sources are kept aside and compiled where
# veskand_add_juce_library() or veskand_compile_juce_modules() says.
function(veskand_juce_modules_describe_only)
    get_property(modules GLOBAL PROPERTY _juce_module_names)
    foreach(module ${modules})
        get_target_property(sources ${module} INTERFACE_SOURCES)
        if(sources)
            set_target_properties(${module} PROPERTIES
                VESKAND_MODULE_SOURCES "${sources}"
                INTERFACE_SOURCES "")
        endif()
    endforeach()
endfunction()

# Compiles the sources of the named JUCE modules (not of the modules they depend on) into target.
function(veskand_compile_juce_modules target)
    foreach(module ${ARGN})
        get_target_property(sources ${module} VESKAND_MODULE_SOURCES)
        if(NOT sources)
            message(FATAL_ERROR "JUCE module ${module} has no sources to compile")
        endif()
        # a sanitizer build links the modules it leaves uninstrumented from a plain build when it
        # can (CMakeLists.txt says when)
        if(VESKAND_PLAIN_JUCE_OBJECTS AND target STREQUAL "veskand_juce_base" AND module IN_LIST VESKAND_UNINSTRUMENTED_MODULES)
            set(objects)
            set(plain TRUE)
            foreach(source ${sources})
                string(REGEX REPLACE "^/" "" relative "${source}")
                set(object "${VESKAND_PLAIN_JUCE_OBJECTS}/${relative}.o")
                list(APPEND objects "${object}")
                if(NOT EXISTS "${object}")
                    set(plain FALSE)
                endif()
            endforeach()
            if(plain)
                set(sources ${objects})
            endif()
        endif()
        target_sources(${target} PRIVATE ${sources})
        target_link_libraries(${target} PUBLIC juce::${module})
    endforeach()
endfunction()

# Libraries that end up in the plug-in: position-independent, and nothing of them exported from
# the VST3's shared object.
function(veskand_plugin_library_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# veskand_add_juce_library(<name> MODULES <modules...> [LINKS <libraries...>])
# A static library of JUCE modules, compiled with the plug-in's own definitions so its objects are
# the ones the shared code used to compile itself.
function(veskand_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;LINKS" ${ARGN})
    add_library(${name} STATIC)
    veskand_compile_juce_modules(${name} ${ARG_MODULES})
    target_link_libraries(${name} PUBLIC veskand_juce_config ${ARG_LINKS})
    target_compile_definitions(${name} PRIVATE ${VESKAND_PLUGIN_DEFINITIONS})
    veskand_plugin_library_properties(${name})
endfunction()

# veskand_add_library(<name> DIR <folder> LINKS <libraries...> [BATCHED [APART <files...>]])
# One layer of the instrument: every .cpp under the folder (recursively, so new files and
# subfolders join by themselves), includes written from the project root ("dsp/Lfo.h").
# BATCHED compiles the files in batches (CMake's unity build), as the test programs do: a file
# spends most of its compile time in JUCE's headers, and each batch reads them once. The files of
# a batch share one translation unit, so helpers in two files' anonymous namespaces must not share
# a name; APART lists the files (relative to the folder) that keep a helper of a name another file
# uses too. The engine is not batched: its optimised loops are measured as they compile alone.
function(veskand_add_library name)
    cmake_parse_arguments(ARG "BATCHED" "DIR" "LINKS;APART" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    veskand_plugin_library_properties(${name})
    if(ARG_BATCHED AND VESKAND_UNITY_LIBRARIES)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESKAND_UNITY_BATCH_SIZE})
        set(apart)
        foreach(file ${ARG_APART})
            set_source_files_properties(${ARG_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            list(APPEND apart ${ARG_DIR}/${file})
        endforeach()
        # for a program that compiles the layer's files once more in batches of its own
        set_target_properties(${name} PROPERTIES VESKAND_APART "${apart}")
    endif()
endfunction()

# Links a program against the whole instrument: the plug-in's shared code with the editor, the
# processor, the engine, the widget library and JUCE.
function(veskand_link_shared_code target)
    target_link_libraries(${target} PRIVATE Veskand)
endfunction()

# Test programs and the development programs that only paint compile their own code at -O1 with
# line tables only; the libraries they exercise keep the build type's flags. These programs hold
# most of the project's files, and a test file builds in about 60 % of the time this way.
# BATCHED compiles a program's files in batches too, as the batched libraries do: the gallery's
# entries and the screenshot program's states are small files that each read all of JUCE's headers.
function(veskand_development_program target)
    cmake_parse_arguments(ARG "BATCHED" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1;-g1>")
    if(ARG_BATCHED AND VESKAND_UNITY_LIBRARIES)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESKAND_UNITY_BATCH_SIZE})
    endif()
endfunction()

# The VST3 plug-in is built from a copy of JUCE's plug-in client module with the patches of
# cmake/patches applied in order (each file says what it mends and why):
#   juce-vst3-private-data.patch  Debian's wrapper trusts the private-data trailer of a restored
#                                 state, and a damaged one takes the host down;
#   juce-vst3-linux-view.patch    the view's run loop registrations and its size as hosts on Linux
#                                 drive them (one loop for all views, the frame cleared first, a
#                                 host comparing sizes or checking one before it resizes);
#   juce-vst3-current-reports.patch a block reports the value a parameter the plug-in changed
#                                 holds when the block runs, not one a host has since written over.
# The copy is made and patched here, at configure time, again whenever a patch changes; only the
# VST3 wrapper compiles from it (the standalone's wrapper has neither host state nor host view).
function(veskand_patch_vst3_wrapper)
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(patched_root "${CMAKE_BINARY_DIR}/juce_patched")
    set(patch_files
        "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-private-data.patch"
        "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-linux-view.patch"
        "${PROJECT_SOURCE_DIR}/cmake/patches/juce-vst3-current-reports.patch")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_files})

    set(hashes)
    foreach(patch_file ${patch_files})
        file(SHA256 "${patch_file}" patch_hash)
        string(APPEND hashes "${patch_hash}")
    endforeach()
    string(SHA256 patches_hash "${hashes}")
    set(stamp "${patched_root}/applied-${patches_hash}")
    if(NOT EXISTS "${stamp}")
        find_program(VESKAND_PATCH_PROGRAM patch REQUIRED)
        file(REMOVE_RECURSE "${patched_root}")
        file(COPY "${original}" DESTINATION "${patched_root}" NO_SOURCE_PERMISSIONS)
        foreach(patch_file ${patch_files})
            execute_process(COMMAND "${VESKAND_PATCH_PROGRAM}" -p1 --forward --batch --input "${patch_file}"
                            WORKING_DIRECTORY "${patched_root}/juce_audio_plugin_client"
                            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${patched_root}")
                message(FATAL_ERROR "The patch ${patch_file} does not apply to ${original}:\n${output}")
            endif()
        endforeach()
        file(WRITE "${stamp}" "")
    endif()

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${original}/" "${patched_root}/juce_audio_plugin_client/")
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
