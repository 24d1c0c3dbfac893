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

    /** The data folders installed files are looked for in, in order: the system data
        folder, then on Linux `$XDG_DATA_HOME` (`~/.local/share`) and the folders of
        `$XDG_DATA_DIRS` (`/usr/local/share:/usr/share`). The environment override stands
        alone. */
    [[nodiscard]] static juce::Array<juce::File> getDataFolders();

    /** The factory presets: below the first data folder that holds them. */
    [[nodiscard]] static juce::File getFactoryPresetFolder();

    /** Where the user manual is first looked for: "<maker>/<product>/<product> Manual
        <version>.pdf" in the system's common application data folder (`/opt` on Linux). */
    [[nodiscard]] static juce::File getManualPath();
    /** Where the user manual is looked for, in order: `getManualPath()`, then in the maker's
        folder below each data folder (only there under the environment override). */
    [[nodiscard]] static juce::Array<juce::File> getManualPlaces();
    /** The first of those places that holds the manual as a file; an empty file when none
        does. */
    [[nodiscard]] static juce::File findManual();

    /** The preset folder below the first data folder that has one, else below the first. */
    [[nodiscard]] static juce::File findFactoryPresetFolder(const juce::Array<juce::File>& dataFolders);

    /** "Audio/Presets/<maker>/<product>" below a data folder. */
    [[nodiscard]] static juce::File presetFolderIn(const juce::File& dataFolder);
    [[nodiscard]] static juce::File getUserPresetFolder();
    /** The plug-in's own folder: the settings and the log. */
    [[nodiscard]] static juce::File getPluginFolder();
    [[nodiscard]] static juce::File getSettingsFile();
    [[nodiscard]] static juce::File getLogFile();
};
} // namespace corvane
