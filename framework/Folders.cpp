#include "framework/Folders.h"

#include "ProductInfo.h"

namespace corvane
{
juce::File Folders::getUserDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File Folders::getSystemDataFolder()
{
    // Lets an installation under another prefix, and the tests, point elsewhere.
    if (const auto overridden = juce::SystemStats::getEnvironmentVariable("SUBLANE_SYSTEM_DATA_DIR", {});
        juce::File::isAbsolutePath(overridden))
        return juce::File(overridden);

#if JUCE_MAC
    return juce::File("/Library");
#else
    return juce::File(product::systemDataFolder);
#endif
}

juce::File Folders::presetFolderIn(const juce::File& dataFolder)
{
    return dataFolder.getChildFile("Audio/Presets").getChildFile(product::manufacturer).getChildFile(product::name);
}

juce::File Folders::findFactoryPresetFolder(const juce::Array<juce::File>& dataFolders)
{
    for (const auto& folder : dataFolders)
        if (presetFolderIn(folder).isDirectory())
            return presetFolderIn(folder);

    return presetFolderIn(dataFolders.isEmpty() ? getSystemDataFolder() : dataFolders.getFirst());
}

juce::File Folders::getFactoryPresetFolder()
{
    juce::Array<juce::File> dataFolders{getSystemDataFolder()};

#if JUCE_LINUX || JUCE_BSD
    // Where a user or a system installation put them, as Linux programs look for their data.
    if (juce::SystemStats::getEnvironmentVariable("SUBLANE_SYSTEM_DATA_DIR", {}).isEmpty())
    {
        const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
        dataFolders.add(juce::File::isAbsolutePath(dataHome) ? juce::File(dataHome) : juce::File("~/.local/share"));

        auto dataDirs = juce::SystemStats::getEnvironmentVariable("XDG_DATA_DIRS", {});
        if (dataDirs.isEmpty())
            dataDirs = "/usr/local/share:/usr/share";
        for (const auto& dir : juce::StringArray::fromTokens(dataDirs, ":", ""))
            if (juce::File::isAbsolutePath(dir))
                dataFolders.addIfNotAlreadyThere(juce::File(dir));
    }
#endif

    return findFactoryPresetFolder(dataFolders);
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
