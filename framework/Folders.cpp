/*
 * Works out where the plug-in's files go: per-user data, system data and the presets below each,
 * the manual, the settings and the log. Each place is built from the product's maker and name. An
 * absolute path in SUBLANE_SYSTEM_DATA_DIR takes the place of the system data folder and of every
 * searched data folder, and keeps the common application data folder out of the manual search. The
 * search functions take the first place that exists and fall back to a fixed one.
 */
#include "framework/Folders.h"

#include "ProductInfo.h"

namespace corvane
{
namespace
{
    // An absolute path in SUBLANE_SYSTEM_DATA_DIR lets an installation under another
    // prefix, and the tests, point elsewhere; anything else is ignored.
    juce::File overriddenDataFolder()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable("SUBLANE_SYSTEM_DATA_DIR", {});
        // A relative or empty value gives an empty File, which callers test for to see whether the
        // override applies.
        return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    }
} // namespace

juce::File Folders::getUserDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File Folders::getSystemDataFolder()
{
    if (const auto overridden = overriddenDataFolder(); overridden != juce::File())
        return overridden;

#if JUCE_MAC
    return juce::File("/Library");
#else
    return juce::File(product::systemDataFolder);
#endif
}

juce::File Folders::presetFolderIn(const juce::File& dataFolder)
{
    // A data folder of /usr/share gives /usr/share/Audio/Presets/<maker>/<product>.
    return dataFolder.getChildFile("Audio/Presets").getChildFile(product::manufacturer).getChildFile(product::name);
}

juce::File Folders::findFactoryPresetFolder(const juce::Array<juce::File>& dataFolders)
{
    // The folders are tried in order, and the first that already holds the preset folder wins.
    for (const auto& folder : dataFolders)
        if (presetFolderIn(folder).isDirectory())
            return presetFolderIn(folder);

    // When none holds one, the path below the first folder is still returned; an empty list falls
    // back to the system data folder.
    return presetFolderIn(dataFolders.isEmpty() ? getSystemDataFolder() : dataFolders.getFirst());
}

juce::Array<juce::File> Folders::getDataFolders()
{
    // Under the override, no other data folder is searched.
    if (const auto overridden = overriddenDataFolder(); overridden != juce::File())
        return {overridden};

    juce::Array<juce::File> dataFolders{getSystemDataFolder()};

#if JUCE_LINUX || JUCE_BSD
    // Where a user or a system installation put them, as Linux programs look for their data.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    // A relative or unset XDG_DATA_HOME falls back to ~/.local/share; addIfNotAlreadyThere keeps a
    // folder that is already listed from appearing twice.
    dataFolders.addIfNotAlreadyThere(juce::File::isAbsolutePath(dataHome) ? juce::File(dataHome)
                                                                          : juce::File("~/.local/share"));

    auto dataDirs = juce::SystemStats::getEnvironmentVariable("XDG_DATA_DIRS", {});
    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    // "/opt/share:rel:/usr/share" adds /opt/share and /usr/share and skips the relative "rel".
    for (const auto& dir : juce::StringArray::fromTokens(dataDirs, ":", ""))
        if (juce::File::isAbsolutePath(dir))
            dataFolders.addIfNotAlreadyThere(juce::File(dir));
#endif

    return dataFolders;
}

juce::File Folders::getFactoryPresetFolder()
{
    return findFactoryPresetFolder(getDataFolders());
}

namespace
{
    juce::File manualIn(const juce::File& folder)
    {
        return folder.getChildFile(product::manufacturer)
            .getChildFile(product::name)
            .getChildFile(juce::String(product::name) + " Manual " + product::version + ".pdf");
    }
} // namespace

juce::File Folders::getManualPath()
{
    return manualIn(juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory));
}

juce::Array<juce::File> Folders::getManualPlaces()
{
    juce::Array<juce::File> places;
    // Under the override, the common application data folder is left out, so only the override
    // folder is searched.
    if (overriddenDataFolder() == juce::File())
        places.add(getManualPath());
    for (const auto& folder : getDataFolders())
        places.addIfNotAlreadyThere(manualIn(folder));
    return places;
}

juce::File Folders::findManual()
{
    for (const auto& place : getManualPlaces())
        if (place.existsAsFile())
            return place;
    // An empty File means the manual was found in none of the places.
    return {};
}

juce::File Folders::getUserPresetFolder()
{
    return presetFolderIn(getUserDataFolder());
}

juce::File Folders::getPluginFolder()
{
    return getUserDataFolder().getChildFile(product::manufacturer).getChildFile(product::name);
}

juce::File Folders::getSettingsFile()
{
    return getPluginFolder().getChildFile("settings.settings");
}

juce::File Folders::getLogFile()
{
    return getPluginFolder().getChildFile("log.log");
}
} // namespace corvane
