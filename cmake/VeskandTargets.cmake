# Helpers that let every program of the project reuse the one JUCE compile inside the plug-in's
# shared-code library instead of compiling the modules again.

# Gives a target the include paths, definitions and options the shared code is compiled with.
function(veskand_use_shared_juce_flags target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Veskand,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Veskand,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Veskand,COMPILE_OPTIONS>)
endfunction()

# Links a program against the shared-code library (instrument, widget library and JUCE).
function(veskand_link_shared_code target)
    veskand_use_shared_juce_flags(${target})
    target_link_libraries(${target} PRIVATE Veskand)
endfunction()
