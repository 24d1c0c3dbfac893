#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Where the plug-in keeps its files.

    On Linux the per-user data folder is JUCE's user application data folder,
    `~/.config`; the factory presets live under a system-wide
    data folder chosen at build time (`SUBLANE_SYSTEM_DATA_DIR`, by default
    `/usr/local/share`), in the same sub-folders as on macOS. An absolute path in the
    environment variable of the same name takes its place at run time.
*/
struct Folders final
{
    /** The per-user data folder. */
    [[nodiscard]] static juce::File getUserDataFolder();
    /** The system-wide data folder the factory presets are installed under. */
    [[nodiscard]] static juce::File getSystemDataFolder();

    [[nodiscard]] static juce::File getFactoryPresetFolder();
    [[nodiscard]] static juce::File getUserPresetFolder();
    /** The plug-in's own folder: the settings and the log. */
    [[nodiscard]] static juce::File getPluginFolder();
    [[nodiscard]] static juce::File getSettingsFile();
    [[nodiscard]] static juce::File getLogFile();
};
} // namespace corvane
