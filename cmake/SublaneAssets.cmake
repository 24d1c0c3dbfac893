set(SUBLANE_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedAssets.cmake")

# sublane_add_assets(<target> NAMESPACE <name> [LOOKUP] FILES <file>...)
# A static library holding the files as byte arrays in namespace <name>, declared in
# "<name>.h". Files are relative to the calling folder.
function(sublane_add_assets target)
    cmake_parse_arguments(ARG "LOOKUP" "NAMESPACE" "FILES" ${ARGN})

    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(header "${dir}/${ARG_NAMESPACE}.h")
    set(source "${dir}/${ARG_NAMESPACE}.cpp")
    list(TRANSFORM ARG_FILES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    string(REPLACE ";" "|" files "${ARG_FILES}")

    add_custom_command(OUTPUT "${header}" "${source}"
        COMMAND "${CMAKE_COMMAND}" "-DNAMESPACE=${ARG_NAMESPACE}" "-DHEADER=${header}" "-DSOURCE=${source}"
            "-DFILES=${files}" "-DLOOKUP=${ARG_LOOKUP}" -P "${SUBLANE_EMBED_SCRIPT}"
        DEPENDS ${ARG_FILES} "${SUBLANE_EMBED_SCRIPT}"
        COMMENT "Embedding ${ARG_NAMESPACE}"
        VERBATIM)

    add_library(${target} STATIC "${source}" "${header}")
    target_include_directories(${target} PUBLIC "${dir}")
    target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()
