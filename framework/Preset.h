#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** One entry of the preset list, copied by value. */
struct Preset
{
    juce::String name; // file name without extension; "Initial Patch" for the built-in entry
    int presetIndex = 0;
    bool factory = false;
    juce::String author;
    juce::StringArray categories; // trimmed and sorted
    juce::String path;            // full path of the file; empty for "Initial Patch"
    juce::String description;
};
} // namespace corvane
