# Sanitizer builds apply to everything compiled in this tree, JUCE included, so that
# instrumented and plain code never meet in one binary.
if(SUBLANE_SANITIZE_ADDRESS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets steer by the coverage of everything they run.
if(SUBLANE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT SUBLANE_SANITIZE_ADDRESS)
        message(FATAL_ERROR "The fuzz targets need clang and -DSUBLANE_SANITIZE_ADDRESS=ON")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(SUBLANE_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(SUBLANE_SANITIZE_REALTIME)
    add_compile_options(-fsanitize=realtime -fno-omit-frame-pointer)
    add_link_options(-fsanitize=realtime)
endif()

# JUCE 7.0.5's headers need lazy template parsing with recent clang, and recent clang
# flags the deprecated helper that GCC 12's std::stable_sort uses internally.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>
                        $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-declarations>)
endif()
