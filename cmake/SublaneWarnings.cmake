# Strict warnings for the project's own sources only; JUCE comes in as system headers.
function(sublane_enable_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
endfunction()

# The same warnings for single files of a target that also compiles third-party code.
function(sublane_enable_warnings_on_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS
        "-Wall;-Wextra;-Wpedantic;-Wnon-virtual-dtor;-Woverloaded-virtual;-Werror")
endfunction()
