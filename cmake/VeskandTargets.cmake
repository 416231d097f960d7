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

# veskand_add_library(<name> DIR <folder> LINKS <libraries...>)
# One layer of the instrument: every .cpp under the folder (recursively, so new files and
# subfolders join by themselves), includes written from the project root ("dsp/Lfo.h").
function(veskand_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    veskand_plugin_library_properties(${name})
endfunction()

# Links a program against the whole instrument: the plug-in's shared code with the editor, the
# processor, the engine, the widget library and JUCE.
function(veskand_link_shared_code target)
    target_link_libraries(${target} PRIVATE Veskand)
endfunction()

# Test programs and the development programs that only paint compile their own code at -O1 with
# line tables only; the libraries they exercise keep the build type's flags. These programs hold
# most of the project's files, and a test file builds in about 60 % of the time this way.
function(veskand_development_program target)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1;-g1>")
endfunction()
