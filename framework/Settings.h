#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
/** The settings file: the editor's scale and the colour theme. */
struct Settings final
{
    /** The options the settings file is opened with. */
    [[nodiscard]] static juce::PropertiesFile::Options makeOptions();

    /** Whether JUCE's reader could run past the end of the file's text: text that is not
        UTF-8 (or UTF-16 with its mark), not flawless XML, or whose document element's start
        tag does not end within the first 8000 bytes, which JUCE reads alone first. A
        missing file is not damaged. */
    [[nodiscard]] static bool isDamaged(const juce::File& file);

    /** Before JUCE first reads the settings: a damaged file is renamed with ".damaged"
        added (and a number, where such a copy exists), so the defaults apply and the next
        save writes a good file. Returns where it went, or nothing. */
    [[nodiscard]] static juce::File setAsideIfDamaged(const juce::File& file);

    /** Reads the file again unless it is damaged; then the values stay as they are and the
        log says so. Returns whether it was read. */
    static bool reload(juce::PropertiesFile& settings);

    /** Saves pending changes; a failure is explained in the log, line by line.
        Returns whether the settings are saved. [message thread] */
    static bool save(juce::PropertiesFile& settings);
};
} // namespace corvane
