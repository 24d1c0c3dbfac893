#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
/** The settings file: the editor's scale and the colour theme. */
struct Settings final
{
    /** The options the settings file is opened with. */
    [[nodiscard]] static juce::PropertiesFile::Options makeOptions();

    /** Saves pending changes; a failure is explained in the log, line by line.
        Returns whether the settings are saved. [message thread] */
    static bool save(juce::PropertiesFile& settings);
};
} // namespace corvane
