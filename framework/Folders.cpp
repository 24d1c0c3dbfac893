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

juce::File Folders::getFactoryPresetFolder()
{
    return getSystemDataFolder()
        .getChildFile("Audio/Presets")
        .getChildFile(product::manufacturer)
        .getChildFile(product::name);
}

juce::File Folders::getUserPresetFolder()
{
    return getUserDataFolder()
        .getChildFile("Audio/Presets")
        .getChildFile(product::manufacturer)
        .getChildFile(product::name);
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
