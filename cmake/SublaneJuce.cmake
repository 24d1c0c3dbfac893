# JUCE is compiled twice in a full build: once inside the plug-in targets, where the
# plug-in client needs its own macros, and once as `sublane_juce` for the tests, the
# benchmarks and the tools. Both use the same modules and the same settings, so the
# layer libraries, which only see JUCE's headers, fit either.

set(SUBLANE_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_dsp
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# Settings every JUCE compilation of this project shares.
add_library(sublane_juce_settings INTERFACE)
target_compile_definitions(sublane_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_link_libraries(sublane_juce_settings INTERFACE
    PkgConfig::SUBLANE_CODECS
    juce::juce_recommended_config_flags)

# JUCE itself, compiled once for everything that is not the plug-in.
add_library(sublane_juce STATIC)
target_link_libraries(sublane_juce
    PRIVATE ${SUBLANE_JUCE_MODULES}
    PUBLIC sublane_juce_settings)
# The tests host the built plug-in as a DAW would; the plug-in itself hosts nothing.
target_compile_definitions(sublane_juce PRIVATE JUCE_PLUGINHOST_VST3=1)

# JUCE's headers and settings without any of its code: what the layer libraries compile against.
add_library(sublane_juce_headers INTERFACE)
target_include_directories(sublane_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:sublane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(sublane_juce_headers INTERFACE
    $<FILTER:$<TARGET_PROPERTY:sublane_juce,COMPILE_DEFINITIONS>,EXCLUDE,JUCE_PLUGINHOST_>)
target_link_libraries(sublane_juce_headers INTERFACE sublane_juce_settings)

# A layer library of the project: strict warnings, JUCE's headers only.
function(sublane_add_layer target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC sublane_juce_headers)
    target_compile_features(${target} PUBLIC cxx_std_17)
    # Results must not depend on whether the compiler fuses multiplies and adds.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
    sublane_enable_warnings(${target})
endfunction()

if(SUBLANE_SANITIZE_ADDRESS)
    # JUCE's FLAC decoder shifts negative samples left, which C++20 defines and every
    # compiler does as expected; the check stays on for this project's own code.
    target_compile_options(sublane_juce PRIVATE -fno-sanitize=shift-base)
endif()
