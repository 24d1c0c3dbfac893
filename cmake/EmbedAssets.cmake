# Writes a C++ header and source that hold files as constant byte arrays, each followed
# by a NUL byte that its size does not count. Run in script mode:
#
#   cmake -DNAMESPACE=Name -DHEADER=out.h -DSOURCE=out.cpp -DFILES=a.svg|b.ttf
#         [-DLOOKUP=ON] -P EmbedAssets.cmake
#
# With LOOKUP the namespace also gets the tables of resource names and file names and the
# two lookup functions. A resource is named after its file: "chevron-left.svg" becomes
# chevronleft_svg.

string(REPLACE "|" ";" files "${FILES}")

set(declarations "")
set(definitions "")
set(names "")
set(filenames "")
set(cases "")
set(index 0)

foreach(file IN LISTS files)
    get_filename_component(filename "${file}" NAME)
    string(REPLACE "." "_" name "${filename}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" name "${name}")
    if(name MATCHES "^[0-9]")
        set(name "_${name}")
    endif()

    file(SIZE "${file}" size)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

    string(APPEND declarations "extern const char* ${name};\nconst int ${name}Size = ${size};\n\n")
    string(APPEND definitions
        "// ${filename}\nconst unsigned char resource${index}[] = {${bytes}0x00};\n\n")
    string(APPEND pointers "const char* ${name} = (const char*) resource${index};\n")
    string(APPEND names "    \"${name}\",\n")
    string(APPEND filenames "    \"${filename}\",\n")
    string(APPEND cases "        case hashName(\"${name}\"):\n            size = ${name}Size;\n            return ${name};\n")
    math(EXPR index "${index} + 1")
endforeach()

set(banner "// Generated at build time from the files in assets/; edit those instead.\n")

set(header "${banner}\n#pragma once\n\nnamespace ${NAMESPACE}\n{\n${declarations}")
if(LOOKUP)
    string(APPEND header
        "const int namedResourceListSize = ${index};\n\n"
        "/** The resource names, and the names of the files they were made from, at the same indices. */\n"
        "extern const char* namedResourceList[];\n"
        "extern const char* originalFilenames[];\n\n"
        "/** The resource of that name and its size; null and 0 for any other name or a null pointer.\n"
        "    The name is compared by its hash only. */\n"
        "const char* getNamedResource(const char* resourceNameUTF8, int& size);\n\n"
        "/** The original file name of the resource of that name; null for any other name. */\n"
        "const char* getNamedResourceOriginalFilename(const char* resourceNameUTF8);\n")
endif()
string(APPEND header "} // namespace ${NAMESPACE}\n")

get_filename_component(header_name "${HEADER}" NAME)
set(source "${banner}\n#include \"${header_name}\"\n\n#include <cstring>\n\nnamespace ${NAMESPACE}\n{\nnamespace\n{\n${definitions}")
if(LOOKUP)
    string(APPEND source
        "// h = 31 h + c over the bytes of the name, each taken as a signed 8-bit value, modulo 2^32.\n"
        "constexpr unsigned int hashName(const char* name)\n{\n"
        "    unsigned int hash = 0;\n"
        "    while (*name != 0)\n"
        "        hash = 31u * hash + (unsigned int) (signed char) *name++;\n"
        "    return hash;\n}\n")
endif()
string(APPEND source "} // namespace\n\n${pointers}")
if(LOOKUP)
    string(APPEND source
        "\nconst char* namedResourceList[] = {\n${names}};\n\n"
        "const char* originalFilenames[] = {\n${filenames}};\n\n"
        "const char* getNamedResource(const char* resourceNameUTF8, int& size)\n{\n"
        "    // Two names with one hash would be two equal case labels: the build stops.\n"
        "    switch (resourceNameUTF8 != nullptr ? hashName(resourceNameUTF8) : 0u)\n    {\n"
        "${cases}"
        "        default:\n            break;\n    }\n\n"
        "    size = 0;\n    return nullptr;\n}\n\n"
        "const char* getNamedResourceOriginalFilename(const char* resourceNameUTF8)\n{\n"
        "    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n\n"
        "    for (int i = 0; i < namedResourceListSize; ++i)\n"
        "        if (std::strcmp(namedResourceList[i], resourceNameUTF8) == 0)\n"
        "            return originalFilenames[i];\n\n"
        "    return nullptr;\n}\n")
endif()
string(APPEND source "} // namespace ${NAMESPACE}\n")

# Unchanged outputs keep their time stamps, so nothing that includes them rebuilds.
file(CONFIGURE OUTPUT "${HEADER}" CONTENT "${header}" @ONLY)
file(CONFIGURE OUTPUT "${SOURCE}" CONTENT "${source}" @ONLY)
